// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's end-to-end tests share: the browser, headless, opening the page (Debian's
// Chromium through playwright-core, or with `firefox` as the test's second argument Debian's
// Firefox ESR through puppeteer-core over WebDriver BiDi, given the same calls); reading the
// Screen back from the page (the cells the page was given to draw, not a screenshot); touch
// gestures; screenshots as pixels; the playfield pictures of tests/fixtures; the notes of a
// recording.
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { readFileSync, writeFileSync, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { spawn, spawnSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import os from 'node:os';
import path from 'node:path';

process.setMaxListeners(50);
export const chromiumPath = '/usr/lib/chromium/chromium';
export const firefoxPath = '/usr/lib/firefox-esr/firefox-esr';
// Which browser this run drives.
export const browserName = process.argv[3] === 'firefox' ? 'firefox' : 'chromium';
const fixtures = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'fixtures');

export function fail(message) {
  console.error(`FAIL (${browserName}): ` + message);
  process.exit(1);
}

// A puppeteer page with the few calls of playwright's that the tests use.
function likePlaywright(page) {
  const press = async (combo) => {
    const parts = combo.split('+');
    const key = parts.pop().replace(/^Space$/, ' ');
    for (const m of parts) await page.keyboard.down(m);
    await page.keyboard.press(key);
    for (const m of parts.reverse()) await page.keyboard.up(m);
  };
  return new Proxy(page, {
    get(target, name) {
      if (name === 'keyboard') return { type: (t) => target.keyboard.type(t), press, down: (k) => target.keyboard.down(k), up: (k) => target.keyboard.up(k) };
      if (name === 'waitForFunction') return (fn, arg, options = {}) => target.waitForFunction(fn, { timeout: options.timeout ?? 30000, polling: 50 }, arg);
      if (name === 'waitForTimeout') return (ms) => new Promise((r) => setTimeout(r, ms));
      if (name === 'isVisible') return (sel) => target.evaluate((s) => { const e = document.querySelector(s); return !!e && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden'; }, sel);
      if (name === 'textContent') return (sel) => target.evaluate((s) => { const e = document.querySelector(s); return e ? e.textContent : null; }, sel);
      if (name === 'setViewportSize') return async (size) => target.setViewport({ ...target.viewport(), ...size });
      if (name === 'tap') return (sel) => target.tap(sel);
      if (name === 'isChecked') return (sel) => target.evaluate((q) => !!document.querySelector(q)?.checked, sel);
      if (name === 'unwrapped') return target;
      const v = target[name];
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}

// What a test started, ended when it ends: the browsers (by process id), then their folders.
const browsers = [];
const folders = [];
process.on('exit', () => {
  for (const { browser, pid } of browsers) {
    browser.close().catch(() => {});
    if (pid) { try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ } }
  }
  for (const f of folders) { try { rmSync(f, { recursive: true, force: true }); } catch { /* still held */ } }
});

// A private PulseAudio server with one null sink for Firefox's sound (Chromium headless plays
// into no device of its own): its own runtime folder and socket, ended by its process id when
// the test ends. Gives the environment a client needs.
async function startPulse(dir) {
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, PULSE_SERVER: `unix:${dir}/native`,
                PULSE_CLIENTCONFIG: `${dir}/client.conf`, PULSE_SINK: 'dotvore' };
  writeFileSync(`${dir}/client.conf`, 'autospawn = no\n');
  const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disallow-exit=yes', `--log-target=file:${dir}/server.log`,
    '-L', `module-native-protocol-unix auth-anonymous=1 socket=${dir}/native`,
    '-L', 'module-null-sink sink_name=dotvore rate=48000 channels=2'], { env, stdio: 'ignore' });
  process.on('exit', () => { try { process.kill(server.pid, 'SIGKILL'); } catch { /* gone */ } });
  for (let i = 0; i < 100; ++i) {
    if (spawnSync('pactl', ['info'], { env, stdio: 'ignore' }).status === 0) return env;
    if (server.exitCode !== null) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  let log = '';
  try { log = readFileSync(`${dir}/server.log`, 'utf8'); } catch { /* none */ }
  fail('the private PulseAudio server did not start: ' + log);
}

// Starts the browser and opens `address` (a path on disk, or an http address). `view` may give
// a viewport, its device pixel ratio and a phone's touch screen:
// { width, height, deviceScaleFactor, isMobile, hasTouch }. Every test ends the browser it
// started (by its process id), also when it fails.
export async function openPage(address, view = {}) {
  const viewport = { width: view.width ?? 1024, height: view.height ?? 800 };
  const url = address.startsWith('http') ? address : pathToFileURL(path.resolve(address)).href;
  let browser, page, pid;
  if (browserName === 'firefox') {
    // Its own profile and home, so nothing of the user's is read or left behind; its sandbox
    // off, which a chroot without user namespaces refuses.
    const home = mkdtempSync(path.join(os.tmpdir(), 'dotvore-firefox-'));
    folders.push(home);
    mkdirSync(path.join(home, 'pulse'), { mode: 0o700 });
    const soundEnv = await startPulse(path.join(home, 'pulse'));
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: firefoxPath, headless: true,
      userDataDir: path.join(home, 'profile'),
      env: { ...soundEnv, HOME: home, MOZ_DISABLE_CONTENT_SANDBOX: '1', MOZ_DISABLE_RDD_SANDBOX: '1',
             MOZ_DISABLE_GMP_SANDBOX: '1', MOZ_DISABLE_UTILITY_SANDBOX: '1', MOZ_DISABLE_SOCKET_PROCESS_SANDBOX: '1' },
      // Touch events as a phone's browser has them; sound only after a gesture, as for a player
      // (Firefox blocks audible media by default, but lets Web Audio start without one).
      extraPrefsFirefox: { 'dom.w3c_touch_events.enabled': 1, 'media.autoplay.block-webaudio': true },
    });
    pid = browser.process().pid;
    const raw = await browser.newPage();
    await raw.setViewport({ ...viewport, deviceScaleFactor: view.deviceScaleFactor ?? 1,
                            isMobile: !!view.isMobile, hasTouch: !!view.hasTouch });
    page = likePlaywright(raw);
  } else {
    browser = await chromium.launch({
      executablePath: chromiumPath,
      headless: true,
      // Chromium's sandbox refuses to run as root, and in a chroot without user namespaces.
      args: ['--no-sandbox'],
    });
    pid = browser._process?.pid;
    const context = await browser.newContext({ viewport, deviceScaleFactor: view.deviceScaleFactor ?? 1,
                                               isMobile: !!view.isMobile, hasTouch: !!view.hasTouch });
    page = await context.newPage();
  }
  browsers.push({ browser, pid });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const opened = Date.now();
  await page.goto(url);
  return { browser, page, errors, opened };
}

// A finger on the screen: a tap at (x, y), or a swipe from (x0, y0) to (x1, y1) in `steps`
// moves (CSS pixels of the viewport).
export async function swipe(page, x0, y0, x1, y1, steps = 8) {
  const points = [];
  for (let i = 1; i <= steps; ++i) points.push([x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps]);
  if (browserName === 'firefox') {
    const t = page.unwrapped.touchscreen;
    const finger = await t.touchStart(x0, y0);
    for (const [x, y] of points) await (finger?.move ? finger.move(x, y) : t.touchMove(x, y));
    await (finger?.end ? finger.end() : t.touchEnd());
    return;
  }
  const cdp = await page.context().newCDPSession(page);
  const send = (type, pts) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: pts.map(([x, y]) => ({ x, y })) });
  await send('touchStart', [[x0, y0]]);
  for (const p of points) await send('touchMove', [p]);
  await send('touchEnd', []);
  await cdp.detach();
}
export async function tapAt(page, x, y) {
  if (browserName === 'firefox') await page.unwrapped.touchscreen.tap(x, y);
  else await page.touchscreen.tap(x, y);
}

