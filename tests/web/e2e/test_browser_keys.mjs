// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's own keys stay the browser's: at the question and in play, none of them has its
// default action prevented and none reaches the game; Tab moves the focus to Mute. A game in
// play asks before the page is left; the question does not. A keyboard user's page at 800 x 600
// shows the help and no touch controls.
import { openPage, waitForScreen, shows, fail, rowText, outOfView } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2], { width: 800, height: 600 });
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
if (await page.isVisible('#touch')) fail('touch controls shown to a keyboard user');
const out = await outOfView(page, ['#screen', '#mute', '#bar .keys-help']);
if (out.length) fail(`at 800 x 600 off the screen: ${out.join('; ')}`);

// The browser's keys, as a player presses them. (Ctrl-W, Ctrl-T, Ctrl-N and the reload keys act
// in a browser's own window only; sent to the page they test the page's part, which is to leave
// them alone.)
const browserKeys = ['Control+l', 'F6', 'Control+f', 'Control+p', 'Control+s', 'Control+=', 'Control+-',
                     'Control+0', 'F1', 'F3', 'F5', 'F11', 'F12', 'Control+w', 'Control+t', 'Control+n',
                     'Control+r', 'Control+Tab'];
await page.evaluate(() => {
  window.seenKeys = [];
  // After the page's own listener: what the browser would be left to do.
  window.addEventListener('keydown', (e) => { if (e.key !== 'Control') window.seenKeys.push([e.key, e.ctrlKey, e.defaultPrevented]); });
  // What the browser would do is not done here: the test's page stays open.
  window.addEventListener('keydown', (e) => { if (!e.defaultPrevented && e.key !== 'Tab') e.preventDefault(); });
});
async function pressAll(where) {
  await page.evaluate(() => { window.seenKeys = []; });
  for (const k of browserKeys) await page.keyboard.press(k);
  const seen = await page.evaluate(() => window.seenKeys);
  if (seen.length !== browserKeys.length) fail(`${where}: ${seen.length} of ${browserKeys.length} keys seen`);
  const taken = seen.filter(([, , prevented]) => prevented).map(([key, ctrl]) => (ctrl ? 'Ctrl-' : '') + key);
  if (taken.length) fail(`${where}: the page took the browser's keys ${taken.join(', ')}`);
}
await pressAll('at the question');
await page.waitForTimeout(200);
const s = await waitForScreen(page, () => true, 'the Screen');
if (rowText(s, 1) !== 'How fast (0-30000)? ' + ' '.repeat(60) || rowText(s, 2).trim() !== '')
  fail(`the browser's keys reached the entry: "${rowText(s, 1).trim()}" / "${rowText(s, 2).trim()}"`);

// Tab moves the focus from the game to Mute.
await page.evaluate(() => document.getElementById('screen').focus());
await page.keyboard.press('Tab');
const focused = await page.evaluate(() => document.activeElement && document.activeElement.id);
if (focused !== 'mute') fail(`Tab moved the focus to "${focused}", not to Mute`);

const asksToLeave = () => page.evaluate(() => {
  const e = new Event('beforeunload', { cancelable: true });
  window.dispatchEvent(e);
  return e.defaultPrevented;
});
if (await asksToLeave()) fail('the question asks before the page is left');

await page.evaluate(() => document.getElementById('screen').focus());
await page.keyboard.type('10000');
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => /^dots/.test(rowText(s, 25)), 'the playfield', 20000);
await page.keyboard.press('ArrowLeft');
await pressAll('in play');
if (!(await asksToLeave())) fail('a game in play does not ask before the page is left');
await page.keyboard.press('Control+c');
await page.waitForFunction(() => window.dotvore.state().ended, null, { timeout: 5000 });
if (await asksToLeave()) fail('the ended program asks before the page is left');
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
