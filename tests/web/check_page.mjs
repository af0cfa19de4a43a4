// Looks at the page in headless chromium as a visitor meets it and reports what it saw as one
// JSON line of strings:
//   node check_page.mjs --site DIR --check loading|file|refused|phone|icon
//   node check_page.mjs --check recording --file PATH.webp
//   node check_page.mjs --check video --file PATH.mp4
// loading: firead over a slow network, before its first picture and after it;
// file:    the page opened as a file;
// refused: a malformed key script, on a phone's screen;
// phone:   firead and the gallery on a 390 x 844 phone's screen;
// touch:   firead on that phone: its help, and its bar before and after a tap on Esc ends it;
// keys-after-buttons: Esc pressed after a click on Faster, and after a tap on Slower;
// fullscreen: sineplot in full screen, and Esc once it has ended;
// project: the line on the project's home, in the gallery and a program's page, as built and
//          with a home set;
// offline: mandala run, then run again by a reload once the network is gone;
// install: the web app manifest as chromium reads it, and whether it could install the page;
// icon:    the page's icon as the browser gets it;
// recording: a recording served beside nothing else, as an <img> shows it and as the
//            browser's own image decoder reads its frames;
// video:   an MP4 recording served beside nothing else, as the browser's <video> plays it:
//          whether it can, its length and size, and a frame drawn from it.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { pathToFileURL } from 'node:url';
import { basename, dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { Browser } from './devtools.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string' }, check: { type: 'string' }, file: { type: 'string' },
} });

// The ids of the run page's parts that are shown, in the page's order.
const shownParts = `[...document.querySelectorAll('#run > *, #bar > *')]
  .filter((part) => part.id && part.getClientRects().length > 0 &&
                    getComputedStyle(part).visibility !== 'hidden')
  .map((part) => part.id).join(' ')`;
// Where each of the bar's parts is, and the smallest width and height of its buttons and links.
const barLayout = `[...document.querySelectorAll('#bar > *')].map((part) =>
  ((box) => [box.left, box.top, box.width, box.height].map(Math.round).join(','))(
    part.getBoundingClientRect())).join(' ')`;
const smallestControl = `((boxes) => Math.round(Math.min(...boxes.map((box) => box.width))) + 'x' +
  Math.round(Math.min(...boxes.map((box) => box.height))))(
  [...document.querySelectorAll('#bar button, #bar a')].map((part) => part.getBoundingClientRect()))`;
const ended = "/ — exit \\d+$/.test(document.title)";