// A screenshot of the CSS rectangle `clip` as device pixels: { width, height, rgba }.
export async function screenshotPixels(page, clip) {
  const png = Buffer.from(await page.screenshot({ clip, type: 'png' }));
  return decodePng(png);
}

// A PNG of 8-bit RGB or RGBA, not interlaced, as the browsers write them.
export function decodePng(png) {
  let at = 8, width = 0, height = 0, colour = 0;
  const data = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); colour = body[9];
      if (body[8] !== 8 || (colour !== 2 && colour !== 6) || body[12] !== 0) fail(`a PNG of depth ${body[8]}, colour type ${colour}`);
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(data));
  const bpp = colour === 6 ? 4 : 3, stride = width * bpp;
  const rgba = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride), cur = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      rgba.set(cur.subarray(x * bpp, x * bpp + 3), (y * width + x) * 4);
      rgba[(y * width + x) * 4 + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
    prev.set(cur);
  }
  return { width, height, rgba };
}

// The 16 text colours as "rrggbb".
export const palette = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                        '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];

// The Screen as the page last drew it: 25 rows of 80 {glyph, attribute}, and the cursor.
export async function screen(page) {
  // The cells as one string of char codes: cheap to carry over the driver's connection, which
  // in Firefox would otherwise hold the page's thread long enough to break its sound.
  const s = await page.evaluate(() => {
    const t = window.dotvore.screen();
    return { cells: String.fromCharCode.apply(null, t.cells), cursorRow: t.cursorRow,
             cursorCol: t.cursorCol, cursorVisible: t.cursorVisible };
  });
  const rows = [];
  for (let r = 0; r < 25; ++r) {
    const row = [];
    for (let c = 0; c < 80; ++c) row.push({ glyph: s.cells.charCodeAt((r * 80 + c) * 2), attribute: s.cells.charCodeAt((r * 80 + c) * 2 + 1) });
    rows.push(row);
  }
  return { rows, cursorRow: s.cursorRow, cursorCol: s.cursorCol, cursorVisible: s.cursorVisible };
}

// A row's glyphs as text (printable ASCII as itself, anything else as '?').
export function rowText(s, row) {
  return s.rows[row - 1].map((c) => (c.glyph >= 32 && c.glyph < 127 ? String.fromCharCode(c.glyph) : '?')).join('');
}

