"""Headless Chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe):
no browser download, no WebSocket library, only the browser the system has installed."""
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless browser with one page; console errors and uncaught exceptions are kept, and
    apart the exceptions of the document shown now."""

    def __init__(self, executable, window=(1000, 800), sound=False):
        self.profile = tempfile.mkdtemp(prefix="zm-chromium-")
        command_read, command_write = os.pipe()
        answer_read, answer_write = os.pipe()
        args = [executable, "--headless=new", "--remote-debugging-pipe", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--disable-extensions",
                "--autoplay-policy=no-user-gesture-required",
                f"--window-size={window[0]},{window[1]}", f"--user-data-dir={self.profile}"]
        if not sound:
            args.append("--mute-audio")
        # The sandbox needs an unprivileged user; as root Chromium refuses to start with it.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")

        def wire():
            os.dup2(command_read, 3)
            os.dup2(answer_write, 4)

        self.process = subprocess.Popen(args, preexec_fn=wire, pass_fds=(3, 4), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(command_read)
        os.close(answer_write)
        self.out = os.fdopen(command_write, "wb", buffering=0)
        self.inp = os.fdopen(answer_read, "rb", buffering=0)
        self.next_id = 0
        self.answers = {}
        self.events = []
        self.errors = []
        self.exceptions = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")

    def _read(self):
        buffer = b""
        while True:
            chunk = self.inp.read(65536)
            if not chunk:
                with self.lock:
                    self.lock.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self._take(json.loads(message))

    def _take(self, message):
        with self.lock:
            if "id" in message:
                self.answers[message["id"]] = message
            else:
                self._note(message)
                self.events.append(message)
            self.lock.notify_all()

    def _note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append(" ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
        elif method == "Runtime.exceptionThrown":
            details = params["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description", details.get("text", "")))
            self.exceptions.append(self.errors[-1])
        elif method == "Runtime.executionContextsCleared":
            self.exceptions.clear()  # a new document: what the last one threw is not this one's
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append(params["entry"]["text"] + " " + params["entry"].get("url", ""))

    def call(self, method, session=None, timeout=30, **params):
        self.next_id += 1
        ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.lock:
            while ident not in self.answers:
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise BrowserError(f"no answer to {method}")
                self.lock.wait(left)
            answer = self.answers.pop(ident)
        if "error" in answer:
            raise BrowserError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def send(self, method, timeout=30, **params):
        """A command to the page."""
        return self.call(method, session=self.session, timeout=timeout, **params)

    def evaluate(self, expression, timeout=30):
        result = self.send("Runtime.evaluate", timeout=timeout, expression=expression, awaitPromise=True,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def open(self, url):
        with self.lock:
            self.events.clear()
        self.send("Page.navigate", url=url)
        # The document loads whether or not the program in it starts: a page whose program
        # stopped at once is opened all the same, and what waits on the program is told.
        self.wait_for("document.readyState === 'complete'", timeout=30, until_stopped=False)

    def wait_for(self, expression, timeout=30, every=0.02, until_stopped=True):
        """Polls a page expression until it is true: its value. BrowserError at the timeout, and
        at once when what is waited for can no longer come: the program in the page has stopped
        (Module.zm.stopped: it ended, aborted or threw), an exception escaped the page's code, or
        the browser has gone."""
        # Whether the program had stopped is read before the expression, in the same evaluation:
        # a program that ends with what was waited for has not stopped too early.
        probe = f"""(async () => {{
            const stopped = (window.Module && window.Module.zm && window.Module.zm.stopped) || null;
            try {{
                return {{stopped, value: await ({expression})}};
            }} catch (e) {{
                return {{stopped, value: null}};
            }}
        }})()"""
        deadline = time.monotonic() + timeout
        while True:
            try:
                result = self.evaluate(probe)
            except BrowserError:
                if self.process.poll() is not None:
                    raise BrowserError(f"the browser ended while waiting for {expression}") from None
                result = None
            if result and result.get("value"):
                return result["value"]
            with self.lock:
                why = (result and result.get("stopped")) or (self.exceptions[0] if self.exceptions else None)
            if why and until_stopped:
                raise BrowserError(f"the page stopped ({why}) while waiting for {expression}")
            if time.monotonic() > deadline:
                raise BrowserError(f"timed out waiting for {expression}")
            time.sleep(every)

    def press(self, key, code, text=None, modifiers=0):
        """A key pressed and released as the keyboard would: keydown (with its text), keyup."""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, modifiers=modifiers)

    def compose(self, dead_code, accent, letter_code, result):
        """A dead key and the letter after it, as an input method composes them: the dead key
        opens a composition showing the accent; the letter, taken by the input method (its
        keydown says only "Process"), ends it with the composed text. Returns once the page has
        seen the composition end, as a player sees the letter appear before typing on."""
        ended = self.evaluate("""(() => {
            if (!("zmCompositionsEnded" in window)) {
                window.zmCompositionsEnded = 0;
                document.addEventListener("compositionend", () => ++window.zmCompositionsEnded, true);
            }
            return window.zmCompositionsEnded;
        })()""")
        self.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Dead", code=dead_code)
        self.send("Input.imeSetComposition", text=accent, selectionStart=1, selectionEnd=1)
        self.send("Input.dispatchKeyEvent", type="keyUp", key="Dead", code=dead_code)
        self.send("Input.dispatchKeyEvent", type="rawKeyDown", key="Process", code=letter_code)
        self.send("Input.insertText", text=result)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=result, code=letter_code)
        self.wait_for(f"window.zmCompositionsEnded > {ended}", timeout=5)

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
