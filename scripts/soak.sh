#!/usr/bin/env bash
# The long soak: whole runs of the program under seeded keys, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (optimised, so that a million ticks take minutes), the game's
# rules checked at every wait of play. Two forms run side by side:
#   wrap    one game that clears level 1, then holds level 2 past two wraps of the tick
#           counter (about 600000 ticks on one level), then plays on;
#   levels  runs of several games, seed after seed, each game clearing levels up to one drawn
#           between 1 and 22 at speed 0, at 100 or in between, in JOBS processes.
# Each run prints its ticks, games, levels, wraps and speeds; the end gives the totals.
#
#   scripts/soak.sh [TICKS] [FIRST_SEED]     TICKS in all, default 1000000 (at least 100000 go
#                                            to each levels process)
#   scripts/soak.sh --replay FILE            replays the keys a failed run wrote down
#
# Exit status 1 when a rule broke, 2 when every rule held but the runs fell short of TICKS
# ticks, level 20 or two wraps. A failure names its seed, game, tick and the script of its keys
# (in $ZM_SOAK_OUT, default $TMPDIR/zm-soak-failures). The build goes to $ZM_SOAK_BUILD (default
# build/soak); $ZM_SOAK_JOBS sets the levels processes (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZM_SOAK_BUILD:-build/soak}
jobs=${ZM_SOAK_JOBS:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_TESTS=ON -DZM_SANITIZE=ON \
  -DZM_WARNINGS_AS_ERRORS=ON -DZM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target test_soak
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ "${1:-}" = --replay ]; then
  ZM_SOAK_REPLAY=$(realpath "$2") exec "$build/test_soak" --gtest_filter=Soak.Replay
fi

ticks=${1:-1000000}
seed=${2:-1000}
# The held level alone plays about 600000 ticks; the levels processes share the rest.
share=$(( (ticks - 600000) / jobs ))
[ "$share" -lt 100000 ] && share=100000
out=$(mktemp -d "${TMPDIR:-/tmp}/zm-soak-run-XXXXXX")
trap 'rm -rf "$out"' EXIT
soak() {  # NAME, then the environment of the run
  local name=$1
  shift
  env "$@" "$build/test_soak" --gtest_filter=Soak.Full --gtest_brief=1 >"$out/$name.log" 2>&1
}
pids=()
soak wrap ZM_SOAK_HOLD=2 ZM_SOAK_GAMES=1 ZM_SOAK_TICKS=1 ZM_SOAK_SEED="$seed" &
pids+=($!)
for ((j = 1; j <= jobs; j++)); do
  soak "levels-$j" ZM_SOAK_TICKS="$share" ZM_SOAK_SEED=$((seed + 1000 * j)) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

grep -h -E '^(wrap|levels) seed ' "$out"/*.log
summary=$(awk '/^(wrap|levels) seed / {
       runs++; ticks += $4; games += $6
       split($9, span, "-"); sub(",", "", span[2]); if (span[2] + 0 > top) top = span[2] + 0
       wraps += $10
     }
     END { printf "%d %d %d %d %d\n", ticks, runs, games, top, wraps }' "$out"/*.log)
read -r played runs games top wraps <<<"$summary"
echo "soak: $played ticks in $runs runs, $games games, levels 1 to $top, $wraps wraps"
grep -h -E '^(wrap|levels): ticks by level' "$out"/*.log || true
if [ "$status" -ne 0 ]; then
  grep -h -B2 -A6 -E 'Failure|ERROR|runtime error' "$out"/*.log || cat "$out"/*.log
  echo "soak: FAILED" >&2
  exit 1
fi
# Every rule held; the bot must still have played what the soak is for.
if [ "$played" -lt "$ticks" ] || [ "$top" -lt 20 ] || [ "$wraps" -lt 2 ]; then
  echo "soak: rules kept, but short of $ticks ticks, level 20 and two wraps" >&2
  exit 2
fi
