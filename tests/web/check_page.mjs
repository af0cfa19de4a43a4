// Looks at the page in headless chromium as a visitor meets it and reports what it saw as one
// JSON line of strings:
//   node check_page.mjs --site DIR --check loading|file|refused|phone|icon
//   node check_page.mjs --check recording --file PATH.webp
// loading: firead over a slow network, before its first picture and after it;
// file:    the page opened as a file;
// refused: a malformed key script, on a phone's screen;
// phone:   firead and the gallery on a 390 x 844 phone's screen;
// icon:    the page's icon as the browser gets it;
// recording: a recording served beside nothing else, as an <img> shows it and as the
//            browser's own image decoder reads its frames.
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
  .filter((part) => part.id && part.getClientRects().length > 0).map((part) => part.id).join(' ')`;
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
};

// A recording is served from its own directory.
const server = await serve(options.check === 'recording' ? dirname(resolve(options.file))
                                                         : options.site);
const browser = await Browser.launch();
try {
  process.stdout.write(JSON.stringify(await checks[options.check](browser, server)) + '\n');
} finally {
  await browser.close();
  server.close();
}
