// SPDX-License-Identifier: GPL-2.0-or-later
// The sound stays with the picture: the page renders it at most 60 ms ahead where the browser's
// output is that quick, the output holds no more than that lead (and its small allowance for a
// post's jitter) while the game plays, and after the page's thread stalls for 700 ms (a busy
// loop in play) it is back within the lead within one second of the output's own clock, what
// came too late dropped. Judged by the output's own reports, never by the test's timing.
import { openPage, waitForScreen, shows, fail } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('1');
await page.waitForFunction(() => window.dotvore.stats().played > 0, null, { timeout: 10000 });
await page.keyboard.type('0000');
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => shows(s, 25, 1, 'dots'), 'the playfield', 20000);
await page.keyboard.press('ArrowLeft');

const st = await page.evaluate(() => window.dotvore.state());
if (st.baseLatency <= 0.01 && st.lead > 0.06)
  fail(`the sound is rendered ${st.lead * 1000} ms ahead with an output of ${st.baseLatency * 1000} ms`);
const reports = () => page.evaluate(() => window.dotvore.queue());
const stats = () => page.evaluate(() => window.dotvore.stats());
const bound = (s) => s.lead + s.slack;

// Steady play: a second of reports, every one within the lead.
await page.waitForTimeout(1000);
let s = await stats();
const steady = (await reports()).filter((r) => r.at > s.at - 0.8);
if (steady.length < 5) fail(`only ${steady.length} reports of the output's queue in 0.8 s`);
const over = steady.filter((r) => r.waiting > bound(s));
if (over.length) fail(`in steady play the output held ${over.map((r) => r.waiting).join(', ')} frames, more than ${bound(s)}`);

// The stall: the page's thread busy for 700 ms; the output's clock goes on meanwhile.
const droppedBefore = s.dropped;
const stallEnd = await page.evaluate(() => {
  const t = performance.now();
  while (performance.now() - t < 700) { /* the page's thread held */ }
  return window.dotvore.audioTime();
});
// A second and a half of the output's reports after it (fewer if the game falls silent and the
// page suspends the output meanwhile).
await page.waitForFunction((end) => window.dotvore.stats().at > end + 1.5 || window.dotvore.state().audio !== 'running',
                           stallEnd, { timeout: 10000 });
s = await stats();
const after = (await reports()).filter((r) => r.at > stallEnd);
const late = after.filter((r) => r.at > stallEnd + 1.0 && r.waiting > bound(s));
if (late.length)
  fail(`more than a second after the stall the output still held ${late.map((r) => r.waiting).join(', ')} frames ` +
       `(the lead is ${s.lead} frames)`);
if (!after.some((r) => r.at <= stallEnd + 1.0 && r.waiting <= bound(s)))
  fail('the output was not back within the lead within a second of the stall: ' + after.map((r) => `${r.at.toFixed(2)}:${r.waiting}`).join(' '));
if (s.dropped <= droppedBefore) fail('nothing was dropped after the stall: the late sound was played late');
console.log(`lead ${s.lead} frames (${(s.lead / st.sampleRate * 1000).toFixed(1)} ms), dropped ${s.dropped - droppedBefore} after the stall`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
