"""The browser build in a real browser (Debian's Chromium, headless): the page loads cleanly
and quickly, keys typed in the page start a colour game, script mode gives the same dumps as
the native headless run of the same scripts, and the table kept in the page's storage
survives a reload.

    python3 tests/web/browser_test.py SITE_DIR NATIVE_BINARY

Skips with a message, and status 0, where Chromium is missing or cannot start."""
import base64
import functools
import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import cdp  # noqa: E402

HERE = pathlib.Path(__file__).parent
SCRIPTS = HERE / "scripts"
SITE = NATIVE = None
WIDTH, HEIGHT = 640, 350
# How long a test waits for what the page is sure to do before it calls it a hang: a busy
# machine with two cores may take many times as long as a quiet one.
PATIENCE = 180


def png_pixels(data):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG, not interlaced."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and colour in (2, 6) and interlace == 0, f"unexpected PNG kind {depth}/{colour}/{interlace}"
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return width, height, pixels


def native_run(script, folder):
    """Runs the native headless program on a script in a fresh folder: (exit status, files)."""
    folder.mkdir(parents=True)
    run = subprocess.run([NATIVE, "--headless", "--script", str(script)], cwd=folder, capture_output=True,
                         timeout=PATIENCE)
    return run.returncode, {p.name: p.read_bytes() for p in folder.iterdir()}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """The built page and the test scripts, served on 127.0.0.1 by a plain static server."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="zm-site-"))
        shutil.copytree(SITE, self.root, dirs_exist_ok=True)
        shutil.copytree(SCRIPTS, self.root / "scripts")
        handler = functools.partial(QuietHandler, directory=str(self.root))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def close(self):
        self.server.shutdown()
        shutil.rmtree(self.root, ignore_errors=True)


class BrowserTest(unittest.TestCase):
    site = browser = None

    @classmethod
    def setUpClass(cls):
        executable = cdp.find_chromium()
        if not executable:
            raise unittest.SkipTest("Chromium is not installed (scripts/setup.sh installs it for the tests)")
        try:
            cls.browser = cdp.Browser(executable)
        except (cdp.BrowserError, OSError) as e:
            raise unittest.SkipTest(f"Chromium cannot run here: {e}")
        cls.site = Site()

    @classmethod
    def tearDownClass(cls):
        if cls.browser:
            cls.browser.close()
        if cls.site:
            cls.site.close()

    def setUp(self):
        self.browser.errors.clear()
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="zm-web-test-"))

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def frame(self):
        """The picture the page shows now, as 640 x 350 RGB; the test fails at once when the
        program has stopped, as the picture would not change again."""
        data, stopped = self.browser.evaluate("[Module.zm.frameDataUrl(), Module.zm.stopped]")
        if stopped:
            self.fail(f"the program in the page has stopped: {stopped}")
        return png_pixels(base64.b64decode(data.split(",", 1)[1]))[2]

    def test_page_shows_the_title_page_without_console_errors(self):
        self.browser.open(self.site.url)
        shown = self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        _, files = native_run(SCRIPTS / "title_and_play.script", self.scratch / "native")
        title = png_pixels(files["title.png"])[2]
        # The title page as the native program shows it; the cursor's row may be in either phase.
        cursor_row = 24 * 14 * WIDTH * 3
        self.browser.wait_for("Module.zm.presents > 1")
        self.assertEqual(self.frame()[:cursor_row], title[:cursor_row])
        self.assert_nothing_clipped("desktop's title page")
        self.assertEqual(self.browser.evaluate("document.body.classList.contains('touch')"), False)
        # How soon it shows is a measurement of this machine, not a pass mark.
        print(f"\n  title page shown {shown:.0f} ms after the page started loading", file=sys.stderr)
        self.assertEqual(self.browser.errors, [])

    def assert_colour_game(self):
        """Waits for the colour maze: its walls are drawn in a colour, not in the greys of mono
        play."""
        greys = {(0, 0, 0), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55), (0xFF, 0xFF, 0xFF)}
        deadline = time.monotonic() + PATIENCE
        while True:
            pixels = self.frame()
            coloured = sum(1 for i in range(0, len(pixels), 3 * 7) if tuple(pixels[i:i + 3]) not in greys)
            if coloured > 1000 or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertGreater(coloured, 1000, "no colour game on the canvas")

    def test_keys_typed_in_the_page_start_a_colour_game(self):
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        # Commands go by position: a layout with another letter where the US keyboard has its c.
        self.browser.press("x", "KeyC", "x")
        time.sleep(0.3)
        self.browser.press(" ", "Space", " ")
        self.assert_colour_game()
        self.assertEqual(self.browser.errors, [])

    def test_keys_with_no_position_start_a_colour_game(self):
        # On-screen keyboards: a key that names only what it types, and an input method's way,
        # a key the page cannot know ("Unidentified", key code 229) and then its text.
        def by_key(key):
            self.browser.press(key, "", key)

        def by_text(key):
            self.browser.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Unidentified", code="",
                              windowsVirtualKeyCode=229)
            self.browser.send("Input.insertText", text=key)
            self.browser.send("Input.dispatchKeyEvent", type="keyUp", key="Unidentified", code="",
                              windowsVirtualKeyCode=229)

        for way in (by_key, by_text):
            with self.subTest(way=way.__name__):
                self.browser.open(self.site.url)
                self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
                way("c")
                time.sleep(0.3)
                way(" ")
                self.assert_colour_game()
        self.assertEqual(self.browser.errors, [])

    def before_the_page(self, script):
        """Runs script in each document before the page's own, for this test."""
        ident = self.browser.send("Page.addScriptToEvaluateOnNewDocument", source=script)["identifier"]
        self.addCleanup(self.browser.send, "Page.removeScriptToEvaluateOnNewDocument", identifier=ident)

    def open_to_its_end(self, url):
        """Opens a page that may stop at once: returns once it has loaded, whatever it said."""
        self.browser.send("Page.navigate", url=url)
        deadline = time.monotonic() + PATIENCE
        while self.browser.evaluate("document.readyState + ' ' + location.href") != f"complete {url}":
            self.assertLess(time.monotonic(), deadline, f"{url} did not load")
            time.sleep(0.05)

    def test_a_page_where_the_game_cannot_start_says_why(self):
        def from_a_file():
            self.open_to_its_end((self.site.root / "index.html").as_uri())

        def without_webassembly():
            self.before_the_page("delete window.WebAssembly;")
            self.open_to_its_end(self.site.url)

        for open_it, why, words in ((from_a_file, "opened from a file", "web server"),
                                    (without_webassembly, "no WebAssembly", "runs no WebAssembly")):
            with self.subTest(why=why):
                open_it()
                stopped, hidden, text = self.browser.evaluate(
                    "[Module.zm.stopped, message.hidden, message.textContent]")
                self.assertEqual(stopped, f"cannot start: {why}")
                self.assertFalse(hidden)
                self.assertIn(words, text)
                self.assertEqual(self.browser.evaluate("message.getBoundingClientRect().height > 50"), True)

    def test_a_browser_that_refuses_storage_is_told_of_and_plays_on(self):
        self.before_the_page("""Object.defineProperty(window, "localStorage", {configurable: true,
            get() { throw new DOMException("The page may keep nothing", "SecurityError"); }});""")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.assertIn("lasts only while the page is open",
                      self.browser.evaluate("document.getElementById('status').textContent"))
        self.browser.press("c", "KeyC", "c")
        time.sleep(0.3)
        self.browser.press(" ", "Space", " ")
        self.assert_colour_game()
        self.assertEqual(self.browser.errors, [])

    def test_a_program_that_stops_is_named_by_the_page_and_ends_every_wait_at_once(self):
        # Two ways the program stops: an error escapes it (the page's key function breaks under
        # it once the title page shows), and it never loads (a copy of the page without it).
        def break_keys():
            self.browser.open(self.site.url)
            self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
            self.browser.evaluate("Module.zm.takeKey = () => { throw new Error('keys are gone'); }")
            self.browser.press("c", "KeyC", "c")

        def leave_it_out():
            # The page's own files but the program: what the page asks for besides it (its
            # manifest and icons) is there, so no late answer of the server lands in another test.
            without = self.site.root / "without"
            without.mkdir(exist_ok=True)
            for name in ("index.html", "page.js", "manifest.webmanifest"):
                shutil.copy(self.site.root / name, without / name)
            shutil.copytree(self.site.root / "icons", without / "icons", dirs_exist_ok=True)
            self.browser.open(self.site.url + "without/")

        cases = [(break_keys, "error: Error: keys are gone"), (leave_it_out, "zorblemunk.js did not load")]
        for stop, why in cases:
            with self.subTest(why=why):
                stop()
                # Nothing is waited out: the wait ends with why the program stopped.
                with self.assertRaises(cdp.BrowserError) as caught:
                    self.browser.wait_for("Module.zm.presents > 1000000", timeout=30)
                self.assertIn(f"the page stopped ({why})", str(caught.exception))
                with self.assertRaises(AssertionError) as caught:
                    self.frame()
                self.assertIn(why, str(caught.exception))
                self.assertEqual(self.browser.evaluate("document.getElementById('status').textContent"),
                                 f"The game has stopped ({why}): reload the page to play again.")

    # A pad in the browser's standard layout, put in the page's place of the real ones: the
    # page's readings are counted, so that a press is held until the program has read it.
    FAKE_PAD = """(() => {
      const pad = {id: "test pad", index: 0, connected: true, mapping: "standard", timestamp: 0,
                   buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
                   axes: [0, 0, 0, 0]};
      window.testPad = {pad, reads: 0};
      Object.defineProperty(navigator, "getGamepads", {
        configurable: true, value: () => (++window.testPad.reads, [pad, null, null, null])});
      window.dispatchEvent(new Event("gamepadconnected"));
    })()"""

    def press_pad_button(self, button):
        """Holds a button of the fake pad until the page has read it twice, then lets it go."""
        reads = self.browser.evaluate(f"testPad.pad.buttons[{button}].pressed = true, testPad.reads")
        self.browser.wait_for(f"testPad.reads >= {reads + 2}", timeout=PATIENCE)
        self.browser.evaluate(f"testPad.pad.buttons[{button}].pressed = false")

    def disc(self, colour, top):
        """The pixels of a colour where a player's disc stands at its start (as the native
        headless run draws it): the players stand there until they are steered."""
        pixels = self.frame()
        return sum(1 for y in range(top, top + 23) for x in range(455, 483)
                   if pixels[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3] == colour)

    YELLOW, GREEN = bytes((0xFF, 0xFF, 0x55)), bytes((0x55, 0xFF, 0x55))
    PLAYER_TOPS = {YELLOW: 159, GREEN: 183}

    def wait_until_gone(self, colour, what):
        deadline = time.monotonic() + PATIENCE
        while self.disc(colour, self.PLAYER_TOPS[colour]) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.disc(colour, self.PLAYER_TOPS[colour]), 0, what)

    def count_taken_keys(self):
        """From now on window.zmTaken counts the key presses the program has taken."""
        self.browser.evaluate("""(() => {
            window.zmTaken = 0;
            const take = Module.zm.takeKey;
            Module.zm.takeKey = () => {
                const k = take();
                if (k) ++window.zmTaken;
                return k;
            };
        })()""")

    def wait_for_name_entry(self):
        """Waits until the game has ended and the text screen of the table stands still,
        waiting for a name."""
        greys = {bytes(c) for c in ((0, 0, 0), (0xAA, 0xAA, 0xAA))}
        deadline, grey_since = time.monotonic() + PATIENCE, None
        while time.monotonic() < deadline:
            pixels = self.frame()
            grey = all(pixels[i:i + 3] in greys for i in range(0, len(pixels), 3 * 5))
            if not grey:
                grey_since = None
            elif grey_since is None:
                grey_since = time.monotonic()
            elif time.monotonic() - grey_since > 1.5:
                return
            time.sleep(0.25)
        self.fail("the game did not end in time")

    def wait_until_saved(self, records):
        self.browser.wait_for(f"(localStorage.getItem('zorblemunk:Zorblem.His') || '').length >= {15 * records}",
                              timeout=PATIENCE)

    def stored_table(self):
        value = self.browser.evaluate("localStorage.getItem('zorblemunk:Zorblem.His')")
        return None if value is None else bytes(ord(c) & 0xFF for c in value)

    def test_a_pad_starts_a_colour_game_and_steers_player_one(self):
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.browser.evaluate(self.FAKE_PAD)
        self.press_pad_button(0)  # A: colour play
        time.sleep(0.3)
        self.press_pad_button(9)  # Start
        self.wait_until_moving()  # past the start tune: the ghosts move
        yellow, green = self.YELLOW, self.GREEN
        self.assertGreater(self.disc(yellow, 159), 300, "no colour game with player 1 at its start")
        self.assertGreater(self.disc(green, 183), 300, "player 2 is not at its start")
        self.press_pad_button(12)  # the d-pad's up: player 1 goes up its corridor
        self.wait_until_gone(yellow, "player 1 did not move")
        self.assertGreater(self.disc(green, 183), 300, "player 2 moved")
        self.assertEqual(self.browser.errors, [])

    def moving(self):
        before = self.frame()
        time.sleep(0.5)
        return self.frame() != before

    def wait_until_moving(self):
        """Returns once the picture changes from one look to the next; fails only when it
        stands still for the whole of a hang's time."""
        deadline = time.monotonic() + PATIENCE
        while not self.moving():
            self.assertLess(time.monotonic(), deadline, "nothing moves on the canvas")

    def test_the_pause_key_holds_the_game_in_the_page(self):
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.browser.press("c", "KeyC", "c")
        time.sleep(0.3)
        self.browser.press(" ", "Space", " ")
        self.wait_until_moving()  # past the start tune: the ghosts move
        self.browser.press("Pause", "Pause")
        self.browser.wait_for("document.title.endsWith('(paused)')", timeout=PATIENCE)
        time.sleep(0.2)
        # Held, nothing is drawn however long one looks; a slow machine draws no more.
        presents = self.browser.evaluate("Module.zm.presents")
        self.assertFalse(self.moving() or self.moving())
        self.assertEqual(self.browser.evaluate("Module.zm.presents"), presents)
        self.browser.press("Pause", "Pause")
        self.browser.wait_for("!document.title.endsWith('(paused)')", timeout=PATIENCE)
        self.wait_until_moving()
        self.assertEqual(self.browser.errors, [])

    def layer_shown(self, open_):
        """Waits until the page says the layer is open (or closed) and the canvas shows it so."""
        self.browser.wait_for(f"document.getElementById('help').getAttribute('aria-pressed') === '{open_}'",
                              timeout=PATIENCE)

    def wait_for_frame(self, test, what):
        deadline = time.monotonic() + PATIENCE
        while not test(self.frame()):
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.05)

    def test_the_layer_opens_by_key_and_by_touch_over_the_picture_and_holds_the_game(self):
        # Rows above the title page's cursor: the picture under the layer, as it was.
        above_cursor = 24 * 14 * WIDTH * 3
        for way in ("key", "touch"):
            with self.subTest(way=way):
                if way == "touch":
                    self.emulate_phone(844, 390)
                self.browser.open(self.site.url)
                self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
                self.browser.wait_for("Module.zm.presents > 1")
                title = self.frame()[:above_cursor]
                if way == "key":
                    self.browser.press("F1", "F1")
                else:
                    self.touch(self.centre("#help"))
                self.layer_shown("true")
                self.wait_for_frame(lambda f: f[:above_cursor] != title, "the layer does not show")
                # The layer's own keys turn its pages; the page's touch keys are the layer's now.
                help_page = self.frame()
                if way == "key":
                    self.browser.press("Tab", "Tab")
                else:
                    self.tap_command("Next page")
                self.wait_for_frame(lambda f: f != help_page, "the layer's next page does not show")
                if way == "key":
                    self.browser.press("Escape", "Escape")
                else:
                    self.tap_command("Back to game")
                self.layer_shown("false")
                self.wait_for_frame(lambda f: f[:above_cursor] == title, "the picture is not as it was")
                # The game reads its keys again: a colour game starts.
                if way == "key":
                    self.browser.press("c", "KeyC", "c")
                    time.sleep(0.3)
                    self.browser.press(" ", "Space", " ")
                else:
                    self.tap_command("Colour")
                    self.tap_command("Start")
                self.assert_colour_game()
                self.wait_until_moving()
                # Open in play, the game is held: nothing moves under the layer.
                if way == "key":
                    self.browser.press("F1", "F1")
                else:
                    self.touch(self.centre("#help"))
                self.layer_shown("true")
                self.browser.wait_for("document.title.endsWith('(paused)')", timeout=PATIENCE)
                time.sleep(0.2)
                self.assertFalse(self.moving() or self.moving())
                if way == "key":
                    self.browser.press("F1", "F1")
                else:
                    self.touch(self.centre("#help"))
                self.layer_shown("false")
                self.wait_until_moving()
        self.assertEqual(self.browser.errors, [])

    def test_the_layer_opened_during_a_replay_leaves_its_dumps_as_they_were(self):
        script = SCRIPTS / "title_and_play.script"
        status, files = native_run(script, self.scratch / "native")
        self.browser.open(f"{self.site.url}?script=scripts/{script.name}&replay=1")
        # Open in play (its first dumps are taken by then), and on the options page for a while.
        self.browser.wait_for("document.querySelectorAll('pre.dump').length >= 6", timeout=PATIENCE)
        self.browser.press("F1", "F1")
        self.layer_shown("true")
        self.browser.press("Tab", "Tab", modifiers=8)
        time.sleep(1.0)
        self.browser.press("Escape", "Escape")
        self.layer_shown("false")
        page_status = int(self.browser.wait_for("document.getElementById('exit-status')?.textContent",
                                                timeout=PATIENCE))
        dumps = self.browser.evaluate(
            "[...document.querySelectorAll('pre.dump')].map(e => [e.dataset.name, e.textContent])")
        self.assertEqual(page_status, status)
        self.assert_same_dumps(dumps, files)
        self.assertEqual(self.browser.errors, [])

    def test_settings_changed_in_the_layer_are_kept_after_a_reload(self):
        self.browser.open(self.site.url)
        self.browser.evaluate("localStorage.clear()")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.browser.press("F1", "F1")
        self.layer_shown("true")
        self.browser.press("Tab", "Tab", modifiers=8)  # back from help to the options
        # The page's sound off; the volume up a step; player 1 on the arrows, pressed in turn.
        self.browser.press("ArrowRight", "ArrowRight")
        self.browser.press("ArrowDown", "ArrowDown")
        self.browser.press("ArrowRight", "ArrowRight")
        for _ in range(3):
            self.browser.press("ArrowDown", "ArrowDown")
        self.browser.press("Enter", "Enter", "\r")
        for way in ("ArrowUp", "ArrowLeft", "ArrowRight", "ArrowDown"):
            self.browser.press(way, way)
        # Player 2 on player 1's keys is refused, as on the command line.
        self.browser.press("ArrowDown", "ArrowDown")
        self.browser.press("Enter", "Enter", "\r")
        for way in ("ArrowUp", "ArrowLeft", "ArrowRight", "ArrowDown"):
            self.browser.press(way, way)
        self.browser.press("Escape", "Escape")
        self.layer_shown("false")
        self.assertEqual(self.browser.evaluate("document.getElementById('mute').getAttribute('aria-pressed')"),
                         "true")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        kept = self.browser.evaluate("Module.zm.pageSettings()")
        self.assertIn("volume\t60", kept.split("\n"))
        self.assertIn("player1-keys\tup left right down", kept.split("\n"))
        self.assertNotIn("player2-keys\tup left right down", kept.split("\n"))
        self.assertEqual(self.browser.evaluate("document.getElementById('mute').getAttribute('aria-pressed')"),
                         "true")
        # The program took player 1's keys from the page's storage: its touch pad types them.
        self.assertEqual(self.browser.evaluate("Module.zm.steering[0]"),
                         {"up": "ArrowUp", "left": "ArrowLeft", "right": "ArrowRight", "down": "ArrowDown"})
        self.assertEqual(self.browser.evaluate("Module.zm.steering[1].up"), "Digit8")
        self.browser.evaluate("localStorage.clear()")
        self.assertEqual(self.browser.errors, [])

    # Phones, upright and on their side.
    PHONES = ((390, 844), (844, 390))

    def emulate_phone(self, width, height):
        self.browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=2,
                          mobile=True)
        self.addCleanup(self.browser.send, "Emulation.clearDeviceMetricsOverride")
        self.addCleanup(self.browser.send, "Emulation.setTouchEmulationEnabled", enabled=False)

    def centre(self, selector, across=0.5, down=0.5):
        return self.browser.evaluate(f"""(() => {{
            const r = document.querySelector({selector!r}).getBoundingClientRect();
            return [r.left + r.width * {across}, r.top + r.height * {down}];
        }})()""")

    def touch(self, *path):
        """One finger put down at the first point, slid through the others, lifted."""
        (x, y), rest = path[0], path[1:]
        self.browser.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 1}])
        for x, y in rest:
            self.browser.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y, "id": 1}])
        self.browser.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def tap_command(self, label):
        """Taps the touch controls' key of that name once the screen the game is on has it."""
        selector = f"[...document.querySelectorAll('#commands button')].find(b => b.textContent === '{label}')"
        self.browser.wait_for(f"!!{selector}", timeout=PATIENCE)
        x, y = self.browser.evaluate(f"(() => {{ const r = {selector}.getBoundingClientRect(); "
                                     "return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        self.touch((x, y))

    def assert_nothing_clipped(self, where):
        """Every element of the page that shows lies inside the viewport, and the page has not
        scrolled."""
        outside = self.browser.evaluate("""(() => {
            const out = [];
            for (const e of document.querySelectorAll("#bar *, #play, #play *")) {
                const r = e.getBoundingClientRect();
                if (!r.width || !r.height || getComputedStyle(e).visibility === "hidden") continue;
                if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) {
                    out.push(`${e.id || e.tagName}: ${r.left},${r.top} ${r.width}x${r.height}`);
                }
            }
            if (scrollX || scrollY) out.push(`scrolled to ${scrollX},${scrollY}`);
            return out;
        })()""")
        self.assertEqual(outside, [], f"clipped on the {where}")

    def test_a_touch_game_on_a_phone_replays_headless_to_the_same_end(self):
        for width, height in self.PHONES:
            with self.subTest(size=f"{width}x{height}"):
                self.emulate_phone(width, height)
                self.browser.open(self.site.url)
                self.browser.evaluate("localStorage.clear()")
                self.browser.open(self.site.url + "?record=1")
                self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
                self.assert_nothing_clipped("title page")
                self.tap_command("Colour")
                self.tap_command("Start")
                self.wait_until_moving()  # past the start tune: the ghosts move
                self.assert_nothing_clipped("game")
                self.assertGreater(self.disc(self.YELLOW, 159), 300, "no colour game with player 1 at its start")
                self.assertGreater(self.disc(self.GREEN, 183), 300, "player 2 is not at its start")
                # Each pad steers its own player: a press on its upper arrow, then a slide.
                self.touch(self.centre("#pad1", 0.5, 0.15))
                self.wait_until_gone(self.YELLOW, "player 1 did not move")
                self.assertGreater(self.disc(self.GREEN, 183), 300, "player 2 moved with player 1's pad")
                self.touch(self.centre("#pad2", 0.2, 0.5), self.centre("#pad2", 0.5, 0.5),
                           self.centre("#pad2", 0.5, 0.1))
                self.wait_until_gone(self.GREEN, "player 2 did not move")
                self.count_taken_keys()
                for taken in range(1, 41):
                    self.tap_command("Faster")
                    self.browser.wait_for(f"window.zmTaken >= {taken}", timeout=PATIENCE)
                self.wait_for_name_entry()
                self.assert_nothing_clipped("table")
                # The device's keyboard, through the typing field: its key brings it up.
                self.tap_command("Keyboard")
                self.browser.wait_for("document.activeElement === document.getElementById('typing')")
                for records, name in enumerate(("Ann\n", "Bo\n"), 1):
                    self.browser.send("Input.insertText", text=name)
                    self.wait_until_saved(records)
                self.tap_command("Quit")
                recording = self.browser.wait_for("document.getElementById('recording')?.textContent",
                                                  timeout=PATIENCE)
                table = self.stored_table()
                script = self.scratch / f"touch-{width}x{height}.script"
                script.write_text(recording, encoding="utf-8")
                status, files = native_run(script, self.scratch / f"native-{width}x{height}")
                self.assertEqual(status, 0)
                self.assertEqual(files.get("Zorblem.His"), table)
                self.assertEqual(len(table), 30)
        self.assertEqual(self.browser.errors, [])

    def test_a_swipe_over_the_page_leaves_it_where_it_is(self):
        width, height = self.PHONES[0]
        self.emulate_phone(width, height)
        self.browser.open(self.site.url + "#before")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        before = self.browser.evaluate("[location.href, history.length]")
        left, top = self.centre("canvas", 0.02, 0.5)
        right, _ = self.centre("canvas", 0.98, 0.5)
        # Across the picture both ways, down the whole page, and a pinch-like slide off a pad.
        swipes = [[(left + (right - left) * i / 10, top) for i in range(11)],
                  [(right - (right - left) * i / 10, top) for i in range(11)],
                  [(width / 2, 5 + (height - 10) * i / 10) for i in range(11)],
                  [self.centre("#pad1"), (width - 5, 5)]]
        for path in swipes:
            self.touch(*path)
        time.sleep(0.5)
        self.assertEqual(self.browser.evaluate("[location.href, history.length]"), before)
        self.assertEqual(self.browser.evaluate("[scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])
        self.assert_nothing_clipped("title page")
        presents = self.browser.evaluate("Module.zm.presents")
        self.browser.wait_for(f"Module.zm.presents > {presents}", timeout=PATIENCE)  # still running
        self.assertEqual(self.browser.errors, [])

    def test_the_page_starts_again_with_its_server_stopped_and_takes_a_new_version_at_its_next_start(self):
        site = Site()
        kept = "caches.keys().then((names) => names.join(' '))"
        try:
            self.browser.open(site.url)
            self.browser.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                                  timeout=PATIENCE)
            first = self.browser.wait_for(kept, timeout=PATIENCE)
            # A new version of the site: a file changed, and the service worker made for it.
            with open(site.root / "page.js", "a", encoding="utf-8") as page:
                page.write("\n// the new version\n")
            worker = (site.root / "service_worker.js").read_text(encoding="utf-8")
            version = worker.split('const kVersion = "', 1)[1].split('"', 1)[0]
            (site.root / "service_worker.js").write_text(worker.replace(version, "0123456789abcdef"), encoding="utf-8")
            self.browser.open(site.url)
            self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
            self.assertEqual(self.browser.wait_for(f"{kept}.then((n) => n === 'zorblemunk-0123456789abcdef' && n)",
                                                   timeout=PATIENCE), "zorblemunk-0123456789abcdef")
            self.assertNotEqual(first, "zorblemunk-0123456789abcdef")
        finally:
            site.server.shutdown()
            site.server.server_close()
        for query in ("", "?record=1"):
            with self.subTest(query=query):
                self.browser.open(site.url + query)
                self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
                self.assertEqual(self.browser.evaluate("fetch('scripts/not-kept').then(() => 'served', () => 'no server')"),
                                 "no server")
                self.assertTrue(self.browser.evaluate("fetch('page.js').then((r) => r.text())").endswith(
                    "// the new version\n"))
                self.browser.press("c", "KeyC", "c")
                time.sleep(0.3)
                self.browser.press(" ", "Space", " ")
                self.assert_colour_game()
        shutil.rmtree(site.root, ignore_errors=True)
        self.assertEqual([e for e in self.browser.errors if "scripts/not-kept" not in e], [])

    def page_run(self, query, timeout=PATIENCE):
        """Loads the page in script mode: its exit status and dumps, as [name, content] pairs."""
        self.browser.open(f"{self.site.url}?{query}")
        status = int(self.browser.wait_for("document.getElementById('exit-status')?.textContent", timeout=timeout))
        dumps = self.browser.evaluate(
            "[...document.querySelectorAll('pre.dump')].map(e => [e.dataset.name, e.textContent])")
        return status, dumps

    def assert_same_dumps(self, dumps, files):
        files.pop("Zorblem.His", None)  # the table, which a script run keeps to itself
        self.assertEqual(sorted(name for name, _ in dumps), sorted(files))
        for name, content in dumps:
            if name.endswith(".png"):
                self.assertTrue(content.startswith("data:image/png;base64,"), name)
                page = png_pixels(base64.b64decode(content.split(",", 1)[1]))
                self.assertEqual(page, png_pixels(files[name]), name)
            else:
                self.assertEqual(content.encode("utf-8"), files[name], name)

    def test_scripts_give_in_the_page_the_dumps_of_the_native_run(self):
        for script in sorted(SCRIPTS.glob("*.script")):
            with self.subTest(script=script.name):
                status, files = native_run(script, self.scratch / script.stem)
                page_status, dumps = self.page_run(f"script=scripts/{script.name}")
                self.assertEqual(page_status, status)
                self.assert_same_dumps(dumps, files)
        self.assertEqual(self.browser.errors, [])

    def test_a_script_replayed_at_its_own_pace_gives_the_same_dumps(self):
        script = SCRIPTS / "title_and_play.script"  # its last event is at 9001 ms
        status, files = native_run(script, self.scratch / "native")
        start = time.monotonic()
        page_status, dumps = self.page_run(f"script=scripts/{script.name}&replay=1", timeout=PATIENCE)
        self.assertGreater(time.monotonic() - start, 9.0)
        self.assertEqual(page_status, status)
        self.assert_same_dumps(dumps, files)
        self.assertEqual(self.browser.errors, [])

    def test_a_key_that_ends_a_wait_early_leaves_the_next_waits_alone(self):
        # Once a script has ended, the page's waits are free to try: a key ends a key wait at
        # once, at moments that catch the wait's own timer or message on the way; the wait
        # after it must still end on time, and so must the next key wait.
        self.page_run("script=scripts/bad_event.script")
        outcome = self.browser.evaluate("""(async () => {
            const zm = Module.zm;
            const within = (promise, ms) =>
                Promise.race([promise.then(() => true), new Promise((r) => setTimeout(() => r(false), ms))]);
            for (let i = 0; i < 300; ++i) {
                const keyWait = zm.waitUntil(performance.now() + 20, true);
                await new Promise((r) => (i % 3 === 0 ? queueMicrotask(r) : setTimeout(r, i % 3 - 1)));
                document.dispatchEvent(new KeyboardEvent("keydown", {code: "KeyA", key: "a"}));
                if (!await within(keyWait, 10000)) return `key wait ${i} did not end with its key`;
                while (zm.takeKey()) {}
                if (!await within(zm.waitUntil(performance.now() + 2, false), 10000)) return `wait ${i} did not end`;
            }
            return "ok";
        })()""", timeout=PATIENCE)
        self.assertEqual(outcome, "ok")

    def download_table(self):
        """The bytes the page's download button gives, or None when the page says there is no
        table to give."""
        folder = self.scratch / "downloads"
        folder.mkdir(exist_ok=True)
        self.browser.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=str(folder))
        self.browser.evaluate("document.getElementById('status').textContent = ''")
        self.browser.evaluate("document.getElementById('download').click()")
        target = folder / "Zorblem.His"
        deadline = time.monotonic() + PATIENCE
        while not target.exists() and time.monotonic() < deadline:
            if self.browser.evaluate("document.getElementById('status').textContent").startswith("No table yet"):
                return None
            time.sleep(0.05)
        data = target.read_bytes() if target.exists() else None
        if target.exists():
            target.unlink()
        return data

    def load_table(self, path, answer=None):
        """Loads a file as the table, giving the page's question (if it asks one) that answer:
        what the page then says, or what it asked when no answer was given."""
        self.browser.evaluate("document.getElementById('status').textContent = ''")
        element = self.browser.send("Runtime.evaluate", expression="document.getElementById('load-file')")
        self.browser.send("DOM.setFileInputFiles", files=[str(path)], objectId=element["result"]["objectId"])
        said = """document.getElementById('status').textContent ||
                  (!question.hidden && 'asked: ' + question.firstChild.textContent)"""
        if answer is None:
            return self.browser.wait_for(said, timeout=PATIENCE)
        asked = self.browser.wait_for("!question.hidden && question.firstChild.textContent", timeout=PATIENCE)
        self.browser.evaluate(f"[...question.querySelectorAll('button')].find(b => b.textContent === {answer!r}).click()")
        return asked, self.browser.wait_for(said, timeout=PATIENCE)

    @staticmethod
    def table_of(*scores):
        """A high-score table of whole records, named Ann, Bob, ..."""
        return b"".join(bytes([10]) + f"{chr(65 + i)}nn".ljust(10).encode() + score.to_bytes(4, "little", signed=True)
                        for i, score in enumerate(scores))

    def store_table(self, data):
        """Puts bytes in the page's storage as the table, and opens the page again."""
        self.browser.open(self.site.url)
        text = "".join(chr(b) for b in data)
        self.browser.evaluate(f"localStorage.clear(), localStorage.setItem('zorblemunk:Zorblem.His', {text!r})")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)

    def test_a_damaged_stored_table_is_reported_at_load_and_no_game_ends_on_it(self):
        cases = [(b"garbage", "it ends in the middle of a record (7 bytes: 0 whole records of 15 bytes and 7 over)"),
                 (self.table_of(900, 500) + b"garbage",
                  "it ends in the middle of a record (37 bytes: 2 whole records of 15 bytes and 7 over)")]
        for played, (damaged, fault) in enumerate(cases):
            with self.subTest(fault=fault):
                self.store_table(damaged)
                said = self.browser.evaluate("document.getElementById('status').textContent")
                self.assertIn(f"The high-score table kept in this browser is damaged: {fault}.", said)
                if not played:
                    # A game played to its end and a name saved: the game keeps its table beside
                    # the damaged one, which stays as it was.
                    self.browser.press("c", "KeyC", "c")
                    time.sleep(0.2)
                    self.browser.press(" ", "Space", " ")
                    self.wait_until_moving()
                    self.count_taken_keys()
                    for taken in range(1, 51):
                        self.browser.press("+", "NumpadAdd", "+")
                        self.browser.wait_for(f"window.zmTaken >= {taken}", timeout=PATIENCE)
                    self.wait_for_name_entry()
                    for ch in "Ann":
                        self.browser.press(ch, "Key" + ch.upper(), ch, modifiers=8 if ch.isupper() else 0)
                    self.browser.press("Enter", "Enter", "\r")
                    self.browser.wait_for("Module.zm.storageGet('zorblemunk:Zorblem.His')?.length === 15",
                                          timeout=PATIENCE)
                    self.frame()  # the program still runs
                self.assertEqual(self.stored_table(), damaged)
                self.assertEqual(self.download_table(), damaged)  # as it is
                self.browser.evaluate("document.getElementById('reset').click()")
                self.browser.wait_for("!question.hidden")
                self.browser.evaluate("[...question.querySelectorAll('button')].find(b => b.textContent === 'Cancel').click()")
                self.assertEqual(self.stored_table(), damaged)
                self.browser.evaluate("document.getElementById('reset').click()")
                self.browser.wait_for("!question.hidden")
                self.browser.evaluate("[...question.querySelectorAll('button')].find(b => b.textContent === 'Reset').click()")
                self.assertIn("reset", self.browser.wait_for("document.getElementById('status').textContent"))
                self.assertIsNone(self.stored_table())
                self.browser.open(self.site.url)
                self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
                self.assertEqual(self.browser.evaluate("document.getElementById('status').textContent"), "")
        self.assertEqual(self.browser.errors, [])

    def test_a_file_loaded_as_the_table_is_checked_and_replaces_one_only_when_the_player_says_so(self):
        self.store_table(b"")
        self.browser.evaluate("localStorage.clear()")
        path = self.scratch / "Zorblem.His"
        refused = [(b"", "it is empty"),
                   (b"not a table", "it ends in the middle of a record (11 bytes"),
                   (self.table_of(*range(1100, 0, -100)), "it holds 11 records, and a table has 10 at most")]
        for data, fault in refused:
            with self.subTest(fault=fault):
                path.write_bytes(data)
                self.assertIn(f"Zorblem.His is not a high-score table: {fault}", self.load_table(path))
                self.assertIsNone(self.stored_table())
        first, second = self.table_of(800, 300), self.table_of(2000)
        path.write_bytes(first)
        self.assertIn("Table loaded", self.load_table(path))  # nothing to replace: nothing asked
        self.assertEqual(self.stored_table(), first)
        path.write_bytes(second)
        asked, said = self.load_table(path, "Cancel")
        self.assertIn("Replace the high-score table kept in this browser with Zorblem.His?", asked)
        self.assertIn("as it was", said)
        self.assertEqual(self.stored_table(), first)
        asked, said = self.load_table(path, "Replace")
        self.assertIn("Table loaded", said)
        self.assertEqual(self.stored_table(), second)
        self.assertEqual(self.browser.errors, [])

    def test_the_table_is_kept_across_a_reload_and_downloads_and_loads_as_a_file(self):
        # A colour game nobody steers, played in the page in real time (sped up), to its end,
        # and the two names typed in, one with a letter composed from a dead key; the native
        # program makes the same table.
        script = self.scratch / "game.script"
        script.write_text("0 keys c\n10 keys <space>\n900000 keys Ann<enter>Zoé<enter>\n900010 keys q\n",
                          encoding="utf-8")
        _, files = native_run(script, self.scratch / "native")
        self.browser.open(self.site.url)
        self.browser.evaluate("localStorage.clear()")
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.assertIsNone(self.download_table())
        self.browser.press("c", "KeyC", "c")
        time.sleep(0.2)
        self.browser.press(" ", "Space", " ")
        self.wait_until_moving()  # past the start tune
        # '+' on the keypad: a shorter delay per tick, each once the program has taken the one
        # before, so that none is lost in a full keyboard buffer however slow the machine.
        self.count_taken_keys()
        for taken in range(1, 51):
            self.browser.press("+", "NumpadAdd", "+")
            self.browser.wait_for(f"window.zmTaken >= {taken}", timeout=PATIENCE)
        self.wait_for_name_entry()
        # What the page saw of the keys and what the program took, for a failure to show.
        self.browser.evaluate("""(() => {
            window.zmKeyLog = [];
            const note = (what) => window.zmKeyLog.push(performance.now().toFixed(0) + " " + what);
            for (const type of ["keydown", "compositionend", "input"]) {
                document.addEventListener(type, (e) => note(`${type} ${e.key || ""} ${e.defaultPrevented ? "prevented" : ""}`));
            }
            const take = Module.zm.takeKey;
            Module.zm.takeKey = () => {
                const k = take();
                if (k) note("taken " + JSON.stringify(k));
                return k;
            };
        })()""")
        for records, name in enumerate(("Ann", "Zo"), 1):
            for ch in name:
                self.browser.press(ch, "Key" + ch.upper(), ch, modifiers=8 if ch.isupper() else 0)
            if name == "Zo":
                self.browser.compose("BracketRight", "\u00b4", "KeyE", "\u00e9")
            self.browser.press("Enter", "Enter", "\r")
            # The name is saved before the next one is asked for.
            try:
                self.wait_until_saved(records)
            except cdp.BrowserError:
                self.fail(f"name {records} was not saved; the keys:\n" + "\n".join(self.browser.evaluate("zmKeyLog")))
        self.assertEqual(self.download_table(), files["Zorblem.His"])
        self.browser.open(self.site.url)
        self.browser.wait_for("Module.zm.firstPictureMs", timeout=PATIENCE)
        self.assertEqual(self.download_table(), files["Zorblem.His"])

        # Loading: a file of whole records takes the table's place; anything else is refused.
        other = self.scratch / "other.His"
        other.write_bytes(files["Zorblem.His"][:15])
        self.assertIn("loaded", self.load_table(other, "Replace")[1])
        self.assertEqual(self.download_table(), other.read_bytes())
        self.browser.evaluate("document.getElementById('status').textContent = ''")
        other.write_bytes(b"not a table")
        self.assertIn("not a high-score table", self.load_table(other))
        self.assertEqual(self.download_table(), files["Zorblem.His"][:15])
        self.assertEqual(self.browser.errors, [])


