"""The browser version against its budgets, in Debian's headless Chromium: the title page shown
after the page starts loading (from a local server), the size of what the page loads, and the CPU
of the whole browser (every one of its processes) on the title page and in colour play at the
calibrated speed.

    python3 bench/web_measure.py [SITE_DIR]      (default build/web; scripts/web.sh --build)

MEASURE_SECONDS (default 10) sets each CPU window. Exit status 0 when every budget holds, 1
when one is missed, 2 when it cannot measure."""
import os
import pathlib
import sys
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


def cpu_window(browser, seconds):
    c0, t0 = tree_cpu_seconds(browser.process.pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = tree_cpu_seconds(browser.process.pid), time.monotonic()
    return 100.0 * (c1 - c0) / (t1 - t0)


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
        browser = cdp.Browser(executable)
        browser.open(site.url)
        browser.wait_for("Module.zm.firstPictureMs", timeout=10)
        time.sleep(1)
        print(f"CPU, title page: {cpu_window(browser, seconds):.1f} % of a core")
        browser.press("c", "KeyC", "c")
        time.sleep(0.3)
        browser.press(" ", "Space", " ")
        time.sleep(5)  # past the start tune, into play
        play = cpu_window(browser, seconds)
        print(f"CPU, colour play at the calibrated speed: {play:.1f} % of a core "
              "(budget: 3 x the window's, bench/measure.sh)")
        if browser.errors:
            print("console errors: " + "; ".join(browser.errors))
            ok = False
    finally:
        browser.close()
        site.close()
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
