// Runs one program in the page in headless chromium and reports the run as one JSON line:
//   node run_page.mjs --site DIR --program NAME [--keys K] [--speed N] [--shot FILE]
//                     [--press-esc] [--shot-while-running FILE] [--page-picture FILE]
//                     [--requests LIST] [--replay TEXT] [--canvas FILE] [--resize WxH]
//                     [--recording FILE] [--timeout SECONDS] [--search SETTINGS]
// --requests makes the speed's requests in turn once the picture is shown, each a button
// clicked (slower, pause, step, faster, record) or a key pressed on the picture (ctrl+F11,
// Pause, ctrl+F6, ...) or a number of milliseconds waited, and reports what the page says of
// the speed after each, in `speeds`, and what the Record button says, in `records`;
// --recording writes the recording the page last downloaded (Record / Stop) to FILE;
// --replay gives the page a run to give again (replay=, as its "Link to this run" does), and the
// report says where that link leads (`link`) or why there is none (`longLink`);
// --press-esc presses Esc through the browser once the picture is shown and has the focus;
// --shot-while-running first clicks the Picture link and writes the picture it gets to FILE;
// --resize gives the page another size once the first picture is shown, and goes on once the
// picture is placed anew;
// --canvas writes the canvas's pixels at the end to FILE: "W H\n", then W x H RGBA pixels;
// --search adds settings to the address as they are written ("speed=200%00junk").
import { writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { Browser } from './devtools.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string' }, program: { type: 'string' }, keys: { type: 'string' },
  speed: { type: 'string' }, shot: { type: 'string' }, 'press-esc': { type: 'boolean' },
  requests: { type: 'string' }, replay: { type: 'string' }, canvas: { type: 'string' },
  resize: { type: 'string' }, recording: { type: 'string' },
  'page-picture': { type: 'string' }, search: { type: 'string' }, 'shot-while-running': { type: 'string' }, timeout: { type: 'string', default: '120' },
  width: { type: 'string', default: '1024' }, height: { type: 'string', default: '768' },
} });

const server = await serve(options.site);
const browser = await Browser.launch();
try {
  const page = await browser.newPage(Number(options.width), Number(options.height));
  const address = new URL(server.url);
  address.searchParams.set('program', options.program);
  if (options.keys !== undefined) address.searchParams.set('keys', options.keys);
  if (options.speed !== undefined) address.searchParams.set('speed', options.speed);
  if (options.replay !== undefined) address.searchParams.set('replay', options.replay);
  if (options.search !== undefined) address.search += `&${options.search}`;
  const started = Date.now();
  await page.send('Page.navigate', { url: address.href });
  const timeout = Number(options.timeout);
  if (options.resize) {
    await page.waitFor('window.dosvgaCounts?.paints > 0', timeout);
    const placed = "document.getElementById('screen').dataset.placed";
    const before = await page.evaluate(placed);
    const [width, height] = options.resize.split('x').map(Number);
    await page.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: 1, mobile: false });
    // The picture placed anew, unless the program ended first.
    await page.waitFor(`${placed} !== '${before}' || / — exit \\d+$/.test(document.title)`,
                       timeout);
  }
  const speeds = [];
  const records = [];  // what the Record button says after each request
  if (options.requests) {
    await page.waitFor("document.getElementById('screen')?.matches(':focus')", timeout);
    if (options.recording) await browser.send('Browser.setDownloadBehavior', { behavior: 'deny' });
    for (const request of options.requests.split(',')) {
      if (/^\d+$/.test(request)) {
        await new Promise((resolve) => setTimeout(resolve, Number(request)));
        continue;
      }
      if (request.startsWith('ctrl+') || request === 'Pause') {
        const code = request.replace('ctrl+', '');
        const modifiers = request.startsWith('ctrl+') ? 2 : 0;
        for (const type of ['keyDown', 'keyUp']) {
          await page.send('Input.dispatchKeyEvent', { type, code, key: code, modifiers });
        }
      } else {
        await page.evaluate(`document.getElementById('${request}').click()`);
      }
      await new Promise((resolve) => setTimeout(resolve, 150));
      speeds.push(await page.evaluate("document.getElementById('speed').textContent"));
      records.push(await page.evaluate("document.getElementById('record').textContent"));
    }
  }
  if (options['press-esc']) {
    await page.waitFor("document.getElementById('screen')?.matches(':focus')", timeout);
    if (options['shot-while-running']) {
      await browser.send('Browser.setDownloadBehavior', { behavior: 'deny' });
      await page.evaluate("document.getElementById('shot').click()");
      await page.waitFor("document.getElementById('shot').href.startsWith('data:')", timeout);
      const url = await page.evaluate("document.getElementById('shot').href");
      writeFileSync(options['shot-while-running'], Buffer.from(url.split(',')[1], 'base64'));
    }
    await page.press('Escape', 'Escape', 27);
  }
  await page.waitFor("/ — exit \\d+$/.test(document.title)", timeout);
  const seconds = (Date.now() - started) / 1000;
  const report = await page.evaluate(`({
    title: document.title,
    status: document.getElementById('status').textContent,
    console: document.getElementById('console').textContent,
    problem: document.getElementById('problem').textContent,
    shot: document.getElementById('shot').href,
    download: document.getElementById('shot').download,
    placed: ((screen) => screen.dataset.placed + ' ' + screen.dataset.exact)(
      document.getElementById('screen')),
    escOffered: String(!document.getElementById('esc').disabled),
    link: document.getElementById('link').hidden ? '' : document.getElementById('link').href,
    longLink: document.getElementById('long-link').textContent,
  })`);
  if (options.shot && report.shot.startsWith('data:image/png;base64,')) {
    writeFileSync(options.shot, Buffer.from(report.shot.split(',')[1], 'base64'));
  }
  if (options.canvas) {
    const { width, height, rgba } = await page.evaluate(`((screen) => {
      const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      let binary = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      }
      return { width: screen.width, height: screen.height, rgba: btoa(binary) };
    })(document.getElementById('screen'))`);
    writeFileSync(options.canvas, Buffer.concat([Buffer.from(`${width} ${height}\n`),
                                                 Buffer.from(rgba, 'base64')]));
  }
  if (options['page-picture']) {
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(options['page-picture'], Buffer.from(data, 'base64'));
  }
  if (options.recording) {
    const recorded = await page.evaluate(`((link) => link.href.startsWith('blob:') ?
      fetch(link.href).then((got) => got.arrayBuffer()).then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
          binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(binary);
      }) : '')(document.getElementById('recording'))`);
    writeFileSync(options.recording, Buffer.from(recorded, 'base64'));
    report.recordingName = await page.evaluate("document.getElementById('recording').download");
  }
  delete report.shot;
  report.seconds = seconds;
  report.speeds = speeds.join('|');
  report.records = records.join('|');
  process.stdout.write(JSON.stringify(report) + '\n');
} finally {
  await browser.close();
  server.close();
}
