"""The browser version against its budgets, in Debian's headless Chromium: the title page shown
after the page starts loading (from a local server), the size of what the page loads, and the CPU
of the whole browser (every one of its processes) on the title page and in colour play at the
calibrated speed, both players steering as in bench/measure.sh; then, in the same browser, the
CPU of a bare page that changes as many pixels of a canvas of the same size at the same rate as
play did (the browser's own floor for that work), against which play has a budget of 1.5 x.

    python3 bench/web_measure.py [SITE_DIR]      (default build/web; scripts/web.sh --build)

MEASURE_SECONDS (default 10) sets each CPU window. MEASURE_SOUND=server sends the sound to a
private sound server (bench/start_sound_server.sh, needs pulseaudio), as on a desktop, and
shows that server's CPU too; otherwise Chromium's own output takes it, muted. Exit status 0
when every budget holds, 1 when one is missed, 2 when it cannot measure."""
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser_test  # noqa: E402
import cdp  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def tree_cpu_seconds(pid):
    """CPU time of a process and all its descendants."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append((int(entry.name), fields))
    total, todo = 0, [pid]
    own = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    total += int(own[11]) + int(own[12])
    while todo:
        for child, fields in children.get(todo.pop(), []):
            total += int(fields[11]) + int(fields[12])
            todo.append(child)
    return total / TICKS


def cpu_window(browser, seconds, sound_server=None):
    """The browser's share of a core over the window, and the sound server's (None without one)."""
    pids = [browser.process.pid] + ([sound_server] if sound_server else [])
    c0, t0 = [tree_cpu_seconds(p) for p in pids], time.monotonic()
    time.sleep(seconds)
    c1, t1 = [tree_cpu_seconds(p) for p in pids], time.monotonic()
    shares = [100.0 * (b - a) / (t1 - t0) for a, b in zip(c0, c1)]
    return shares[0], (shares[1] if sound_server else None)


def start_sound_server(work):
    """Starts the sound server of bench/start_sound_server.sh: (its pid, PULSE_SERVER), or None."""
    script = f'work={work}; . "{ROOT}/bench/start_sound_server.sh"; echo "$sound_pid $PULSE_SERVER"'
    answer = subprocess.run(["bash", "-c", script], stdout=subprocess.PIPE, text=True).stdout.split()
    return (int(answer[0]), answer[1]) if len(answer) == 2 else None


def steer(browser, stop):
    """Both players steer about four times a second: e 8 f 6 c 2 s 4, as bench/measure.sh."""
    keys = [("e", "KeyE"), ("8", "Digit8"), ("f", "KeyF"), ("6", "Digit6"),
            ("c", "KeyC"), ("2", "Digit2"), ("s", "KeyS"), ("4", "Digit4")]
    while not stop.is_set():
        for key, code in keys:
            if stop.is_set():
                return
            browser.press(key, code, key)
            time.sleep(0.12)


# The floor: a page with the game's canvas, drawn the game's way (a 640 x 350 frame, changed with
# putImageData, copied to the offscreen half of the canvas at whole multiples of its pixels), that
# changes `put` rows of its frame and copies `draw` rows to the canvas, `rate` times a second,
# while it is given the same key presses.
BARE_PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><style>
  html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
  body { display: flex; align-items: center; justify-content: center; }
  canvas { display: block; }
</style></head><body><canvas id="canvas" width="640" height="350"></canvas><script>
  const q = new URLSearchParams(location.search);
  const rate = +q.get("rate"), put = +q.get("put"), drawn = +q.get("draw"), w = +q.get("w"), h = +q.get("h");
  const canvas = document.getElementById("canvas");
  canvas.style.width = w + "px";
  canvas.style.height = h + "px";
  const screen = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const ratio = devicePixelRatio || 1;
  const across = Math.max(1, Math.ceil(w * ratio / 640)), down = Math.max(1, Math.ceil(h * ratio / 350));
  screen.width = 640 * across;
  screen.height = 350 * down;
  const context = screen.getContext("2d", {alpha: false});
  const frame = document.createElement("canvas");
  frame.width = 640;
  frame.height = 350;
  const frameContext = frame.getContext("2d", {alpha: false});
  const rgba = new Uint8ClampedArray(640 * 350 * 4);
  let n = 0, next = performance.now();
  window.frames_ = 0;
  function step() {
    ++n;
    const top = (n * 7) % (350 - Math.max(put, drawn));
    for (let i = 0; i < put * 640 * 4; i += 4) rgba[i] = rgba[i + 1] = (n * 37) & 255;
    const part = new ImageData(rgba.subarray(0, put * 640 * 4), 640, put);
    frameContext.putImageData(part, 0, top);
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, top, 640, drawn, 0, top * down, 640 * across, drawn * down);
    ++window.frames_;
    next += 1000 / rate;
    setTimeout(step, Math.max(0, next - performance.now()));
  }
  step();
</script></body></html>
"""


