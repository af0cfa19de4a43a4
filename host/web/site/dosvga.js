// The dosvga page: the gallery of the five programs, or one program running in its module.
'use strict';

// The five programs, each with the key script of its picture (and what that script does), a
// line on it and how it ends.
const programs = [
  { name: 'firead', keys: '400:01', script: 'Esc at the 400th read of the key port',
    line: 'An animated fire in an 80 × 50 display of coloured blocks, with a line of advertisement text scrolling through it.',
    ends: 'Esc ends it.' },
  { name: 'sineplot', keys: '', line: 'A two-variable sine map plotted 1,638 times while its parameter rises.',
    ends: 'It reads no key and ends by itself after its last point.' },
  { name: 'sinetrail', keys: '30000:01', script: 'Esc after 30,000 points',
    line: 'The same map from fixed start values, a white trail on the 640 × 480 screen.',
    ends: 'Esc ends it.' },
  { name: 'mandala', keys: '20000:01', script: 'Esc in pass 16',
    line: 'An eight-fold symmetric pattern that zooms pass by pass.',
    ends: 'Esc ends it after the pass; without Esc it stops with run-time error 205 at pass 385.' },
  { name: 'xyshade', keys: '307300:01', script: 'Esc after the last pixel',
    line: 'Every pixel of the 640 × 480 screen coloured by bits 8 to 11 of x · y, then a wait for Esc.',
    ends: 'Esc ends it, also while it draws.' },
];

function showGallery() {
  const list = document.getElementById('programs');
  for (const program of programs) {
    const item = document.createElement('li');
    const address = `?program=${program.name}`;
    const scripted = `${address}&keys=${program.keys}`;
    item.innerHTML =
      `<a href="${address}" title="Run ${program.name}"><img src="pictures/${program.name}.png" alt="${program.name}"></a>` +
      `<h2>${program.name}</h2><p>${program.line} ${program.ends}</p>` +
      `<p><a href="${address}">Run ${program.name}</a>` +
      (program.keys ? ` · <a href="${scripted}">Run it to this picture</a> (${program.script})` : '') +
      '</p>';
    list.append(item);
  }
  document.getElementById('gallery').hidden = false;
}

// ---- the screenshot: an indexed PNG compressed by the browser's own deflate ----

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function pngDataUrl(picture) {
  const { width, height, pixels, palette, physX, physY } = picture;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([8, 3, 0, 0, 0], 8);  // 8-bit palette indices, no interlace
  const rows = new Uint8Array((width + 1) * height);  // each row behind filter type 0
  for (let y = 0; y < height; ++y) {
    rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
  }
  const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                 chunk('PLTE', palette)];
  if (physX && physY) {
    const phys = new Uint8Array(9);
    const physView = new DataView(phys.buffer);
    physView.setUint32(0, physX);
    physView.setUint32(4, physY);
    parts.push(chunk('pHYs', phys));  // unit 0: an aspect ratio
  }
  parts.push(chunk('IDAT', await deflate(rows)), chunk('IEND', new Uint8Array(0)));
  const bytes = new Uint8Array(await new Blob(parts).arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return 'data:image/png;base64,' + btoa(binary);
}

// ---- one program ----

// Keys the browser keeps for itself: its shortcuts (with Ctrl, Alt or Meta), reload, full
// screen, its tools and moving the focus on. The program still sees them go down and up.
function browserKeeps(event) {
  return event.ctrlKey || event.metaKey || (event.altKey && !event.code.startsWith('Alt')) ||
         ['F5', 'F11', 'F12', 'Tab'].includes(event.code);
}

