// Times the pyramid page in headless Chromium against the page of
// `orvane-cli tiles`, for the same pyramids (".16K" and ".32K" of random
// cells): files written beforehand, seconds and bytes until the home view is
// fully drawn, and until a jump to a spot of the finest layer (8 screen
// pixels a cell) is, each from the disk (file://) and over loopback HTTP
// from a server that answers ranges. Every round opens a new tab, so that
// nothing is in OpenSeadragon's cache; the page reads past the browser's
// cache; the pyramid files are in the page cache, as a just-made pyramid is.
// Prints medians and maxima of the rounds.
//
//   node bench/pyramid_page.mjs BUILD_DIR [SIDE...]   (default: build 16384 32768;
//                                                    ROUNDS=N, SPOTS=N, WINDOW=WIDTHxHEIGHT)
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, Evaluate, Find_Chromium } from '../tests/support/chromium.mjs';
import { Start_Server } from '../tests/support/range_server.mjs';

const [build = 'build', ...sides_given] = process.argv.slice(2);
const sides = sides_given.length ? sides_given.map(Number) : [16384, 32768];
const rounds = Number(process.env.ROUNDS || 5), spots = Number(process.env.SPOTS || 8);
const [Width, Height] = (process.env.WINDOW || '1280x800').split('x').map(Number);
const Extensions = { 16384: '.16K', 32768: '.32K' };
const cli = path.resolve(build, 'apps/orvane-cli/orvane-cli');
const page_folder = path.dirname(cli);

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = values => Math.max(...values);

// In the page: the milliseconds from Since (a performance.now() value, or
// the navigation's start) until the view's tiles are all loaded and drawn.
const Drawn = (viewer, since) => `(async () => {
  const frame = () => new Promise(done => requestAnimationFrame(done));
  // The view's own update first: until it ran, the item still says whether
  // the view before was loaded.
  await frame();
  await frame();
  for (let i = 0; i < 2000; ++i) {
    const item = ${viewer}.world.getItemAt(0);
    if (item && item.getFullyLoaded()) break;
    await frame();
  }
  await frame();
  return performance.now() - (${since});
})()`;

const Jump = (viewer, spot) => `(() => {
  const viewport = ${viewer}.viewport;
  window.Jumped = performance.now();
  viewport.zoomTo(viewport.imageToViewportZoom(8), null, true);
  viewport.panTo(viewport.imageToViewportCoordinates(${spot.x} + 0.5, ${spot.y} + 0.5), true);
})()`;

// Tiles the tiles page loaded, as level/x_y, to size them on the disk:
// listened for once its script made the viewer, before any tile comes.
const Tiles_Loaded_Hook = `addEventListener('DOMContentLoaded', () => {
  window.Loaded = [];
  if (window.viewer) viewer.addHandler('tile-loaded', e => Loaded.push(e.tile.level + '/' + e.tile.x + '_' + e.tile.y));
})`;

function Random_Spots(side, count, seed) {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
  return Array.from({ length: count }, () => ({ x: Math.floor(next() * side), y: Math.floor(next() * side) }));
}

async function Measure(browser, { url, viewer, choose, bytes, side, round }) {
  const session = await browser.tab();
  const result = { home_ms: 0, home_bytes: 0, zoom_ms: [], zoom_bytes: [] };
  await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: Tiles_Loaded_Hook }, session);
  await browser.navigate(session, url);
  if (choose) {
    await Evaluate(browser, session, `document.getElementById('choose').addEventListener('change', () => window.Chosen = performance.now(), { capture: true })`);
    const { root } = await browser.send('DOM.getDocument', {}, session);
    const { nodeId } = await browser.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#choose' }, session);
    await browser.send('DOM.setFileInputFiles', { files: [choose], nodeId }, session);
    await Evaluate(browser, session, `(async () => { while (!window.Chosen) await new Promise(done => setTimeout(done, 1)); })()`);
    result.home_ms = await Evaluate(browser, session, Drawn(viewer, 'window.Chosen'));
  } else {
    result.home_ms = await Evaluate(browser, session, Drawn(viewer, '0'));
  }
  result.home_bytes = await bytes(session);
  for (const spot of Random_Spots(side, spots, 17 + round)) {
    const before = await bytes(session);
    await Evaluate(browser, session, Jump(viewer, spot));
    result.zoom_ms.push(await Evaluate(browser, session, Drawn(viewer, 'window.Jumped')));
    result.zoom_bytes.push(await bytes(session) - before);
  }
  await browser.send('Page.close', {}, session).catch(() => {});
  return result;
}

