// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound output: plays the samples the game renders, in the order they come, at the
// context's rate. It keeps a lead of samples before it starts (and again after running dry), so
// a late timer on the page does not break the sound; it counts every time it runs dry while
// playing. Muted, it goes on consuming at the same pace and sends out silence. On request it
// records what it sent out (silence while muted), for the page's tests.
class DotvoreOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.lead = o.lead || 4800;          // frames buffered before playing starts
    this.limit = o.limit || sampleRate;  // at most this many frames wait; older ones are dropped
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
    this.port.onmessage = (e) => this.message(e.data);
    this.reported = currentFrame;
  }

  message(m) {
    if (m.samples) {
      this.chunks.push(m.samples);
      this.waiting += m.samples.length;
      while (this.waiting - this.offset > this.limit && this.chunks.length > 1) {
        const c = this.chunks.shift();
        this.waiting -= c.length;
        this.dropped += c.length - this.offset;
        this.offset = 0;
      }
    }
    if (m.end) {
      // The program has ended: what is still waiting is not played, but faded out at once.
      this.fade = Math.round(sampleRate * 0.003);
      this.playing = false;
    }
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
    if (currentFrame - this.reported >= sampleRate) {
      this.reported = currentFrame;
      this.port.postMessage({ stats: { underruns: this.underruns, dropped: this.dropped,
                                       played: this.played, waiting: this.waiting - this.offset } });
    }
    return true;
  }
}

registerProcessor('dotvore-output', DotvoreOutput);
