// The web page's costs, in headless chromium against one built site or more, side by side:
//   node tests/web/bench_page.mjs --site build-web/site [--site OTHER/site] [--seconds 5]
//                                 [--rounds 3] [--costs-only] [--program NAME]...
// For each site: the bytes the browser downloads to start each program (page, script, style,
// module) and the time from navigation to its first picture; mandala's whole run (navigation to
// its end, and from its module's script loaded to its end). Then, in rounds that take each site
// in turn, the processor time of all of chromium's processes while a program runs in a page of
// 1024 x 768 and in one where the picture is a whole-number enlargement, each held against the
// browser's floor (floor_page.html): a bare page that puts a changing picture of the program's
// size, at the same place and size, as often as the program refreshes. The ratio page / floor
// is the page's cost beyond what any page showing that picture pays.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { Browser } from './devtools.mjs';
import { serve } from './static_server.mjs';

const { values: options } = parseArgs({ options: {
  site: { type: 'string', multiple: true }, seconds: { type: 'string', default: '5' },
  runs: { type: 'string', default: '3' }, rounds: { type: 'string', default: '3' },
  'costs-only': { type: 'boolean' }, program: { type: 'string', multiple: true },
} });

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mark = (name) => `performance.getEntriesByName('${name}')[0]?.startTime`;
const pause = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// The programs whose costs are held against the floor, their pictures' sizes, and a page size
// for each where its picture is a whole-number enlargement.
// --program picks some of them.
const costed = [
  { program: 'firead', picture: [320, 200], whole: [1700, 1320] },
  { program: 'sinetrail', picture: [640, 480], whole: [1400, 1100] },
  { program: 'mandala', picture: [320, 200], whole: [1700, 1320] },
  // Mostly its wait for Esc after the last pixel (about 3 s in), where nothing changes.
  { program: 'xyshade', picture: [640, 480], whole: [1400, 1100] },
].filter(({ program }) => !options.program || options.program.includes(program));

const floorFile = join(dirname(fileURLToPath(import.meta.url)), 'floor_page.html');

// A page that takes everything from the server, not from the site's service worker.
async function newPage(width, height) {
  const page = await browser.newPage(width, height);
  await page.send('Network.enable');
  await page.send('Network.setBypassServiceWorker', { bypass: true });
  return page;
}
const sites = options.site;
const servers = await Promise.all(sites.map((site) => serve(site, { '/floor.html': floorFile })));
const browser = await Browser.launch();

async function starts(server) {
  const lines = [];
  for (const program of ['firead', 'sineplot', 'sinetrail', 'mandala', 'xyshade']) {
    const firstPaint = [];
    let bytes = 0;
    for (let run = 0; run < Number(options.runs); ++run) {
      const page = await newPage(1024, 768);
      await page.send('Network.setCacheDisabled', { cacheDisabled: true });
      server.served.length = 0;
      await page.send('Page.navigate', { url: `${server.url}?program=${program}&keys=1000000:01` });
      await page.waitFor(`${mark('dosvga-first-paint')} !== undefined`, 60);
      firstPaint.push(await page.evaluate(mark('dosvga-first-paint')));
      bytes = server.served.reduce((sum, file) => sum + file.bytes, 0);
      await page.send('Page.close');
    }
    lines.push(`${program.padEnd(10)} ${String(bytes).padStart(8)}         ` +
               `${Math.round(median(firstPaint))}`);
  }
  const whole = [];
  const fromModule = [];
  for (let run = 0; run < Number(options.runs); ++run) {
    const page = await newPage(1024, 768);
    await page.send('Page.navigate', { url: `${server.url}?program=mandala&speed=max` });
    await page.waitFor(`${mark('dosvga-ended')} !== undefined`, 120);
    const [ended, loaded] =
      await page.evaluate(`[${mark('dosvga-ended')}, ${mark('dosvga-module-loaded')}]`);
    whole.push(ended);
    fromModule.push(ended - loaded);
    await page.send('Page.close');
  }
  console.log('program    bytes to start   navigation to first picture (median ms)');
  for (const line of lines) console.log(line);
  console.log(`mandala to its error 205: ${Math.round(median(whole))} ms from navigation, ` +
              `${Math.round(median(fromModule))} ms from its script loaded ` +
              `(median of ${whole.length})`);
}

