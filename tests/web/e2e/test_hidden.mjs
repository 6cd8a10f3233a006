// SPDX-License-Identifier: GPL-2.0-or-later
// A page nobody sees does not play on: while the page is hidden (another tab in front), the
// Screen stands still and the sound output stops; shown again, the game goes on.
import { openPage, waitForScreen, shows, fail, screen } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('10000');
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => shows(s, 25, 1, 'dots'), 'the playfield', 20000);
await page.keyboard.press('ArrowLeft');
await page.waitForTimeout(500);

// Another tab comes in front: the page is told it is hidden.
const setHidden = (hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const cells = async () => JSON.stringify((await screen(page)).rows);
await setHidden(true);
await page.waitForTimeout(100);  // the slice under way ends
const frozen = await cells();
const sliceCount = (await page.evaluate(() => window.dotvore.stats())).slices;
await page.waitForTimeout(1500);
if ((await cells()) !== frozen) fail('the game played on while the page was hidden');
const slicesHidden = (await page.evaluate(() => window.dotvore.stats())).slices - sliceCount;
if (slicesHidden > 2) fail(`${slicesHidden} slices ran while the page was hidden`);

await setHidden(false);
await waitForScreen(page, (s) => JSON.stringify(s.rows) !== frozen, 'the game going on when shown again', 5000);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
