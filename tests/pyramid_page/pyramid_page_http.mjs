// The pyramid page over HTTP in headless Chromium, from a server of the
// test's own on 127.0.0.1 that answers byte ranges, with a ".16K" pyramid
// (341 MiB) beside it: every request for the pyramid is a range, the home
// view reads a few hundred KiB, zoomed into the finest layer only the tiles
// in view are read, and reads the view has left are cancelled. A server
// that ignores Range or answers another range, a file of no pyramid's size,
// a missing file, a server of another origin that allows no reading, no
// server at all, a server whose body runs on past the range, and one that
// never answers, on opening or on a tile: each is told in the page, which
// stops reading at once (the whole file, or more than a range, is never
// sent) and says "opening…" no more.
//
//   node pyramid_page_http.mjs ORVANE_CLI PAGE_FOLDER   (exit 0 passed, 1 failed, 77 skipped)
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Browser, Evaluate, Find_Chromium } from '../support/chromium.mjs';
import { Make_Pyramid } from '../support/pyramid_files.mjs';
import { Start_Server } from '../support/range_server.mjs';
import { Bar, Check_Finest, Check_Home, Check_Pointer, Message, Settle } from './page_checks.mjs';

const Side = 16384, Finest = 14;
const Width = 800, Height = 600;
const Spot = { x: 9001, y: 4242 };
const Far = [{ x: 3000, y: 3000 }, { x: 13000, y: 12000 }];  // no tile of layer 10 on holds both
const Delay = 600;  // ms the slow server holds each answer back
const KiB = 1024;
const Wait = 2;  // s the page waits for an answer in the failure cases
// Bytes a server sending without end may get out on one request before the
// page stops it: a few of its chunks, where a page that reads on takes all
// the server's 64 MiB.
const Endless_Sent = 16 * 1024 * KiB;

const [cli, page_folder] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const Layer_Start = k => (4 ** k - 1) / 3;

// The tile of the pyramid a range of it is, or null when it is none.
function Tile_Of(start, length) {
  for (let k = 0; k <= Finest; ++k) {
    if (start !== Layer_Start(k) && k <= 8) continue;
    if (k <= 8) return length === 4 ** k ? { level: k, x: 0, y: 0 } : null;
    const offset = start - Layer_Start(k);
    if (offset < 0 || offset >= 4 ** k || offset % 65536 || length !== 65536) continue;
    let m = offset / 65536, x = 0, y = 0;
    for (let bit = 1; m; bit *= 2, m = Math.floor(m / 4)) {
      if (m & 1) x += bit;
      if (m & 2) y += bit;
    }
    return { level: k, x, y };
  }
  return null;
}

// The rectangle of the finest layer the view shows, in cells.
const View_Area = (browser, session) => Evaluate(browser, session, `(() => {
  const viewport = Pyramid_Page.viewer.viewport;
  const r = viewport.viewportToImageRectangle(viewport.getBounds(true));
  return { left: r.x, top: r.y, right: r.x + r.width, bottom: r.y + r.height };
})()`);

function In_View(tile, area) {
  const span = 256 * 2 ** (Finest - tile.level);
  return tile.x * span < area.right && area.left < (tile.x + 1) * span &&
         tile.y * span < area.bottom && area.top < (tile.y + 1) * span;
}

const Pyramid_Requests = log => log.filter(e => e.path.endsWith('.PYR'));
const Sum = entries => entries.reduce((total, e) => total + e.sent, 0);

async function Show(browser, session, address) {
  await Evaluate(browser, session, `location.hash = ${JSON.stringify(address)}`);
}

