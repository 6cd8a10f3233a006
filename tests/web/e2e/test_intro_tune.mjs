// SPDX-License-Identifier: GPL-2.0-or-later
// The sound on the page: the browser starts it with the first key, and the page's audio worklet
// receives the intro tune, played twice, each note at the pitch the speaker's timer makes of it
// and lasting its fast ticks (eighths of 79, sixteenths of 39 at tempo 190) to within one period
// of its wave. What the worklet plays is recorded inside the page.
import { openPage, waitForScreen, shows, fail, notesOf, soundStart } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.waitForFunction(() => window.dotvore.record(), null, { timeout: 5000 });
if ((await page.evaluate(() => window.dotvore.state().audio)) !== 'suspended')
  fail('the sound runs before any key was typed');
await page.keyboard.type('30000');
await page.keyboard.press('Enter');
// The tune sounds, so the output runs once it has started.
await page.waitForFunction(() => window.dotvore.state().audio === 'running', null, { timeout: soundStart });
// Both plays of the tune end within about 4 s; then the intro's second pass ends in play.
await waitForScreen(page, (s) => shows(s, 25, 1, 'dots'), 'the playfield', 20000);
await page.waitForTimeout(500);
const { samples, rate } = await page.evaluate(() => window.dotvore.recorded());
const notes = notesOf(Float32Array.from(samples), rate);

const tune = [494, 494, 494, 262, 330, 262, 494, 494, 494, 494, 494, 262, 330, 294, 262, 262];
const ticks = [79, 79, 79, 39, 39, 39, 79, 79, 79, 79, 79, 39, 79, 79, 79, 79];
const want = [...tune, ...tune], lengths = [...ticks, ...ticks];
const bad = [];
if (notes.length < want.length) bad.push(`${notes.length} notes recorded, expected at least ${want.length}`);
for (let i = 0; i < Math.min(notes.length, want.length); ++i) {
  const exact = 1193180 / Math.floor(1193180 / want[i]);
  const seconds = (lengths[i] * 2048) / 1193180;
  const n = notes[i];
  if (n.hz < exact * 0.998 || n.hz > exact * 1.002)
    bad.push(`note ${i + 1} at ${n.start.toFixed(3)} s: ${n.hz.toFixed(2)} Hz, expected ${exact.toFixed(2)}`);
  if (Math.abs(n.length - seconds) > 1 / exact + 0.001)
    bad.push(`note ${i + 1} at ${n.start.toFixed(3)} s: ${n.length.toFixed(4)} s long, expected ${seconds.toFixed(4)}`);
}
if (bad.length) fail(`the worklet did not receive the intro tune twice (${rate} Hz):\n${bad.join('\n')}\n` +
                     notes.slice(0, 40).map((n) => `${n.start.toFixed(4)} ${n.length.toFixed(4)} ${n.hz.toFixed(2)}`).join('\n'));
const stats = await page.evaluate(() => window.dotvore.stats());
const lead = (await page.evaluate(() => window.dotvore.state())).lead;
console.log(`${notes.length} notes at ${rate} Hz; lead ${Math.round(lead * 1000)} ms, underruns ${stats.underruns}, dropped ${stats.dropped} frames`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
