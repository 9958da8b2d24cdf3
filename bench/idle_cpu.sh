#!/usr/bin/env bash
# The real window in a virtual X server (no GPU): the CPU the program uses while it waits at
# the start prompt, and how long a key takes from the keyboard to the game.
#
# usage: bench/idle_cpu.sh [BINARY]      (default: build/release/zorblemunk)
# Needs Xvfb, xdotool and python3. Budget: under 2 % of one core, a key within 1 ms.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-${ZM_BINARY:-$here/../build/release/zorblemunk}}")"
seconds="${IDLE_SECONDS:-5}"
keys="${LATENCY_KEYS:-40}"
[ -x "$binary" ] || { echo "idle_cpu: no program at $binary" >&2; exit 2; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/start_xvfb.sh"

cd "$work"
SDL_AUDIODRIVER=dummy ZORBLEMUNK_TRACE_KEYS="$work/keys.log" "$binary" >"$work/out.log" 2>&1 &
game_pid=$!
window="$(timeout 20 xdotool search --sync --name '^ZORBLEMUNK$' | head -n 1)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 20 20
xdotool type c      # colour play: the calibration runs, then the start prompt
sleep 1.5

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
sleep "$seconds"
after="$(ticks)"
cpu="$(awk -v t="$((after - before))" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')"
echo "CPU at the start prompt: $cpu % of one core over $seconds s"

# Keys the prompt reads and ignores.
sent_before="$(grep -vc '^#' keys.log || true)"
python3 "$here/send_keys.py" x "$keys" 40 >"$work/sent.txt"
sleep 0.3
grep -v '^#' keys.log | tail -n +"$((sent_before + 1))" >"$work/seen.txt"
paste -d ' ' "$work/sent.txt" "$work/seen.txt" | awk -v n="$keys" '
  function sort(a, k,   i, j, t) {
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
  }
  NF == 5 && $5 == 120 {   # sent_ns sdl_ms taken_ns seen_ns key (120: x)
    k++
    late[k] = ($4 - $1) / 1e6   # sent until the game had it, ms
    pump[k] = ($3 - $1) / 1e6   # sent until the platform took it from the window system
  }
  END {
    if (k != n) { printf "key latency: %d of %d keys arrived\n", k, n; exit 1 }
    sort(late, k); sort(pump, k)
    m = int((k + 1) / 2)
    printf "key latency over %d keys: median %.3f ms, max %.3f ms (taken from the window system: median %.3f, max %.3f)\n", k, late[m], late[k], pump[m], pump[k]
  }' || true

xdotool type q
status=0
wait "$game_pid" || status=$?
game_pid=""
echo "exit status after q: $status"
