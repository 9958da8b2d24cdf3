#!/usr/bin/env python3
"""Each figure beside its floor, measured on this machine in the same run, interleaved.

A round runs tick_bench once (a tick of play and its floor of 1,000 masked byte-column paints,
taking turns every 256 ticks, and the calibration loop) and then, taking turns, a do-nothing C++
process and one whole headless game nobody steers (the game of bench/headless_measure.sh). The floor of that
game is the do-nothing process + its 624 ticks x the paint floor + the calibration loop. The
ratios of every round are printed, then the median ratio of the rounds and its range.

usage: bench/ratios.py [--build DIR] [--rounds N] [--spawns N]   (build it Release first)
Exit status: 0 when both median ratios meet their goals, 1 when one does not, 2 when it
cannot measure.
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

TICKS_IN_THE_GAME = 624  # the ticks of play of the game below, from its start to GAME OVER
GAME_SCRIPT = "0 keys c\n100 keys <space>\n70000 keys <enter>\n70001 keys <enter>\n70002 keys q\n"
GOALS = {"tick": 1.5, "headless": 1.5}


def load():
    return open("/proc/loadavg").read().split()[0]


def machine():
    model = "unknown processor"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    return f"{model}, {os.cpu_count()} cores"


def bench_round(tick_bench):
    out = subprocess.run(
        [tick_bench, "--benchmark_filter=BM_TickBesideFloor|BM_CalibrationLoop", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    # tick_bench prints its own summary after the JSON document.
    doc, _ = json.JSONDecoder().raw_decode(out)
    runs = {b["name"].split("/")[0]: b for b in doc["benchmarks"]}
    beside = runs["BM_TickBesideFloor"]
    return beside["floor_median_us"], beside["tick_median_us"], runs["BM_CalibrationLoop"]["median_us"]


def whole_process_ms(argv):
    t0 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    pid = os.posix_spawn(argv[0], argv, os.environ)
    _, status = os.waitpid(pid, 0)
    t1 = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"ratios: {' '.join(argv)} ended with status {os.waitstatus_to_exitcode(status)}")
    return (t1 - t0) / 1e6


def processes_round(do_nothing, game_argv, spawns):
    idle, game = [], []
    for _ in range(spawns):
        idle.append(whole_process_ms([do_nothing]))
        game.append(whole_process_ms(game_argv))
    return statistics.median(idle), statistics.median(game)


def summary(label, ratios, goal):
    med = statistics.median(ratios)
    verdict = "PASS" if med <= goal else "FAIL"
    print(f"{label}: median {med:.2f} x its floor (range {min(ratios):.2f}-{max(ratios):.2f}, {len(ratios)} rounds); "
          f"goal <= {goal}: {verdict}")
    return med <= goal


def main():
    here = pathlib.Path(__file__).resolve().parent
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=str(here.parent / "build" / "release"))
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--spawns", type=int, default=21, help="runs of each process per round (median taken)")
    args = ap.parse_args()
    build = pathlib.Path(args.build).resolve()
    tick_bench, do_nothing, game = build / "tick_bench", build / "do_nothing_process", build / "zorblemunk"
    for p in (tick_bench, do_nothing, game):
        if not os.access(p, os.X_OK):
            print(f"ratios: no program at {p} (build the release preset)", file=sys.stderr)
            return 2

    print(f"machine: {machine()}; load average at the start: {load()}")
    tick_ratios, headless_ratios = [], []
    with tempfile.TemporaryDirectory() as work:
        script = pathlib.Path(work) / "game.script"
        script.write_text(GAME_SCRIPT)
        os.chdir(work)  # the game's high-score file goes there
        game_argv = [str(game), "--headless", "--script", str(script)]
        for r in range(1, args.rounds + 1):
            floor_us, tick_us, calibration_us = bench_round(str(tick_bench))
            idle_ms, game_ms = processes_round(str(do_nothing), game_argv, args.spawns)
            game_floor_ms = idle_ms + (TICKS_IN_THE_GAME * floor_us + calibration_us) / 1000
            tick_ratios.append(tick_us / floor_us)
            headless_ratios.append(game_ms / game_floor_ms)
            print(f"round {r}: tick {tick_us:.2f} us / paint floor {floor_us:.2f} us = {tick_ratios[-1]:.2f}; "
                  f"headless game {game_ms:.2f} ms / floor {game_floor_ms:.2f} ms (do-nothing process "
                  f"{idle_ms:.2f} + {TICKS_IN_THE_GAME} x {floor_us:.2f} us + calibration {calibration_us / 1000:.2f}) "
                  f"= {headless_ratios[-1]:.2f}; load {load()}", flush=True)
    ok = summary("one tick of play, drawing included", tick_ratios, GOALS["tick"])
    ok &= summary("headless standard game, whole process", headless_ratios, GOALS["headless"])
    print(f"load average at the end: {load()}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
