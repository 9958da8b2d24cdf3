#!/usr/bin/env bash
# The real window in a virtual X server (no GPU), measured against its budgets:
#   start-up from exec to the first title frame shown; CPU on the title page, at the start
#   prompt and in play at the calibrated speed; the tick period in play; a key from the
#   keyboard to the game, at the prompt and in play; a drawn frame to the screen; the audio
#   device's buffer and the latency it implies; peak memory.
#
# usage: bench/measure.sh [BINARY]        (default: build/release/zorblemunk; build it Release)
# MEASURE_SECONDS (default 5) sets the length of each CPU window; MEASURE_KEEP=1 keeps the
# traces; MEASURE_ARGS adds options to the program's command line (MEASURE_ARGS="--scale 4"
# for the peak memory of a large window; MEASURE_SCREEN=WxH sizes the virtual screen). Needs Xvfb and python3;
# keys go in through the XTest extension (bench/send_keys.py). The program's own traces
# (ZORBLEMUNK_TRACE_TICKS, ZORBLEMUNK_TRACE_KEYS) give the times inside it. MEASURE_SOUND=server
# sends the sound to a private sound server (bench/start_sound_server.sh, needs pulseaudio), as
# on a desktop, and shows that server's CPU too; otherwise SDL's dummy device takes it.
# Exit status: 0 when every budget holds, 1 when one is missed, 2 when it cannot measure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-${ZM_BINARY:-$here/../build/release/zorblemunk}}")"
seconds="${MEASURE_SECONDS:-5}"
[ -x "$binary" ] || { echo "measure: no program at $binary" >&2; exit 2; }
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
xvfb_pid="" game_pid="" keys_pid="" sound_pid=""
cleanup() {
  [ -n "$keys_pid" ] && kill "$keys_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$sound_pid" ] && kill "$sound_pid" 2>/dev/null || true
  if [ -n "${MEASURE_KEEP:-}" ]; then echo "measure: traces kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

. "$here/start_xvfb.sh"
if [ "${MEASURE_SOUND:-}" = server ]; then
  . "$here/start_sound_server.sh"
  export SDL_AUDIODRIVER=pulseaudio
else
  # No sound server: SDL's dummy device runs the audio thread at the real buffer rhythm.
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
fi

send() { python3 "$here/send_keys.py" "$1" "${2:-1}" "${3:-0}"; }
cpu_ns() {
  [ -n "$1" ] || { echo 0; return; }
  cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}
now_ns() { date +%s%N; }
# CPU of the game (and of the X server and the sound server, for information) over a window
# of $seconds.
cpu_window() {
  local label="$1" budget="$2" c0 x0 s0 t0 c1 x1 s1 t1
  c0="$(cpu_ns "$game_pid")" x0="$(cpu_ns "$xvfb_pid")" s0="$(cpu_ns "$sound_pid")" t0="$(now_ns)"
  sleep "$seconds"
  c1="$(cpu_ns "$game_pid")" x1="$(cpu_ns "$xvfb_pid")" s1="$(cpu_ns "$sound_pid")" t1="$(now_ns)"
  echo "cpu $label $((c1 - c0)) $((x1 - x0)) $((t1 - t0)) $budget $((s1 - s0))" >>"$work/figures"
}
# Waits until the tick trace says so (a python condition on the list of its lines).
wait_trace() {
  python3 - "$work/ticks.log" "$1" "${2:-30}" <<'EOF'
import sys, time
path, cond, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
end = time.time() + limit
while time.time() < end:
    try:
        lines = [l.split() for l in open(path) if not l.startswith('#')]
    except FileNotFoundError:
        lines = []
    if eval(cond):
        sys.exit(0)
    time.sleep(0.05)
sys.exit(f"measure: the program did not get there in time ({cond})")
EOF
}

cd "$work"
: >"$work/figures"
# exec from python, so the start time is taken just before the program is loaded.
ZORBLEMUNK_TRACE_TICKS="$work/ticks.log" ZORBLEMUNK_TRACE_KEYS="$work/keys.log" python3 -c '
import os, sys, time
open(sys.argv[1], "w").write(str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)))
os.execv(sys.argv[2], sys.argv[2:])' "$work/exec_ns" "$binary" ${MEASURE_ARGS:-} >"$work/out.log" 2>&1 &
game_pid=$!

