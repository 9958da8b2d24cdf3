#!/usr/bin/env bash
# Shows that the tests do not depend on how fast the machine is: the whole scripts/test.sh,
# several times in a row,
#   pinned   on two cores only (taskset -c $ZM_PIN_CPUS, default 0,1), as on a small CI machine;
#   loaded   beside a CPU load of twice the core count (a busy loop per core, two times over),
#            started and ended here.
#   scripts/test_under_load.sh [pinned | loaded | both] [RUNS]     default: both, 3 runs each
# Run under taskset to keep it to some cores (the load takes the cores the script may use:
# `taskset -c 2-5 scripts/test_under_load.sh loaded` loads four cores with eight loops). Each
# run's output goes to build/under-load/; the first run that fails ends the script with its status.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-both}"
runs="${2:-3}"
case "$mode" in
  pinned | loaded | both) ;;
  *) echo "usage: scripts/test_under_load.sh [pinned | loaded | both] [RUNS]" >&2; exit 2 ;;
esac
logs=build/under-load
mkdir -p "$logs"

loops=()
stop_load() {
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  loops=()
}
trap stop_load EXIT

# $1: the name of the series; the rest: the command that runs the tests.
series() {
  local name=$1
  shift
  for run in $(seq "$runs"); do
    local log="$logs/$name-$run.log" began=$SECONDS
    echo "== $name run $run of $runs (log: $log)"
    local status=0
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      echo "== $name run $run failed after $((SECONDS - began)) s with status $status:" >&2
      grep -E "\*\*\*Failed|\*\*\*Timeout|^FAIL:|^ERROR:|Failure$|error:" "$log" | head -n 40 >&2 || true
      tail -n 30 "$log" >&2
      exit "$status"
    fi
    echo "== $name run $run passed in $((SECONDS - began)) s"
  done
}

if [ "$mode" != loaded ]; then
  series pinned taskset -c "${ZM_PIN_CPUS:-0,1}" env CI=true scripts/test.sh
fi
if [ "$mode" != pinned ]; then
  cores=$(nproc)
  for _ in $(seq $((2 * cores))); do
    sh -c 'while :; do :; done' &
    loops+=($!)
  done
  echo "== load: ${#loops[@]} busy loops on $cores cores"
  series loaded env CI=true scripts/test.sh
  stop_load
fi
echo "== every run passed"
