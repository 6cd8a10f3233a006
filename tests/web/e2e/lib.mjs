// SPDX-License-Identifier: GPL-2.0-or-later
// What the page's end-to-end tests share: Debian's Chromium, headless, opening the page; reading
// the Screen back from the page (the cells the page was given to draw, not a screenshot); the
// playfield pictures of tests/fixtures; the notes of a recording.
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

export const chromiumPath = '/usr/lib/chromium/chromium';
const fixtures = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'fixtures');

export function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// Starts the browser and opens `address` (a path on disk, or an http address). Every test ends
// the browser it started, also when it fails.
export async function openPage(address) {
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox refuses to run as root.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const cleanup = () => browser.close().catch(() => {});
  process.on('exit', cleanup);
  const page = await browser.newPage({ viewport: { width: 1024, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const url = address.startsWith('http') ? address : pathToFileURL(path.resolve(address)).href;
  const opened = Date.now();
  await page.goto(url);
  return { browser, page, errors, opened };
}

// The Screen as the page last drew it: 25 rows of 80 {glyph, attribute}, and the cursor.
export async function screen(page) {
  const s = await page.evaluate(() => window.dotvore.screen());
  const rows = [];
  for (let r = 0; r < 25; ++r) {
    const row = [];
    for (let c = 0; c < 80; ++c) row.push({ glyph: s.cells[(r * 80 + c) * 2], attribute: s.cells[(r * 80 + c) * 2 + 1] });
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

export const shows = (s, row, col, text) => rowText(s, row).substr(col - 1, text.length) === text;

export async function state(page) {
  return page.evaluate(() => window.dotvore.state());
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