# The title page, once shown.
wait_trace "any(l[0] == 'frame' and l[2] == '3' and int(l[3]) > 0 for l in lines)" 10
if command -v xdotool >/dev/null; then
  window="$(timeout 10 xdotool search --sync --name '^ZORBLEMUNK$' | head -n 1)"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" 20 20
fi
sleep 1
cpu_window title 0.3

send c >/dev/null   # colour play; the start prompt follows
sleep 1
cpu_window prompt 0.3
# Keys the prompt reads and ignores: from the keyboard to the game while it waits.
grep -vc '^#' keys.log >"$work/keys_before_prompt" || true
send x 30 40 >"$work/sent_prompt"
sleep 0.3
grep -vc '^#' keys.log >"$work/keys_after_prompt" || true

send space >/dev/null
# Play has begun once the level's start tune is over and the ticks run: 40 delays in a row
# of one length.
wait_trace "len([l for l in lines if l[0] == 'delay']) >= 40 and len({l[1] for l in [l for l in lines if l[0] == 'delay'][-40:]}) == 1" 30
grep -vc '^#' ticks.log >"$work/ticks_play_start"
# Both players steer about four times a second for the rest of the measurement.
(
  while :; do
    for k in e 8 f 6 c 2 s 4; do send "$k"; sleep 0.12; done
  done
) >"$work/sent_play" &
keys_pid=$!
grep -vc '^#' keys.log >"$work/keys_before_play" || true
cpu_window play 5
kill "$keys_pid" 2>/dev/null || true
wait "$keys_pid" 2>/dev/null || true
keys_pid=""
sleep 0.2
grep -vc '^#' ticks.log >"$work/ticks_play_end"
grep VmHWM "/proc/$game_pid/status" | awk '{ print "memory", $2 }' >>"$work/figures"

send q >/dev/null
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || echo "measure: the program ended with status $status after q" >&2

python3 - "$work" "$(getconf CLK_TCK)" "${sound_pid:+server}" <<'EOF'
import statistics, sys
work = sys.argv[1]
sound_server = sys.argv[3] == "server"
failed = False

def verdict(ok):
    global failed
    failed |= not ok
    return "PASS" if ok else "FAIL"

def pct(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * q))] if v else float("nan")

def read(name):
    return open(f"{work}/{name}").read().split()

trace = [l.split() for l in open(f"{work}/ticks.log") if not l.startswith("#")]
keys = [l.split() for l in open(f"{work}/keys.log") if not l.startswith("#")]
figures = [l.split() for l in open(f"{work}/figures")]

# Start-up: exec to the first frame of the title page on the screen.
exec_ns = int(read("exec_ns")[0])
title = next(int(l[1]) for l in trace if l[0] == "frame" and l[2] == "3" and int(l[3]) > 0)
startup = (title - exec_ns) / 1e6
print(f"start-up to the title frame: {startup:.1f} ms (budget <= 50 ms): {verdict(startup <= 50)}")

# CPU windows.
for f in figures:
    if f[0] == "cpu":
        label, game, xserver, wall, budget, sound = f[1], int(f[2]), int(f[3]), int(f[4]), float(f[5]), int(f[6])
        share = 100 * game / wall
        limit = 1.0 if label == "play" else budget
        server = f", sound server {100 * sound / wall:.2f} %" if sound_server else ""
        print(f"CPU {label:6s}: {share:5.2f} % of one core (budget <= {limit:g} %): {verdict(share <= limit)}"
              f"   [X server {100 * xserver / wall:.2f} %{server}]")

# The tick period in play: from one tick's delay start to the next, for ticks with no other
# wait between them (an eaten pill or a lost life plays a sweep of shorter waits).
first, last = int(read("ticks_play_start")[0]), int(read("ticks_play_end")[0])
play = trace[first:last]
delays = [l for l in play if l[0] == "delay"]
speed = statistics.mode(int(l[1]) for l in delays)
periods, errors, works = [], [], []
run = [l for l in play if l[0] == "delay"]
for a, b in zip(run, run[1:]):
    if int(a[1]) != speed or int(b[1]) != speed:
        continue
    start_a, end_a, start_b = int(a[2]), int(a[3]), int(b[2])
    period = (start_b - start_a) / 1e6
    work_ms = (start_b - end_a) / 1e6
    if work_ms > speed:   # something waited outside a delay (a tune): not a plain tick
        continue
    periods.append(period)
    works.append(work_ms)
    errors.append(abs(period - (speed + work_ms)))
