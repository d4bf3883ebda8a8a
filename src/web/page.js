// The web page around the program (given to emcc with --pre-js): the canvas
// and the cursor the browser device paints, the keys it reads, the waits it
// suspends in, the sound it renders for WebAudio, the start screen where
// the browser holds sound back until a gesture, and the end of the run with
// the application file offered as a download.
//
// `?clock=step` runs the page on a stepped clock (time stands still while
// the program waits for a key and jumps to the end of every timed wait) and
// keeps a trace for the tests: the canvas's brightness, the waits for a key
// and the sound's level by the page's clock, and the canvas at the end of
// every fade-in.

/* global Module, HEAPU8, HEAPF32, FS, stackSave, stackAlloc, stackRestore, stringToUTF8,
   lengthBytesUTF8, UTF8ToString, callMain */

Module.noInitialRun = true;

(function () {
  const kWidth = 720, kHeight = 400, kCellWidth = 9, kCellHeight = 16;
  const kSampleRate = 44100;
  // The sound queued in the worklet is kept between these (in frames): enough
  // for a busy main thread, little enough that a stop is heard at once.
  const kSoundChunk = 2048, kSoundAhead = 6144;
  const kSoundWindowMs = 50;

  const params = new URLSearchParams(location.search);
  const stepped = params.get('clock') === 'step';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', {alpha: false});
  const frame = document.getElementById('frame');
  const cursor = document.getElementById('cursor');
  const start = document.getElementById('start');
  const touchBar = document.getElementById('touch-bar');
  const runEnd = document.getElementById('run-end');
  const download = document.getElementById('download');
  const exitCode = document.getElementById('exit-code');
  const typing = document.getElementById('typing');

  // What the tests read.
  const state = window.korvane = {
    stepped, started: false, ended: false, exitCode: null, fileName: null,
    loadToFirstFrameMs: null, waits: 0, waiting: false, startScreen: false,
    trace: [], keyWaits: [], snapshots: [], sound: [], soundPeak: 0, soundBlocks: 0,
    screenText: () => UTF8ToString(Module._korvane_screen_text()),
  };

  // ---- Layout: whole multiples of 720 x 400 device pixels, centred. A
  // phone, where the whole multiple would leave a quarter of its width
  // unused, gets the picture as wide as it is instead, at the top, above
  // its on-screen keyboard.
  const touchScreen = window.matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  if (touchScreen) document.getElementById('display').style.alignItems = 'flex-start';
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const bars = document.getElementById('bars').offsetHeight;
    const width = window.innerWidth * ratio, height = (window.innerHeight - bars) * ratio;
    const scale = Math.floor(Math.min(width / kWidth, height / kHeight));
    let cssWidth, cssHeight;
    if (scale >= 1 && !(touchScreen && scale * kWidth < 0.75 * width)) {
      cssWidth = kWidth * scale / ratio;
      cssHeight = kHeight * scale / ratio;
    } else {
      // Smaller than the text mode itself, or a phone: fit, keeping the shape.
      cssWidth = Math.min(window.innerWidth, (window.innerHeight - bars) * kWidth / kHeight);
      cssHeight = cssWidth * kHeight / kWidth;
    }
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
  }
  window.addEventListener('resize', layout);

  // ---- The picture.
  let pageNowMs = 0;
  let lastFull = true;
  function paint(rgba, first, end, full) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, kWidth * kHeight * 4);
    context.putImageData(new ImageData(bytes, kWidth, kHeight), 0, 0, 0, first, kWidth, end - first);
    if (state.loadToFirstFrameMs === null) state.loadToFirstFrameMs = performance.now();
    if (stepped) {
      let level = 0;
      for (let i = 0; i < bytes.length; i += 4) level += bytes[i] + bytes[i + 1] + bytes[i + 2];
      state.trace.push([pageNowMs, level]);
      if (full && !lastFull) state.snapshots.push(Uint8Array.from(bytes));
    }
    lastFull = !!full;
  }
  function showCursor(visible, column, row, rgb) {
    cursor.hidden = !visible;
    if (!visible) return;
    cursor.style.left = ((column - 1) * kCellWidth / kWidth * 100) + '%';
    cursor.style.top = (((row - 1) * kCellHeight + 13) / kHeight * 100) + '%';
    cursor.style.background = '#' + rgb.toString(16).padStart(6, '0');
  }

  // ---- Waits: a promise the next key (or the timeout) resolves.
  let wake = null;
  function wait(timeoutMs) {
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        if (timer) clearTimeout(timer);
        wake = null;
        state.waiting = false;
        resolve();
      };
      wake = done;
      if (timeoutMs >= 0) {
        timer = setTimeout(done, timeoutMs);
      } else {
        state.waiting = true;
        state.waits++;
        if (stepped) state.keyWaits.push(pageNowMs);
      }
    });
  }
  function wakeUp() {
    if (wake) wake();
  }

  // ---- Keys, into the program's keyboard.
  function withStrings(strings, call) {
    const top = stackSave();
    try {
      const pointers = strings.map((text) => {
        const size = lengthBytesUTF8(text) + 1;
        const pointer = stackAlloc(size);
        stringToUTF8(text, pointer, size);
        return pointer;
      });
      return call(...pointers);
    } finally {
      stackRestore(top);
    }
  }
  function keyDown(code, key, modifiers) {
    const taken = withStrings([code, key], (c, k) => Module._korvane_key_down(c, k, modifiers));
    wakeUp();
    return taken !== 0;
  }
  function text(value) {
    withStrings([value], (t) => Module._korvane_text(t));
    wakeUp();
  }
  function modifiersOf(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.getModifierState && event.getModifierState('AltGraph') ? 8 : 0);
  }
  let running = false;
  document.addEventListener('keydown', (event) => {
    if (!running || event.isComposing) return;
    if (keyDown(event.code || event.key, event.key, modifiersOf(event))) event.preventDefault();
  });
  document.addEventListener('keyup', (event) => {
    if (!running) return;
    withStrings([event.code], (c) => Module._korvane_key_up(c));
    wakeUp();
  });

  // A touch screen: a tap on the picture brings up the on-screen keyboard
  // (the text input kept off-screen), whose typing arrives as input; the bar
  // of buttons gives the keys it lacks.
  const kSentinel = ' ';
  typing.value = kSentinel;
  typing.addEventListener('input', () => {
    if (!running) return;
    const value = typing.value;
    if (value.length < kSentinel.length) {
      keyDown('Backspace', 'Backspace', 0);
    } else if (value.length > kSentinel.length) {
      text(value.slice(kSentinel.length));
    }
    typing.value = kSentinel;
  });
  frame.addEventListener('click', () => {
    if (running) typing.focus();
  });
  touchBar.hidden = !touchScreen;
  for (const button of touchBar.querySelectorAll('button')) {
    // Pressed without taking the focus from the on-screen keyboard.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (running) keyDown(button.dataset.code, button.dataset.code, 0);
    });
  }

  // ---- Sound: the program's renderer, pulled by an AudioWorklet.
  let audio = null;
  let worklet = null;
  function renderSound(frames) {
    const pointer = Module._korvane_render_sound(frames);
    return HEAPF32.subarray(pointer >> 2, (pointer >> 2) + frames * 2);
  }
  // The worklet plays the samples it is given at 44.1 kHz and asks for more
  // when it holds less than kSoundAhead frames; it reports its loudest sample.
  function soundProcessor() {
    class KorvaneSound extends AudioWorkletProcessor {
      constructor(options) {
        super();
        const {chunk, ahead} = options.processorOptions;
        this.chunk = chunk;
        this.ahead = ahead;
        this.queue = [];
        this.offset = 0;
        this.queued = 0;  // frames held, asked for included
        this.peak = 0;
        this.blocks = 0;
        this.port.onmessage = (event) => {
          if (event.data.drop) {
            this.queued -= this.held();
            this.queue = [];
            this.offset = 0;
          } else {
            this.queue.push(event.data.samples);
          }
        };
        this.ask();
      }
      held() {
        let frames = 0;
        for (const samples of this.queue) frames += samples.length / 2;
        return frames - this.offset / 2;
      }
      ask() {
        while (this.queued < this.ahead) {
          this.port.postMessage({need: this.chunk});
          this.queued += this.chunk;
        }
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1] || left;
        let played = 0;
        for (let i = 0; i < left.length; i++) {
          if (this.queue.length === 0) {
            left[i] = right[i] = 0;
            continue;
          }
          const samples = this.queue[0];
          left[i] = samples[this.offset];
          right[i] = samples[this.offset + 1];
          this.peak = Math.max(this.peak, Math.abs(left[i]), Math.abs(right[i]));
          this.offset += 2;
          played++;
          if (this.offset >= samples.length) {
            this.queue.shift();
            this.offset = 0;
          }
        }
        this.queued -= played;
        this.ask();
        if (++this.blocks % 32 === 0) {
          this.port.postMessage({peak: this.peak, blocks: this.blocks});
          this.peak = 0;
        }
        return true;
      }
    }
    registerProcessor('korvane-sound', KorvaneSound);
  }
  async function openSound() {
    try {
      audio = new AudioContext({sampleRate: kSampleRate, latencyHint: 'playback'});
    } catch (error) {
      audio = null;
      return;
    }
    const source = '(' + soundProcessor.toString() + ')();';
    const url = URL.createObjectURL(new Blob([source], {type: 'application/javascript'}));
    try {
      await audio.audioWorklet.addModule(url);
      worklet = new AudioWorkletNode(audio, 'korvane-sound', {
        numberOfInputs: 0, outputChannelCount: [2],
        processorOptions: {chunk: kSoundChunk, ahead: kSoundAhead},
      });
    } catch (error) {
      audio.close();
      audio = null;
      return;
    }
    worklet.port.onmessage = (event) => {
      if (event.data.need) {
        const samples = running ? renderSound(event.data.need).slice() : new Float32Array(event.data.need * 2);
        worklet.port.postMessage({samples}, [samples.buffer]);
      } else if (event.data.peak !== undefined) {
        state.soundPeak = Math.max(state.soundPeak, event.data.peak);
        state.soundBlocks = event.data.blocks;
      }
    };
    worklet.connect(audio.destination);
  }

  // On the stepped clock the sound is rendered as the page's time passes,
  // and its level kept by 50 ms windows.
  let soundClockMs = 0;
  function clockAdvanced(nowMs) {
    pageNowMs = nowMs;
    const frames = kSampleRate * kSoundWindowMs / 1000;
    while (soundClockMs + kSoundWindowMs <= nowMs) {
      const samples = renderSound(frames);
      let sum = 0;
      for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
      state.sound.push([soundClockMs, Math.sqrt(sum / samples.length)]);
      soundClockMs += kSoundWindowMs;
    }
  }

  // ---- The end of the run: the last screen stays, the file is offered.
  function runEnded(code) {
    running = false;
    state.ended = true;
    state.exitCode = code;
    cursor.hidden = true;
    const names = FS.readdir('/applicant').filter((name) => name !== '.' && name !== '..');
    if (names.length > 0) {
      const name = names[0];
      const bytes = FS.readFile('/applicant/' + name);
      download.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      download.download = name;
      download.textContent = 'Download ' + name;
      state.fileName = name;
    } else {
      download.hidden = true;
    }
    exitCode.textContent = 'exit code ' + code;
    runEnd.hidden = false;
    touchBar.hidden = true;
    layout();
    if (audio) audio.close();
  }

  Module.korvanePage = {
    paint, cursor: showCursor, wait, clockAdvanced, runEnded,
    steppedClock: () => stepped,
    hasSound: () => stepped || worklet !== null,
    dropSound: () => {
      if (worklet) worklet.port.postMessage({drop: true});
    },
  };

  // ---- The start: at once where sound may play, else after a gesture.
  let runtimeReady = false;
  let allowed = false;
  function begin() {
    if (!runtimeReady || !allowed || running || state.ended) return;
    running = true;
    state.started = true;
    callMain([]);
  }
  Module.onRuntimeInitialized = () => {
    runtimeReady = true;
    begin();
  };
  layout();
  (async () => {
    if (!stepped) await openSound();
    if (audio && audio.state !== 'running') {
      // Chromium starts a context it allows to play a moment after making it.
      await Promise.race([
        new Promise((resolve) => audio.addEventListener('statechange', resolve, {once: true})),
        new Promise((resolve) => setTimeout(resolve, 300)),
      ]);
    }
    if (!audio || audio.state === 'running') {
      allowed = true;
      begin();
      return;
    }
    // The browser holds sound back: a start screen, whose key is no key for the program.
    state.startScreen = true;
    start.hidden = false;
    const go = (event) => {
      event.preventDefault();
      event.stopPropagation();
      document.removeEventListener('keydown', go, true);
      start.removeEventListener('click', go);
      start.hidden = true;
      state.startScreen = false;
      audio.resume();
      allowed = true;
      begin();
    };
    document.addEventListener('keydown', go, true);
    start.addEventListener('click', go);
  })();
})();
