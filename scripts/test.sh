#!/usr/bin/env bash
# Builds everything and runs every test: the release build, then the debug build under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the browser version in headless Chromium
# against the first of them, then the Windows build and its tests under Wine against the first.
# ZM_TEST_PRESETS="release" runs the first build alone; ZM_TEST_WINDOWS=0 leaves Windows out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== format"
# The sources are formatted with clang-format 14 (Debian 12's); other versions format some lines
# otherwise, so the check is made with that version alone, and skipped where it is missing.
format=""
for tool in clang-format-14 clang-format; do
  if command -v "$tool" >/dev/null && "$tool" --version | grep 'version 14\.' >/dev/null; then format=$tool && break; fi
done
if [ -n "$format" ]; then
  git ls-files -z 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
      'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 'tools/*.h' | xargs -0 "$format" --dry-run -Werror
else
  echo "format: skipped: no clang-format 14 here (Debian 13 has none), and another version formats otherwise"
fi
began=$SECONDS
for preset in ${ZM_TEST_PRESETS:-release debug}; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests (built in $((SECONDS - began)) s)"
  began=$SECONDS
  # Tests side by side by the machine's cores: four slots a core, a whole-program test taking
  # two, as those mostly wait on the game's own clock (its delays and pauses run in real time).
  ctest --preset "$preset" --parallel "$((4 * $(nproc)))"
  echo "== $preset tests took $((SECONDS - began)) s"
  began=$SECONDS
done
echo "== web build and browser tests"
scripts/web.sh --build
presets=(${ZM_TEST_PRESETS:-release debug})
python3 tests/web/browser_test.py build/web "build/${presets[0]}/zorblemunk"
echo "== web build and browser tests took $((SECONDS - began)) s"
began=$SECONDS
if [ "${ZM_TEST_WINDOWS:-1}" = 0 ]; then
  echo "== windows: left out (ZM_TEST_WINDOWS=0)"
elif ! command -v wine >/dev/null; then
  echo "== windows: skipped: Wine is not installed (scripts/setup.sh --windows)"
else
  echo "== windows build and its tests under Wine"
  scripts/windows.sh --test
  tests/windows/wine_test.sh build/windows "build/${presets[0]}"
  echo "== windows build and tests took $((SECONDS - began)) s"
fi
echo "== all $SECONDS s"
