// SPDX-License-Identifier: GPL-2.0-or-later
// The page opened straight from disk: the question with the cursor after it, "?Redo from start"
// for an entry that is no number, Ctrl-C during the entry gives *Break*, the last line shown and
// a new start offered, which asks the question again.
import { openPage, waitForScreen, shows, screen, state, fail, rowText } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
let s = await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
if (!s.cursorVisible || s.cursorRow !== 1 || s.cursorCol !== 21)
  fail(`the cursor is at row ${s.cursorRow}, column ${s.cursorCol} (${s.cursorVisible ? 'shown' : 'hidden'}), expected row 1, column 21, shown`);

await page.keyboard.type('abc');
await page.keyboard.press('Enter');
s = await waitForScreen(page, (s) => shows(s, 2, 1, '?Redo from start') && shows(s, 3, 1, '? '),
                        '"?Redo from start" and the question again');
if (!shows(s, 1, 1, 'How fast (0-30000)? abc')) fail(`row 1 shows "${rowText(s, 1)}"`);

// Backspace takes back a character. The game's keys do nothing else on the page (no scrolling,
// no leaving the page, no focus moving on): a listener behind the page's own sees every one
// of them with its default action prevented.
await page.evaluate(() => {
  window.seenKeys = [];
  window.addEventListener('keydown', (e) => window.seenKeys.push([e.key, e.defaultPrevented]));
});
await page.keyboard.type('12');
await page.keyboard.press('Backspace');
await waitForScreen(page, (s) => shows(s, 3, 1, '? 1 '), 'the entry "1" after Backspace');
for (const key of ['ArrowDown', 'ArrowUp', 'PageDown', 'End', 'Space']) await page.keyboard.press(key);
const seen = await page.evaluate(() => window.seenKeys);
const loose = seen.filter(([, prevented]) => !prevented).map(([key]) => key);
if (seen.length !== 8 || loose.length) fail(`keys the page let the browser act on: ${loose.join(', ')} (of ${seen.length})`);
// A click on the page's own controls leaves the keyboard with the game.
await page.click('#mute');
await page.click('#mute');
if ((await page.evaluate(() => document.activeElement && document.activeElement.id)) !== 'screen')
  fail('the keyboard focus left the game after a click on Mute');

await page.keyboard.press('Control+c');
await waitForScreen(page, (s) => shows(s, 4, 1, '*Break*'), '*Break* on the row after the entry');
await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
const st = await state(page);
if (st.lastLine !== '*Break*') fail(`the page's last line is "${st.lastLine}"`);
if (!(await page.isVisible('#again'))) fail('no "Start again" offered');
if ((await page.textContent('#last-line')) !== '*Break*') fail('the last line is not shown on the page');

await page.click('#again');
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? ') && rowText(s, 4).trim() === '',
                    'the question of a new start on a clear Screen');
if ((await state(page)).runs !== 2) fail('the program was not started again');
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
