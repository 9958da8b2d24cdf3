#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and fuzzes them, all at once, for a given time.
#
#   scripts/fuzz.sh [SECONDS] [TARGET ...]
#
# SECONDS per target (default 600); TARGETs among high_scores script text_screens play wire (default
# all). The build goes to $ZM_FUZZ_BUILD (default build/fuzz). The targets work in a scratch
# directory of their own, so every path given to them is absolute. Inputs that find new paths are
# kept in <build>/corpus/<target>; a crash, a hang or a broken rule leaves its input in
# <build>/findings/<target>/ and the target's log in <build>/<target>.log. Copy a finding into
# fuzz/corpus/<target>/ once it is fixed: the corpus test (test_fuzz) runs every file there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(high_scores script text_screens play wire)
build=$(realpath -m "${ZM_FUZZ_BUILD:-build/fuzz}")
seeds=$(pwd)/fuzz/corpus

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
CXX=${CXX:-clang++} ASAN_OPTIONS=detect_leaks=0 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DZM_FUZZ=ON -DZM_TESTS=OFF -DZM_BUILD_BENCH=OFF -DZM_WARNINGS_AS_ERRORS=ON >/dev/null
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  max_len=1024
  [ "$t" = play ] && max_len=4096
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t/" "$build/corpus/$t" "$seeds/$t" \
    >"$build/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: no findings ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$build/${targets[$i]}.log" || true))"
  else
    echo "${targets[$i]}: FINDING, see $build/${targets[$i]}.log and $build/findings/${targets[$i]}/"
    status=1
  fi
done
exit $status
