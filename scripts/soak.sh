#!/usr/bin/env bash
# The long soak: whole runs of the program under seeded keys until TICKS ticks are played
# (default one million), in the debug build with AddressSanitizer and UndefinedBehaviorSanitizer,
# the game's rules checked at every wait of play.
#
#   scripts/soak.sh [TICKS] [FIRST_SEED]     the soak; prints ticks, games, runs, highest level
#   scripts/soak.sh --replay FILE            replays the keys a failed run wrote down
#
# A failure names its seed, game, tick and the script of its keys (in $ZM_SOAK_OUT, default
# $TMPDIR/zm-soak-failures). The build goes to $ZM_SOAK_BUILD (default build/debug, the debug preset's).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZM_SOAK_BUILD:-build/debug}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZM_TESTS=ON -DZM_SANITIZE=ON -DZM_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --target test_soak
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ "${1:-}" = --replay ]; then
  ZM_SOAK_REPLAY=$(realpath "$2") exec "$build/test_soak" --gtest_filter=Soak.Replay
fi
ZM_SOAK_TICKS=${1:-1000000} ZM_SOAK_SEED=${2:-1000} exec "$build/test_soak" --gtest_filter=Soak.Full
