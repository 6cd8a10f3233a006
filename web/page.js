// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the game: the canvas, the keys, the sound output and the end of a program.
// The game (WebAssembly) calls in through Module.dotvorePage; window.dotvore lets a person at the
// console, or a test, see what the page shows and hears.
(function () {
  'use strict';
  // The picture at the PC's own 720 x 400, off the page; what is shown is `canvas`, the same
  // picture enlarged by a whole number with every pixel kept square and sharp, which the browser
  // then fits to the window with the 4:3 aspect of the PC's monitor.
  const picture = document.createElement('canvas');
  picture.width = 720;
  picture.height = 400;
  picture.id = 'picture';
  const pictureContext = picture.getContext('2d', { alpha: false });
  const canvas = document.getElementById('screen');
  let context = canvas.getContext('2d', { alpha: false });
  let scale = 1;
  const ended = document.getElementById('ended');
  const lastLine = document.getElementById('last-line');
  const again = document.getElementById('again');
  const mute = document.getElementById('mute');
  const audioNote = document.getElementById('audio-note');

  // ---- The picture, kept at 720 x 400 and shown with the 4:3 aspect of the PC's monitor. ----
  function fit() {
    const room = document.getElementById('room');
    const w = Math.min(room.clientWidth, window.innerHeight * 0.86 * 4 / 3);
    canvas.style.width = Math.floor(w) + 'px';
    canvas.style.height = Math.floor(w * 3 / 4) + 'px';
    // The smallest whole multiple at least as large as the shown size in device pixels.
    const device = window.devicePixelRatio || 1;
    const k = Math.max(1, Math.min(4, Math.ceil(Math.max(w * device / 720, w * 0.75 * device / 400))));
    if (k !== scale || canvas.width !== 720 * k) {
      scale = k;
      canvas.width = 720 * k;
      canvas.height = 400 * k;
      context = canvas.getContext('2d', { alpha: false });
      enlarge(0, 0, 720, 400);
    }
  }
  function enlarge(x, y, w, h) {
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
  }
  window.addEventListener('resize', fit);
  fit();

  const screen = { cells: new Uint8Array(4000), cursorRow: 1, cursorCol: 1, cursorVisible: false,
                   frames: 0 };
  // What the game showed since the canvas was last drawn: the rectangles that changed, put on the
  // canvas once, in the browser's next animation frame (none while nothing changes, none while
  // the page is hidden).
  const pending = { pixels: null, rects: [], requested: false };
  function drawPending() {
    pending.requested = false;
    const pixels = pending.pixels;
    // The game's memory may have grown since (the view is then empty): the rectangles wait for
    // the next show, which brings a view of the picture where it is now.
    if (!pixels || pixels.byteLength === 0 || pending.rects.length === 0) return;
    // One rectangle around all of them, copied out on its own: the browser would otherwise go
    // over the whole picture, and each call to the canvas costs more than the pixels it moves.
    let x0 = 720, y0 = 400, x1 = 0, y1 = 0;
    for (const [x, y, w, h] of pending.rects) {
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x + w); y1 = Math.max(y1, y + h);
    }
    const w = x1 - x0, h = y1 - y0;
    const part = new Uint8ClampedArray(w * h * 4);
    for (let row = 0; row < h; ++row) {
      const from = ((y0 + row) * 720 + x0) * 4;
      part.set(pixels.subarray(from, from + w * 4), row * w * 4);
    }
    pictureContext.putImageData(new ImageData(part, w, h), x0, y0);
    enlarge(x0, y0, w, h);
    pending.rects = [];
    screen.frames++;
  }

  // ---- Keys: queued for the game, which takes them before each slice of a wait. ----
  const keys = [];
  let wakeSleep = null;
  // The arrows (the keypad's too) steer with any modifier: Alt+Left and the like are the game's
  // while it runs, never the browser's Back.
  const steering = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                    'Numpad8', 'Numpad2', 'Numpad4', 'Numpad6'];
  // Keys the browser keeps for itself (closing or opening tabs and windows, reloading, full
  // screen, its tools, menus); every other key goes to the game.
  function browserKeeps(e) {
    if (e.metaKey) return true;
    if (steering.includes(e.code) || steering.includes(e.key)) return false;
    if (e.key === 'F5' || e.key === 'F11' || e.key === 'F12') return true;
    if (e.ctrlKey && e.shiftKey) return true;
    if (e.ctrlKey && ['r', 'R', 'w', 'W', 't', 'T', 'n', 'N', 'q', 'Q', 'Tab', 'PageUp',
                      'PageDown'].includes(e.key)) return true;
    if (e.altKey && e.key !== 'AltGraph') return true;
    return false;
  }
  function onKey(e) {
    startAudio();
    if (state.ended) {
      if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); restart(); }
      return;
    }
    if (browserKeeps(e) || e.isComposing) return;
    e.preventDefault();  // no scrolling on arrows or Space, no Backspace navigation, no find
    if (keys.length < 64) {
      keys.push({ key: e.key, code: e.code, ctrl: e.ctrlKey, alt: e.altKey, shift: e.shiftKey });
    }
    if (wakeSleep) wakeSleep();
  }
  window.addEventListener('keydown', onKey);
  // The game keeps the focus: clicks on the page give it back to the canvas.
  canvas.addEventListener('blur', () => setTimeout(() => {
    if (document.activeElement === document.body || document.activeElement === null) canvas.focus();
  }, 0));
  document.addEventListener('pointerup', () => setTimeout(() => canvas.focus(), 0));

  // ---- Sound: an AudioWorklet at the context's rate, started by the first key. ----
  let audio = null;
  let output = null;
  const lead = 0.1;  // seconds of sound rendered ahead; also what the output keeps before playing
  const stats = { underruns: 0, dropped: 0, played: 0, posted: 0, slices: 0, late: 0,
                  lateMs: 0, worstLateMs: 0, busyMs: 0 };
  let resumed = 0;
  let recordingDone = null;
  try {
    audio = new AudioContext({ latencyHint: 'interactive' });
    const source = document.getElementById('dotvore-worklet').textContent;
    // A data: address, which a page opened from disk may load as well as one from a server.
    const url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(source);
    audio.audioWorklet.addModule(url).then(() => {
      output = new AudioWorkletNode(audio, 'dotvore-output', {
        numberOfInputs: 0, outputChannelCount: [1],
        processorOptions: { lead: Math.round(lead * audio.sampleRate), limit: audio.sampleRate }
      });
      output.connect(audio.destination);
      output.port.postMessage({ muted: mute.checked });
      output.port.onmessage = (e) => {
        if (e.data.stats) Object.assign(stats, e.data.stats);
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
  function audioRunning() { return audio !== null && output !== null && audio.state === 'running'; }
  function audioAllowed() { return audioRunning() || (quiet && audio.state === 'suspended'); }
  function startAudio() {
    if (audio && audio.state === 'suspended' && !quiet) audio.resume().then(showAudio);
  }
  function showAudio() {
    audioNote.textContent = audioAllowed() ? '' : 'Sound starts with the first key you type.';
  }
  // Quiet: suspended until sound comes again; only a context that once ran is resumed by it.
  function setQuiet(on) {
    if (!audio || !output) return;
    if (on && !quiet && audio.state === 'running') {
      quiet = true;
      audio.suspend();
    } else if (!on && quiet) {
      quiet = false;
      audio.resume().then(showAudio);
    }
  }
  audio && audio.addEventListener('statechange', showAudio);
  showAudio();
  mute.addEventListener('change', () => {
    if (output) output.port.postMessage({ muted: mute.checked });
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
          }
          resumed = performance.now();
          resolve();
        };
        wakeSleep = () => done(true);
        timer = setTimeout(() => done(false), ms);
      });
    },
    // The next key that came, or undefined.
    takeKey() { return keys.shift(); },
    // The whole picture (720 x 400, RGBA bytes), redrawn within the given rectangles (x, y, w, h
    // each); the Screen's cells (glyph, attribute, 4,000 bytes) and cursor as they are now.
    show(pixels, cells, cursorRow, cursorCol, cursorVisible, rects) {
      if (rects.length > 0) {
        pending.pixels = pixels;
        // Many frames may come before the browser draws one (a busy page): then the whole
        // picture is put on the canvas once.
        if (pending.rects.length > 256) pending.rects = [[0, 0, 720, 400]];
        else for (let i = 0; i + 3 < rects.length; i += 4) pending.rects.push([rects[i], rects[i + 1], rects[i + 2], rects[i + 3]]);
        if (!pending.requested) {
          pending.requested = true;
          requestAnimationFrame(drawPending);
        }
      }
      screen.cells.set(cells);
      screen.cursorRow = cursorRow;
      screen.cursorCol = cursorCol;
      screen.cursorVisible = !!cursorVisible;
    },
    // Samples rendered by the game (a copy); sent to the output once the browser lets sound
    // play, and dropped before that (the game is paced the same either way).
    wantsAudio() { return audioAllowed(); },
    audio(samples) {
      stats.posted += samples.length;
      output.port.postMessage({ samples }, [samples.buffer]);
    },
    // Resolves when the page is shown again; the sound output stops meanwhile.
    // Nothing has sounded for a while (true), or sound comes again (false).
    quiet(on) { setQuiet(on); },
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
      lastLine.textContent = line;
      ended.hidden = false;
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
                       ready: !!Module.calledRun }; },
    stats() { return Object.assign({}, stats); },
    // The picture at 720 x 400, as the game drew it.
    picture() { return picture; },
    // Starts recording what the output plays; recorded() ends it and gives the samples.
    record() { if (output) output.port.postMessage({ record: true }); return !!output; },
    recorded() {
      return new Promise((resolve) => {
        if (!output) { resolve({ samples: [], rate: 0 }); return; }
        recordingDone = (d) => resolve({ samples: Array.from(d.recorded), rate: d.rate });
        output.port.postMessage({ recorded: true });
      });
    },
    restart
  };
  canvas.focus();
})();
