// SPDX-License-Identifier: GPL-2.0-or-later
// The Mute box silences the page: ticked while the intro tune plays, the page's output sends out
// silence until the box is cleared, and then the game's sound again. What the output sends out
// is recorded inside the page, after the mute.
import { openPage, waitForScreen, shows, fail } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('30000');
await page.keyboard.press('Enter');
// The first key started the sound (Firefox may take seconds to open its output on a loaded
// machine); the tune is playing when the box is ticked.
await page.waitForFunction(() => window.dotvore.state().audio === 'running', null, { timeout: 10000 });

// Records what the output sends out for `ms` and gives its loudest sample.
async function loudest(ms) {
  if (!(await page.evaluate(() => window.dotvore.record()))) fail('the page has no sound output to record');
  await page.waitForTimeout(ms);
  const { samples } = await page.evaluate(() => window.dotvore.recorded());
  if (samples.length < ms * 20) fail(`only ${samples.length} samples recorded in ${ms} ms`);
  return samples.reduce((m, x) => Math.max(m, Math.abs(x)), 0);
}

await page.click('#mute');
if (!(await page.isChecked('#mute'))) fail('the Mute box is not ticked');
const muted = await loudest(1500);
if (muted !== 0) fail(`the output sent out sound (peak ${muted}) while Mute was ticked`);

await page.click('#mute');
if (await page.isChecked('#mute')) fail('the Mute box is still ticked');
// The rest of the intro, then the standing player's bump tone pass after pass.
const unmuted = await loudest(2500);
if (unmuted < 0.05) fail(`the output stayed silent (peak ${unmuted}) after Mute was cleared`);
console.log(`peak ${muted} while muted, ${unmuted.toFixed(3)} after`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
