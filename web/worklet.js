// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output: plays the samples the game renders, in the order they come, at the
// context's rate. The page renders `lead` ahead of the game's clock; the output starts once it
// holds that much and never more for long: what stays queued beyond the lead through a fifth of
// a second of the output's time is late (a post, a timer's jitter or the output's own bursts
// pass sooner). A lateness of up to `catchUpLimit` (an output waking from a suspension) is
// caught up where the sound is silent, within a second, so that no note is cut; more (a
// stall of the page) is dropped at once, oldest first, down to the lead: the sound is back with
// the picture within a second instead of late for the rest of the program. It counts every time it
// runs dry while the page still sends (an underrun), not when it empties because the page went
// quiet or ended. Muted, it goes on consuming at the same pace and sends out silence. On
// request it records what it sent out (silence while muted), for the page's tests, with where in
// the recording it dropped sound or ran dry.
class DotvoreOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.lead = o.lead || 1920;          // frames buffered before playing starts
    // What the page's tests allow a report of the queue beyond the lead (a post and a quantum).
    this.slack = Math.round(sampleRate * 0.015) + 128;
    this.chunks = [];                    // Float32Arrays waiting, the first partly played
    this.offset = 0;                     // frames of chunks[0] already played
    this.waiting = 0;                    // frames of all chunks, the played part of the first too
    this.playing = false;
    this.muted = false;
    this.underruns = 0;
    this.dropped = 0;
    this.played = 0;
    this.recording = null;
    // Where in the recording (frames sent out so far) the output dropped sound or ran dry.
    this.marks = [];
    this.recordedFrames = 0;
    this.fade = 0;                       // frames left of the fade after the end
    // Set when the page stops sending because nothing sounds: running dry then is the end of
    // the sound, not an underrun.
    this.draining = false;
    // The lowest the queue stood while playing in this window of the output's time.
    this.window = Math.round(sampleRate * 0.2);
    this.windowStart = currentFrame;
    this.low = Infinity;
    // Lateness being caught up in silences (frames), and since when (the output's frame).
    this.catchUpLimit = Math.round(sampleRate * 0.05);
    this.owed = 0;
    this.owedSince = 0;
    // A silence that may be shortened (12 ms or more, as between the eighths of a tune), and
    // what is kept of it (8 ms): the notes stay whole, only their gaps close up a little.
    // Silence is what lies 50 dB below full scale (the wave's tail dies away slowly).
    this.minSilence = Math.round(sampleRate * 0.012);
    this.keptSilence = Math.round(sampleRate * 0.008);
    this.silence = 3e-3;
    // What is queued past this (the output not running at all) is dropped down to the lead.
    this.most = sampleRate * 2;
    this.port.onmessage = (e) => this.message(e.data);
    this.reported = currentFrame;
    // The least queued since the last report: what a report's one look at the queue would miss
    // when the page's posts come at the reports' own period.
    this.leastSinceReport = Infinity;
  }

  queued() { return this.waiting - this.offset; }

  message(m) {
    if (m.samples) {
      this.draining = false;
      this.chunks.push(m.samples);
      this.waiting += m.samples.length;
      if (this.queued() > this.most) this.drop(this.queued() - this.lead);
    }
    if (m.end) {
      // The program has ended: what is still waiting is not played, but faded out at once.
      this.fade = Math.round(sampleRate * 0.003);
      this.playing = false;
      this.owed = 0;
    }
    if (m.quiet) this.draining = true;
    if (m.lead) this.lead = m.lead;
    if ('muted' in m) this.muted = m.muted;
    if (m.record) {
      this.recording = [];
      this.marks = [];
      this.recordedFrames = 0;
    }
    if (m.recorded) {
      const r = this.recording || [];
      let n = 0;
      for (const c of r) n += c.length;
      const all = new Float32Array(n);
      let at = 0;
      for (const c of r) { all.set(c, at); at += c.length; }
      this.port.postMessage({ recorded: all, rate: sampleRate, marks: this.marks }, [all.buffer]);
      this.recording = null;
    }
  }

  // How many frames from the queue's head are zero, counting up to `most`.
  silentRun(most) {
    let n = 0, offset = this.offset;
    for (const c of this.chunks) {
      for (let i = offset; i < c.length; ++i) {
        if (Math.abs(c[i]) > this.silence || n >= most) return n;
        n++;
      }
      offset = 0;
    }
    return n;
  }

  // Drops the oldest `n` frames waiting; the queue's low is judged afresh.
  drop(n) {
    this.dropped += n;
    if (this.recording) this.marks.push(this.recordedFrames);
    this.windowStart = currentFrame;
    this.low = Infinity;
    while (n > 0 && this.chunks.length) {
      const c = this.chunks[0];
      const k = Math.min(n, c.length - this.offset);
      this.offset += k;
      n -= k;
      if (this.offset === c.length) {
        this.chunks.shift();
        this.waiting -= c.length;
        this.offset = 0;
      }
    }
  }

  take(out) {
    let i = 0;
    while (i < out.length && this.chunks.length) {
      const c = this.chunks[0];
      const n = Math.min(out.length - i, c.length - this.offset);
      out.set(c.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      if (this.offset === c.length) {
        this.chunks.shift();
        this.waiting -= c.length;
        this.offset = 0;
      }
    }
    return i;
  }

  // Judges what stayed queued beyond the lead through a window, and catches up what is owed.
  judge() {
    if (currentFrame - this.windowStart >= this.window) {
      const late = this.low - this.lead;
      this.windowStart = currentFrame;
      this.low = Infinity;
      if (late > this.catchUpLimit) {
        this.owed = 0;
        this.drop(this.queued() - this.lead);
      } else if (late > 128 && this.owed === 0) {
        this.owed = late;
        this.owedSince = currentFrame;
      }
    }
    if (this.owed <= 0) return;
    if (currentFrame - this.owedSince >= sampleRate) {
      // No silence came in time: dropped where the sound is.
      const n = Math.min(this.owed, Math.max(0, this.queued() - this.lead));
      this.owed = 0;
      if (n > 0) this.drop(n);
      return;
    }
    const run = this.silentRun(this.owed + this.keptSilence);
    if (run >= this.minSilence) {
      const n = Math.min(run - this.keptSilence, this.owed);
      this.owed -= n;
      this.drop(n);
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.playing) this.judge();
    if (this.fade > 0) {
      // Fading after the end: the last samples played, falling to silence.
      const last = this.last || 0;
      for (let i = 0; i < out.length; ++i) {
        out[i] = this.fade > 0 ? last * (this.fade-- / (sampleRate * 0.003)) : 0;
      }
      this.chunks = [];
      this.waiting = 0;
      this.offset = 0;
    } else if (!this.playing) {
      out.fill(0);
      if (this.queued() >= this.lead) {
        this.playing = true;
        this.windowStart = currentFrame;
        this.low = Infinity;
      }
    } else {
      const got = this.take(out);
      if (got < out.length) {
        // Run dry: nothing is late any more, and the output waits for the lead again.
        out.fill(0, got);
        if (!this.draining) {
          this.underruns++;
          if (this.recording) this.marks.push(this.recordedFrames + got);
        }
        this.playing = false;
        this.owed = 0;
      }
      this.low = Math.min(this.low, this.queued());
      this.played += got;
      this.last = out[out.length - 1];
      if (this.muted) out.fill(0);
      if (this.recording) {
        this.recording.push(out.slice());
        this.recordedFrames += out.length;
      }
    }
    this.leastSinceReport = Math.min(this.leastSinceReport, this.queued());
    // Twenty reports a second: what is queued, and the least since the last report, at the
    // output's own time.
    if (currentFrame - this.reported >= sampleRate / 20) {
      this.reported = currentFrame;
      const least = this.leastSinceReport;
      this.leastSinceReport = Infinity;
      this.port.postMessage({ stats: { underruns: this.underruns, dropped: this.dropped,
                                       played: this.played, waiting: this.queued(), least,
                                       lead: this.lead, slack: this.slack, owed: this.owed,
                                       at: currentTime } });
    }
    return true;
  }
}

registerProcessor('dotvore-output', DotvoreOutput);
