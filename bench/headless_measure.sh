#!/usr/bin/env bash
# Headless runs measured from outside, whole process (exec, loading, the run, exit), against
# their budgets: the start-up (colour chosen, then q at the title page: "0 keys cq") and one
# whole game nobody steers, from the title page to GAME OVER, the table and q. Each is run
# HEADLESS_RUNS times (default 41); the medians are the figures, as other jobs on a shared
# machine make single runs wander.
#
# usage: bench/headless_measure.sh [BINARY]     (default: build/release/zorblemunk; build it Release)
# Exit status: 0 when every budget holds, 1 when one is missed, 2 when it cannot measure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-${ZM_BINARY:-$here/../build/release/zorblemunk}}")"
[ -x "$binary" ] || { echo "headless_measure: no program at $binary" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '0 keys cq\n' >startup.script
printf '0 keys c\n100 keys <space>\n70000 keys <enter>\n70001 keys <enter>\n70002 keys q\n' >game.script
# The game's own time: its last speaker request, the end of the GAME OVER tune.
"$binary" --headless --script game.script --speaker-log game.log >/dev/null
game_ms="$(tail -n 1 game.log | cut -d ' ' -f 1)"
echo "shared libraries loaded by a headless run: $(ldd "$binary" | grep -c '=>')" \
  "(with SDL: $(ldd "$binary" | grep -ci 'libSDL2' || true))"
python3 - "$binary" "$game_ms" "${HEADLESS_RUNS:-41}" <<'PY'
import os, statistics, sys, time
binary, game_ms, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
failed = False

def whole_process_ms(script):
    t0 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    pid = os.posix_spawn(binary, [binary, "--headless", "--script", script], os.environ)
    _, status = os.waitpid(pid, 0)
    t1 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"headless_measure: {script} ended with status {os.waitstatus_to_exitcode(status)}")
    return (t1 - t0) / 1e6

def verdict(ok):
    global failed
    failed |= not ok
    return "PASS" if ok else "FAIL"

for script, label in (("startup.script", "start-up (0 keys cq)"), ("game.script", "one game nobody steers")):
    times = sorted(whole_process_ms(script) for _ in range(runs))
    med = statistics.median(times)
    spread = f"(fastest {times[0]:.2f}, slowest {times[-1]:.2f}, {runs} runs)"
    if script == "startup.script":
        print(f"headless {label}, whole process: median {med:.2f} ms {spread}; budget <= 3 ms: {verdict(med <= 3)}")
    else:
        ratio = game_ms / med
        print(f"headless {label} ({game_ms / 1000:.1f} s of play), whole process: median {med:.2f} ms {spread} = "
              f"{ratio:,.0f} x real time; budget >= 20,000 x: {verdict(ratio >= 20000)}")
print(f"load average: {open('/proc/loadavg').read().split()[0]}")
sys.exit(1 if failed else 0)
PY
