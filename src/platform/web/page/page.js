// The page's half of the web platform: canvas, keys, waits, the speaker's AudioWorklet, the
// table in the page's storage and the script mode's output. The program calls it as Module.zm.
"use strict";

(() => {
  const kWidth = 640, kHeight = 350;
  const kTableKey = "zorblemunk:Zorblem.His";
  const kRecordBytes = 15, kMaxRecords = 10;

  // The canvas is drawn through its offscreen half where the browser has one: its frames go
  // straight to the browser's compositor, without a redraw of the page for each.
  const canvas = document.getElementById("canvas");
  const screenCanvas = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = screenCanvas.getContext("2d", {alpha: false});
  const frame = document.createElement("canvas");
  frame.width = kWidth;
  frame.height = kHeight;
  const frameContext = frame.getContext("2d", {alpha: false});
  const status = document.getElementById("status");
  const params = new URLSearchParams(location.search);
  const scriptMode = params.has("script") && params.get("replay") !== "1";

  // The old monitor's 4:3 glass, as large as the window allows. The canvas holds the frame
  // at whole multiples of its pixels (sharp), and the browser smooths only the last fraction.
  function fitCanvas() {
    const area = document.getElementById("screen");
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.min(area.clientWidth, area.clientHeight * 4 / 3));
    const height = width * 3 / 4;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    const across = Math.max(1, Math.ceil(width * ratio / kWidth));
    const down = Math.max(1, Math.ceil(height * ratio / kHeight));
    if (screenCanvas.width !== kWidth * across || screenCanvas.height !== kHeight * down) {
      screenCanvas.width = kWidth * across;
      screenCanvas.height = kHeight * down;
      draw();
    }
  }

  // The frame, or a part of it, onto the canvas at its whole multiples.
  function draw(x = 0, y = 0, w = kWidth, h = kHeight) {
    const across = screenCanvas.width / kWidth, down = screenCanvas.height / kHeight;
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, x, y, w, h, x * across, y * down, w * across, h * down);
  }

  // Keys: taken by the program at its next poll; a wait for a key ends at once.
  const keys = [];
  let wakeOnKey = null;

  // Game controllers in the browser's standard layout, read at the program's key polls; until
  // one connects, the program reads none. Each connection has a number of its own, so a pad
  // unplugged and plugged in again between two readings comes back as a new pad.
  const kPadButtons = 17;
  let notePads = null, padConnected = false, padsNumbered = 0;
  const padNumbers = new Map();  // Gamepad.index -> the number of its connection
  window.addEventListener("gamepadconnected", () => {
    padConnected = true;
    if (notePads) notePads(true);
  });
  window.addEventListener("gamepaddisconnected", (event) => event.gamepad && padNumbers.delete(event.gamepad.index));

  function watchGamepads(note) {
    notePads = note;
    if (note && padConnected) note(true);
  }

  // Four numbers a pad into out: its number, its buttons held (bit i for button i), its left
  // stick's x and y (of 32767). Their count.
  function readGamepads(out) {
    const stick = (v) => Math.round(Math.max(-1, Math.min(1, v || 0)) * 32767);
    const present = new Set();
    let count = 0;
    for (const pad of navigator.getGamepads ? navigator.getGamepads() : []) {
      if (!pad || !pad.connected || pad.mapping !== "standard" || 4 * count >= out.length) continue;
      present.add(pad.index);
      if (!padNumbers.has(pad.index)) padNumbers.set(pad.index, ++padsNumbered);
      let held = 0;
      for (let i = 0; i < Math.min(pad.buttons.length, kPadButtons); ++i) held |= pad.buttons[i].pressed ? 1 << i : 0;
      out.set([padNumbers.get(pad.index), held, stick(pad.axes[0]), stick(pad.axes[1])], 4 * count++);
    }
    for (const index of padNumbers.keys()) if (!present.has(index)) padNumbers.delete(index);
    if (!count) {
      padConnected = false;
      if (notePads) notePads(false);
    }
    return count;
  }

  // Paused by the Pause key, or by the page hidden or without the keyboard.
  let pausedByKey = false, pausedByFocus = false;
  const title = document.title;
  function setPausedByFocus(paused) {
    pausedByFocus = paused;
    if (!paused && wakeOnKey) wakeOnKey();
  }
  document.addEventListener("visibilitychange", () => setPausedByFocus(document.hidden));
  window.addEventListener("blur", () => setPausedByFocus(true));
  window.addEventListener("focus", () => setPausedByFocus(document.hidden));

  function showPaused(paused) {
    document.title = paused ? title + " (paused)" : title;
    if (paused && audio && audio.context) audio.context.suspend();
  }

  // The keyboard's target: a field nobody sees, so that the browser composes what dead keys
  // and input methods type (an accent and a letter) and hands it over as text. While a name is
  // typed, a key that types is left to the field, which gives its text as one more event after
  // the key itself; every other key, and every key outside names, is the game's alone.
  const typing = document.getElementById("typing");
  let typingNames = false;
  let composing = false;
  function setTypingNames(on) {
    typingNames = on;
    if (!on && !composing) typing.value = "";
  }
  function focusTyping() {
    if (document.activeElement !== typing) typing.focus({preventScroll: true});
  }

  function typesText(event) {
    if (event.target !== typing || !(typingNames || composing)) return false;
    if (event.isComposing || event.key === "Dead" || event.key === "Process") return true;
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    return [...event.key].length === 1 && (altGraph || !(event.ctrlKey || event.altKey || event.metaKey));
  }

  function takeTyped() {
    const text = typing.value;
    typing.value = "";
    if (!text || pausedByKey || pausedByFocus) return;
    for (const ch of text) keys.push({text: ch});
    if (wakeOnKey) wakeOnKey();
  }
  typing.addEventListener("compositionstart", () => { composing = true; });
  typing.addEventListener("compositionend", () => {
    composing = false;
    takeTyped();
  });
  typing.addEventListener("input", () => composing || takeTyped());
  // An on-screen keyboard's deleting comes as an edit of the field rather than a key of its own.
  typing.addEventListener("beforeinput", (event) => {
    if (event.inputType !== "deleteContentBackward" || pausedByKey || pausedByFocus) return;
    event.preventDefault();
    keys.push({code: "Backspace", key: "Backspace", shift: false, ctrl: false, typed: false});
    if (wakeOnKey) wakeOnKey();
  });

  function onKeyDown(event) {
    const typed = typesText(event);
    if (event.code === "Pause") {
      event.preventDefault();
      pausedByKey = !pausedByKey;
      if (wakeOnKey) wakeOnKey();
      return;
    }
    if (!typed && (event.metaKey || event.altKey)) {
      if (event.altKey && event.key === "Enter") toggleFullscreen(event);
      return;
    }
    if (event.key === "F11") return toggleFullscreen(event);
    if (event.key === "F12" || (!typed && event.ctrlKey && !/^Key[A-Z]$/.test(event.code))) return;  // the browser's
    // A key an input method takes (on-screen keyboards) gives its text to the field afterwards.
    const imeKey = event.key === "Unidentified" || event.key === "Process" || event.keyCode === 229;
    if (!typed && !imeKey) event.preventDefault();
    focusTyping();
    if (imeKey) return;
    if (pausedByKey || pausedByFocus) return;  // not the game's
    startAudio();
    keys.push({code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey, typed});
    if (wakeOnKey) wakeOnKey();
  }

  function toggleFullscreen(event) {
    event.preventDefault();
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // A wait: a timer for its whole milliseconds, then message turns for what is left. Browsers
  // count a timer in whole milliseconds and fire it a few tenths late; a delay that ends that
  // little late is made up by the next one. A timer is only ever set from a message turn, as
  // browsers hold timers set from timers back to 4 ms once they nest.
  const kTimerLateMs = 0.3;
  // One wait at a time owns the message channel and the wake-up by key: a message posted by a
  // wait that a key has ended since is let go, and an ended wait touches nothing of the next.
  const channel = new MessageChannel();
  let onMessage = null;
  let posted = 0;
  channel.port1.onmessage = (event) => event.data === posted && onMessage && onMessage();

  function waitUntil(untilMs, endOnKey) {
    return new Promise((resolve) => {
      let timer = 0;
      let finished = false;
      const inTurn = () => step(true);
      const done = () => {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        if (wakeOnKey === done) wakeOnKey = null;
        if (onMessage === inTurn) onMessage = null;
        resolve();
      };
      if (endOnKey) {
        if (keys.length) return done();
        wakeOnKey = done;
      }
      // Even a wait that is over takes one message turn, so the browser handles what came.
      const step = (turned) => {
        if (finished) return;
        const left = untilMs - performance.now();
        if (left <= 0 && turned) return done();
        // A key ends a key wait anyway: that one need not be exact.
        const whole = endOnKey ? Math.ceil(left) : Math.round(left - kTimerLateMs);
        if (turned && whole >= 1) {
          timer = setTimeout(() => step(false), whole);
        } else {
          onMessage = inTurn;
          channel.port2.postMessage(++posted);
        }
      };
      step(false);
    });
  }

  // The speaker: an AudioWorklet running the program's own synthesis. Browsers let sound
  // start only after the player did something, so it starts with the first key.
  let audio = null;
  let tone = 0;
  let bellsPending = 0;

  function startAudio() {
    if (audio || scriptMode || !window.AudioWorkletNode) return;
    audio = {node: null};
    // The synthesis runs at 48 kHz, the rate the desktop's device runs at.
    const ctx = new AudioContext({sampleRate: 48000, latencyHint: "interactive"});
    audio.context = ctx;
    Promise.all([ctx.audioWorklet.addModule("speaker_worklet.js"),
                 fetch("speaker.wasm").then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b))])
      .then(([, module]) => {
        const node = new AudioWorkletNode(ctx, "zorblemunk-speaker", {
          numberOfInputs: 0, outputChannelCount: [1],
          processorOptions: {module, volume: 50, filter: 1},
        });
        node.connect(ctx.destination);
        audio.node = node;
        node.port.postMessage({divisor: tone});
        for (; bellsPending > 0; --bellsPending) node.port.postMessage({bell: true});
      })
      .catch((e) => console.warn("zorblemunk: playing without sound:", e));
    if (resting) ctx.suspend();
    else if (ctx.state !== "running") ctx.resume();
  }

  // Resting: the context is suspended, which stops the audio thread's work altogether.
  let resting = true;
  let wakeTimer = 0;
  function setAudioResting(rest) {
    resting = rest;
    clearTimeout(wakeTimer);
    if (!audio || !audio.context) return;
    if (rest) audio.context.suspend();
    else audio.context.resume();
  }

  function setTone(divisor) {
    tone = divisor;
    if (audio && audio.node) audio.node.port.postMessage({divisor});
  }

  // A bell on a text screen wakes the audio for as long as it sounds.
  function ringBell() {
    if (audio && audio.node) audio.node.port.postMessage({bell: true});
    else if (audio) ++bellsPending;
    if (audio && audio.context && resting) {
      audio.context.resume();
      clearTimeout(wakeTimer);
      wakeTimer = setTimeout(() => resting && audio.context.suspend(), 250);
    }
  }

  // The table: one stored value, its bytes as a binary string.
  function storageGet(key) {
    let value;
    try {
      value = localStorage.getItem(key);
    } catch (e) {
      return null;
    }
    if (value === null) return null;
    const bytes = new Uint8Array(value.length);
    for (let i = 0; i < value.length; ++i) bytes[i] = value.charCodeAt(i) & 0xFF;
    return bytes;
  }

  function storagePut(key, bytes) {
    let value = "";
    for (const b of bytes) value += String.fromCharCode(b);
    try {
      localStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  function storageRemove(key) {
    try {
      localStorage.removeItem(key);
    } catch (e) {
      // Nothing stored can be removed either.
    }
  }

  function say(text) {
    status.textContent = text;
  }

  document.getElementById("download").addEventListener("click", () => {
    focusTyping();
    const bytes = storageGet(kTableKey);
    if (!bytes) return say("No table yet: play a game first.");
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = "Zorblem.His";
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    say("");
  });

  const loadFile = document.getElementById("load-file");
  document.getElementById("load").addEventListener("click", () => {
    focusTyping();
    loadFile.click();
  });
  loadFile.addEventListener("change", () => {
    const file = loadFile.files[0];
    loadFile.value = "";
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      if (bytes.length % kRecordBytes !== 0 || bytes.length > kRecordBytes * kMaxRecords) {
        return say(file.name + " is not a high-score table (whole 15-byte records, ten at most).");
      }
      say(storagePut(kTableKey, bytes) ? "Table loaded: it shows after the next game." : "The browser kept no room.");
    });
  });

  // Script mode: each dump into the page, under its name.
  const dumps = document.getElementById("dumps");
  function writeDump(name, contents) {
    const pre = document.createElement("pre");
    pre.className = "dump";
    pre.dataset.name = name;
    pre.textContent = contents;
    dumps.appendChild(pre);
  }

  function writeShot(name, rgb, width, height) {
    const shot = document.createElement("canvas");
    shot.width = width;
    shot.height = height;
    const c = shot.getContext("2d");
    const image = c.createImageData(width, height);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      image.data[j] = rgb[i];
      image.data[j + 1] = rgb[i + 1];
      image.data[j + 2] = rgb[i + 2];
      image.data[j + 3] = 255;
    }
    c.putImageData(image, 0, 0);
    writeDump(name, shot.toDataURL("image/png"));
  }

  function showExitStatus(n) {
    window.Module.zm.stopped = "ended with status " + n;
    const pre = document.createElement("pre");
    pre.id = "exit-status";
    pre.textContent = String(n);
    pre.hidden = true;
    document.body.appendChild(pre);
    if (!params.has("script") && !status.textContent) say("The game has ended: reload the page to play again.");
  }

  // The program has stopped for good: it aborted, an error escaped it, or it never loaded. The
  // player is told so, rather than left with a picture that no longer moves.
  function stopped(why) {
    if (window.Module.zm.stopped) return;
    window.Module.zm.stopped = why;
    say("The game has stopped (" + why + "): reload the page to play again.");
  }
  window.addEventListener("error", (event) => stopped("error: " + (event.error || event.message)));
  window.addEventListener("unhandledrejection", (event) => stopped("error: " + event.reason));

  window.Module = {
    zm: {
      // Why the program no longer runs, null while it does: how it ended, or why it stopped.
      stopped: null,
      // For the tests: frames shown, when the first picture showed, and the frame as a PNG.
      presents: 0,
      firstPictureMs: 0,
      frameDataUrl: () => frame.toDataURL("image/png"),
      present(rgba, rects) {
        let top = kHeight, bottom = 0, left = kWidth, right = 0;
        for (let i = 0; i < rects.length; i += 4) {
          const [x, y, w, h] = rects.subarray(i, i + 4);
          const part = frameContext.createImageData(w, h);
          for (let row = 0; row < h; ++row) {
            const from = ((y + row) * kWidth + x) * 4;
            part.data.set(rgba.subarray(from, from + w * 4), row * w * 4);
          }
          frameContext.putImageData(part, x, y);
          top = Math.min(top, y), bottom = Math.max(bottom, y + h);
          left = Math.min(left, x), right = Math.max(right, x + w);
        }
        // One copy to the canvas: each draw from the frame takes a snapshot of all of it.
        if (left < right) draw(left, top, right - left, bottom - top);
        ++this.presents;
        if (!this.firstPictureMs && rgba.some((v, i) => (i & 3) !== 3 && v !== 0)) this.firstPictureMs = performance.now();
      },
      locks: {},  // the releases of the table's locks held, by file
      paused: () => pausedByKey || pausedByFocus, showPaused,
      waitUntil, takeKey: () => keys.shift(), setTypingNames, watchGamepads, readGamepads, setTone, ringBell,
      setAudioResting, storageGet, storagePut, storageRemove,
      writeDump, writeShot, showExitStatus, say,
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stopped("aborted: " + what),
  };

  if (scriptMode) document.body.classList.add("script");
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("keydown", onKeyDown);
  fitCanvas();
  focusTyping();
  // A click anywhere but on the buttons gives the keyboard back to the game.
  document.addEventListener("mousedown", (event) => {
    if (event.target instanceof HTMLButtonElement) return;
    event.preventDefault();
    focusTyping();
  });

  const program = document.createElement("script");
  program.src = "zorblemunk.js";
  program.onerror = () => stopped("zorblemunk.js did not load");
  document.body.appendChild(program);
})();
