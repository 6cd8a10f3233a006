// SPDX-License-Identifier: GPL-2.0-or-later
// The sound stays with the picture: the page renders it 40 ms ahead where the browser's output
// is that quick (more once it fell behind), the output holds no more than that lead (and its small allowance for a
// post's jitter) while the game plays, and after the page's thread stalls for 700 ms (a busy
// loop in play) it is back within the lead within one second of the output's own clock, what
// came too late dropped. Judged by the output's own reports, never by the test's timing: what
// the output holds swings with the page's posts and the output's own bursts, so in each quarter
// of a second the least it held must come down within the lead at least once (sound late by
// more than the allowance stays above it). Each report gives the least held since the one
// before: a look at one moment misses it when the posts come at the reports' own period.
import { openPage, waitForScreen, shows, fail, untilSoundRan } from './lib.mjs';

const { page, errors } = await openPage(process.argv[2]);
await waitForScreen(page, (s) => shows(s, 1, 1, 'How fast (0-30000)? '), 'the question');
await page.keyboard.type('1');
await untilSoundRan(page);
await page.keyboard.type('0000');
await page.keyboard.press('Enter');
await waitForScreen(page, (s) => shows(s, 25, 1, 'dots'), 'the playfield', 20000);
await page.keyboard.press('ArrowLeft');

const st = await page.evaluate(() => window.dotvore.state());
if (st.baseLatency <= 0.01 && st.firstLead > 0.04)
  fail(`the sound is rendered ${st.firstLead * 1000} ms ahead with an output of ${st.baseLatency * 1000} ms`);
const reports = () => page.evaluate(() => window.dotvore.queue());
const stats = () => page.evaluate(() => window.dotvore.stats());
const bound = (s) => s.lead + s.slack;

// The quarters of a second (of the output's clock) from `from` to `to` in which the output held
// more than the lead and its allowance all the time: [start, least held].
function lateSpans(list, from, to, most) {
  const spans = [];
  for (let t = from; t + 0.25 <= to; t += 0.25) {
    const inSpan = list.filter((r) => r.at >= t && r.at < t + 0.25);
    const least = Math.min(...inSpan.map((r) => r.least));
    if (inSpan.length && least > most) spans.push([t, least]);
  }
  return spans;
}
const shown = (spans) => spans.map(([t, n]) => `${n} frames at ${t.toFixed(2)} s`).join(', ');

// Steady play: a second of reports.
await page.waitForTimeout(1000);
let s = await stats();
const steady = (await reports()).filter((r) => r.at > s.at - 0.8);
if (steady.length < 5) fail(`only ${steady.length} reports of the output's queue in 0.8 s`);
const steadyLate = lateSpans(steady, s.at - 0.75, s.at, bound(s));
if (steadyLate.length) fail(`in steady play the output held all the time more than ${bound(s)} frames: ${shown(steadyLate)}`);

// The stall: the page's thread busy for 700 ms; the output's clock goes on meanwhile, runs dry,
// and the page renders further ahead from then on.
const droppedBefore = s.dropped, leadBefore = s.lead, underrunsBefore = s.underruns;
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
const late = lateSpans(after, stallEnd + 1.0, Math.min(s.at, stallEnd + 1.5), bound(s));
if (late.length)
  fail(`more than a second after the stall the output still held ${shown(late)} (the lead is ${s.lead} frames)`);
if (!after.some((r) => r.at <= stallEnd + 1.0 && r.least <= bound(s)))
  fail('the output was not back within the lead within a second of the stall: ' + after.map((r) => `${r.at.toFixed(2)}:${r.least}`).join(' '));
if (s.dropped <= droppedBefore) fail('nothing was dropped after the stall: the late sound was played late');
// (A lead already at its most cannot grow.)
if (s.underruns > underrunsBefore && s.lead <= leadBefore && leadBefore < Math.round(st.leadMost * st.sampleRate))
  fail(`the output ran dry in the stall, and the lead stayed ${s.lead} frames`);
console.log(`lead ${s.lead} frames (${(s.lead / st.sampleRate * 1000).toFixed(1)} ms), dropped ${s.dropped - droppedBefore} after the stall`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