class CountingResult(unittest.TextTestResult):
    """Each test's outcome, counted once: failed when the test or any of its subtests failed,
    or when its class could not be set up; skipped when it, or its class, was skipped."""

    RANK = {"passed": 0, "skipped": 1, "failed": 2}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.outcomes = {}  # test id, or a class's name for what happened to the class as a whole

    def note(self, test, outcome):
        # A failure of a class's set-up comes as a stand-in named "setUpClass (module.Class)".
        key = test.id()
        if isinstance(test, unittest.suite._ErrorHolder):
            key = key.partition("(")[2].rstrip(")")
        if self.RANK[outcome] >= self.RANK[self.outcomes.get(key, "passed")]:
            self.outcomes[key] = outcome

    def addSuccess(self, test):
        super().addSuccess(test)
        self.note(test, "passed")

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.note(test, "failed")

    def addError(self, test, err):
        super().addError(test, err)
        self.note(test, "failed")

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        self.note(test, "skipped")

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.note(test, "failed")

    def addUnexpectedSuccess(self, test):
        super().addUnexpectedSuccess(test)
        self.note(test, "failed")

    def counts(self, tests):
        """(passed, failed, skipped) over tests, (test id, class name) pairs; a test that never
        ran is failed."""
        counted = {"passed": 0, "failed": 0, "skipped": 0}
        for test, whole in tests:
            outcomes = [o for o in (self.outcomes.get(test), self.outcomes.get(whole)) if o] or ["failed"]
            counted[max(outcomes, key=self.RANK.get)] += 1
        return counted["passed"], counted["failed"], counted["skipped"]


class CountingRunner(unittest.TextTestRunner):
    """Notes which tests there are before running them (a suite lets go of each test it ran)."""

    resultclass = CountingResult
    tests = []

    def run(self, test):
        def each(suite):
            for t in suite:
                if isinstance(t, unittest.TestSuite):
                    yield from each(t)
                else:
                    yield t.id(), f"{type(t).__module__}.{type(t).__qualname__}"
        self.tests = list(each(test))
        return super().run(test)


def main():
    global SITE, NATIVE
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    SITE, NATIVE = pathlib.Path(sys.argv[1]).resolve(), str(pathlib.Path(sys.argv[2]).resolve())
    if not (SITE / "zorblemunk.js").exists():
        print(f"{SITE}: no web build here (cmake --preset web && cmake --build --preset web)", file=sys.stderr)
        return 2
    runner = CountingRunner(verbosity=2)
    program = unittest.main(module=sys.modules[__name__], argv=[sys.argv[0]] + sys.argv[3:], testRunner=runner,
                            exit=False)
    passed, failed, skipped = program.result.counts(runner.tests)
    print(f"browser: {passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or not program.result.wasSuccessful() else 0


if __name__ == "__main__":
    sys.exit(main())
