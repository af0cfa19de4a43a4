// The web page's costs, in headless chromium against the built site:
//   node tests/web/bench_page.mjs --site build-web/site [--fps-seconds 5] [--width W --height H]
// For each program: the bytes the browser downloads to start it (page, script, style, module)
// and the time from navigation to the first picture painted; mandala's whole run (navigation
// to its end, and from its module's script loaded to its end); firead's refreshes, new pictures
// and paints per second over a stretch of its run, with the processor time chromium used for it
// (all its processes together, in % of one core; compare host/window/window_pacing_bench).
import { parseArgs } from 'node:util';

import { Browser } from './devtools.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string' }, 'fps-seconds': { type: 'string', default: '5' },
  runs: { type: 'string', default: '3' },
  width: { type: 'string', default: '1024' }, height: { type: 'string', default: '768' },
} });

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mark = (name) => `performance.getEntriesByName('${name}')[0]?.startTime`;

const server = await serve(options.site);
const browser = await Browser.launch();
try {
  const starts = [];
  for (const program of ['firead', 'sineplot', 'sinetrail', 'mandala', 'xyshade']) {
    const firstPaint = [];
    let bytes = 0;
    for (let run = 0; run < Number(options.runs); ++run) {
      const page = await browser.newPage(1024, 768);
      await page.send('Network.enable');
      await page.send('Network.setCacheDisabled', { cacheDisabled: true });
      server.served.length = 0;
      await page.send('Page.navigate', { url: `${server.url}?program=${program}&keys=1000000:01` });
      await page.waitFor(`${mark('dosvga-first-paint')} !== undefined`, 60);
      firstPaint.push(await page.evaluate(mark('dosvga-first-paint')));
      bytes = server.served.reduce((sum, file) => sum + file.bytes, 0);
      await page.send('Page.close');
    }
    starts.push({ program, bytes, firstPaintMs: Math.round(median(firstPaint)) });
  }
  console.log('program    bytes to start   navigation to first picture (median ms)');
  for (const s of starts) {
    console.log(`${s.program.padEnd(10)} ${String(s.bytes).padStart(8)}         ${s.firstPaintMs}`);
  }

  const whole = [];
  const fromModule = [];
  for (let run = 0; run < Number(options.runs); ++run) {
    const page = await browser.newPage(1024, 768);
    await page.send('Page.navigate', { url: `${server.url}?program=mandala&speed=max` });
    await page.waitFor(`${mark('dosvga-ended')} !== undefined`, 120);
    const [ended, loaded] = await page.evaluate(`[${mark('dosvga-ended')}, ${mark('dosvga-module-loaded')}]`);
    whole.push(ended);
    fromModule.push(ended - loaded);
    await page.send('Page.close');
  }
  console.log(`mandala to its error 205: ${Math.round(median(whole))} ms from navigation, ` +
              `${Math.round(median(fromModule))} ms from its script loaded (median of ${whole.length})`);

  // firead's stretch in a page of the size asked for (1600 x 1200 and more: whole-number steps).
  const page = await browser.newPage(Number(options.width), Number(options.height));
  await page.send('Page.navigate', { url: `${server.url}?program=firead&keys=1000000:01` });
  await page.waitFor(`${mark('dosvga-first-paint')} !== undefined`, 60);
  const seconds = Number(options['fps-seconds']);
  const before = await page.evaluate('({ ...window.dosvgaCounts, at: performance.now() })');
  const cpuBefore = browser.cpuSeconds();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const cpuAfter = browser.cpuSeconds();
  const after = await page.evaluate('({ ...window.dosvgaCounts, at: performance.now() })');
  const elapsed = (after.at - before.at) / 1000;
  const rate = (count) => ((after[count] - before[count]) / elapsed).toFixed(2);
  console.log(`firead in ${options.width} x ${options.height}, over ${elapsed.toFixed(1)} s: ${rate('refreshes')} refreshes/s, ` +
              `${rate('pictures')} new pictures/s handed to the page, ${rate('paints')} paints/s, ` +
              `cpu ${((100 * (cpuAfter - cpuBefore)) / elapsed).toFixed(2)} % of one core`);
} finally {
  await browser.close();
  server.close();
}
