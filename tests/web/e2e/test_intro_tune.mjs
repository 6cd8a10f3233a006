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
const { samples, rate, marks } = await page.evaluate(() => window.dotvore.recorded());
const notes = notesOf(Float32Array.from(samples), rate);

const tune = [494, 494, 494, 262, 330, 262, 494, 494, 494, 494, 494, 262, 330, 294, 262, 262];
const ticks = [79, 79, 79, 39, 39, 39, 79, 79, 79, 79, 79, 39, 79, 79, 79, 79];
const want = [...tune, ...tune], lengths = [...ticks, ...ticks];
// On a loaded machine the output may drop late sound or run dry; it says where in the recording
// (`marks`). A note with a mark inside (or just before it: the rest of a quantum after running
// dry) is not judged. The notes between two marks are a run: the first run must be the tune from
// its start, and a run after a mark the tune's next notes from wherever it goes on (notes taken
// away whole, how many not known: the first place at which the whole run fits). Every note of a
// run must be the tune's next one, whole and at its pitch.
const at = marks.map((m) => m / rate);
const touched = (n) => at.some((t) => t >= n.start - 0.003 && t <= n.start + n.length + 0.0005);
const marked = (from, to) => at.some((t) => t > from && t < to);
const fits = (n, w) => {
  const exact = 1193180 / Math.floor(1193180 / want[w]);
  const seconds = (lengths[w] * 2048) / 1193180;
  return n.hz >= exact * 0.998 && n.hz <= exact * 1.002 && Math.abs(n.length - seconds) <= 1 / exact + 0.001;
};
const runs = [];
let run = { notes: [], afterMark: false }, end = -Infinity, skipped = 0;
for (const n of notes) {
  const cut = touched(n) || marked(end, n.start);
  end = n.start + n.length;
  if (cut) {
    if (run.notes.length) runs.push(run);
    run = { notes: [], afterMark: true };
  }
  if (touched(n)) skipped++;
  else run.notes.push(n);
}
if (run.notes.length) runs.push(run);
// Whether a run's notes, as far as the tune goes, are the tune's from its note k on.
const fitsFrom = (r, k) => r.notes.every((n, i) => k + i >= want.length || fits(n, k + i));
const bad = [];
let w = 0, judged = 0;
for (const r of runs) {
  if (w >= want.length) break;
  let k = w;
  if (r.afterMark) while (k < want.length && !fitsFrom(r, k)) ++k;
  if (k < want.length && fitsFrom(r, k)) {
    judged += Math.min(r.notes.length, want.length - k);
    w = Math.min(k + r.notes.length, want.length);
    continue;
  }
  // Not the tune: each note that differs from it is named, where most of the run fits.
  const fitting = (from) => r.notes.filter((n, i) => from + i < want.length && fits(n, from + i)).length;
  k = w;
  if (r.afterMark) {
    for (let from = w + 1; from < want.length; ++from) if (fitting(from) > fitting(k)) k = from;
  }
  r.notes.forEach((n, i) => {
    if (k + i >= want.length || fits(n, k + i)) return;
    const exact = 1193180 / Math.floor(1193180 / want[k + i]);
    const seconds = (lengths[k + i] * 2048) / 1193180;
    bad.push(`note ${k + i + 1}${r.afterMark ? ' (after a drop or an underrun)' : ''} at ` +
             `${n.start.toFixed(3)} s: ${n.hz.toFixed(2)} Hz, ${n.length.toFixed(4)} s long, expected ` +
             `${exact.toFixed(2)} Hz, ${seconds.toFixed(4)} s`);
  });
  w = Math.min(k + r.notes.length, want.length);
}
if (w < want.length && !(notes.length && touched(notes[notes.length - 1])) && !marked(end, Infinity))
  bad.push(`${w} notes of the tune recorded, expected ${want.length}`);
if (judged < tune.length) bad.push(`only ${judged} notes could be judged (${skipped} touched by dropped sound or an output run dry)`);
if (bad.length) fail(`the worklet did not receive the intro tune twice (${rate} Hz):\n${bad.join('\n')}\n` +
                     `marks at ${at.map((t) => t.toFixed(4)).join(' ') || 'none'} s; the notes:\n` +
                     notes.slice(0, 40).map((n) => `${n.start.toFixed(4)} ${n.length.toFixed(4)} ${n.hz.toFixed(2)}`).join('\n'));
const stats = await page.evaluate(() => window.dotvore.stats());
const lead = (await page.evaluate(() => window.dotvore.state())).lead;
console.log(`${notes.length} notes at ${rate} Hz (${skipped} touched by ${marks.length} drops or underruns, ` +
            `${judged} judged in runs of ${runs.map((r) => r.notes.length).join(', ')}); lead ` +
            `${Math.round(lead * 1000)} ms, underruns ${stats.underruns}, dropped ${stats.dropped} frames`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
