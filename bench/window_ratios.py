#!/usr/bin/env python3
"""The window's start and its play beside their floors, measured in the same virtual X server, interleaved.

A round times, taking turns, the do-nothing SDL window (build/release/sdl_window_floor: a window of
the game's size drawn by the CPU, one frame shown) and the game, each from its spawn to its first
frame handed to the window (the game's: its first title frame, from its tick trace); then it takes
the CPU of the do-nothing window idling with and without a silent audio device of the game's
buffer, which gives one audio buffer's wake-up (the difference over the buffers played); then it
runs bench/measure.sh once for the CPU of play at the calibrated speed. The floor of play is
(ticks/s + audio buffers/s) x one wake-up + ticks/s x the paint floor (tick_bench), x2 for
presenting the changed pixels. Every round is printed, then the median ratios and their range.

usage: bench/window_ratios.py [--build DIR] [--rounds N] [--starts N] [--seconds S]  (Release build;
needs Xvfb and python3; SDL_AUDIODRIVER as for measure.sh, SDL's dummy device by default)
Exit status: 0 when both median ratios meet their goals, 1 when one does not, 2 when it cannot measure.
"""
import argparse
import json
import os
import pathlib
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from ratios import summary  # each figure's verdict, as the headless figures have it

GOALS = {"start": 1.25, "play": 2.0}


def load():
    return open("/proc/loadavg").read().split()[0]


def machine():
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    return f"{model}, {os.cpu_count()} cores"


def cpu_ns(pid):
    total = 0
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def floor_start_ms(floor):
    t0 = now_ns()
    out = subprocess.run([floor], check=True, capture_output=True, text=True).stdout
    return (int(re.search(r"shown (\d+)", out).group(1)) - t0) / 1e6


def game_start_ms(game, work):
    trace = pathlib.Path(work) / "start_ticks.log"
    trace.unlink(missing_ok=True)
    env = dict(os.environ, ZORBLEMUNK_TRACE_TICKS=str(trace))
    t0 = now_ns()
    proc = subprocess.Popen([game], env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown, deadline = None, time.time() + 10
    while shown is None and time.time() < deadline:
        time.sleep(0.005)
        if trace.exists():
            for l in trace.read_text().splitlines():
                f = l.split()
                if len(f) > 3 and f[0] == "frame" and f[2] == "3" and int(f[3]) > 0:
                    shown = int(f[1])
                    break
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    if shown is None:
        sys.exit("window_ratios: the game showed no title frame within 10 s")
    return (shown - t0) / 1e6


def idle_cpu(floor, audio, seconds):
    """Share of a core, and the audio device's buffers per second, of the do-nothing window idling."""
    argv = [floor, "--seconds", str(seconds + 2)] + (["--audio"] if audio else [])
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True)
    rate = None
    for line in proc.stdout:
        f = line.split()
        if f[0] == "audio":
            rate = int(f[1]) / int(f[2])
        if f[0] == "audio" or not audio:
            break
    time.sleep(0.5)
    c0, t0 = cpu_ns(proc.pid), now_ns()
    time.sleep(seconds)
    c1, t1 = cpu_ns(proc.pid), now_ns()
    proc.wait()
    return (c1 - c0) / (t1 - t0), rate


def play_cpu(measure, game):
    out = subprocess.run([measure, game], capture_output=True, text=True).stdout
    share = re.search(r"CPU play\s*:\s*([\d.]+) %", out)
    speed = re.search(r"at gameSpeed (\d+)", out)
    xserver = re.search(r"CPU play\s*:.*\[X server ([\d.]+) %", out)
    if not share or not speed:
        sys.exit("window_ratios: bench/measure.sh gave no CPU of play:\n" + out)
    return float(share.group(1)) / 100, int(speed.group(1)), float(xserver.group(1)) / 100 if xserver else 0


def paint_floor_us(tick_bench):
    out = subprocess.run([tick_bench, "--benchmark_filter=BM_TickBesideFloor", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    doc, _ = json.JSONDecoder().raw_decode(out)
    return doc["benchmarks"][0]["floor_median_us"]


def main():
    here = pathlib.Path(__file__).resolve().parent
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=str(here.parent / "build" / "release"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--starts", type=int, default=9, help="starts of each program per round (median taken)")
    ap.add_argument("--seconds", type=float, default=5, help="length of each idle CPU window")
    args = ap.parse_args()
    build = pathlib.Path(args.build).resolve()
    floor, game, tick_bench = build / "sdl_window_floor", build / "zorblemunk", build / "tick_bench"
    for p in (floor, game, tick_bench):
        if not os.access(p, os.X_OK):
            print(f"window_ratios: no program at {p} (build the release preset)", file=sys.stderr)
            return 2
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    print(f"machine: {machine()}; load average at the start: {load()}")
    paint_us = paint_floor_us(str(tick_bench))
    start_ratios, play_ratios = [], []
    with tempfile.TemporaryDirectory() as work:
        display = next(d for d in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{d}"))
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                    break
                time.sleep(0.05)
            outer_display = os.environ.get("DISPLAY")
            os.environ["DISPLAY"] = f":{display}"
            for r in range(1, args.rounds + 1):
                floors, games = [], []
                for _ in range(args.starts):
                    floors.append(floor_start_ms(str(floor)))
                    games.append(game_start_ms(str(game), work))
                floor_ms, game_ms = statistics.median(floors), statistics.median(games)
                quiet, _ = idle_cpu(str(floor), False, args.seconds)
                sounding, buffers = idle_cpu(str(floor), True, args.seconds)
                wake_us = max(sounding - quiet, 0) * 1e6 / buffers
                # measure.sh starts its own X server.
                if outer_display is None:
                    os.environ.pop("DISPLAY")
                else:
                    os.environ["DISPLAY"] = outer_display
                play, speed, xserver = play_cpu(str(here / "measure.sh"), str(game))
                os.environ["DISPLAY"] = f":{display}"
                ticks = 1000 / speed
                play_floor = 2 * ((ticks + buffers) * wake_us + ticks * paint_us) / 1e6
                start_ratios.append(game_ms / floor_ms)
                play_ratios.append(play / play_floor)
                print(f"round {r}: start {game_ms:.1f} ms / do-nothing window {floor_ms:.1f} ms = {start_ratios[-1]:.2f}; "
                      f"play {100 * play:.2f} % / floor {100 * play_floor:.2f} % = {play_ratios[-1]:.2f} (a wake-up "
                      f"{wake_us:.1f} us of CPU: do-nothing window with audio {100 * sounding:.2f} %, without "
                      f"{100 * quiet:.3f} %; {ticks:.1f} ticks/s, {buffers:.1f} buffers/s, paint floor {paint_us:.2f} us; "
                      f"X server in play {100 * xserver:.2f} %); load {load()}", flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait()
    ok = summary("start-up to the title frame", start_ratios, GOALS["start"])
    ok &= summary("CPU in play, default window", play_ratios, GOALS["play"])
    print(f"load average at the end: {load()}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