// Processor time in % of one core while `page` runs for the bench's seconds, with what
// `counts` (an expression) reports per second over the same stretch.
async function measure(page, counts) {
  await pause(1);  // past the start
  const before = await page.evaluate(`({ ...${counts}, at: performance.now() })`);
  const cpuBefore = browser.cpuSeconds();
  await pause(Number(options.seconds));
  const cpuAfter = browser.cpuSeconds();
  const after = await page.evaluate(`({ ...${counts}, at: performance.now() })`);
  const elapsed = (after.at - before.at) / 1000;
  const rates = {};
  for (const name of Object.keys(after)) {
    if (name !== 'at') rates[name] = (after[name] - before[name]) / elapsed;
  }
  return { cpu: (100 * (cpuAfter - cpuBefore)) / elapsed, rates };
}

// The page's cost for one program in a page of one size, and the floor's at its picture's
// place and size.
async function pageAgainstFloor(server, { program, picture }, [width, height]) {
  const page = await newPage(width, height);
  await page.send('Page.navigate', { url: `${server.url}?program=${program}&keys=1000000:01` });
  await page.waitFor(`${mark('dosvga-first-paint')} !== undefined`, 60);
  const shown = await measure(page, 'window.dosvgaCounts');
  const place = await page.evaluate(`((screen) => {
    const box = screen.getBoundingClientRect();
    return { width: ${picture[0]}, height: ${picture[1]}, left: box.left, top: box.top,
             cssWidth: box.width, cssHeight: box.height, whole: screen.dataset.exact === 'yes' ? 1 : 0 };
  })(document.getElementById('screen'))`);
  await page.send('Page.close');
  const floorPage = await newPage(width, height);
  const address = new URL('floor.html', server.url);
  for (const [name, value] of Object.entries(place)) address.searchParams.set(name, value);
  address.searchParams.set('rate', shown.rates.refreshes.toFixed(3));
  await floorPage.send('Page.navigate', { url: address.href });
  await floorPage.waitFor('window.floorCounts?.puts > 0', 30);
  const floor = await measure(floorPage, 'window.floorCounts');
  await floorPage.send('Page.close');
  return { shown, floor, whole: place.whole === 1 };
}

try {
  if (!options['costs-only']) {
    for (const [at, server] of servers.entries()) {
      console.log(`== ${sites[at]}`);
      await starts(server);
    }
  }
  const results = new Map();  // "site|program|size" -> [{ shown, floor, whole }]
  for (let round = 0; round < Number(options.rounds); ++round) {
    for (const program of costed) {
      for (const size of [[1024, 768], program.whole]) {
        for (const [at, server] of servers.entries()) {
          const key = `${at}|${program.program}|${size.join('x')}`;
          if (!results.has(key)) results.set(key, []);
          results.get(key).push(await pageAgainstFloor(server, program, size));
        }
      }
    }
  }
  console.log(`\nprocessor time, % of one core (median of ${options.rounds} rounds of ` +
              `${options.seconds} s): page / floor`);
  for (const [key, runs] of results) {
    const [at, program, size] = key.split('|');
    const ratio = median(runs.map((run) => run.shown.cpu / run.floor.cpu));
    const rates = runs[0].shown.rates;
    console.log(`${sites[at]}  ${program.padEnd(9)} ${size.padEnd(9)} ` +
                `${runs[0].whole ? 'whole' : 'blend'}  page ${median(runs.map((run) => run.shown.cpu)).toFixed(2)}  ` +
                `floor ${median(runs.map((run) => run.floor.cpu)).toFixed(2)}  ratio ${ratio.toFixed(2)}  ` +
                `(${rates.refreshes.toFixed(1)} refreshes/s, ${rates.pictures.toFixed(1)} pictures/s, ` +
                `${rates.paints.toFixed(1)} paints/s` +
                (rates.turns === undefined ? ')' : `, ${rates.turns.toFixed(1)} turns/s)`));
  }
} finally {
  await browser.close();
  for (const server of servers) server.close();
}
