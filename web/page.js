// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: the canvas, the keys and the touch controls, the sound output, what
// a screen reader is told, and the end of a program. The game (WebAssembly) calls in through
// Module.dotvorePage; window.dotvore lets a person at the console, or a test, see what the page
// shows and hears.
(function () {
  'use strict';
  // The picture at the PC's own 720 x 400, off the page. What is shown is `canvas`, sized to the
  // exact device pixels it covers, so the browser never rescales it; the picture is drawn into
  // it by nearest neighbour, each axis by a whole multiple where one fits.
  const picture = document.createElement('canvas');
  picture.width = 720;
  picture.height = 400;
  picture.id = 'picture';
  const pictureContext = picture.getContext('2d', { alpha: false });
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  // Desynchronized: what is drawn goes to the screen without a frame of the page's own (style,
  // layout, paint, commit), which in a browser without a GPU costs more than the drawing itself;
  // browsers without it draw as before.
  const shownOptions = { alpha: false, desynchronized: true };
  let context = canvas.getContext('2d', shownOptions);
  const ended = document.getElementById('ended');
  const lastLine = document.getElementById('last-line');
  const again = document.getElementById('again');
  const mute = document.getElementById('mute');
  const audioNote = document.getElementById('audio-note');
  const said = document.getElementById('said');
  const touch = document.getElementById('touch');
  const speedForm = document.getElementById('speed-form');
  const speedField = document.getElementById('speed');
  const answer = document.getElementById('answer');
  const speedRow = document.getElementById('speed-row');

  // ---- The picture: as large as the stage allows with the 4:3 shape of the PC's monitor. ----
  // One axis's length in device pixels: a whole multiple of the picture's pixels where that
  // keeps at least 95 % of the room for it, the room itself otherwise.
  function axisLength(room, source) {
    const k = Math.floor(room / source);
    return k >= 1 && k * source >= 0.95 * room ? k * source : Math.max(1, Math.floor(room));
  }
  function fit() {
    const device = window.devicePixelRatio || 1;
    const roomW = Math.floor(stage.clientWidth * device);
    const roomH = Math.floor(stage.clientHeight * device);
    const w0 = Math.min(roomW, Math.floor(roomH * 4 / 3));
    const w = axisLength(w0, 720);
    const h = axisLength(Math.round(w0 * 3 / 4), 400);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      context = canvas.getContext('2d', shownOptions);
    }
    // Placed on whole device pixels, so the browser shows the canvas pixel for pixel.
    canvas.style.width = w / device + 'px';
    canvas.style.height = h / device + 'px';
    canvas.style.left = Math.floor((roomW - w) / 2) / device + 'px';
    enlarge(0, 0, 720, 400);
  }
  // Draws the picture's rectangle (x, y, w, h) onto the shown canvas: widened to whole canvas
  // pixels, so no pixel is half covered and blended.
  function enlarge(x, y, w, h) {
    const sx = canvas.width / 720, sy = canvas.height / 400;
    const x0 = Math.floor(x * sx), y0 = Math.floor(y * sy);
    const x1 = Math.min(canvas.width, Math.ceil((x + w) * sx));
    const y1 = Math.min(canvas.height, Math.ceil((y + h) * sy));
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, x0 / sx, y0 / sy, (x1 - x0) / sx, (y1 - y0) / sy,
                      x0, y0, x1 - x0, y1 - y0);
  }
  // A zoom changes the device pixel ratio; some browsers tell it only through the media query.
  let ratioQuery = null;
  function watchRatio() {
    if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
    ratioQuery = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    ratioQuery.addEventListener('change', onRatio);
  }
  function onRatio() { watchRatio(); fit(); }
  window.addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(stage);
  watchRatio();

  const screen = { cells: new Uint8Array(4000), cursorRow: 1, cursorCol: 1, cursorVisible: false,
                   frames: 0 };
  // Puts what the game drew within `rects` (x, y, w, h each) of `pixels` (the whole picture) on
  // the canvas at once. The game shows a frame only when the picture changed and at most 60 a
  // second (its frame pacer), so drawing as it shows adds no frame of its own: waiting for the
  // browser's next animation frame would cost a frame of the page besides.
  function draw(pixels, rects) {
    if (rects.length === 0) return;
    // Many small changes at once (a new screen): the one rectangle around them, in two calls.
    if (rects.length > 4 * 64) {
      let x0 = 720, y0 = 400, x1 = 0, y1 = 0;
      for (let i = 0; i + 3 < rects.length; i += 4) {
        x0 = Math.min(x0, rects[i]); y0 = Math.min(y0, rects[i + 1]);
        x1 = Math.max(x1, rects[i] + rects[i + 2]); y1 = Math.max(y1, rects[i + 1] + rects[i + 3]);
      }
      rects = [x0, y0, x1 - x0, y1 - y0];
    }
    // Every rectangle into the picture first, then every one enlarged: the browser copies the
    // whole picture once for the first enlargement after a change, not once for each rectangle.
    const all = new ImageData(pixels, 720, 400);
    for (let i = 0; i + 3 < rects.length; i += 4)
      pictureContext.putImageData(all, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    for (let i = 0; i + 3 < rects.length; i += 4) enlarge(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    screen.frames++;
  }

  // ---- Keys: queued for the game, which takes them before each slice of a wait. ----
  const keys = [];
  let wakeSleep = null;
  // The longest delay a browser's timer takes (a signed 32-bit count of milliseconds).
  const maxTimerDelay = 2 ** 31 - 1;
  function give(key, ctrl = false, alt = false, code = '', shift = false) {
    if (keys.length < 64) keys.push({ key, code, ctrl, alt, shift });
    if (wakeSleep) wakeSleep();
  }
  // Keys the browser keeps for itself: the address bar, find, print, save, zoom, tabs and
  // windows, reloading, full screen, its tools and menus, help, and Tab to move the focus.
  const browserFunctionKeys = ['F1', 'F3', 'F5', 'F6', 'F11', 'F12'];
  const browserCtrlKeys = ['l', 'f', 'p', 's', 'r', 'w', 't', 'n', 'q', 'o', 'u', 'h', 'j', 'd',
                           'g', '=', '+', '-', '_', '0', 'Tab', 'PageUp', 'PageDown', 'F4', 'F5'];
  // The arrows (the keypad's too) steer with any modifier: Alt+Left and the like are the game's
  // while it runs, never the browser's Back.
  const steering = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                    'Numpad8', 'Numpad2', 'Numpad4', 'Numpad6'];
  function browserKeeps(e) {
    if (e.metaKey) return true;
    if (steering.includes(e.code) || steering.includes(e.key)) return false;
    if (browserFunctionKeys.includes(e.key) || e.key === 'Tab') return true;
    if (e.ctrlKey && e.shiftKey) return true;
    if (e.ctrlKey && !e.altKey && browserCtrlKeys.includes(e.key.length === 1 ? e.key.toLowerCase() : e.key))
      return true;
    if (e.altKey && e.key !== 'AltGraph') return true;
    return false;
  }
  // Keys that a focused control takes itself (Space on Mute, Enter on a button).
  function controlTakes(e) {
    const t = e.target;
    if (t === speedField) return true;
    if (t && (t.tagName === 'BUTTON' || t.tagName === 'INPUT'))
      return e.key === ' ' || e.key === 'Enter';
    return false;
  }
  function onKey(e) {
    startAudio();
    if (state.ended) {
      if ((e.key === 'Enter' || e.key === ' ') && !controlTakes(e)) { e.preventDefault(); restart(); }
      return;
    }
    if (browserKeeps(e) || e.isComposing || controlTakes(e)) return;
    if (e.key === 'Escape') { give(e.key, false, false, e.code); return; }  // the browser's Escape still leaves full screen
    e.preventDefault();  // no scrolling on arrows or Space, no Backspace navigation
    give(e.key, e.ctrlKey, e.altKey, e.code, e.shiftKey);
  }
  window.addEventListener('keydown', onKey);
  // A click or tap on the page's own buttons leaves the keyboard with the game; Tab still moves
  // the focus to them.
  document.addEventListener('pointerup', (e) => {
    if (e.target !== speedField) setTimeout(() => { if (document.activeElement !== speedField) canvas.focus(); }, 0);
  });
  // Types a text into the game, as keys would (the touch controls).
  function typeText(text) {
    for (const ch of text) give(ch === '\r' ? 'Enter' : ch);
  }

  // ---- Touch: the controls a keyboard gives, shown once the device has a touch screen. ----
  const touchQuery = window.matchMedia('(any-pointer: coarse)');
  function showTouch(on) {
    if (on === !touch.hidden) return;
    touch.hidden = !on;
    document.body.classList.toggle('touch', on);
    showAudio();
    layout();
  }
  // A phone held sideways puts the controls beside the picture.
  // Otherwise the picture takes the width and the controls follow right below it.
  function layout() {
    const side = !touch.hidden && window.innerWidth > window.innerHeight;
    document.body.classList.toggle('side', side);
    stage.style.flex = '';
    stage.style.height = '';
    if (!side) {
      const room = document.getElementById('room');
      const free = room.clientHeight - (room.scrollHeight - stage.offsetHeight);
      const wanted = stage.clientWidth * 3 / 4;
      if (wanted < free) { stage.style.flex = '0 0 auto'; stage.style.height = Math.ceil(wanted) + 'px'; }
    }
    fit();
  }
  window.addEventListener('resize', layout);
  touchQuery.addEventListener('change', () => showTouch(touchQuery.matches || !touch.hidden));
  speedForm.addEventListener('submit', (e) => {
    e.preventDefault();
    typeText(speedField.value + '\r');
    speedField.value = '';
    speedField.blur();
  });
  // Buttons that type a text (the speeds, y and n) or press a key (the pad's arrows). They act
  // when pressed, as a key does, and keep the focus where it was.
  for (const b of document.querySelectorAll('[data-type], [data-key], [data-speed]')) {
    b.addEventListener('pointerdown', (e) => { e.preventDefault(); press(b); });
    b.addEventListener('click', (e) => { if (e.detail === 0) press(b); });  // Enter or Space on it
  }
  function press(b) {
    startAudio();
    if (state.ended) return;
    if (b.dataset.key) give(b.dataset.key);
    else if (b.dataset.speed) typeText(b.dataset.speed + '\r');
    else typeText(b.dataset.type);
  }
  // A swipe on the picture steers: every 24 CSS pixels the finger travels one way is one arrow.
  const swipe = { id: null, x: 0, y: 0 };
  const swipeStep = 24;
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') showTouch(true);
    if (e.pointerType === 'mouse') return;
    swipe.id = e.pointerId;
    swipe.x = e.clientX;
    swipe.y = e.clientY;
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId !== swipe.id || state.ended) return;
    const dx = e.clientX - swipe.x, dy = e.clientY - swipe.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < swipeStep) return;
    if (Math.abs(dx) > Math.abs(dy)) give(dx > 0 ? 'ArrowRight' : 'ArrowLeft');
    else give(dy > 0 ? 'ArrowDown' : 'ArrowUp');
    swipe.x = e.clientX;
    swipe.y = e.clientY;
  });
  const swipeEnd = (e) => { if (e.pointerId === swipe.id) swipe.id = null; };
  canvas.addEventListener('pointerup', swipeEnd);
  canvas.addEventListener('pointercancel', swipeEnd);
  // Any touch on the page is a gesture the browser lets start the sound with.
  for (const type of ['pointerup', 'touchend', 'click']) document.addEventListener(type, startAudio);
  document.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') showTouch(true); });

  // ---- What a screen reader is told: the question, the status row, the end. ----
  let saidText = '';
  let statusText = '';
  let statusSaidAt = -Infinity;
  let statusTimer = 0;
  function say(text) {
    if (text !== statusText) { clearTimeout(statusTimer); statusTimer = 0; }
    if (text === saidText) return;
    saidText = text;
    said.textContent = text;
  }
  function rowText(row) {
    let s = '';
    for (let c = 0; c < 80; ++c) {
      const g = screen.cells[((row - 1) * 80 + c) * 2];
      s += g >= 32 && g < 127 ? String.fromCharCode(g) : ' ';
    }
    return s.trimEnd();
  }
  function sameCells(cells) {
    for (let i = 0; i < cells.length; ++i) if (cells[i] !== screen.cells[i]) return false;
    return true;
  }
  // Reads what the Screen now shows; the status row at most once a second (a screen reader
  // could not keep up with every dot).
  function readScreen() {
    const question = rowText(1).startsWith('How fast (0-30000)');
    if (speedRow.hidden === question) { speedRow.hidden = !question; layout(); }
    if (question) {
      // The question, or the newest of what the entry answered ("?Redo from start").
      let text = 'How fast (0-30000)?';
      for (let r = 2; r <= 25; ++r) {
        const t = rowText(r);
        if (t === '?Redo from start' || t.startsWith('Overflow')) text = t + ' Type the speed again.';
      }
      say(text);
      answer.hidden = true;
      inPlay = false;
      return;
    }
    const status = rowText(25);
    const message = status.substr(9, 13);
    answer.hidden = message !== 'Play again???';
    inPlay = /^dots/.test(status);
    if (message === 'You did it!!!' || message === 'Play again???') { say(message); return; }
    const m = /^dots\s+(\d+)/.exec(status);
    if (!m) return;
    let lives = 0;
    for (let c = 14; c < 17; ++c) if (screen.cells[(24 * 80 + c) * 2] === 1) lives++;
    statusText = `dots ${m[1]}, lives ${lives}`;
    const now = performance.now();
    if (now - statusSaidAt >= 1000) { statusSaidAt = now; say(statusText); }
    else if (!statusTimer) statusTimer = setTimeout(() => {
      statusTimer = 0;
      statusSaidAt = performance.now();
      say(statusText);
    }, 1000 - (now - statusSaidAt));
  }

  // ---- Leaving the page while a game is in play asks first. ----
  let inPlay = false;
  window.addEventListener('beforeunload', (e) => {
    if (!inPlay || state.ended) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // ---- Sound: an AudioWorklet at the context's rate, started by the first key or tap. ----
  let audio = null;
  let output = null;
  // How far the sound is rendered ahead of the clock, which is what the output keeps queued: as
  // little as the browser's output allows, so that the sound stays with the picture (40 ms
  // where the browser reports an output of 10 ms or less, twice its latency and 20 ms where it
  // reports a slower one); grown by leadStep, up to leadMost, each time the output runs dry while
  // the page still sends, and each time a sleep of the page ends so late that the output would
  // have been near that (a busy machine). What comes later than the lead is dropped by the output.
  const leadLeast = 0.04, leadStep = 0.01, leadMost = 0.1;
  let lead = leadLeast;
  let firstLead = lead;  // the lead chosen from the browser's report, before any growth
  let underrunsSeen = 0;
  function growLead() {
    if (lead >= leadMost) return;
    lead = Math.min(leadMost, lead + leadStep);
    if (output) output.port.postMessage({ lead: Math.round(lead * audio.sampleRate) });
  }
  const stats = { underruns: 0, dropped: 0, played: 0, posted: 0, slices: 0, late: 0,
                  lateMs: 0, worstLateMs: 0, busyMs: 0, waiting: 0, lead: 0, at: 0 };
  const queueLog = [];  // the output's recent reports: {at (its clock, s), waiting (frames)}
  let resumed = 0;
  let recordingDone = null;
  try {
    audio = new AudioContext({ latencyHint: 'interactive' });
    lead = firstLead = Math.min(leadMost, Math.max(leadLeast, (audio.baseLatency || 0) * 2 + 0.02));
    const source = document.getElementById('dotvore-worklet').textContent;
    // A data: address, which a page opened from disk may load as well as one from a server.
    const url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(source);
    audio.audioWorklet.addModule(url).then(() => {
      output = new AudioWorkletNode(audio, 'dotvore-output', {
        numberOfInputs: 0, outputChannelCount: [1],
        processorOptions: { lead: Math.round(lead * audio.sampleRate) }
      });
      output.connect(audio.destination);
      output.port.postMessage({ muted: mute.checked });
      if (starting && audio.state === 'running') started();
      output.port.onmessage = (e) => {
        if (e.data.stats) {
          Object.assign(stats, e.data.stats);
          if (stats.underruns > underrunsSeen) {
            underrunsSeen = stats.underruns;
            growLead();
          }
          queueLog.push({ at: e.data.stats.at, waiting: e.data.stats.waiting, least: e.data.stats.least });
          if (queueLog.length > 100) queueLog.shift();
        }
        if (e.data.recorded && recordingDone) recordingDone(e.data);
      };
    }).catch((err) => { console.warn('dotvore: no sound output:', err); output = null; });
  } catch (err) {
    console.warn('dotvore: no Web Audio:', err);
    audio = null;
  }
  // Suspended by the page itself while nothing sounds (and after the program ends): it costs
  // the browser nothing then, and comes back with the next sound.
  let quiet = false;
  // Coming back from quiet: the sound rendered meanwhile is sent, and the output catches up the
  // time it took to wake in the next silence.
  let waking = false;
  // The output's start after the player's first key or tap, which takes Firefox a second or
  // two: the game's first sound waits for it (as for a sound device that opens), so no note is
  // lost or played late; given up after startPatience, when the sound is dropped until it runs.
  let starting = false;
  let outputWait = null;  // ends the game's wait for the starting output
  const startPatience = 5000;
  // Set once the output has run: the browser allows it to run again without a new gesture. A
  // silent page may suspend it again a moment after its start, before anyone sees it running.
  let ran = false;
  // A resume asked for and not yet done (the first start, or a wake from quiet or from Mute).
  let resuming = false;
  function audioRunning() { return audio !== null && output !== null && audio.state === 'running'; }
  // Whether the game's sound is sent to the output; while Mute is ticked the output is suspended
  // and the sound is dropped, as before the browser allows sound: the game's pace is the same.
  function audioAllowed() {
    if (mute.checked) return false;
    return audioRunning() || (output !== null && (quiet || waking) && audio.state === 'suspended');
  }
  // Runs the output, then `then`. An output that comes to run after the program ended, after
  // the page went quiet or with Mute ticked meanwhile is suspended again at once. (A silence
  // that began while the first start ran is not: the game's first sound may be due at once.)
  function resume(then) {
    resuming = true;
    audio.resume().then(() => {
      resuming = false;
      ran = true;
      if (state.ended) setQuiet(true);
      else if (quiet || mute.checked) audio.suspend();
      then();
    });
  }
  function awake() {
    waking = false;
    showAudio();
  }
  // The first start; an output that once ran is run again by the page itself (a sound after
  // quiet, Mute cleared), never held for.
  function startAudio() {
    if (!audio || audio.state !== 'suspended' || ran || resuming || quiet || waking || starting ||
        document.hidden || mute.checked)
      return;
    starting = true;
    const patience = setTimeout(started, startPatience);
    resume(() => { clearTimeout(patience); if (output) started(); });
  }
  // The start is over: the output runs (or the page gave up waiting for it).
  function started() {
    starting = false;
    if (outputWait) outputWait();
    showAudio();
  }
  function showAudio() {
    audioNote.textContent = audioAllowed() || (mute.checked && ran) ? ''
      : touch.hidden ? 'Sound starts with the first key you type.' : 'Sound starts with the first tap.';
  }
  // Quiet: suspended until sound comes again; only a context that once ran is resumed by it,
  // and not while Mute is ticked: then it stays suspended until the box is cleared.
  function setQuiet(on) {
    if (!audio || !output) return;
    if (on && !quiet && (audio.state === 'running' || (mute.checked && ran))) {
      quiet = true;
      output.port.postMessage({ quiet: true });
      if (audio.state === 'running') audio.suspend();
    } else if (!on && quiet) {
      quiet = false;
      if (mute.checked) return;
      // The browser takes a moment to run the output again (some 40 ms in Firefox, more for
      // its first start): what the game plays meanwhile is kept, not dropped as late.
      waking = true;
      resume(awake);
    }
  }
  audio && audio.addEventListener('statechange', () => {
    if (audio.state === 'running') ran = true;
    showAudio();
  });
  showAudio();
  // Ticked, the output is suspended (it costs the browser nothing then) and the game does not
  // wait for an output starting; cleared, it runs again, woken as from quiet, with its lead.
  mute.addEventListener('change', () => {
    if (output) output.port.postMessage({ muted: mute.checked });
    if (audio && mute.checked) {
      if (starting) started();
      if (audio.state === 'running') audio.suspend();
    } else if (audio && ran && !quiet && !resuming && audio.state === 'suspended') {
      waking = true;
      resume(awake);
    }
    // The game sleeps unwoken by the sound while muted: it renders and sends it again now.
    if (!mute.checked && wakeSleep) wakeSleep();
    showAudio();
    canvas.focus();
  });

  // ---- The end of a program: its last line, and a new start on request. ----
  const state = { ended: false, lastLine: '', runs: 0 };
  let restartNow = null;
  function restart() {
    if (!restartNow) return;
    ended.hidden = true;
    state.ended = false;
    const go = restartNow;
    restartNow = null;
    go();
    canvas.focus();
  }
  again.addEventListener('click', restart);

  // ---- What the game calls. ----
  Module.dotvorePage = {
    sampleRate() { return audio ? audio.sampleRate : 48000; },
    // Seconds of sound rendered ahead of the clock.
    audioLead() { return lead; },
    // The favicon: the face (the font's 16 rows of glyph 1), grey on black as the game shows it.
    icon(rows) {
      const c = document.createElement('canvas');
      c.width = c.height = 32;
      const g = c.getContext('2d');
      let top = 16, bottom = -1;
      for (let r = 0; r < 16; ++r) if (rows[r]) { top = Math.min(top, r); bottom = r; }
      if (bottom < 0) return;
      // Each font pixel 3 wide and 4 tall, near the 4:3 screen's shape, centred.
      const ph = Math.min(4, Math.floor(32 / (bottom - top + 1))), pw = 3;
      const x0 = Math.floor((32 - 8 * pw) / 2), y0 = Math.floor((32 - (bottom - top + 1) * ph) / 2);
      g.fillStyle = '#000';
      g.fillRect(0, 0, 32, 32);
      g.fillStyle = '#aaaaaa';
      for (let r = top; r <= bottom; ++r)
        for (let b = 0; b < 8; ++b)
          if (rows[r] & (0x80 >> b)) g.fillRect(x0 + b * pw, y0 + (r - top) * ph, pw, ph);
      document.getElementById('icon').href = c.toDataURL('image/png');
    },
    // Gives the thread back to the browser for `ms`, or until a key comes.
    sleep(ms) {
      // The time since the last slice ended was the game's and the front end's work.
      const start = performance.now();
      if (resumed) stats.busyMs += start - resumed;
      return new Promise((resolve) => {
        let timer = 0;
        const done = (early) => {
          clearTimeout(timer);
          wakeSleep = null;
          if (!early) {
            const late = performance.now() - start - ms;
            stats.slices++;
            if (late > 4) stats.late++;
            stats.lateMs += Math.max(late, 0);
            stats.worstLateMs = Math.max(stats.worstLateMs, late);
            // The sound is rendered again with half the lead queued: a sleep this late would
            // have left the output within 5 ms of running dry.
            if (late > lead * 500 - 5) growLead();
          }
          resumed = performance.now();
          resolve();
        };
        wakeSleep = () => done(true);
        // A wait with no deadline (a longer delay would fire at once) ends only when woken.
        if (ms <= maxTimerDelay) timer = setTimeout(() => done(false), ms);
      });
    },
    // The next key that came, or undefined.
    takeKey() { return keys.shift(); },
    // The whole picture (720 x 400, RGBA bytes), redrawn within the given rectangles (x, y, w, h
    // each); the Screen's cells (glyph, attribute, 4,000 bytes) and cursor as they are now.
    show(pixels, cells, cursorRow, cursorCol, cursorVisible, rects) {
      draw(pixels, rects);
      screen.cursorRow = cursorRow;
      screen.cursorCol = cursorCol;
      screen.cursorVisible = !!cursorVisible;
      // A blink or cursor turn changes no cell: what the page reads from the Screen stays.
      if (sameCells(cells)) return;
      screen.cells.set(cells);
      readScreen();
    },
    // Samples rendered by the game (a copy); sent to the output once the browser lets sound
    // play, and dropped before that (the game is paced the same either way).
    wantsAudio() { return audioAllowed(); },
    // Mute is ticked: the game need not wake to send sound.
    muted() { return mute.checked; },
    // True while the output starts after the player's first gesture.
    outputStarting() { return starting; },
    // Resolves once the output's start is over (true if it runs), or at once with false when a
    // key comes first, so that the game takes it (a break ends the program at once).
    untilOutput() {
      return new Promise((resolve) => {
        const early = () => { outputWait = null; wakeSleep = null; resolve(false); };
        const end = () => {
          outputWait = null;
          if (wakeSleep === early) wakeSleep = null;
          resolve(audioRunning());
        };
        if (!starting || keys.length) { resolve(audioRunning()); return; }
        outputWait = end;
        wakeSleep = early;
      });
    },
    audio(samples) {
      stats.posted += samples.length;
      output.port.postMessage({ samples }, [samples.buffer]);
    },
    // Nothing has sounded for a while (true), or sound comes again (false).
    quiet(on) { setQuiet(on); },
    // Resolves when the page is shown again; the sound output stops meanwhile.
    untilShown() {
      if (output) output.port.postMessage({ end: true });
      return new Promise((resolve) => {
        const shown = () => {
          if (document.hidden) return;
          document.removeEventListener('visibilitychange', shown);
          resolve();
        };
        document.addEventListener('visibilitychange', shown);
        shown();
      });
    },
    started() {
      setQuiet(false);
      state.runs++;
      state.ended = false;
    },
    // The program has ended with `line`: show it and wait for a new start.
    ended(line) {
      if (output) output.port.postMessage({ end: true });
      setQuiet(true);
      state.ended = true;
      state.lastLine = line;
      inPlay = false;
      answer.hidden = true;
      lastLine.textContent = line;
      ended.hidden = false;
      say(line);
      return new Promise((resolve) => { restartNow = resolve; });
    }
  };

  // ---- For a person at the browser's console, and for the tests. ----
  window.dotvore = {
    screen() {
      return { cells: Array.from(screen.cells), cursorRow: screen.cursorRow,
               cursorCol: screen.cursorCol, cursorVisible: screen.cursorVisible,
               frames: screen.frames };
    },
    // Row `row` (1..25) as glyph codes.
    row(row) { return Array.from(screen.cells.subarray((row - 1) * 160, row * 160)).filter((_, i) => i % 2 === 0); },
    state() { return { ended: state.ended, lastLine: state.lastLine, runs: state.runs,
                       audio: audio ? audio.state : 'none', sampleRate: audio ? audio.sampleRate : 0,
                       ready: !!Module.calledRun, inPlay, lead, firstLead, leadMost, ran, quiet,
                       baseLatency: audio ? audio.baseLatency || 0 : 0 }; },
    stats() { return Object.assign({}, stats); },
    // The output's recent reports of what it holds queued (now, and the least since the report
    // before), each with its own clock's time.
    queue() { return queueLog.slice(); },
    // The clock of the sound output, in seconds.
    audioTime() { return audio ? audio.currentTime : 0; },
    // The picture at 720 x 400, as the game drew it.
    picture() { return picture; },
    // Starts recording what the output plays; recorded() ends it and gives the samples, and the
    // frames of the recording at which the output dropped late sound or ran dry (`marks`).
    record() { if (output) output.port.postMessage({ record: true }); return !!output; },
    recorded() {
      return new Promise((resolve) => {
        if (!output) { resolve({ samples: [], rate: 0 }); return; }
        recordingDone = (d) => resolve({ samples: Array.from(d.recorded), rate: d.rate, marks: d.marks });
        output.port.postMessage({ recorded: true });
      });
    },
    restart
  };
  showTouch(touchQuery.matches || navigator.maxTouchPoints > 0);
  layout();
  canvas.focus();
})();