if periods:
    med, p99 = statistics.median(periods), pct(periods, 0.99)
    intended = speed + statistics.median(works)
    print(f"tick period over {len(periods)} ticks at gameSpeed {speed}: median {med:.3f} ms, 99th percentile {p99:.3f} ms; "
          f"intended {intended:.3f} ms (delay + the tick's own work, median {statistics.median(works) * 1000:.0f} us)")
    dm, d99 = abs(med - intended), pct(errors, 0.99)
    print(f"  median off by {dm:.3f} ms (budget 1 ms): {verdict(dm <= 1)}; "
          f"99th percentile off by {d99:.3f} ms (budget 3 ms): {verdict(d99 <= 3)}")
else:
    print("tick period: no plain ticks seen"); failed = True

# A drawn frame on the screen: from the end of a tick's drawing (its next delay's start) to
# the first frame that shows all of it (or 0 when one already had).
frames = [(int(l[1]), int(l[4])) for l in trace if l[0] == "frame" and l[2] != "3"]
refresh = 1000 / 60
shown = []
for l in (d for d in delays if int(d[1]) == speed):
    start, drawn = int(l[2]), int(l[4])
    later = next((t for t, d in frames if d >= drawn), None)
    if later is not None:
        shown.append(max(0, later - start) / 1e6)
if shown:
    worst = max(shown)
    print(f"drawn frame to the screen over {len(shown)} ticks: median {statistics.median(shown):.2f} ms, max {worst:.2f} ms "
          f"(budget one refresh, {refresh:.1f} ms): {verdict(worst <= refresh)}")

# Keys: sent through XTest -> taken by the platform -> seen by the game's key test or read.
def latency(sent_file, before, after, label, poll_bound):
    sent = [int(x) for x in read(sent_file)]
    got = keys[before:after] if after is not None else keys[before:]
    n = min(len(sent), len(got))
    if n == 0:
        print(f"keys {label}: none arrived"); return False
    arrive = [(int(got[i][1]) - sent[i]) / 1e6 for i in range(n)]
    seen = [(int(got[i][2]) - sent[i]) / 1e6 for i in range(n)]
    ok_arrive = max(arrive) <= 1
    line = (f"keys {label} ({n} of {len(sent)}): to the platform median {statistics.median(arrive):.3f} ms, "
            f"max {max(arrive):.3f} ms (budget 1 ms): {verdict(ok_arrive)}; to the game median {statistics.median(seen):.3f} ms, "
            f"max {max(seen):.3f} ms")
    if poll_bound is not None:
        ok = max(seen) <= poll_bound + 1
        line += f" (at the next poll, at most one tick + 1 ms = {poll_bound + 1} ms): {verdict(ok)}"
    else:
        ok = max(seen) <= 1
        line += f" (the game waits for it, budget 1 ms): {verdict(ok)}"
    print(line)
    return ok_arrive and ok
kb, ka = int(read("keys_before_prompt")[0]), int(read("keys_after_prompt")[0])
latency("sent_prompt", kb, ka, "at the prompt", None)
latency("sent_play", int(read("keys_before_play")[0]), None, "in play", speed)

# Audio: the device as opened. A tone request is taken at the next buffer the callback fills
# and heard once the buffer ahead of it has played: two buffers at worst, plus whatever the
# sound server adds on top (none with the dummy device).
audio = next((l for l in trace if l[0] == "audio"), None)
if audio and int(audio[1]) > 0:
    rate, frames_ = int(audio[1]), int(audio[2])
    buf_ms = 1000 * frames_ / rate
    worst = 2 * buf_ms
    print(f"audio device: {frames_} frames at {rate} Hz = {buf_ms:.2f} ms per buffer (budget <= 512 frames): "
          f"{verdict(frames_ <= 512)}; a tone heard within {worst:.1f} ms at worst (budget 15 ms): {verdict(worst <= 15)}")
else:
    print("audio device: none opened (the game plays silently)")

mem = next((int(f[1]) for f in figures if f[0] == "memory"), None)
if mem is not None:
    print(f"peak memory (VmHWM): {mem / 1024:.1f} MiB (budget <= 32 MiB): {verdict(mem <= 32 * 1024)}")
sys.exit(1 if failed else 0)
EOF
