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
// dry) is not judged, and after a mark the tune may go on further along (notes taken away
// whole); every other note must be the tune's next one, whole and at its pitch.
const at = marks.map((m) => m / rate);
const touched = (n) => at.some((t) => t >= n.start - 0.003 && t <= n.start + n.length + 0.0005);
const marked = (from, to) => at.some((t) => t > from && t < to);
const fits = (n, w) => {
  const exact = 1193180 / Math.floor(1193180 / want[w]);
  const seconds = (lengths[w] * 2048) / 1193180;
  return n.hz >= exact * 0.998 && n.hz <= exact * 1.002 && Math.abs(n.length - seconds) <= 1 / exact + 0.001;
};
const bad = [];
let w = 0, judged = 0, skipped = 0, excused = false, end = -Infinity;
for (let i = 0; i < notes.length && w < want.length; ++i) {
  const n = notes[i];
  excused = excused || marked(end, n.start);
  end = n.start + n.length;
  if (touched(n)) { excused = true; skipped++; w++; continue; }  // what is left of one note at least
  let k = w;
  if (excused) while (k < want.length && !fits(n, k)) ++k;
  judged++;
  if (k < want.length && fits(n, k)) { w = k + 1; excused = false; continue; }
  const exact = 1193180 / Math.floor(1193180 / want[w]);
  const seconds = (lengths[w] * 2048) / 1193180;
  bad.push(`note ${w + 1} at ${n.start.toFixed(3)} s: ${n.hz.toFixed(2)} Hz, ${n.length.toFixed(4)} s long, expected ` +
           `${exact.toFixed(2)} Hz, ${seconds.toFixed(4)} s`);
  w++;
}
if (w < want.length && !excused && !marked(end, Infinity))
  bad.push(`${w} notes of the tune recorded, expected ${want.length}`);
if (judged < tune.length) bad.push(`only ${judged} notes could be judged (${skipped} touched by dropped sound or an output run dry)`);
if (bad.length) fail(`the worklet did not receive the intro tune twice (${rate} Hz):\n${bad.join('\n')}\n` +
                     notes.slice(0, 40).map((n) => `${n.start.toFixed(4)} ${n.length.toFixed(4)} ${n.hz.toFixed(2)}`).join('\n'));
const stats = await page.evaluate(() => window.dotvore.stats());
const lead = (await page.evaluate(() => window.dotvore.state())).lead;
console.log(`${notes.length} notes at ${rate} Hz (${skipped} touched by ${marks.length} drops or underruns); lead ${Math.round(lead * 1000)} ms, underruns ${stats.underruns}, dropped ${stats.dropped} frames`);
if (errors.length) fail('errors on the page: ' + errors.join('; '));
console.log('PASS');
process.exit(0);
