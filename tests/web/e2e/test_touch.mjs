// SPDX-License-Identifier: GPL-2.0-or-later
// A whole game on a phone, with no keyboard at all: a tap on the picture starts the sound, a
// speed button answers the question, a swipe on the picture and the on-screen arrows steer, the
// "y" button plays again and "n" ends, "Start again" asks the question once more, and the speed
// field's Enter button types its number into the game's entry. In portrait and in landscape
// the picture is as large as the phone allows and every control is on the screen. Not one key
// event reaches the page.
import { openPage, waitForScreen, shows, fail, rowText, state, swipe, tapAt, face, dots, outOfView, untilSoundRan } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2], { width: 390, height: 844, deviceScaleFactor: 3,
                                                           isMobile: true, hasTouch: true });
await page.evaluate(() => {
  window.keyEvents = 0;
  for (const type of ['keydown', 'keyup', 'keypress']) window.addEventListener(type, () => window.keyEvents++, true);
});
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');

const box = () => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight };
});
const controls = ['#screen', '#touch button:not([hidden])', '#speed', '#mute', '#again'];
async function checkLayout(what) {
  const b = await box();
  // As large as fits: the picture fills the phone's width in portrait, its height in landscape,
  // to within 5 %.
  const full = b.vw > b.vh ? b.h / b.vh : b.w / b.vw;
  if (full < 0.95) fail(`${what}: the picture is ${b.w.toFixed(0)} x ${b.h.toFixed(0)} in a ${b.vw} x ${b.vh} viewport`);
  const out = await outOfView(page, controls);
  if (out.length) fail(`${what}: controls off the screen: ${out.join('; ')}`);
}

// A tap on the picture: the controls are there and the sound starts.
let b = await box();
await tapAt(page, b.x + b.w / 2, b.y + b.h / 2);
await untilSoundRan(page, 'a tap');
if (!(await page.isVisible('#pad'))) fail('no arrow pad on a touch screen');
await checkLayout('portrait');

await page.tap('button[data-speed="1000"]');
await waitForScreen(page, (s) => /^dots/.test(rowText(s, 25)), 'the playfield after the 1000 button', 20000);
if (await page.isVisible('#speed-row')) fail('the speed buttons still shown in play');
await checkLayout('portrait, in play');

// Steering: the face waits at its start for the first arrow, so what starts it is what the
// page made of a swipe (in this game) or of the pad (in the next).
// The face must go the way it was sent from where it stood (not round through the
// tunnel, not back to its start after a death). Each way is tried in turn, as the start may have
// a wall on some side.
const ways = { ArrowLeft: [0, -1, -0.2, 0], ArrowRight: [0, 1, 0.2, 0], ArrowUp: [-1, 0, 0, -0.2], ArrowDown: [1, 0, 0, 0.2] };
async function moves(what, act) {
  const before = face(await waitForScreen(page, (s) => face(s) !== null, 'the face', 5000));
  for (const [way, [dr, dc]] of Object.entries(ways)) {
    await act(way);
    const after = await waitForScreen(page, (s) => {
      const f = face(s);
      if (!f) return false;
      const r = (f[0] - before[0]) * dr, c = (f[1] - before[1]) * dc;
      return dr ? f[1] === before[1] && r >= 1 && r <= 20 : f[0] === before[0] && c >= 2 && c <= 40;
    }, `the face moving on ${what}`, 1500, false);
    if (after) return;
  }
  fail(`${what} did not move the face`);
}
b = await box();
await moves('a swipe', (way) => {
  const [, , fx, fy] = ways[way], cx = b.x + b.w / 2, cy = b.y + b.h / 2;
  return swipe(page, cx - fx * b.w, cy - fy * b.h, cx + fx * b.w, cy + fy * b.h);
});
const s0 = await waitForScreen(page, (s) => dots(s) < 468 || shows(s, 25, 10, 'Play again???'), 'dots eaten', 5000);
if (!(dots(s0) < 468)) fail('no dot eaten');

// The chasers end the game: "y" plays again, "n" ends the program.
await waitForScreen(page, (s) => shows(s, 25, 10, 'Play again???'), '"Play again???"', 100000);
if (!(await page.isVisible('#answer'))) fail('no y and n buttons while "Play again???" shows');
const said = () => page.evaluate(() => document.querySelector('[aria-live]').textContent);
if ((await said()) !== 'Play again???') fail(`at "Play again???" the live region says "${await said()}"`);
await page.tap('#answer [data-type=y]');
await waitForScreen(page, (s) => dots(s) === 468 && face(s) !== null, 'a new game after "y"', 20000);
await moves('the pad', (way) => page.tap(`#pad [data-key=${way}]`));
await waitForScreen(page, (s) => shows(s, 25, 10, 'Play again???'), '"Play again???" again', 100000);
await page.tap('#answer [data-type=n]');
await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
if ((await state(page)).lastLine !== '...Hope you had a good time') fail(`the last line is "${(await state(page)).lastLine}"`);
if ((await said()) !== '...Hope you had a good time') fail(`at the end the live region says "${await said()}"`);
await checkLayout('portrait, at the end');

// Start again, in landscape; the speed typed into the field and its Enter button tapped.
await page.setViewportSize({ width: 844, height: 390 });
await page.tap('#again');
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? ') && (s.rows[3][0].glyph === 32), 'the question after Start again');
await checkLayout('landscape');
await page.evaluate(() => { document.getElementById('speed').value = 'x'; });  // what the phone's keyboard typed
await page.tap('#speed-form button');
await waitForScreen(page, (s) => shows(s, 2, 1, '?Redo from start'), '"?Redo from start" for the field\'s "x"');
await page.evaluate(() => { document.getElementById('speed').value = '30000'; });
await page.tap('#speed-form button');
await waitForScreen(page, (s) => /^dots/.test(rowText(s, 25)), 'the playfield after the field\'s Enter', 20000);
await checkLayout('landscape, in play');

const keyEvents = await page.evaluate(() => window.keyEvents);
if (keyEvents !== 0) fail(`${keyEvents} key events reached the page`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
