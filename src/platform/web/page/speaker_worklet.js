// The speaker on the browser's audio thread: the program's own synthesis (speaker.wasm),
// told the timer divisor and the bells by the page, rendering one quantum at a time.
"use strict";

class ZorblemunkSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    // The module imports nothing it calls while rendering; the C library's few imports
    // (exit, clocks) are answered with nothing.
    const imports = {};
    for (const i of WebAssembly.Module.imports(o.module)) {
      (imports[i.module] = imports[i.module] || {})[i.name] = () => 0;
    }
    this.wasm = new WebAssembly.Instance(o.module, imports).exports;
    if (this.wasm._initialize) this.wasm._initialize();
    this.synth = this.wasm.zm_speaker_new(o.volume, o.filter);
    // Quiet: the last quantum ended the sound, and the output is left silent until a request.
    this.quiet = false;
    this.port.onmessage = (e) => {
      if (e.data.bell) this.wasm.zm_speaker_bell(this.synth);
      else if (e.data.options) this.wasm.zm_speaker_options(this.synth, e.data.options.volume, e.data.options.filter);
      else this.wasm.zm_speaker_apply(this.synth, e.data.divisor >>> 0);
      this.quiet = false;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (this.quiet) {
      out.fill(0);
      return true;
    }
    this.quiet = this.wasm.zm_speaker_render(this.synth, out.length) !== 0;
    const at = this.wasm.zm_speaker_buffer(this.synth);
    out.set(new Float32Array(this.wasm.memory.buffer, at, out.length));
    return true;
  }
}

registerProcessor("zorblemunk-speaker", ZorblemunkSpeaker);
