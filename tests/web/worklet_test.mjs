// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output (web/worklet.js) on virtual time: the output's clock and the page's
// posts are stepped by the test, one render quantum at a time, so each rule is judged frame by
// frame whatever the machine's load. A page renders `lead` ahead of its clock and posts every
// 10 ms; the cases give it a stall, a lateness (an output that woke late), a quiet spell.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import path from 'node:path';

const source = readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'web', 'worklet.js'), 'utf8');
const rate = 48000;
const quantum = 128;
const ms = (t) => Math.round((rate * t) / 1000);

// A tune's eighths: 136 ms of a 494 Hz square wave, then 19 ms of silence, over and over.
function tune(i) {
  const inNote = i % ms(155);
  if (inNote >= ms(136)) return 0;
  return Math.floor((2 * i * 494) / rate) % 2 ? 0.2 : -0.2;
}
const silent = () => 0;

// Runs the output for `seconds` of its own clock. The page's clock runs `ahead` frames ahead of
// the output's (the time the output stood still before it ran); `paused(t)` says when the page's
// thread is held (nothing posted); `quietAt` is the page's frame where it tells the output it goes
// quiet and stops sending. Gives what was posted, what was played and the output's own figures.
function run({ seconds, lead = ms(40), wave = tune, ahead = 0, paused = () => false, quietAt = Infinity }) {
  const globals = { sampleRate: rate, currentFrame: 0, currentTime: 0 };
  let Processor = null;
  globals.registerProcessor = (name, c) => { Processor = c; };
  globals.AudioWorkletProcessor = class { constructor() { this.port = { postMessage() {}, onmessage: null }; } };
  vm.createContext(globals);
  vm.runInContext(source, globals);
  const output = new Processor({ processorOptions: { lead } });
  const send = (m) => output.port.onmessage({ data: m });
  send({ record: true });
  let rendered = 0;
  const posted = [];
  const levels = [];  // [output frame, frames queued] after every quantum
  let quietSent = false;
  for (let t = 0; t < seconds * rate; t += quantum) {
    const page = t + ahead;
    if (t % ms(10) < quantum && !paused(t) && !quietSent) {
      if (page >= quietAt) { send({ quiet: true }); quietSent = true; } else {
        const due = page + lead;
        const chunk = new Float32Array(Math.max(0, due - rendered));
        for (let k = 0; k < chunk.length; ++k) chunk[k] = wave(rendered + k);
        rendered = due;
        if (chunk.length) { posted.push(...chunk); send({ samples: chunk }); }
      }
    }
    const out = new Float32Array(quantum);
    output.process([], [[out]]);
    globals.currentFrame += quantum;
    globals.currentTime = globals.currentFrame / rate;
    levels.push([t, output.queued()]);
  }
  return { posted, played: output.recording.flatMap((c) => Array.from(c)), levels, output };
}

const sounding = (list) => list.filter((x) => Math.abs(x) > 3e-3);
const failures = [];
const check = (name, ok, detail) => { if (!ok) failures.push(`${name}: ${detail}`); };

// The highest the queue stood in [from, to) of the output's clock (seconds).
const highest = (levels, from, to) => Math.max(...levels.filter(([t]) => t >= from * rate && t < to * rate).map(([, n]) => n));

const cases = [
  { name: 'steady play', spec: { seconds: 2 },
    judge: ({ output, levels }) => {
      check('steady play', output.underruns === 0, `${output.underruns} underruns`);
      check('steady play', output.dropped === 0, `${output.dropped} frames dropped`);
      const most = highest(levels, 0.2, 2);
      check('steady play', most <= output.lead + output.slack, `the queue held ${most} frames`);
    } },
  { name: 'a stall of 700 ms', spec: { seconds: 3, paused: (t) => t >= ms(1000) && t < ms(1700) },
    judge: ({ output, levels, posted, played }) => {
      // The output ran dry once while the page still sent; a second after the stall the queue is
      // back within the lead, what came late dropped, not played late for the rest of the run.
      check('stall', output.underruns === 1, `${output.underruns} underruns`);
      check('stall', output.dropped >= ms(600), `only ${output.dropped} frames dropped`);
      const most = highest(levels, 2.7, 3);
      check('stall', most <= output.lead + output.slack, `a second after the stall the queue held ${most} frames`);
      check('stall', played.length < posted.length - ms(600), 'the late sound was played');
    } },
  { name: 'an output that woke 40 ms late', spec: { seconds: 3, ahead: ms(40) },
    judge: ({ output, levels, posted, played }) => {
      // The lateness goes within a second, taken from the tune's gaps: every sounding sample
      // that was posted is played, in order.
      const most = highest(levels, 1, 3);
      check('woke late', most <= output.lead + output.slack, `after a second the queue held ${most} frames`);
      const heard = sounding(played), sent = sounding(posted).slice(0, heard.length);
      const cut = heard.findIndex((x, i) => x !== sent[i]);
      check('woke late', cut < 0 && heard.length > ms(2000), `a note was cut at sounding sample ${cut}`);
    } },
  { name: 'a quiet spell', spec: { seconds: 2, wave: silent, quietAt: ms(1000) },
    judge: ({ output }) => {
      // Told the page goes quiet, the output empties: that is no underrun.
      check('quiet', output.underruns === 0, `${output.underruns} underruns counted for the drain`);
      check('quiet', output.queued() === 0, `${output.queued()} frames still queued`);
    } },
];
for (const { spec, judge } of cases) judge(run(spec));
if (failures.length) {
  console.error('FAIL: ' + failures.join('\n'));
  process.exit(1);
}
console.log(`PASS (${cases.map((c) => c.name).join(', ')})`);
