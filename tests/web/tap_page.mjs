// Taps Esc in the page, run after run, and reports how each run ended as one JSON line:
//   node tap_page.mjs --site DIR --program NAME --way WAY [--speed N] [--tries N] [--at-once N]
// WAY is how the tap is made, press and release with nothing between them:
//   keys          a key event pair sent to the picture, as a keyboard sends it
//   button-enter  Enter on the Esc button, which has the focus
//   button-click  the Esc button's click() called by the page's own script
//   button-mouse  a mouse press and release on the Esc button
// Each run is its own tab; `at-once` of them run side by side.
import { parseArgs } from 'node:util';

import { Browser } from './devtools.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string' }, program: { type: 'string' }, way: { type: 'string' },
  speed: { type: 'string' }, tries: { type: 'string', default: '20' },
  'at-once': { type: 'string', default: '4' }, timeout: { type: 'string', default: '60' },
} });

async function keyPair(page, code, key, keyCode, text) {
  for (const type of ['keyDown', 'keyUp']) {
    await page.send('Input.dispatchKeyEvent', { type, code, key, windowsVirtualKeyCode: keyCode,
      nativeVirtualKeyCode: keyCode, ...(type === 'keyDown' && text ? { text } : {}) });
  }
}

const taps = {
  keys: (page) => keyPair(page, 'Escape', 'Escape', 27),
  'button-enter': async (page) => {
    await page.evaluate("document.getElementById('esc').focus()");
    await keyPair(page, 'Enter', 'Enter', 13, '\r');
  },
  'button-click': (page) => page.evaluate("document.getElementById('esc').click()"),
  'button-mouse': async (page) => {
    const [x, y] = await page.evaluate(`((box) => [box.x + box.width / 2, box.y + box.height / 2])(
      document.getElementById('esc').getBoundingClientRect())`);
    for (const type of ['mousePressed', 'mouseReleased']) {
      await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    }
  },
};

const tap = taps[options.way];
if (!tap) throw new Error(`no way to tap called ${options.way}`);
const timeout = Number(options.timeout);
const server = await serve(options.site);
const browser = await Browser.launch();
try {
  const address = new URL(server.url);
  address.searchParams.set('program', options.program);
  if (options.speed !== undefined) address.searchParams.set('speed', options.speed);
  // One run: the program started, its picture shown with the focus, one tap, its end.
  async function run() {
    const page = await browser.newPage(800, 600);
    await page.send('Page.navigate', { url: address.href });
    await page.waitFor("document.getElementById('screen')?.matches(':focus')", timeout);
    await tap(page);
    try {
      await page.waitFor("/ — exit \\d+$/.test(document.title)", 10);
      return await page.evaluate('document.title');
    } catch {
      return 'not ended';
    } finally {
      await page.send('Page.close').catch(() => {});
    }
  }
  const ends = [];
  const tries = Number(options.tries);
  let started = 0;
  async function worker() {
    while (started < tries) {
      ++started;
      ends.push(await run());
    }
  }
  await Promise.all(Array.from({ length: Number(options['at-once']) }, worker));
  process.stdout.write(JSON.stringify({ ends }) + '\n');
} finally {
  await browser.close();
  server.close();
}