def main():
    site_dir = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "web").resolve()
    seconds = float(os.environ.get("MEASURE_SECONDS", "10"))
    if not (site_dir / "zorblemunk.js").exists():
        print(f"web_measure: no web build in {site_dir}", file=sys.stderr)
        return 2
    executable = cdp.find_chromium()
    if not executable:
        print("web_measure: Chromium is not installed", file=sys.stderr)
        return 2
    browser_test.SITE = site_dir
    work = tempfile.mkdtemp(prefix="zm-web-measure-")
    sound_server = None
    if os.environ.get("MEASURE_SOUND") == "server":
        started = start_sound_server(work)
        if not started:
            return 2
        sound_server, os.environ["PULSE_SERVER"] = started
    site = browser_test.Site()
    browser = cdp.Browser(executable)
    ok = True
    try:
        size = sum((site_dir / f).stat().st_size for f in ("zorblemunk.js", "zorblemunk.wasm"))
        ok &= size <= 1 << 20
        print(f"zorblemunk.js + zorblemunk.wasm: {size / 1024:.0f} KiB (budget 1024 KiB)")
        shown = []
        for _ in range(5):
            browser.open(site.url + "?fresh=" + str(time.monotonic()))
            shown.append(browser.wait_for("Module.zm.firstPictureMs", timeout=10))
        ok &= max(shown) < 1000
        print("title page shown after the page started loading: " + ", ".join(f"{s:.0f}" for s in shown) +
              " ms (budget 1000 ms)")
        # A browser of its own for the CPU figures, with no page loaded before this one.
        browser.close()
        browser = cdp.Browser(executable, sound=sound_server is not None)
        browser.open(site.url)
        browser.wait_for("Module.zm.firstPictureMs", timeout=10)
        time.sleep(1)
        title, title_sound = cpu_window(browser, seconds, sound_server)
        server = lambda share: f" [sound server {share:.1f} %]" if share is not None else ""  # noqa: E731
        print(f"CPU, title page: {title:.1f} % of a core{server(title_sound)}")
        browser.press("c", "KeyC", "c")
        time.sleep(0.3)
        browser.press(" ", "Space", " ")
        time.sleep(5)  # past the start tune, into play
        stop = threading.Event()
        steering = threading.Thread(target=steer, args=(browser, stop), daemon=True)
        steering.start()
        counts = "[Module.zm.presents, Module.zm.changedPixels, Module.zm.drawnPixels, performance.now()]"
        before = browser.evaluate(counts)
        play, play_sound = cpu_window(browser, seconds, sound_server)
        after = browser.evaluate(counts)
        # The same play with the page's sound off (its audio at rest), to tell the sound's share.
        browser.evaluate("document.getElementById('mute').click()")
        silent, _ = cpu_window(browser, seconds, sound_server)
        browser.evaluate("document.getElementById('mute').click()")
        stop.set()
        steering.join()
        print(f"CPU, colour play at the calibrated speed: {play:.1f} % of a core{server(play_sound)} "
              "(budget: 3 x the window's, bench/measure.sh)")
        print(f"CPU, the same play with the page's sound off: {silent:.1f} % of a core")
        frames = after[0] - before[0]
        rate = frames / ((after[3] - before[3]) / 1000)
        put = max(1, round((after[1] - before[1]) / max(1, frames) / 640))
        drawn = max(1, round((after[2] - before[2]) / max(1, frames) / 640))
        width, height = browser.evaluate("[canvas.clientWidth, canvas.clientHeight]")
        if browser.errors:
            print("console errors: " + "; ".join(browser.errors))
            ok = False
        # The floor, in the same browser.
        (site.root / "bare.html").write_text(BARE_PAGE, encoding="utf-8")
        browser.open(f"{site.url}bare.html?rate={rate:.2f}&put={put}&draw={drawn}&w={width}&h={height}")
        time.sleep(1)
        # It takes the same key presses as play did, which cost the browser its share too.
        stop = threading.Event()
        steering = threading.Thread(target=steer, args=(browser, stop), daemon=True)
        steering.start()
        floor, floor_sound = cpu_window(browser, seconds, sound_server)
        stop.set()
        steering.join()
        ratio = (play + (play_sound or 0)) / max(0.01, floor + (floor_sound or 0))
        ok &= ratio <= 1.5
        print(f"CPU, a bare page changing the same area at the same rate ({rate:.1f} frames a second, "
              f"{put} rows changed and {drawn} rows copied of 640 a frame): {floor:.1f} % of a core"
              f"{server(floor_sound)}; play costs {ratio:.2f} x that (budget 1.5 x)")
    finally:
        browser.close()
        site.close()
        if sound_server:
            os.kill(sound_server, signal.SIGTERM)
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
