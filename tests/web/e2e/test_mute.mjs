// SPDX-License-Identifier: GPL-2.0-or-later
// The Mute box silences the page: ticked while the intro tune plays, the page's output is
// suspended (its clock stands, no sound is sent to it) until the box is cleared, and then it runs
// again and sends out the game's sound, back at its lead. What the output sends out is recorded
// inside the page.
import { openPage, waitForScreen, shows, fail, soundStart } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('30000');
await page.keyboard.press('Enter');
// The first key started the sound; the tune is playing when the box is ticked.
await page.waitForFunction(() => window.dotvore.state().audio === 'running', null, { timeout: soundStart });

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
await page.waitForFunction(() => window.dotvore.state().audio === 'suspended', null, { timeout: soundStart })
  .catch(() => fail('the sound output was not suspended while Mute was ticked'));
// Suspended by the box, not because the game fell silent (the tune still plays).
if ((await page.evaluate(() => window.dotvore.state())).quiet)
  fail('the sound output was not suspended while Mute was ticked (only once nothing sounded)');
const before = await page.evaluate(() => ({ at: window.dotvore.audioTime(), posted: window.dotvore.stats().posted }));
await page.waitForTimeout(1500);
const after = await page.evaluate(() => ({ at: window.dotvore.audioTime(), posted: window.dotvore.stats().posted,
                                           audio: window.dotvore.state().audio }));
if (after.audio !== 'suspended') fail(`the sound output was ${after.audio} while Mute was ticked`);
if (after.at !== before.at) fail(`the output's clock ran on while Mute was ticked (${before.at} s to ${after.at} s)`);
if (after.posted !== before.posted)
  fail(`${after.posted - before.posted} samples were sent to the output while Mute was ticked`);

await page.click('#mute');
if (await page.isChecked('#mute')) fail('the Mute box is still ticked');
await page.waitForFunction(() => window.dotvore.state().audio === 'running', null, { timeout: soundStart })
  .catch(() => fail('the sound output did not run again after Mute was cleared'));
const unmutedAt = await page.evaluate(() => window.dotvore.audioTime());
// The rest of the intro, then the standing player's bump tone pass after pass.
const unmuted = await loudest(2500);
if (unmuted < 0.05) fail(`the output stayed silent (peak ${unmuted}) after Mute was cleared`);
// Within a second of running again the output holds no more than its lead: the sound is not
// late by what was rendered while it woke.
const { lead, slack } = await page.evaluate(() => window.dotvore.stats());
const reports = (await page.evaluate(() => window.dotvore.queue())).filter((r) => r.at > unmutedAt + 1);
if (!reports.length) fail('no report of the output\'s queue after it ran again');
const least = Math.min(...reports.map((r) => r.waiting));
if (least > lead + slack) fail(`the output held ${least} frames after Mute was cleared, beyond its lead of ${lead} (+${slack})`);
console.log(`output clock stood at ${after.at} s while muted; peak ${unmuted.toFixed(3)} after, least queued ${least} of lead ${lead}`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