function Report(label, results) {
  const home = results.map(r => r.home_ms), zoom = results.flatMap(r => r.zoom_ms);
  const home_bytes = results.map(r => r.home_bytes), zoom_bytes = results.flatMap(r => r.zoom_bytes);
  const kib = b => (b / 1024).toFixed(0);
  console.log(`${label.padEnd(34)} home ${median(home).toFixed(0).padStart(5)} ms (max ${max(home).toFixed(0).padStart(5)}), ` +
    `${kib(median(home_bytes)).padStart(6)} KiB (max ${kib(max(home_bytes))}) | zoom ${median(zoom).toFixed(0).padStart(5)} ms ` +
    `(max ${max(zoom).toFixed(0).padStart(5)}), ${kib(median(zoom_bytes)).padStart(6)} KiB (max ${kib(max(zoom_bytes))})`);
}

function Folder_Size(folder) {
  let files = 0, bytes = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true, recursive: true }))
    if (entry.isFile()) ++files, bytes += fs.statSync(path.join(entry.parentPath ?? entry.path, entry.name)).size;
  return { files, bytes };
}

async function main() {
  const chromium = Find_Chromium();
  if (!chromium) throw new Error('no chromium on PATH');
  const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-page-bench-'));
  let browser, server;
  try {
    console.log(`${os.cpus().length} cores, load ${os.loadavg().map(l => l.toFixed(1)).join(' ')}; window ${Width} x ${Height}; ` +
      `${rounds} rounds, ${spots} spots each`);
    server = await Start_Server({ '/page/': { folder: page_folder, mode: 'ranges' }, '/data/': { folder: work, mode: 'ranges' } });
    const served = (prefix, part) => async () => server.log.filter(e => e.path.startsWith(prefix) && e.path.includes(part)).reduce((t, e) => t + e.sent, 0);
    browser = new Browser(chromium, path.join(work, 'profile'), Width, Height);
    for (const side of sides) {
      const name = `random${side}`, layer = path.join(work, name + Extensions[side]);
      const chunk = Buffer.alloc(64 << 20), out = fs.openSync(layer, 'w');
      for (let left = side * side; left > 0; left -= chunk.length) fs.writeSync(out, crypto.randomFillSync(chunk), 0, Math.min(left, chunk.length));
      fs.closeSync(out);
      execFileSync(cli, ['convert', layer], { stdio: 'ignore' });
      fs.rmSync(layer);
      const pyramid = path.join(work, name + '.PYR');
      const tiles_folder = path.join(work, `tiles${side}`);
      fs.mkdirSync(tiles_folder);
      const started = process.hrtime.bigint();
      execFileSync(cli, ['tiles', pyramid, path.join(tiles_folder, name + '.dzi')], { stdio: 'ignore' });
      const tiles_ms = Number(process.hrtime.bigint() - started) / 1e6;
      const written = Folder_Size(tiles_folder);
      console.log(`\n${Extensions[side]} (${fs.statSync(pyramid).size} bytes): orvane-cli tiles ${tiles_ms.toFixed(0)} ms, ` +
        `${written.files} files, ${(written.bytes / 1048576).toFixed(0)} MiB written; the pyramid page: 0 files`);
      const tile_bytes = async session => {
        const loaded = await Evaluate(browser, session, 'Loaded');
        return loaded.reduce((t, key) => t + fs.statSync(path.join(tiles_folder, name + '_files', key + '.png')).size, 0);
      };
      const page_bytes = async session => Evaluate(browser, session, `Number(document.getElementById('read').dataset.bytes)`);
      const runs = [
        ['pyramid page, local file', { url: 'file://' + path.join(page_folder, 'pyramid.html'), viewer: 'Pyramid_Page.viewer', choose: pyramid, bytes: page_bytes }],
        ['pyramid page, HTTP ranges', { url: `http://127.0.0.1:${server.port}/page/pyramid.html#../data/${name}.PYR`, viewer: 'Pyramid_Page.viewer', bytes: served('/data/', '.PYR') }],
        ['tiles page, file://', { url: 'file://' + path.join(tiles_folder, name + '.html'), viewer: 'viewer', bytes: tile_bytes }],
        ['tiles page, HTTP', { url: `http://127.0.0.1:${server.port}/data/tiles${side}/${name}.html`, viewer: 'viewer', bytes: served('/data/tiles', '_files/') }],
      ];
      for (const [label, run] of runs) {
        const results = [];
        await Measure(browser, { ...run, side, round: -1 });  // warm-up
        for (let round = 0; round < rounds; ++round) {
          server.log.length = 0;
          results.push(await Measure(browser, { ...run, side, round }));
        }
        Report(label, results);
      }
      fs.rmSync(tiles_folder, { recursive: true });
      fs.rmSync(pyramid);
    }
  } finally {
    if (browser) await browser.close();
    if (server) await server.close();
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

main().catch(error => { console.error(error.stack || error); process.exit(1); });