// The middle of an element of the page, in CSS pixels.
function middleOf(page, id) {
  return page.evaluate(`((box) => [box.x + box.width / 2, box.y + box.height / 2])(
    document.getElementById('${id}').getBoundingClientRect())`);
}
async function click(page, id) {
  const [x, y] = await middleOf(page, id);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }
}
async function tap(page, id) {
  const [x, y] = await middleOf(page, id);
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// The title once the program has ended, or 'not ended' after `seconds`.
async function endTitle(page, seconds) {
  return page.waitFor(ended, seconds).then(() => page.evaluate('document.title'), () => 'not ended');
}
const pictureBox = `((box) => [box.left, box.top, box.right, box.bottom].map(Math.round).join(' '))(
  document.getElementById('screen').getBoundingClientRect())`;
const scrollSize = `document.documentElement.scrollWidth + 'x' + document.documentElement.scrollHeight`;

const checks = {
  async loading(browser, server) {
    const page = await browser.newPage(1024, 768);
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    // About 20 KB a second: the module takes seconds to arrive.
    await page.send('Network.emulateNetworkConditions', { offline: false, latency: 100,
      downloadThroughput: 20000, uploadThroughput: 20000 });
    await page.send('Page.navigate', { url: `${server.url}?program=firead&keys=1000000:01` });
    await page.waitFor("document.getElementById('run')?.hidden === false", 60);
    const before = await page.evaluate(`({
      status: document.getElementById('status').textContent,
      loading: document.getElementById('loading').getClientRects().length > 0
        ? document.getElementById('loading').textContent : '',
      title: document.title,
      paints: String(window.dosvgaCounts?.paints ?? 0),
    })`);
    await page.waitFor("window.dosvgaCounts?.paints > 0", 120);
    const after = await page.evaluate(`({
      status: document.getElementById('status').textContent,
      loading: String(document.getElementById('loading').getClientRects().length > 0),
      title: document.title,
    })`);
    return { statusBefore: before.status, loadingBefore: before.loading, titleBefore: before.title,
             paintsBefore: before.paints, statusAfter: after.status, loadingAfter: after.loading,
             titleAfter: after.title };
  },

  async file(browser) {
    const page = await browser.newPage(1024, 768);
    const url = pathToFileURL(join(resolve(options.site), 'index.html'));
    url.search = '?program=firead';
    await page.send('Page.navigate', { url: url.href });
    await page.waitFor("document.readyState === 'complete'", 30);
    return page.evaluate(`({
      shown: [...document.body.children].filter((part) => part.getClientRects().length > 0)
        .map((part) => part.id).join(' '),
      text: document.getElementById('served').textContent.replace(/\\s+/g, ' ').trim(),
    })`);
  },

  async refused(browser, server) {
    const page = await browser.newPage(390, 844, { phone: true });
    await page.send('Page.navigate', { url: `${server.url}?program=firead&keys=400:1` });
    await page.waitFor("/ — exit \\d+$/.test(document.title)", 60);
    return page.evaluate(`({
      title: document.title,
      shown: ${shownParts},
      problem: document.getElementById('problem').textContent,
      problemTop: String(Math.round(document.getElementById('problem').getBoundingClientRect().top)),
      back: [...document.querySelectorAll('#refusal a')].map((a) => a.getAttribute('href') + ' ' +
        a.textContent).join(', '),
      scroll: ${scrollSize},
    })`);
  },

  async phone(browser, server) {
    const page = await browser.newPage(390, 844, { phone: true });
    await page.send('Page.navigate', { url: `${server.url}?program=firead&keys=1000000:01` });
    await page.waitFor("window.dosvgaCounts?.paints > 0", 60);
    const run = await page.evaluate(`({ scroll: ${scrollSize}, picture: ${pictureBox},
      view: innerWidth + 'x' + innerHeight, shown: ${shownParts} })`);
    await page.send('Page.navigate', { url: server.url });
    await page.waitFor("document.querySelectorAll('#programs li').length === 5", 30);
    const gallery = await page.evaluate(scrollSize);
    return { runScroll: run.scroll, picture: run.picture, view: run.view, shown: run.shown,
             galleryScroll: gallery };
  },

  async touch(browser, server) {
    const page = await browser.newPage(390, 844, { phone: true });
    await page.send('Page.navigate', { url: `${server.url}?program=firead` });
    await page.waitFor("document.getElementById('screen')?.matches(':focus')", 60);
    const running = await page.evaluate(`({ help: document.getElementById('help').innerText,
      bar: ${barLayout}, smallest: ${smallestControl} })`);
    await tap(page, 'esc');
    const title = await endTitle(page, 20);
    return { help: running.help, smallest: running.smallest, barRunning: running.bar,
             barEnded: await page.evaluate(barLayout), title };
  },

  async 'keys-after-buttons'(browser, server) {
    const report = {};
    for (const [way, button, phone] of [['click', 'faster', false], ['tap', 'slower', true]]) {
      const page = await browser.newPage(phone ? 390 : 1024, phone ? 844 : 768, { phone });
      await page.send('Page.navigate', { url: `${server.url}?program=firead` });
      await page.waitFor("document.getElementById('screen')?.matches(':focus')", 60);
      await (way === 'click' ? click : tap)(page, button);
      await new Promise((resolve) => setTimeout(resolve, 200));
      await page.press('Escape', 'Escape', 27);
      report[`${way}-${button}`] = await endTitle(page, 10);
      await page.send('Page.close');
    }
    return report;
  },

  async fullscreen(browser, server) {
    const page = await browser.newPage(1024, 768);
    await page.send('Page.navigate', { url: `${server.url}?program=sineplot` });
    await page.waitFor("document.getElementById('screen')?.matches(':focus')", 60);
    await click(page, 'fullscreen');
    await page.waitFor('document.fullscreenElement !== null', 10);
    const title = await endTitle(page, 120);
    const atEnd = await page.evaluate(`((bar) => ({ full: String(document.fullscreenElement !== null),
      bar: String(!!document.fullscreenElement?.contains(bar) && bar.getClientRects().length > 0) }))(
      document.getElementById('bar'))`);
    await page.press('Escape', 'Escape', 27);
    const left = await page.waitFor('document.fullscreenElement === null', 5)
      .then(() => 'true', () => 'false');
    const bar = await page.evaluate(`((box) => String(box.height > 0 && box.bottom <= innerHeight))(
      document.getElementById('bar').getBoundingClientRect())`);
    return { title, fullAtEnd: atEnd.full, barAtEnd: atEnd.bar, leftAfterEsc: left,
             barAfterEsc: bar };
  },

  async project(browser, server) {
    const lines = `[...document.querySelectorAll('.project')].filter((line) =>
      line.getClientRects().length > 0).map((line) => line.textContent + ' ' +
      [...line.querySelectorAll('a')].map((a) => a.href).join(' ')).join('|')`;
    const report = {};
    // As built, then with a home set in the start page.
    const dir = mkdtempSync(join(tmpdir(), 'dosvga-project-'));
    const start = join(dir, 'index.html');
    writeFileSync(start, readFileSync(join(options.site, 'index.html'), 'utf8').replace(
      /(<meta name="dosvga-project" content=")[^"]*/, '$1https://dosvga.example/home'));
    const withHome = await serve(options.site, { '/index.html': start, '/': start });
    try {
      for (const [name, at] of [['built', server], ['set', withHome]]) {
        const page = await browser.newPage(1024, 768);
        for (const [where, query] of [['Gallery', ''], ['Program', '?program=xyshade']]) {
          await page.send('Page.navigate', { url: at.url + query });
          await page.waitFor("document.readyState === 'complete'", 30);
          await page.waitFor(query ? "document.getElementById('run').hidden === false"
                                   : "document.querySelectorAll('#programs li').length === 5", 30);
          report[`${name}${where}`] = await page.evaluate(lines);
        }
        report[`${name}Home`] = await page.evaluate(
          "document.querySelector('meta[name=dosvga-project]').content");
        await page.send('Page.close');
      }
    } finally {
      withHome.close();
      rmSync(dir, { recursive: true, force: true });
    }
    return report;
  },

  async offline(browser, server) {
    const page = await browser.newPage(1024, 768);
    // What the run showed: its title, its console and a hash of its canvas and its Picture.
    const ran = `(async () => {
      const hash = (bytes) => bytes.reduce((h, b) => Math.imul(h ^ b, 16777619) >>> 0, 2166136261);
      const screen = document.getElementById('screen');
      const pixels = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      return document.title + '|' + document.getElementById('console').textContent + '|' +
        screen.width + 'x' + screen.height + ' ' + hash(pixels) + '|' +
        hash(new TextEncoder().encode(document.getElementById('shot').href));
    })()`;
    await page.send('Page.navigate', { url: `${server.url}?program=mandala&speed=max` });
    await page.waitFor(ended, 120);
    await page.waitFor("document.getElementById('shot').href.startsWith('data:')", 30);
    const online = await page.evaluate(ran);
    const kept = await page.waitFor('navigator.serviceWorker?.controller?.state === "activated"', 30)
      .then(() => 'true', () => 'false');
    // No network at all: DevTools' offline, and the server gone.
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0,
      downloadThroughput: -1, uploadThroughput: -1 });
    await server.close();
    await page.send('Page.reload');
    const again = await page.waitFor(ended, 120).then(async () => {
      await page.waitFor("document.getElementById('shot').href.startsWith('data:')", 30);
      return page.evaluate(ran);
    }, () => page.evaluate('document.title + "|" + document.body.innerText.slice(0, 200)'));
    return { online, offline: again, kept };
  },

  async install(browser, server) {
    const page = await browser.newPage(1024, 768);
    await page.send('Page.navigate', { url: server.url });
    await page.waitFor("document.readyState === 'complete'", 30);
    const { url, errors, manifest } = await page.send('Page.getAppManifest');
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    return { manifest: url ? url.slice(server.url.length) : '',
             errors: [...errors.map((error) => error.message),
                      ...installabilityErrors.map((error) => error.errorId)].join('; '),
             name: manifest?.name ?? '', display: manifest?.display ?? '',
             start: manifest?.startUrl?.slice(server.url.length - 1) ?? '',
             icons: String(manifest?.icons?.length ?? 0) };
  },

  async icon(browser, server) {
    const page = await browser.newPage(1024, 768);
    await page.send('Page.navigate', { url: server.url });
    await page.waitFor("document.readyState === 'complete'", 30);
    return page.evaluate(`(async () => {
      const link = document.querySelector('link[rel~=icon]');
      if (!link) return { icon: '' };
      const got = await fetch(link.href);
      const body = await got.text();
      return { icon: link.getAttribute('href'), status: String(got.status),
               type: got.headers.get('content-type') || '', svg: String(body.includes('<svg')) };
    })()`);
  },

  async recording(browser, server) {
    const page = await browser.newPage(1024, 768);
    // The file opened by itself: the browser shows it in an <img> of its own.
    await page.send('Page.navigate', { url: server.url + encodeURIComponent(basename(options.file)) });
    await page.waitFor("document.readyState === 'complete' && document.images.length === 1", 30);
    return page.evaluate(`(async () => {
      const img = document.images[0];
      await img.decode();
      const data = await (await fetch(img.src)).arrayBuffer();
      const decoder = new ImageDecoder({ data, type: 'image/webp' });
      await decoder.tracks.ready;
      await decoder.completed;
      const track = decoder.tracks.selectedTrack;
      let microseconds = 0;
      for (let i = 0; i < track.frameCount; ++i) {
        const { image } = await decoder.decode({ frameIndex: i });
        microseconds += image.duration;
        image.close();
      }
      return { natural: img.naturalWidth + 'x' + img.naturalHeight,
               animated: String(track.animated), frames: String(track.frameCount),
               milliseconds: String(Math.round(microseconds / 1000)) };
    })()`);
  },

  async video(browser, server) {
    const page = await browser.newPage(1024, 768);
    // The file opened by itself, its player replaced by a <video> of the page's own, as a page
    // that shows the file has.
    await page.send('Page.navigate', { url: server.url + encodeURIComponent(basename(options.file)) });
    await page.waitFor("document.readyState === 'complete' && !!document.querySelector('video')", 30);
    return page.evaluate(`(async () => {
      document.querySelector('video').remove();
      const video = document.createElement('video');
      video.muted = true;
      video.src = ${JSON.stringify(encodeURIComponent(basename(options.file)))};
      document.body.append(video);
      const can = video.canPlayType('video/mp4; codecs="avc1.640032"');
      const ready = await Promise.race([
        new Promise((done) => {
          if (video.readyState >= 2) done('yes');
          video.addEventListener('loadeddata', () => done('yes'));
          video.addEventListener('error', () => done('error ' + video.error.code));
        }),
        new Promise((done) => setTimeout(() => done('timed out'), 20000))]);
      if (ready !== 'yes') return { canPlay: can, loaded: ready };
      // Played to a frame near its end (the server takes no ranges, so there is no seeking).
      await video.play();
      await new Promise((done) => {
        const look = (now, frame) => {
          if (frame.mediaTime >= video.duration - 0.5) done();
          else video.requestVideoFrameCallback(look);
        };
        video.requestVideoFrameCallback(look);
      });
      video.pause();
      const canvas = document.createElement('canvas');
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      const context = canvas.getContext('2d');
      context.drawImage(video, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let lit = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 96) ++lit;
      }
      return { canPlay: can, loaded: ready, size: video.videoWidth + 'x' + video.videoHeight,
               milliseconds: String(Math.round(video.duration * 1000)),
               litShare: String(Math.round(100 * lit / (pixels.length / 4))) };
    })()`);
  },
};

// A recording is served from its own directory.
const server = await serve(['recording', 'video'].includes(options.check)
  ? dirname(resolve(options.file)) : options.site);
const browser = await Browser.launch();
try {
  process.stdout.write(JSON.stringify(await checks[options.check](browser, server)) + '\n');
} finally {
  await browser.close();
  server.close();
}
