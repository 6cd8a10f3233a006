// SPDX-License-Identifier: GPL-2.0-or-later
// Play on the page: the intro, then the playfield of the map cell for cell, glyph and colour
// (read back from the page's Screen); the arrows move the face and the dot count falls; Ctrl-C
// in play gives *Break*.
import { openPage, waitForScreen, shows, fail, rowText, playfieldPicture, state } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('10000');
await page.keyboard.press('Enter');

// The intro: the face and the four suits cross the middle row of an otherwise blank Screen.
const actorsOnRow = (s, r) => s.rows[r - 1].filter((c) => c.glyph >= 1 && c.glyph <= 6).length;
await waitForScreen(page, (s) => s.rows.some((_, r) => actorsOnRow(s, r + 1) >= 3) && !shows(s, 25, 1, 'dots'),
                    'the intro');

// The playfield, as soon as it is drawn. Where play has begun a cell may show an actor on a key
// column instead of a dot or a blank, or a blank where a dot was eaten.
const picture = playfieldPicture();
const s = await waitForScreen(page, (s) => /^dots \d+/.test(rowText(s, 25)), 'the playfield', 20000);
const actor = (g) => g >= 1 && g <= 6;
let compared = 0;
for (let r = 0; r < 24; ++r) {
  for (let c = 0; c < 80; ++c) {
    const want = picture[r][c], got = s.rows[r][c];
    compared++;
    if (got.glyph === want.glyph && got.attribute === want.attribute) continue;
    if (actor(got.glyph) && (want.glyph === 249 || want.glyph === 32) && c % 2 === 0) continue;
    if (want.glyph === 249 && got.glyph === 32 && got.attribute === 7) continue;
    fail(`row ${r + 1} column ${c + 1} shows glyph ${got.glyph} in ${got.attribute}, the map has ${want.glyph} in ${want.attribute}`);
  }
}
if (compared !== 24 * 80) fail(`compared ${compared} cells`);
const lives = s.rows[24].slice(14, 17).filter((c) => c.glyph === 1).length;
if (lives !== 3) fail(`row 25 shows ${lives} lives: "${rowText(s, 25)}"`);
const title = s.rows[24].slice(27, 45);
if (!title.every((c) => c.attribute === 15)) fail('the title on row 25 is not bright white');