// Waits until `test(screen)` holds, looking every 20 ms; after `ms` fails with `what`, or gives
// null when `must` is false.
export async function waitForScreen(page, test, what, ms = 15000, must = true) {
  const until = Date.now() + ms;
  let s;
  for (;;) {
    s = await screen(page);
    if (test(s)) return s;
    if (Date.now() > until && !must) return null;
    if (Date.now() > until) fail(`${what} did not appear; the page shows:\n${s.rows.map((_, i) => rowText(s, i + 1)).join('\n')}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// Where the face (glyph 1) is on the board, [row, column], or null.
export function face(s) {
  for (let r = 0; r < 24; ++r) for (let c = 0; c < 80; ++c) if (s.rows[r][c].glyph === 1) return [r + 1, c + 1];
  return null;
}
// The dot count on the status row.
export const dots = (s) => Number((/^dots +(\d+)/.exec(rowText(s, 25)) || [])[1]);

// The elements of `selectors` that are shown but not wholly inside the viewport.
export async function outOfView(page, selectors) {
  return page.evaluate((sels) => {
    const out = [];
    for (const sel of sels) {
      for (const e of document.querySelectorAll(sel)) {
        const r = e.getBoundingClientRect();
        if (!r.width && !r.height) continue;
        if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
          out.push(`${sel} "${(e.textContent || e.getAttribute('aria-label') || '').trim().slice(0, 20)}" at ` +
                   `${r.left.toFixed(0)},${r.top.toFixed(0)}-${r.right.toFixed(0)},${r.bottom.toFixed(0)}`);
      }
    }
    return out;
  }, selectors);
}

export const shows = (s, row, col, text) => rowText(s, row).substr(col - 1, text.length) === text;

export async function state(page) {
  return page.evaluate(() => window.dotvore.state());
}

// How long a test awaits the page's sound output after the first key or tap. Firefox opens its
// output in 40 ms to two seconds here, and longer on a loaded machine: what a test asks is that
// the output starts, not how soon.
export const soundStart = 60000;
// Waits until the page's sound output has run since the first key or tap. A silent page (the
// question) suspends it again a moment later, before a look may see it running: what is awaited
// is that it ran.
export async function untilSoundRan(page, what = 'the first key') {
  await page.waitForFunction(() => window.dotvore.state().ran, null, { timeout: soundStart })
    .catch(() => fail(`the sound output never ran after ${what}`));
}

// ---- The playfield pictures (tests/fixtures/README.md). ----
const pictureGlyphs = new Map([
  ['∙', 249], ['█', 219], ['▄', 220], ['▀', 223], ['║', 186], ['═', 205], ['─', 196],
  ['╔', 201], ['╗', 187], ['╚', 200], ['╝', 188], ['╦', 203], ['╩', 202], ['☺', 1], ['☻', 2],
  ['♥', 3], ['♦', 4], ['♣', 5], ['♠', 6], ['¿', 168],
]);
const pictureAttributes = new Map([['.', 7], ['F', 138], ['W', 15]]);

function pictureLines(name) {
  const lines = readFileSync(path.join(fixtures, name), 'utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((l) => Array.from(l));
}

// Rows 1..24 of the playfield as {glyph, attribute}.
export function playfieldPicture() {
  const glyphs = pictureLines('playfield.txt');
  const attributes = pictureLines('playfield_flash.txt');
  if (glyphs.length !== 24 || attributes.length !== 24) fail('the playfield pictures do not have 24 rows');
  return glyphs.map((line, r) => {
    if (line.length !== 80 || attributes[r].length !== 80) fail(`picture row ${r + 1} is not 80 characters`);
    return line.map((ch, c) => {
      const code = ch.codePointAt(0);
      const glyph = pictureGlyphs.get(ch) ?? (code >= 32 && code < 127 ? code : undefined);
      const attribute = pictureAttributes.get(attributes[r][c]);
      if (glyph === undefined || attribute === undefined) fail(`picture row ${r + 1} column ${c + 1}: unknown character`);
      return { glyph, attribute };
    });
  });
}

// ---- Notes of a recording: a run of square-wave periods; a gap of more than 10 ms ends one. ----
export function notesOf(samples, rate) {
  const band = 0.05;
  const rises = [];
  let low = false;
  for (let i = 1; i < samples.length; ++i) {
    if (samples[i] < -band) low = true;
    if (low && samples[i] > band) {
      let j = i;
      while (j > 0 && samples[j - 1] > 0) --j;
      rises.push(j === 0 ? 0 : j - 1 + -samples[j - 1] / (samples[j] - samples[j - 1]));
      low = false;
    }
  }
  const gap = 0.010 * rate;
  const notes = [];
  let first = 0;
  for (let i = 1; i <= rises.length; ++i) {
    if (i < rises.length && rises[i] - rises[i - 1] < gap) continue;
    if (i - first >= 3) {
      const hz = (rate * (i - 1 - first)) / (rises[i - 1] - rises[first]);
      notes.push({ start: rises[first] / rate, length: (rises[i - 1] - rises[first]) / rate + 1 / hz, hz });
    }
    first = i;
  }
  return notes;
}