async function main() {
  const chromium = Find_Chromium();
  if (!chromium) {
    console.log('SKIPPED: no chromium on PATH (apt-get install chromium, or set ORVANE_CHROMIUM)');
    return 77;
  }
  const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-pyramid-http-'));
  const data = path.join(work, 'data');
  fs.mkdirSync(data);
  let browser, server, other;
  try {
    const { cells } = Make_Pyramid(cli, data, 'noise', Side);
    fs.writeFileSync(path.join(data, 'wrong.PYR'), Buffer.alloc(22));
    const before = fs.readdirSync(data).sort();
    const page = { folder: path.resolve(page_folder), mode: 'ranges' };
    server = await Start_Server({ '/page/': page, '/data/': { folder: data, mode: 'ranges' },
      '/plain/': { folder: data, mode: 'whole' }, '/slow/': { folder: data, mode: 'slow' },
      '/to-end/': { folder: data, mode: 'to_end' },
      '/endless/': { folder: data, mode: 'endless' }, '/endless-tiles/': { folder: data, mode: 'endless', opens: true },
      '/silent/': { folder: data, mode: 'silent' }, '/silent-tiles/': { folder: data, mode: 'silent', opens: true } },
      Delay);
    // Another origin, which sends no Access-Control-Allow-Origin.
    other = await Start_Server({ '/data/': { folder: data, mode: 'ranges' } });
    const closed = await new Promise(done => {
      const probe = net.createServer().listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => done(port)); });
    });

    browser = new Browser(chromium, path.join(work, 'profile'), Width, Height);
    const session = await browser.tab();
    await browser.navigate(session, `http://127.0.0.1:${server.port}/page/pyramid.html#../data/noise.PYR`);

    // Home: the picture from its coarse layers, by ranges only.
    await Check_Home(browser, session, cells, Side, check);
    let bar = await Bar(browser, session);
    let reads = Pyramid_Requests(server.log);
    check(bar.name === 'noise.PYR' && bar.side === `${Side} × ${Side} cells`, `bar: "${bar.name}", "${bar.side}"`);
    check(reads.length > 0 && reads.every(e => e.range && e.status === 206 && e.method === 'GET'),
      `home view: requests not of a range: ${JSON.stringify(reads.filter(e => !e.range || e.status !== 206))}`);
    check(Sum(reads) <= 512 * KiB, `home view: ${Sum(reads)} bytes of the pyramid sent`);
    check(Sum(reads) === bar.read, `home view: the server sent ${Sum(reads)} bytes, the page counts ${bar.read}`);

    // Zoomed to the finest layer: tiles in view only, one range each.
    server.log.length = 0;
    const { centre } = await Check_Finest(browser, session, cells, Side, Spot, check);
    const area = await View_Area(browser, session);
    reads = Pyramid_Requests(server.log);
    const tiles = reads.map(e => Tile_Of(e.start, e.length));
    check(reads.length > 0 && tiles.every(t => t && In_View(t, area)),
      `zoomed: ranges not of a tile in view: ${JSON.stringify(reads.filter((e, i) => !tiles[i] || !In_View(tiles[i], area)))}`);
    check(tiles.some(t => t && t.level === Finest), 'zoomed: no tile of the finest layer read');
    check(Sum(reads) <= 2048 * KiB, `zoomed: ${Sum(reads)} bytes sent`);
    await Check_Pointer(browser, session, cells, Side, Spot, centre, check);

    // From a slow server: leaving a spot for a far one cancels its reads.
    await Show(browser, session, '../slow/noise.PYR');
    await Evaluate(browser, session, `(async () => {
      const from = () => Pyramid_Page.viewer.world.getItemAt(0)?.source.bytes.url.pathname;
      for (let i = 0; i < 200 && from() !== '/slow/noise.PYR'; ++i) await new Promise(done => setTimeout(done, 50));
    })()`);
    await Settle(browser, session);
    server.log.length = 0;
    const jump = async spot => Evaluate(browser, session, `(() => {
      const viewport = Pyramid_Page.viewer.viewport;
      viewport.zoomTo(viewport.imageToViewportZoom(8), null, true);
      viewport.panTo(viewport.imageToViewportCoordinates(${spot.x}, ${spot.y}), true);
    })()`);
    await jump(Far[0]);
    await new Promise(done => setTimeout(done, Delay / 3));
    const left = Date.now();
    await jump(Far[1]);
    await Settle(browser, session);
    const last = await View_Area(browser, session);
    reads = Pyramid_Requests(server.log);
    const first_spot = reads.filter(e => e.time < left && Tile_Of(e.start, e.length)?.level >= 10);
    check(first_spot.length > 0, 'far spots: no read for the first spot');
    check(first_spot.every(e => e.aborted && e.sent === 0),
      `far spots: reads for the first spot not cancelled: ${JSON.stringify(first_spot.filter(e => !e.aborted))}`);
    check(reads.filter(e => e.time >= left).every(e => In_View(Tile_Of(e.start, e.length), last)),
      'far spots: tiles read after the move that are not in view');
    bar = await Bar(browser, session);
    check(bar.message === '', `far spots: the page says "${bar.message}"`);

    // What the page tells of each failure, from a page that waits Wait
    // seconds for an answer: whether the pyramid opened (a tile's read
    // failed) or not (then nothing stays on screen, and neither does
    // "opening…").
    await browser.navigate(session, `http://127.0.0.1:${server.port}/page/pyramid.html?wait=${Wait}`);
    const no_answer = m => m.includes(`No answer from the server of`) && m.includes(`in ${Wait} s`);
    const more = m => m.includes('sent more than the');
    const told = [
      ['../plain/noise.PYR', false, m => m.includes('ignores Range requests') && m.includes(`${Layer_Start(Finest + 1)} bytes`)],
      ['../to-end/noise.PYR', false, m => m.includes(`answered bytes 0-${Layer_Start(Finest + 1) - 1}/`) && m.includes('where bytes 0-0 were asked for')],
      ['../data/wrong.PYR', false, m => m === 'Invalid Pyramid File Size (22 bytes)'],
      ['../data/missing.PYR', false, m => m.startsWith('Not found (404)')],
      [`http://127.0.0.1:${other.port}/data/noise.PYR`, false, m => m.includes('(CORS)')],
      [`http://127.0.0.1:${closed}/noise.PYR`, false, m => m.includes('network failure')],
      ['../endless/noise.PYR', false, m => more(m) && m.includes('bytes asked for (bytes 0-0)')],
      ['../endless-tiles/noise.PYR', true, m => more(m) && /bytes asked for \(bytes [1-9]/.test(m)],
      ['../silent/noise.PYR', false, no_answer],
      ['../silent-tiles/noise.PYR', true, no_answer],
    ];
    for (const [address, opens, expected] of told) {
      await Evaluate(browser, session, `document.getElementById('message').hidden = true`);
      await Show(browser, session, address);
      const message = await Message(browser, session);
      check(expected(message), `${address}: the page says "${message}"`);
      const items = await Evaluate(browser, session, `Pyramid_Page.viewer.world.getItemCount()`);
      check(items === (opens ? 1 : 0), `${address}: ${items} pyramids on screen`);
      bar = await Bar(browser, session);
      const side = opens ? `${Side} × ${Side} cells` : '';
      check(bar.side === side, `${address}: the bar says "${bar.side}" beside the name, not "${side}"`);
    }
    // The servers that send more than asked for got to send a little only,
    // and the requests that got no answer were given up: each failed tile
    // makes the view ask for another, so the last once a wait has passed
    // with no new request.
    await new Promise(done => setTimeout(done, 300));
    for (const end = Date.now() + 60000; Date.now() < end;) {
      const quiet = Math.max(...server.log.map(e => e.time)) + Wait * 1000 + 500 - Date.now();
      if (quiet <= 0) break;
      await new Promise(done => setTimeout(done, quiet));
    }
    for (const prefix of ['/plain/', '/to-end/']) {
      const whole = server.log.filter(e => e.path.startsWith(prefix));
      check(whole.length === 1 && whole[0].aborted && whole[0].sent < 64 * 1024 * KiB,
        `${prefix}: ${JSON.stringify(whole)}`);
    }
    for (const prefix of ['/endless/', '/endless-tiles/', '/silent/', '/silent-tiles/']) {
      const opens = prefix.endsWith('-tiles/');
      const faults = server.log.filter(e => e.path.startsWith(prefix) && !(opens && e.range === 'bytes=0-0'));
      const kept = faults.filter(e => !e.aborted || e.sent > Endless_Sent);
      check(faults.length > 0 && kept.length === 0, `${prefix}: of ${faults.length} requests, not given up in time: ${JSON.stringify(kept)}`);
    }
    check(JSON.stringify(fs.readdirSync(data).sort()) === JSON.stringify(before), 'the page wrote files');
  } finally {
    if (browser) await browser.close();
    if (server) await server.close();
    if (other) await other.close();
    // The browser's helper processes may still be leaving its profile.
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  for (const failure of failures) console.log('FAILED: ' + failure);
  if (!failures.length) console.log('passed: ranges only, home view, finest layer, cancelled reads, failures told');
  return failures.length ? 1 : 0;
}

main().then(code => process.exit(code), error => { console.log('FAILED: ' + (error.stack || error)); process.exit(1); });
