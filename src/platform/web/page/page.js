// The page's half of the web platform: canvas, keys, waits, the speaker's AudioWorklet, the
// table in the page's storage and the script mode's output. The program calls it as Module.zm.
"use strict";

(() => {
  const kWidth = 640, kHeight = 350;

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
  const pauseButton = document.getElementById("pause");
  const params = new URLSearchParams(location.search);
  const scriptMode = params.has("script") && params.get("replay") !== "1";

  // Touch controls: a direction pad for each player beside the picture (player 1 on the left,
  // player 2 on the right) and the command keys of the screen the game is on. Shown on a
  // device with touch, hidden with a keyboard, unless the player chose otherwise.
  const kControlsChoice = "zorblemunk-page:touch-controls";
  const touchDevice = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;
  let controlsShown = touchDevice;
  try {
    const chosen = localStorage.getItem(kControlsChoice);
    if (chosen !== null) controlsShown = chosen === "on";
  } catch (e) {
    // No storage: the device decides.
  }

  const playArea = document.getElementById("play");
  const screenArea = document.getElementById("screen");
  const pads = [document.getElementById("pad1"), document.getElementById("pad2")];
  const commands = document.getElementById("commands");

  function place(element, x, y, w, h) {
    Object.assign(element.style, {left: x + "px", top: y + "px", width: w + "px", height: h + "px"});
  }

  // The picture, and with the touch controls the pads and keys beside it: at the sides when the
  // page is wider than tall, below it otherwise.
  function layout() {
    document.body.classList.toggle("touch", controlsShown && !scriptMode);
    const width = playArea.clientWidth, height = playArea.clientHeight;
    const gap = 8;
    if (!controlsShown || scriptMode) {
      place(screenArea, 0, 0, width, height);
    } else if (width > height) {
      const side = Math.max(90, Math.min(width * 0.24, height * 0.62));
      const size = Math.max(60, Math.min(side - 2 * gap, height * 0.58));
      place(screenArea, side, 0, Math.max(1, width - 2 * side), height);
      place(pads[0], (side - size) / 2, height - size - gap, size, size);
      place(pads[1], width - side + (side - size) / 2, height - size - gap, size, size);
      place(commands, gap, gap, side - 2 * gap, Math.max(0, height - size - 3 * gap));
    } else {
      const pictureHeight = Math.min(width * 3 / 4, height * 0.58);
      const rest = height - pictureHeight;
      const size = Math.max(60, Math.min(width * 0.36, rest - 2 * gap, 220));
      const top = pictureHeight + (rest - size) / 2;
      place(screenArea, 0, 0, width, pictureHeight);
      place(pads[0], gap, top, size, size);
      place(pads[1], width - gap - size, top, size, size);
      place(commands, size + 2 * gap, pictureHeight + gap, Math.max(0, width - 2 * size - 4 * gap),
            Math.max(0, rest - 2 * gap));
    }
    fitCanvas();
  }

  // The old monitor's 4:3 glass, as large as its area allows. The canvas holds the frame at
  // whole multiples of its pixels (sharp), and the browser smooths only the last fraction.
  function fitCanvas() {
    const area = screenArea;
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
  window.addEventListener("blur", () => settings["pause-when-unfocused"] === "on" && setPausedByFocus(true));
  window.addEventListener("focus", () => setPausedByFocus(document.hidden));

  function showPaused(paused) {
    document.title = paused ? title + " (paused)" : title;
    pauseButton.setAttribute("aria-pressed", String(paused));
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
  // With touch controls the field takes the focus only to type a name: on a phone a focused
  // field brings up its keyboard.
  function focusTypingUnlessTouch() {
    if (controlsShown && !typingNames) {
      if (document.activeElement === typing) typing.blur();
    } else {
      focusTyping();
    }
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
    pressKey("Backspace", "Backspace");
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
    pushKey({code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey, typed});
  }

  // A key for the program, from the keyboard or the touch controls alike. While the game is paused
  // only the layer's keys go: F1 opens it, and every key is its own while it is open.
  function pushKey(press) {
    if ((pausedByKey || pausedByFocus) && !layerOpen && press.code !== "F1") return;  // not the game's
    startAudio();
    keys.push(press);
    if (wakeOnKey) wakeOnKey();
  }

  // The keys the touch controls type: those of the US keyboard at the game's own places.
  function pressKey(code, key) {
    pushKey({code, key, shift: false, ctrl: false, typed: false});
  }

  function toggleFullscreen(event) {
    if (event) event.preventDefault();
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
          processorOptions: {module, volume: Number(settings.volume), filter: settings["speaker-filter"] === "on" ? 1 : 0},
        });
        node.connect(ctx.destination);
        audio.node = node;
        node.port.postMessage({divisor: tone});
        for (; bellsPending > 0; --bellsPending) node.port.postMessage({bell: true});
      })
      .catch((e) => console.warn("zorblemunk: playing without sound:", e));
    if (resting || muted) ctx.suspend();
    else if (ctx.state !== "running") ctx.resume();
  }

  // Resting: the context is suspended, which stops the audio thread's work altogether. Muted by
  // the page's button, it rests whatever the game plays.
  let resting = true, muted = false;
  let wakeTimer = 0;
  function setAudioResting(rest) {
    resting = rest;
    clearTimeout(wakeTimer);
    if (!audio || !audio.context) return;
    if (rest || muted) audio.context.suspend();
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
    if (audio && audio.context && resting && !muted) {
      audio.context.resume();
      clearTimeout(wakeTimer);
      wakeTimer = setTimeout(() => resting && audio.context.suspend(), 250);
    }
  }

  // The page's storage, or where the browser refuses it (storage turned off, a private window
  // that keeps none) a store in memory that lasts while the page is open.
  const store = (() => {
    try {
      const probe = "zorblemunk-page:probe";
      localStorage.setItem(probe, "1");
      localStorage.removeItem(probe);
      return {kept: true, get: (k) => localStorage.getItem(k), set: (k, v) => localStorage.setItem(k, v),
              remove: (k) => localStorage.removeItem(k)};
    } catch (e) {
      const values = new Map();
      return {kept: false, get: (k) => (values.has(k) ? values.get(k) : null), set: (k, v) => values.set(k, v),
              remove: (k) => values.delete(k)};
    }
  })();

  // The page's settings, as the layer over the game changes them: one stored value, a JSON object
  // of the settings' names and values as the options write them. The page applies its own; the
  // players' keys are the program's, which reads them at its start.
  const kSettingsKey = "zorblemunk-page:settings";
  const kSettingDefaults = {"sound": "on", "volume": "50", "speaker-filter": "on", "pause-when-unfocused": "on"};
  const settings = Object.assign({}, kSettingDefaults);
  try {
    const kept = JSON.parse(store.get(kSettingsKey) || "{}");
    for (const [name, value] of Object.entries(kept)) if (typeof value === "string") settings[name] = value;
  } catch (e) {
    // Damaged or refused: the defaults, and the next change writes them whole.
  }

  function pageSettings() {
    return Object.entries(settings).map(([name, value]) => name + "\t" + value).join("\n");
  }

  // Empty when kept, otherwise why not; taken at once either way.
  function keepSetting(name, value) {
    settings[name] = value;
    if (name === "sound") showMuted(value === "off");
    if ((name === "volume" || name === "speaker-filter") && audio && audio.node) {
      audio.node.port.postMessage({options: {volume: Number(settings.volume),
                                             filter: settings["speaker-filter"] === "on" ? 1 : 0}});
    }
    if (name === "pause-when-unfocused" && value === "off" && !document.hidden) setPausedByFocus(false);
    try {
      if (!store.kept) throw new Error("no storage");
      store.set(kSettingsKey, JSON.stringify(settings));
      return "";
    } catch (e) {
      return "This browser keeps nothing for the page: the setting lasts while it is open";
    }
  }

  // The table: one stored value, its bytes as a binary string. While the stored one is damaged
  // the game's table (and what it writes beside it) lives in memory for the visit, and the
  // damaged one stays as it was until the player resets it or loads another.
  const kTableKey = "zorblemunk:Zorblem.His";
  let tableDamage = null;  // what is wrong with the stored table, null when nothing is
  const besideTheDamaged = new Map();
  const storeOf = (key) => (tableDamage !== null && key.startsWith(kTableKey) ? {
    get: (k) => (besideTheDamaged.has(k) ? besideTheDamaged.get(k) : null),
    set: (k, v) => besideTheDamaged.set(k, v), remove: (k) => besideTheDamaged.delete(k),
  } : store);

  function bytesOf(value) {
    if (value === null || value === undefined) return null;
    const bytes = new Uint8Array(value.length);
    for (let i = 0; i < value.length; ++i) bytes[i] = value.charCodeAt(i) & 0xFF;
    return bytes;
  }

  function storedBytes(key, where = storeOf(key)) {
    try {
      return bytesOf(where.get(key));
    } catch (e) {
      return null;
    }
  }

  function storagePut(key, bytes, where = storeOf(key)) {
    let value = "";
    for (const b of bytes) value += String.fromCharCode(b);
    try {
      where.set(key, value);
      return true;
    } catch (e) {
      return false;
    }
  }

  function storageRemove(key, where = storeOf(key)) {
    try {
      where.remove(key);
    } catch (e) {
      // Nothing stored can be removed either.
    }
  }

  function say(text, ...more) {
    status.textContent = text;
    status.classList.remove("alarm");
    status.append(...more);
  }

  function sayAlarm(text, ...more) {
    say(text, ...more);
    status.classList.add("alarm");
  }

  const actionButton = (label, action) => {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.addEventListener("click", action);
    return button;
  };

  // A question in the bar, answered by one of its two buttons: true for yes.
  const question = document.getElementById("question");
  function ask(text, yes) {
    return new Promise((answer) => {
      const done = (value) => () => {
        question.hidden = true;
        question.textContent = "";
        layout();
        answer(value);
      };
      question.textContent = text + " ";
      question.append(actionButton(yes, done(true)), " ", actionButton("Cancel", done(false)));
      question.hidden = false;
      layout();
    });
  }

  function download(bytes, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The stored table as it is, damaged or not.
  function downloadTable() {
    const bytes = storedBytes(kTableKey, store);
    if (!bytes) return say("No table yet: play a game first.");
    download(bytes, "Zorblem.His");
    if (tableDamage === null) say("");
  }

  // The program found the stored table damaged before play.
  function reportDamagedTable(fault) {
    tableDamage = fault;
    sayAlarm("The high-score table kept in this browser is damaged: " + fault + ". It is left as it is: " +
             "until it is reset, the scores of this visit are kept only while the page is open. ",
             actionButton("Download it", downloadTable), " ", actionButton("Reset it", resetTable));
  }

  function resetTable() {
    ask("Reset the high-score table kept in this browser? Its scores are lost.", "Reset").then((yes) => {
      if (!yes) return tableDamage === null ? say("The table is as it was.") : reportDamagedTable(tableDamage);
      storageRemove(kTableKey, store);
      storageRemove(kTableKey + ".new", store);
      tableDamage = null;
      besideTheDamaged.clear();
      say("The table was reset: it is empty.");
    });
  }

  document.getElementById("download").addEventListener("click", () => {
    focusTypingUnlessTouch();
    downloadTable();
  });
  document.getElementById("reset").addEventListener("click", () => {
    focusTypingUnlessTouch();
    resetTable();
  });

  // A file to load is checked by the program, by the same rules as the stored table, between
  // two of the game's steps; a table that would replace one is put in its place once the player
  // says so.
  const tablesToCheck = [];
  const loadFile = document.getElementById("load-file");
  document.getElementById("load").addEventListener("click", () => {
    focusTypingUnlessTouch();
    loadFile.click();
  });
  loadFile.addEventListener("change", () => {
    const file = loadFile.files[0];
    loadFile.value = "";
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      if (window.Module.zm.stopped) return say("The game has ended: reload the page to load a table.");
      tablesToCheck.push({name: file.name, bytes: new Uint8Array(buffer)});
      if (wakeOnKey) wakeOnKey();
    });
  });

  function takeTableToCheck() {
    return tablesToCheck.length ? tablesToCheck[0].bytes : null;
  }

  function answerTableCheck(fault) {
    const {name, bytes} = tablesToCheck.shift();
    // Out of the program's call: the player's answer may take a while.
    setTimeout(() => {
      if (fault) return sayAlarm(name + " is not a high-score table: " + fault + ". The table is as it was.");
      const replacing = tableDamage !== null || storedBytes(kTableKey, store) !== null;
      const asked = replacing ? ask("Replace the high-score table kept in this browser with " + name + "?", "Replace")
                              : Promise.resolve(true);
      asked.then((yes) => {
        if (!yes) return say("The table is as it was.");
        if (!storagePut(kTableKey, bytes, store)) return sayAlarm("The browser kept no room for " + name + ".");
        tableDamage = null;
        besideTheDamaged.clear();
        say("Table loaded: it shows after the next game.");
      });
    });
  }

  // The page's own buttons: full screen, the page's sound, the pause, the touch controls, and
  // the table's menu.
  const buttons = (id, action) => document.getElementById(id).addEventListener("click", (event) => {
    action(event.currentTarget);
    focusTypingUnlessTouch();
  });
  buttons("fullscreen", () => toggleFullscreen());
  const muteButton = document.getElementById("mute");
  function showMuted(on) {
    muted = on;
    muteButton.setAttribute("aria-pressed", String(muted));
    muteButton.textContent = muted ? "Sound on" : "Sound off";
    setAudioResting(resting);
  }
  showMuted(settings.sound === "off");
  // A browser that keeps nothing was told so at the start.
  buttons("mute", () => keepSetting("sound", muted ? "on" : "off"));
  // The layer over the game, opened and closed as by F1.
  const helpButton = document.getElementById("help");
  buttons("help", () => pressKey("F1", "F1"));
  buttons("pause", () => {
    pausedByKey = !pausedByKey;
    if (wakeOnKey) wakeOnKey();
  });
  const controlsButton = document.getElementById("controls");
  buttons("controls", () => {
    controlsShown = !controlsShown;
    try {
      localStorage.setItem(kControlsChoice, controlsShown ? "on" : "off");
    } catch (e) {
      // Kept for this visit only.
    }
    controlsButton.setAttribute("aria-pressed", String(controlsShown));
    layout();
  });
  controlsButton.setAttribute("aria-pressed", String(controlsShown));
  buttons("table", (button) => {
    const menu = document.getElementById("table-menu");
    menu.hidden = !menu.hidden;
    button.setAttribute("aria-expanded", String(!menu.hidden));
    layout();
  });

  // Each pad types its player's steering key when the thumb on it points a new way: pressed
  // or slid there. The middle of the pad keeps the way chosen last. The keys are the players' as
  // bound (the program tells them); while the layer is open the pads are its arrows.
  const kSteering = [
    {up: "KeyE", left: "KeyS", right: "KeyF", down: "KeyC"},
    {up: "Digit8", left: "Digit4", right: "Digit6", down: "Digit2"},
  ];
  function setSteering(player, codes) {
    ["up", "left", "right", "down"].forEach((way, i) => { kSteering[player - 1][way] = codes[i] || ""; });
  }
  pads.forEach((pad, index) => {
    let pointer = null, way = null;
    const show = (held) => {
      for (const arrow of pad.querySelectorAll("span[class]")) arrow.classList.toggle("held", arrow.className.startsWith(held || "-"));
    };
    const follow = (event) => {
      const r = pad.getBoundingClientRect();
      const dx = event.clientX - (r.left + r.width / 2), dy = event.clientY - (r.top + r.height / 2);
      if (Math.hypot(dx, dy) < r.width * 0.12) return;
      const now = Math.abs(dx) > Math.abs(dy) ? (dx < 0 ? "left" : "right") : (dy < 0 ? "up" : "down");
      if (now === way) return;
      way = now;
      show(way);
      if (layerOpen) pressKey("Arrow" + way[0].toUpperCase() + way.slice(1), "");
      else if (kSteering[index][way]) pressKey(kSteering[index][way], "");
    };
    pad.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (pointer !== null) return;
      pointer = event.pointerId;
      way = null;
      try {
        pad.setPointerCapture(pointer);
      } catch (e) {
        // A pointer already gone.
      }
      follow(event);
    });
    pad.addEventListener("pointermove", (event) => event.pointerId === pointer && follow(event));
    const release = (event) => {
      if (event.pointerId !== pointer) return;
      pointer = null;
      show(null);
    };
    pad.addEventListener("pointerup", release);
    pad.addEventListener("pointercancel", release);
  });

  // The command keys of each screen, as the game reads them there; a name is typed with the
  // device's own keyboard, through the typing field.
  const kCommands = {
    title: [["Colour", "KeyC", "c"], ["Mono", "KeyM", "m"], ["Sound", "KeyY", "y"]],
    prompt: [["Start", "Space", " "], ["Quit", "KeyQ", "q"]],
    play: [["Faster", "NumpadAdd", "+"], ["Slower", "NumpadSubtract", "-"], ["Sound", "KeyY", "y"],
           ["Quit", "KeyQ", "q"]],
    names: [["Keyboard"], ["Enter", "Enter", "Enter"]],
    layer: [["Next page", "Tab", "Tab"], ["Change", "Enter", "Enter"], ["Back to game", "Escape", "Escape"]],
  };
  let screenShown = null, gameScreen = null;
  function showScreen(name) {
    gameScreen = name;
    showCommands(layerOpen ? "layer" : name);
  }
  // The layer over the game is open: its keys are taken though the game is held.
  let layerOpen = false;
  function showLayer(open) {
    layerOpen = open;
    helpButton.setAttribute("aria-pressed", String(open));
    showCommands(open ? "layer" : gameScreen);
  }
  function showCommands(name) {
    if (name === screenShown) return;
    screenShown = name;
    commands.textContent = "";
    for (const [label, code, key] of kCommands[name] || []) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = label;
      button.dataset.code = code || "";
      button.addEventListener("click", () => {
        if (code) pressKey(code, key);
        else focusTyping();  // the device's keyboard comes up with the field's focus
      });
      commands.appendChild(button);
    }
  }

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

  // The recording of a run, once it has ended: a download for the player, and in the page.
  function offerRecording(script) {
    const pre = document.createElement("pre");
    pre.id = "recording";
    pre.hidden = true;
    pre.textContent = script;
    document.body.appendChild(pre);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([script], {type: "text/plain"}));
    link.download = "zorblemunk.script";
    link.textContent = "Download the recording";
    if (!status.textContent) say("The game has ended: reload the page to play again.");
    status.append(" ", link);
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
      // For the tests: frames shown, when the first picture showed, and the frame as a PNG; for
      // the measurements, the pixels of the frame changed and those copied to the canvas.
      presents: 0, changedPixels: 0, drawnPixels: 0,
      firstPictureMs: 0,
      frameDataUrl: () => frame.toDataURL("image/png"),
      steering: kSteering,  // the keys each touch pad types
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
          this.changedPixels += w * h;
          top = Math.min(top, y), bottom = Math.max(bottom, y + h);
          left = Math.min(left, x), right = Math.max(right, x + w);
        }
        // One copy to the canvas: each draw from the frame takes a snapshot of all of it.
        if (left < right) draw(left, top, right - left, bottom - top);
        this.drawnPixels += Math.max(0, right - left) * Math.max(0, bottom - top);
        ++this.presents;
        if (!this.firstPictureMs && rgba.some((v, i) => (i & 3) !== 3 && v !== 0)) this.firstPictureMs = performance.now();
      },
      locks: {},  // the releases of the table's locks held, by file
      paused: () => pausedByKey || pausedByFocus, showPaused, showScreen, showLayer, pageSettings, keepSetting,
      setSteering,
      waitUntil, takeKey: () => keys.shift(), setTypingNames, watchGamepads, readGamepads, setTone, ringBell,
      setAudioResting, storageGet: (key) => storedBytes(key), storagePut: (key, bytes) => storagePut(key, bytes),
      storageRemove: (key) => storageRemove(key), reportDamagedTable, takeTableToCheck, answerTableCheck,
      writeDump, writeShot, showExitStatus, offerRecording, say,
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => stopped("aborted: " + what),
  };

  if (scriptMode) document.body.classList.add("script");
  window.addEventListener("resize", layout);
  // The bar grows and shrinks with what it says: the picture and the controls take what is left.
  if (window.ResizeObserver) new ResizeObserver(() => layout()).observe(playArea);
  document.addEventListener("keydown", onKeyDown);
  layout();
  focusTypingUnlessTouch();
  // A click anywhere but on the buttons gives the keyboard back to the game; with the touch
  // controls, a tap on the picture while a name is typed brings up the device's keyboard.
  document.addEventListener("mousedown", (event) => {
    if (event.target instanceof HTMLButtonElement) return;
    event.preventDefault();
    focusTypingUnlessTouch();
  });
  canvas.addEventListener("click", () => typingNames && focusTyping());
  // A touch device seen only now (a first touch) gets its controls, unless they were turned off.
  document.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch" || controlsShown) return;
    try {
      if (localStorage.getItem(kControlsChoice) === "off") return;
    } catch (e) {
      // The device decides.
    }
    controlsShown = true;
    controlsButton.setAttribute("aria-pressed", "true");
    layout();
  }, true);

  // Where the game cannot run, the page says why and how to get it going, rather than stay black.
  const message = document.getElementById("message");
  function cannotStart(why, what) {
    window.Module.zm.stopped = "cannot start: " + why;
    message.textContent = what;
    message.hidden = false;
  }
  if (location.protocol === "file:") {
    return cannotStart("opened from a file", "The game cannot start from a file opened in the browser: browsers " +
      "load no WebAssembly into such a page. Serve this folder with any web server (scripts/web.sh serves it " +
      "on http://127.0.0.1:8000/) and open the page from there.");
  }
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    return cannotStart("no WebAssembly", "The game cannot start: this browser runs no WebAssembly, or has it " +
      "turned off. Every current browser has it; turn it back on, or open the page in another browser.");
  }
  if (!store.kept) {
    sayAlarm("This browser keeps nothing for the page (its storage is turned off or refused): the high-score " +
        "table lasts only while the page is open.");
  }

  // Kept for play without a network from the next start on; a page that cannot keep it plays
  // as it is.
  if (!params.has("script") && navigator.serviceWorker) {
    navigator.serviceWorker.register("service_worker.js").catch((e) => console.warn("zorblemunk: not kept offline:", e));
  }

  const program = document.createElement("script");
  program.src = "zorblemunk.js";
  program.onerror = () => stopped("zorblemunk.js did not load");
  document.body.appendChild(program);
})();
