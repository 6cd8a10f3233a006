// SPDX-License-Identifier: GPL-2.0-or-later
// The keypad with Num Lock on, as a browser sends it (key "8", code "Numpad8", sent over the
// DevTools protocol, since the driver's own keypad presses are those of Num Lock off): its digits
// type the speed while the arrows' events are off, and its 8, 4, 6, 2 steer in play. Alt with an
// arrow is the game's: its default (the browser's Back) is prevented.
import { openPage, waitForScreen, shows, fail, rowText } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
const cdp = await page.context().newCDPSession(page);

// One keypad key with Num Lock on: keydown (with its text) and keyup, as Chromium sends them.
async function keypad(digit) {
  const key = {
    key: digit,
    code: `Numpad${digit}`,
    windowsVirtualKeyCode: 96 + Number(digit),  // VK_NUMPAD0 + digit
    location: 3,
  };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: digit, ...key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
}

// Whether the page prevented the default of every keydown that reached the window since asked.
await page.evaluate(() => {
  window.keysSeen = [];
  window.addEventListener('keydown', (e) => window.keysSeen.push({ key: e.key, code: e.code, prevented: e.defaultPrevented }));
});

await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
for (const d of '10000') await keypad(d);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? 10000'), 'the keypad\'s digits in the entry', 5000);
await page.keyboard.press('Enter');

const face = (s) => {
  for (let r = 0; r < 24; ++r) for (let c = 0; c < 80; ++c) if (s.rows[r][c].glyph === 1) return [r + 1, c + 1];
  return null;
};
const dots = (s) => Number((/^dots (\d+)/.exec(rowText(s, 25)) || [])[1]);
await waitForScreen(page, (s) => /^dots \d+/.test(rowText(s, 25)), 'the playfield', 20000);

// The keypad's arrows steer: the face walks away from where it stood, and eats.
let moved = false;
for (const d of ['4', '6', '8', '2']) {
  await keypad(d);
  const t = await waitForScreen(page, (t) => face(t) !== null, 'the face', 5000);
  const at = face(t);
  const after = await waitForScreen(page, (t) => { const f = face(t); return f && (f[0] !== at[0] || f[1] !== at[1]); },
                                    `the face moving on keypad ${d}`, 3000, false);
  if (after) { moved = true; break; }
}
if (!moved) fail('no keypad arrow with Num Lock on moved the face');
await waitForScreen(page, (t) => dots(t) < 468, 'the dot count falling', 5000);

// Alt+Left and Ctrl+Shift+Right reach the game with their default prevented.
await page.keyboard.press('Alt+ArrowLeft');
await page.keyboard.press('Control+Shift+ArrowRight');
const seen = await page.evaluate(() => window.keysSeen);
for (const code of ['ArrowLeft', 'ArrowRight']) {
  const k = seen.find((e) => e.code === code);
  if (!k) fail(`no keydown of ${code} reached the page`);
  if (!k.prevented) fail(`the page left ${code} with a modifier to the browser`);
}
const digits = seen.filter((e) => e.code.startsWith('Numpad'));
if (digits.length === 0 || digits.some((e) => e.key !== e.code.slice(6) || !e.prevented)) {
  fail('the keypad keys did not arrive as Num Lock on sends them: ' + JSON.stringify(digits));
}
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