function runProgram(program, params) {
  const name = program.name;
  const run = document.getElementById('run');
  const stage = document.getElementById('stage');
  let screen = document.getElementById('screen');  // made anew where the fit's kind changes
  const status = document.getElementById('status');
  const shotLink = document.getElementById('shot');
  const consoleText = document.getElementById('console');
  const problem = document.getElementById('problem');
  run.hidden = false;
  document.getElementById('name').textContent = name;
  document.getElementById('ends').textContent = program.ends;
  document.getElementById('loading').textContent = `Loading ${name}…`;
  document.title = `${name} — loading`;
  shotLink.download = `${name}.png`;

  // A problem before anything was shown (a refused setting) is all the page has to say.
  function tell(line) {
    if (counts.pictures === 0) {
      run.classList.add('refused');
      document.getElementById('refusal').hidden = false;
    }
    problem.textContent += (problem.textContent ? '\n' : '') + line;
  }

  const module = {
    thisProgram: name,
    print: () => {},
    printErr: (line) => console.warn(line),
    onAbort: (what) => {
      tell(`${name}: stopped: ${what}`);
      status.textContent = 'stopped';
      document.title = `${name} — stopped`;
    },
  };

  // What the benchmark reads: refreshes made, pictures handed over and painted, and the turns
  // the module gave the browser.
  const counts = { refreshes: 0, pictures: 0, paints: 0, turns: 0 };
  window.dosvgaCounts = counts;

  // The module draws each refresh once, straight into the canvas's pixels at the size it
  // places it at (the picture's own where the fit is a whole-number enlargement, which the
  // browser repeats exactly: image-rendering: pixelated; else the final size, drawn with the
  // window's sharp fit), and hands over the lines that changed. The picture area's size, in
  // device pixels, is what the module places the picture in.
  // The pixels are opaque, but whether the canvas says so is chosen by the fit: the browser's
  // software compositor draws an opaque canvas shown one to one at about a third of the cost
  // of one with an alpha channel, and one whose pixels it repeats at about twice the cost. A
  // context keeps what it was made with, so a fit that goes from one kind to the other gets a
  // canvas made anew (the module then draws it whole), with the focus if the old one had it.
  let context = null;
  function canvasFor(whole) {
    if (context && whole === screen.classList.contains('repeated')) return;
    if (context) {
      const fresh = screen.cloneNode(false);
      const focused = document.activeElement === screen;
      screen.replaceWith(fresh);
      screen = fresh;
      if (focused) screen.focus();
    }
    context = screen.getContext('2d', { alpha: whole });
  }
  let area = { width: 0, height: 0 };
  function measureArea() {
    const ratio = window.devicePixelRatio || 1;
    area = { width: Math.round(stage.clientWidth * ratio),
             height: Math.round(stage.clientHeight * ratio) };
  }
  measureArea();
  function placeCanvas(width, height, x, y, shownWidth, shownHeight, whole) {
    const ratio = window.devicePixelRatio || 1;
    canvasFor(whole);
    if (screen.width !== width) screen.width = width;
    if (screen.height !== height) screen.height = height;
    screen.classList.toggle('repeated', whole);
    Object.assign(screen.style, { left: `${x / ratio}px`, top: `${y / ratio}px`,
                                  width: `${shownWidth / ratio}px`,
                                  height: `${shownHeight / ratio}px` });
    screen.dataset.exact = whole ? 'yes' : 'no';
    screen.dataset.placed = `${shownWidth}x${shownHeight}`;
  }
  // `bands`: the y and height of each run of changed lines, one after the other.
  function paint(image, bands) {
    ++counts.pictures;
    for (let i = 0; i < bands.length; i += 2) {
      context.putImageData(image, 0, 0, 0, bands[i], image.width, bands[i + 1]);
    }
    if (++counts.paints === 1) {
      performance.mark('dosvga-first-paint');
      document.getElementById('loading').hidden = true;
      if (!ended) {
        status.textContent = 'running';
        document.title = name;
      }
      // The picture takes the keys from the start, unless the focus went elsewhere meanwhile.
      if (!document.activeElement || document.activeElement === document.body) screen.focus();
      lockEscape();
      keepForOffline();
    }
  }
  // The page's size changed: the picture is placed anew.
  new ResizeObserver(() => {
    measureArea();
    if (counts.pictures > 0) module._dosvga_show_again();
  }).observe(stage);

  // Keys, as the picture receives them, wait here for the module's next turn.
  const keys = [];
  const held = new Set();
  let wakeOnKey = null;
  function pressKey(code, pressed) {
    if (pressed) held.add(code); else held.delete(code);
    keys.push({ code, pressed });
    if (wakeOnKey) wakeOnKey();
  }
  // The speed's requests, as the module numbers them, from the buttons and the keys the
  // program never sees: Ctrl+F11 slower, Ctrl+F12 faster, Pause or Ctrl+F9 pause and resume,
  // Ctrl+F10 one refresh forward while paused.
  const requests = [];
  const request = { slower: 0, faster: 1, pause: 2, step: 3 };
  function ask(what) {
    requests.push(request[what]);
    if (wakeOnKey) wakeOnKey();
  }
  const requestKeys = { F11: 'slower', F12: 'faster', F9: 'pause', F10: 'step' };
  function requestOf(event) {
    if (event.code === 'Pause') return 'pause';
    return event.ctrlKey ? requestKeys[event.code] : undefined;
  }
  for (const what of Object.keys(request)) {
    document.getElementById(what).addEventListener('click', () => ask(what));
  }
  const speed = document.getElementById('speed');
  const pauseButton = document.getElementById('pause');

  // Record and Stop (Ctrl+F6): the recorder is a module of its own, loaded on the first
  // Record; the program starts and ends the recording at its next turn, as the window's
  // Ctrl+F6 does, and the recording is downloaded once it ends (at Stop or the run's end).
  const recordButton = document.getElementById('record');
  const recordingLink = document.getElementById('recording');
  let recorder = null;
  let recorderLoading = null;
  let recordingToggled = false;
  function loadRecorder() {
    recorderLoading ??= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'record-webp.js';
      script.onload = () => dosvgaRecorderModule({ failed: (reason) => tell(`${name}: ${reason}`) })
        .then(resolve, reject);
      script.onerror = reject;
      document.body.append(script);
    });
    return recorderLoading;
  }
  async function toggleRecording() {
    try {
      recorder = await loadRecorder();
    } catch {
      recorderLoading = null;
      tell(`${name}: the recorder could not be loaded`);
      return;
    }
    recordingToggled = true;
    if (wakeOnKey) wakeOnKey();
  }
  recordButton.addEventListener('click', toggleRecording);
  function offerRecording(bytes) {
    if (recordingLink.href.startsWith('blob:')) URL.revokeObjectURL(recordingLink.href);
    recordingLink.href = URL.createObjectURL(new Blob([bytes], { type: 'image/webp' }));
    recordingLink.download = `${name}.webp`;
    recordingLink.click();
  }

  // The picture's keys, whichever canvas shows it now.
  stage.addEventListener('keydown', (event) => {
    if (event.ctrlKey && event.code === 'F6') {
      event.preventDefault();
      if (!event.repeat) toggleRecording();
      return;
    }
    const what = requestOf(event);
    if (what) {
      event.preventDefault();
      if (!event.repeat) ask(what);
      return;
    }
    if (!browserKeeps(event)) event.preventDefault();
    pressKey(event.code, true);  // a held key repeats its make code
  });
  stage.addEventListener('keyup', (event) => {
    if (!browserKeeps(event)) event.preventDefault();
    if (held.has(event.code)) pressKey(event.code, false);
  });
  // Keys held when the picture loses the focus are let go, so none stays down.
  stage.addEventListener('focusout', () => held.forEach((code) => pressKey(code, false)));
  stage.addEventListener('pointerdown', () => screen.focus());

  const escButton = document.getElementById('esc');
  escButton.addEventListener('pointerdown', () => pressKey('Escape', true));
  for (const type of ['pointerup', 'pointerleave', 'pointercancel']) {
    escButton.addEventListener(type, () => { if (held.has('Escape')) pressKey('Escape', false); });
  }
  escButton.addEventListener('click', (event) => {
    if (event.detail === 0) {  // from the keyboard: a tap
      pressKey('Escape', true);
      pressKey('Escape', false);
    }
  });

  // Full screen; while the program runs and shows its picture, where the browser lets the page
  // lock the keyboard, Esc goes to the program (holding it leaves full screen), otherwise Esc
  // leaves full screen and the Esc button is it. With no picture yet, or once the program has
  // ended, Esc leaves full screen, where the bar is shown.
  const keyboard = navigator.keyboard && navigator.keyboard.lock ? navigator.keyboard : null;
  const escGoesToProgram = () => counts.paints > 0 && !ended;
  function lockEscape() {
    if (keyboard && document.fullscreenElement && escGoesToProgram()) {
      keyboard.lock(['Escape']).catch(() => {});
    }
  }
  document.getElementById('fullscreen').addEventListener('click', async () => {
    await run.requestFullscreen().catch(() => {});
    lockEscape();
    screen.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && keyboard) keyboard.unlock();
  });
  document.addEventListener('keydown', (event) => {
    if (event.code === 'Escape' && document.fullscreenElement && !escGoesToProgram()) {
      document.exitFullscreen().catch(() => {});
    }
  });

  // The bar's buttons and links give the keys back to the picture once used, by mouse, touch
  // or keyboard alike; a press on a button does not take the focus from it in the first place.
  for (const control of document.querySelectorAll('#bar button, #bar a')) {
    if (control.localName === 'button') {
      control.addEventListener('pointerdown', (event) => event.preventDefault());
    }
    control.addEventListener('click', () => screen.focus());
  }

  // The screenshot link: current when the run ends; while it runs, a click asks for the
  // picture of the moment and is followed once that is there.
  let ended = false;
  let shotWanted = false;
  let clickWaiting = false;
  let following = false;
  let shotReady = Promise.resolve();
  let lastShot = null;
  shotLink.addEventListener('click', (event) => {
    if (following) return;
    if (ended) {
      if (!lastShot) event.preventDefault();
      return;
    }
    event.preventDefault();
    shotWanted = true;
    clickWaiting = true;
  });

  // "Link to this run": the address that gives the run again as it was shown, its replay (as
  // DOSVGA_REPLAY_SAVE writes it, one event a line) in replay=. Longer than this an address is
  // cut by servers and by what passes it on.
  const longestLink = 8000;
  let replayText = '';
  function showLink() {
    const lines = replayText.split('\n').filter((line) => line && !line.startsWith('#'));
    if (!lines.length) return;
    const address = new URL(location.href);
    address.search = new URLSearchParams({ program: name, replay: lines.join('\n') }).toString();
    if (address.href.length > longestLink) {
      const long = document.getElementById('long-link');
      long.textContent = `A link to this run would be ${address.href.length} characters long, ` +
                         `too long for an address (${longestLink} at most).`;
      long.hidden = false;
      return;
    }
    const link = document.getElementById('link');
    link.href = address.href;
    link.hidden = false;
  }

  const turn = new MessageChannel();
  const heldBackTo = 4;  // ms, the least delay of a deeply nested timer
  const turnWaiters = [];
  turn.port1.onmessage = () => turnWaiters.shift()();

  module.page = {
    // The address's settings, whole: the module reads them with their length, so that a NUL in
    // one is refused with the rest of it rather than ending it.
    settings: { keys: params.get('keys') || '', speed: params.get('speed') || '',
                replay: params.get('replay') || '' },
    nextKey: () => keys.shift() || null,
    nextRequest: () => (requests.length ? requests.shift() : -1),
    // "mandala: paused at speed 200": the speed and the pause beside the program's name.
    // While a recording runs, ", recording" follows; the Record button says so (Stop).
    state(title) {
      const paused = title.includes(': paused');
      const recording = title.endsWith(', recording');
      speed.textContent = title.slice(title.indexOf(': ') + 2).replace(/, recording$/, '');
      pauseButton.textContent = paused ? 'Resume' : 'Pause';
      pauseButton.setAttribute('aria-pressed', paused ? 'true' : 'false');
      recordButton.textContent = recording ? 'Stop' : 'Record';
      recordButton.setAttribute('aria-pressed', recording ? 'true' : 'false');
    },
    // Timers set from timers nested a few deep are held back to at least 4 ms: a wait as long
    // as that resumes the module straight from its timer, a shorter one (or one ended early)
    // from a message, whose timers start unnested again.
    wait(ms, wake) {
      ++counts.turns;
      return new Promise((resolve) => {
        let timer = 0;
        let resumed = false;
        const resume = (fromTimer) => {
          if (resumed) return;
          resumed = true;
          clearTimeout(timer);
          wakeOnKey = null;
          if (fromTimer) {
            resolve();
            return;
          }
          turnWaiters.push(resolve);
          turn.port2.postMessage(0);
        };
        if (ms <= 0 || (wake && (keys.length || requests.length || recordingToggled))) {
          resume(false);
          return;
        }
        // Timers count whole milliseconds and cut the rest: a wait rounded down would wake
        // short of its end and be asked again and again for the fraction left.
        const whole = Math.ceil(ms);
        timer = setTimeout(() => resume(whole >= heldBackTo), whole);
        if (wake) wakeOnKey = () => resume(false);
      });
    },
    refresh: () => { ++counts.refreshes; },
    area: () => area,
    placeCanvas,
    paint,
    // Asked at every turn until a graphics picture has been shown and handed over.
    wantsShot: () => shotWanted,
    shot(taken) {
      shotWanted = false;
      lastShot = taken;
      const follow = clickWaiting;
      clickWaiting = false;
      shotReady = pngDataUrl(taken).then((url) => {
        shotLink.href = url;
        if (!follow) return;
        following = true;
        shotLink.click();
        following = false;
      });
    },
    wantsRecordingToggled() {
      const wanted = recordingToggled;
      recordingToggled = false;
      return wanted;
    },
    recordStart: () => recorder._dosvga_record_start() !== 0,
    // The program's frame, its bytes as they are, goes where the recorder keeps its own.
    recordShow(frame, at) {
      recorder.HEAPU8.set(frame, recorder._dosvga_record_frame());
      return recorder._dosvga_record_show(at) !== 0;
    },
    recordClose(end) {
      if (!recorder._dosvga_record_close(end)) return;
      offerRecording(recorder.FS.readFile('/recording.webp'));
      recorder.FS.unlink('/recording.webp');
    },
    console(byte) { consoleText.textContent += String.fromCharCode(byte); },
    problem: tell,
    replay(text) { replayText = text; },
    async ended(code) {
      for (const what of Object.keys(request)) document.getElementById(what).disabled = true;
      recordButton.disabled = true;
      escButton.disabled = true;  // nothing is left to take it
      performance.mark('dosvga-ended');
      ended = true;
      run.classList.add('ended');
      if (keyboard) keyboard.unlock();  // Esc leaves full screen now
      await shotReady;
      document.getElementById('loading').hidden = true;
      status.textContent = `exit ${code}`;
      document.title = `${name} — exit ${code}`;
      const again = document.getElementById('again');
      again.href = location.href;
      again.hidden = false;
      showLink();
    },
  };

  const script = document.createElement('script');
  script.src = `${name}.js`;
  script.onload = () => {
    performance.mark('dosvga-module-loaded');
    dosvgaModule(module);
  };
  document.body.append(script);
}

// The site is kept for use without the network, where the browser has service workers (not
// for a page opened as a file, nor one served insecurely but from this machine): once the
// gallery has loaded or a program shows its first picture, so that it never slows a start.
function keepForOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

// Where the page comes from, where the build says (its home, source and documentation).
function showProject() {
  const home = document.querySelector('meta[name=dosvga-project]')?.content ?? '';
  if (!/^https?:\/\//.test(home)) return;
  for (const line of document.querySelectorAll('.project')) {
    line.textContent = 'dosvga: its home, source and documentation at ';
    const link = document.createElement('a');
    link.href = home;
    link.textContent = home;
    line.append(link);
    line.hidden = false;
  }
}

showProject();
const params = new URLSearchParams(location.search);
const chosen = params.get('program');
const program = programs.find((known) => known.name === chosen);
if (location.protocol === 'file:') {
  // Browsers load no modules from files: the one thing to say is how to serve the page.
  document.getElementById('served').hidden = false;
} else if (!chosen) {
  showGallery();
  window.addEventListener('load', keepForOffline);
} else if (!program) {
  document.getElementById('gallery').hidden = false;
  document.querySelector('#gallery p').textContent = `There is no program "${chosen}".`;
  showGallery();
} else {
  runProgram(program, params);
}