// The canvas, read back at its own 720 x 400 at the same moment as the Screen: every pixel one of
// the 16 text colours; in each cell only its own foreground and background colours, the
// foreground only where a glyph is drawn; cells alike in glyph and colour alike in every pixel.
const picture720 = await page.evaluate(() => {
  const palette = ['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                   '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff'];
  const canvas = window.dotvore.picture();
  const data = canvas.getContext('2d').getImageData(0, 0, 720, 400).data;
  const cells = window.dotvore.screen().cells;
  const problems = [];
  const looks = new Map();
  for (let i = 0; i < 2000 && problems.length < 10; ++i) {
    const row = Math.floor(i / 80), col = i % 80, glyph = cells[2 * i], attr = cells[2 * i + 1];
    const fg = attr & 15, bg = (attr >> 4) & 7;
    let key = '', fgSeen = 0;
    for (let y = 0; y < 16; ++y) {
      for (let x = 0; x < 9; ++x) {
        const at = ((row * 16 + y) * 720 + col * 9 + x) * 4;
        const hex = [data[at], data[at + 1], data[at + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
        const colour = palette.indexOf(hex);
        if (colour !== fg && colour !== bg) { problems.push(`row ${row + 1} column ${col + 1}: #${hex}`); break; }
        if (colour === fg && fg !== bg) { fgSeen++; key += '1'; } else key += '0';
      }
    }
    if (glyph === 32 && fgSeen) problems.push(`row ${row + 1} column ${col + 1}: a blank with foreground pixels`);
    if ((glyph === 249 || glyph === 219) && attr < 128 && !fgSeen) problems.push(`row ${row + 1} column ${col + 1}: glyph ${glyph} not drawn`);
    const id = `${glyph}/${attr}`;
    if (attr < 128 && looks.has(id) && looks.get(id) !== key) problems.push(`row ${row + 1} column ${col + 1}: glyph ${glyph} drawn differently elsewhere`);
    if (attr < 128) looks.set(id, key);
  }
  // What the page shows is that picture enlarged by nearest neighbour: each shown pixel is the
  // picture's pixel under its centre (to within one pixel where the centre falls on an edge).
  const shown = document.getElementById('screen');
  const big = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
  const sx = shown.width / 720, sy = shown.height / 400;
  const same = (a, b) => data[a] === big[b] && data[a + 1] === big[b + 1] && data[a + 2] === big[b + 2];
  let differ = 0;
  for (let y = 0; y < shown.height; y += 3) {
    for (let x = 0; x < shown.width; x += 2) {
      const b = (y * shown.width + x) * 4;
      const px = (x + 0.5) / sx, py = (y + 0.5) / sy;
      const near = [[px, py], [px - 0.5 / sx, py], [px + 0.5 / sx, py], [px, py - 0.5 / sy], [px, py + 0.5 / sy]];
      if (!near.some(([u, v]) => same((Math.min(399, Math.floor(v)) * 720 + Math.min(719, Math.floor(u))) * 4, b))) differ++;
    }
  }
  if (differ) problems.push(`${differ} sampled pixels of the shown canvas (${shown.width} x ${shown.height}) are not the picture's`);
  return { width: canvas.width, height: canvas.height, problems };
});
if (picture720.width !== 720 || picture720.height !== 400) fail(`the canvas is ${picture720.width} x ${picture720.height}`);
if (picture720.problems.length) fail('the canvas does not show the Screen: ' + picture720.problems.join('; '));

// The arrows: the face walks and eats, the count on row 25 falls.
const face = (s) => {
  for (let r = 0; r < 24; ++r) for (let c = 0; c < 80; ++c) if (s.rows[r][c].glyph === 1) return [r + 1, c + 1];
  return null;
};
const dots = (s) => Number((/^dots (\d+)/.exec(rowText(s, 25)) || [])[1]);
const startDots = dots(s);
if (startDots !== 468) fail(`the count starts at ${startDots}`);
// The face takes its cell at its first step and waits for the first arrow.
let first = null;
let moved = false;
for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown']) {
  await page.keyboard.press(key);
  const t = await waitForScreen(page, (t) => face(t) !== null, 'the face', 5000);
  first = first || face(t);
  const after = await waitForScreen(page, (t) => { const f = face(t); return f && (f[0] !== first[0] || f[1] !== first[1]); },
                                    `the face moving on ${key}`, 3000, false);
  if (after) { moved = true; break; }
}
if (!moved) fail('no arrow moved the face');
await waitForScreen(page, (t) => dots(t) < startDots, `the dot count falling below ${startDots}`, 5000);

await page.keyboard.press('Control+c');
await waitForScreen(page, (t) => t.rows.some((_, r) => rowText(t, r + 1).startsWith('*Break*')), '*Break*', 5000);
await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
if ((await state(page)).lastLine !== '*Break*') fail('the last line is not *Break*');

// With the program ended nothing else draws: a picture given to the page as the game gives one
// (each cell its own colour) with a few changed cells, and with more than it draws one by one,
// shows on the canvas within every changed cell.
const drawnCells = await page.evaluate(() => {
  const problems = [];
  for (const count of [3, 100]) {
    const pixels = new Uint8ClampedArray(720 * 400 * 4);
    for (let i = 0; i < 720 * 400; ++i) {
      const cell = Math.floor(Math.floor(i / 720) / 16) * 80 + Math.floor((i % 720) / 9) + count;
      pixels.set([cell * 37 % 256, cell * 11 % 256, cell * 5 % 256, 255], i * 4);
    }
    const rects = [];
    for (let k = 0; k < count; ++k) rects.push((k * 53 % 80) * 9, (k * 7 % 25) * 16, 9, 16);
    const screen = window.dotvore.screen();
    Module.dotvorePage.show(pixels, new Uint8Array(screen.cells), screen.cursorRow, screen.cursorCol,
                            screen.cursorVisible, rects);
    const shown = document.getElementById('screen');
    const big = shown.getContext('2d').getImageData(0, 0, shown.width, shown.height).data;
    const sx = shown.width / 720, sy = shown.height / 400;
    for (let k = 0; k < rects.length && problems.length < 5; k += 4) {
      // The middle of the cell, away from the edges an enlargement may share with a neighbour.
      const x = rects[k] + 4, y = rects[k + 1] + 8;
      const at = (Math.floor((y + 0.5) * sy) * shown.width + Math.floor((x + 0.5) * sx)) * 4;
      const want = pixels.subarray((y * 720 + x) * 4, (y * 720 + x) * 4 + 3);
      if (big[at] !== want[0] || big[at + 1] !== want[1] || big[at + 2] !== want[2])
        problems.push(`${count} changed cells: the cell at x ${rects[k]}, y ${rects[k + 1]} is not drawn`);
    }
  }
  return problems;
});
if (drawnCells.length) fail(drawnCells.join('; '));
// Enter starts the program again.
await page.keyboard.press('Enter');
await waitForScreen(page, (t) => shows(t, 1, 1, 'How fast (0-30000)? '), 'the question after Enter', 5000);
if ((await state(page)).runs !== 2) fail('Enter did not start the program again');
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
