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

// Backspace takes back a character; the arrows do not scroll the page.
await page.keyboard.type('12');
await page.keyboard.press('Backspace');
await waitForScreen(page, (s) => shows(s, 3, 1, '? 1 '), 'the entry "1" after Backspace');
await page.keyboard.press('ArrowDown');
await page.keyboard.press('PageDown');
if (await page.evaluate(() => window.scrollY) !== 0) fail('the arrow keys scrolled the page');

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
