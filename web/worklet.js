// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output: plays the samples the game renders, in the order they come, at the
// context's rate. The page renders `lead` ahead of the game's clock; the output starts once it
// holds that much and never holds much more: after a stall of the page (or of the output) what
// has come too late is dropped, oldest first, so the sound is back with the picture at once
// instead of late for the rest of the program. It counts every time it runs dry while playing.
// Muted, it goes on consuming at the same pace and sends out silence. On request it records
// what it sent out (silence while muted), for the page's tests.
class DotvoreOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.lead = o.lead || 2880;          // frames buffered before playing starts
    // Frames beyond the lead that may wait (a page's post and a timer's jitter); past that the
    // oldest are dropped down to the lead.
    this.slack = Math.round(sampleRate * 0.015) + 128;
    this.chunks = [];                    // Float32Arrays waiting, the first partly played
    this.offset = 0;                     // frames of chunks[0] already played
    this.waiting = 0;                    // frames waiting in all
    this.playing = false;
    this.muted = false;
    this.underruns = 0;
    this.dropped = 0;
    this.played = 0;
    this.recording = null;
    this.fade = 0;                       // frames left of the fade after the end
    // Set while the context comes back from being suspended: nothing that comes meanwhile is
    // late by the output's clock, which stood still. What it holds beyond the lead once it runs
    // again (`excused`) is caught up where the sound is silent, so no note is cut.
    this.waking = false;
    this.awake = false;                  // the page has seen the context run again
    this.excused = 0;
    this.minSilence = Math.round(sampleRate * 0.05);
    this.port.onmessage = (e) => this.message(e.data);
    this.reported = currentFrame;
  }

  message(m) {
    if (m.samples) {
      this.chunks.push(m.samples);
      this.waiting += m.samples.length;
      const over = this.waiting - this.offset - this.lead - this.excused;
      if (!this.waking && over > this.slack) this.drop(over);
    }
    if (m.end) {
      // The program has ended: what is still waiting is not played, but faded out at once.
      this.fade = Math.round(sampleRate * 0.003);
      this.playing = false;
    }
    if (m.waking) { this.waking = true; this.awake = false; }
    if (m.awake) this.awake = true;
    if ('muted' in m) this.muted = m.muted;
    if (m.record) this.recording = [];
    if (m.recorded) {
      const r = this.recording || [];
      let n = 0;
      for (const c of r) n += c.length;
      const all = new Float32Array(n);
      let at = 0;
      for (const c of r) { all.set(c, at); at += c.length; }
      this.port.postMessage({ recorded: all, rate: sampleRate }, [all.buffer]);
      this.recording = null;
    }
  }

  // How many frames from the queue's head are zero, counting up to `most`.
  silentRun(most) {
    let n = 0, offset = this.offset;
    for (const c of this.chunks) {
      for (let i = offset; i < c.length; ++i) {
        if (c[i] !== 0 || n >= most) return n;
        n++;
      }
      offset = 0;
    }
    return n;
  }

  // Drops the oldest `n` frames waiting.
  drop(n) {
    this.dropped += n;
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

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.waking && this.awake) {
      this.waking = false;
      this.excused = Math.max(0, this.waiting - this.offset - this.lead);
    }
    // The excused backlog goes where the queue's head is silent for longer than the gaps
    // between the notes of a tune (50 ms), which is shortened to 25 ms: the notes and their
    // gaps stay as they were, only a pause is shorter.
    if (this.excused > 0) {
      const run = this.silentRun(this.excused + this.minSilence);
      if (run >= this.minSilence) {
        const n = Math.min(run - this.minSilence / 2, this.excused);
        this.drop(n);
        this.excused -= n;
      }
    }
    if (this.excused > this.waiting - this.offset - this.lead) this.excused = Math.max(0, this.waiting - this.offset - this.lead);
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
      if (this.waiting - this.offset >= this.lead) this.playing = true;
    } else {
      const got = this.take(out);
      if (got < out.length) {
        out.fill(0, got);
        this.underruns++;
        this.playing = false;
      }
      this.played += got;
      this.last = out[out.length - 1];
      if (this.muted) out.fill(0);
      if (this.recording) this.recording.push(out.slice());
    }
    // Twenty reports a second: what is queued, at the output's own time.
    if (currentFrame - this.reported >= sampleRate / 20) {
      this.reported = currentFrame;
      this.port.postMessage({ stats: { underruns: this.underruns, dropped: this.dropped,
                                       played: this.played, waiting: this.waiting - this.offset,
                                       lead: this.lead, slack: this.slack, excused: this.excused,
                                       at: currentTime } });
    }
    return true;
  }
}

registerProcessor('dotvore-output', DotvoreOutput);
