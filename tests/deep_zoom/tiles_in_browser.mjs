// The page of orvane-cli tiles in a real browser: headless Chromium opens it
// straight from the disk, the home view shows the picture, and zoomed through
// OpenSeadragon's own API to eight screen pixels a cell at a known spot of the
// finest layer, the screenshot holds that layer's cells there as sharp squares.
// The page tells the layer on screen and the cell under the pointer; its gray
// too when the page comes from a web server (from the disk the browser hides
// the tile pictures' pixels from the page). Chromium is driven over the
// DevTools protocol on a pipe, with Node.js alone.
//
//   node tiles_in_browser.mjs ORVANE_CLI     (exit 0 passed, 1 failed, 77 skipped)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, Check_Cells_Told, Compare_Cells, Evaluate, Find_Chromium, Noise_Layer, Screenshot, Settled } from '../support/chromium.mjs';
import { Start_Server } from '../support/range_server.mjs';

const Side = 1024;  // layers 0 to 10; 16 tiles in the finest
const Width = 800, Height = 600;
const Background = 0x20;  // the page's background gray
const Cell_Pixels = 8;
const Spot = { x: 517, y: 300 };  // a cell of the finest layer, inside tile (2, 1)

const [cli] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

// Zooms in past the finest layer at the spot, which comes to the centre;
// returns the spot's centre on screen.
async function Zoom_To_Spot(browser, sessionId) {
  await Evaluate(browser, sessionId, `(() => {
    const viewport = viewer.viewport;
    viewport.zoomTo(viewport.imageToViewportZoom(${Cell_Pixels}), null, true);
    viewport.panTo(viewport.imageToViewportCoordinates(${Spot.x} + 0.5, ${Spot.y} + 0.5), true);
  })()`);
  const drawn = await Evaluate(browser, sessionId, Settled());
  check(drawn.length > 0 && drawn.every(level => level === 10),
    `zoomed: the tiles drawn are of levels ${[...new Set(drawn)]}, not only of the finest, 10`);
  const told = await Evaluate(browser, sessionId, `document.getElementById('layer').textContent`);
  check(told === 'layer 10 of 10 on screen', `zoomed: the page says "${told}"`);
  return Evaluate(browser, sessionId, `(() => {
    const p = viewer.world.getItemAt(0).imageToViewerElementCoordinates(
      new OpenSeadragon.Point(${Spot.x} + 0.5, ${Spot.y} + 0.5));
    return [p.x, p.y];
  })()`);
}

async function main() {
  const chromium = Find_Chromium();
  if (!chromium) {
    console.log('SKIPPED: no chromium on PATH (apt-get install chromium, or set ORVANE_CHROMIUM)');
    return 77;
  }
  const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-browser-'));
  // The folder saves' locks go into a runtime folder of the test's own.
  process.env.XDG_RUNTIME_DIR = path.join(work, 'run');
  fs.mkdirSync(process.env.XDG_RUNTIME_DIR, { mode: 0o700 });
  let browser, server;
  try {
    const layer = Noise_Layer(Side);
    fs.writeFileSync(path.join(work, 'noise.1K'), layer);
    execFileSync(cli, ['convert', path.join(work, 'noise.1K')], { stdio: 'ignore' });
    fs.mkdirSync(path.join(work, 'view'));
    execFileSync(cli, ['tiles', path.join(work, 'noise.PYR'), path.join(work, 'view', 'noise.dzi')],
      { stdio: 'ignore' });

    browser = new Browser(chromium, path.join(work, 'profile'), Width, Height);
    const sessionId = await browser.tab();
    await browser.navigate(sessionId, 'file://' + path.join(work, 'view', 'noise.html'));

    // Home: the whole picture, in gray, on the page's background. Its middle
    // is sampled, clear of the buttons and the navigator in the corners.
    await Evaluate(browser, sessionId, Settled());
    const home = await Screenshot(browser, sessionId);
    const corners = await Evaluate(browser, sessionId, `(() => {
      const item = viewer.world.getItemAt(0);
      const a = item.imageToViewerElementCoordinates(new OpenSeadragon.Point(0, 0));
      const b = item.imageToViewerElementCoordinates(new OpenSeadragon.Point(${Side}, ${Side}));
      return [a.x, a.y, b.x, b.y];
    })()`);
    const levels = new Set();
    let colour = 0;
    const [left, top, right, bottom] = corners, across = right - left, down = bottom - top;
    for (let y = Math.round(top + down / 4); y < top + down * 3 / 4; y += 2)
      for (let x = Math.round(left + across / 4); x < left + across * 3 / 4; x += 2) {
        const [r, g, b] = home.at(x, y);
        levels.add(r);
        if (r !== g || g !== b) ++colour;
      }
    check(levels.size > 100, `home view: ${levels.size} gray levels inside the picture, a blank view has 1`);
    check(colour === 0, `home view: ${colour} pixels not gray`);
    check(corners[2] - corners[0] > Width / 2, `home view: the picture is ${corners[2] - corners[0]} pixels wide`);
    check(home.at(2, Height - 3).every(v => v === Background), 'home view: no background beside the picture');

    const centre = await Zoom_To_Spot(browser, sessionId);
    const shot = await Screenshot(browser, sessionId);
    const { wrong, compared, first } = Compare_Cells(shot, centre, layer, Side, Spot, Cell_Pixels);
    check(wrong === 0, `zoomed: ${wrong} of ${compared} pixels are not their cell's gray; first: ${first}`);
    check(Math.abs(centre[0] - Width / 2) <= 1 && Math.abs(centre[1] - Height / 2) <= 1,
      `zoomed: the spot is at (${centre}), not at the centre`);
    await Check_Cells_Told(browser, sessionId, Spot, centre, Cell_Pixels, check,
      (x, y) => `cell ${x}, ${y}: gray hidden by the browser`);

    // The same page from a web server, where its tiles' grays may be read.
    server = await Start_Server({ '/view/': { folder: path.join(work, 'view'), mode: 'ranges' } });
    await browser.navigate(sessionId, `http://127.0.0.1:${server.port}/view/noise.html`);
    await Evaluate(browser, sessionId, Settled());
    const served = await Zoom_To_Spot(browser, sessionId);
    await Check_Cells_Told(browser, sessionId, Spot, served, Cell_Pixels, check,
      (x, y) => `cell ${x}, ${y}: gray ${layer[y * Side + x]}`);
  } finally {
    if (browser) await browser.close();
    if (server) await server.close();
    // The browser's helper processes may still be leaving its profile.
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  for (const failure of failures) console.log('FAILED: ' + failure);
  if (!failures.length) console.log('passed: home view, finest layer at 8 pixels a cell, the cell under the pointer');
  return failures.length ? 1 : 0;
}

main().then(code => process.exit(code), error => { console.log('FAILED: ' + (error.stack || error)); process.exit(1); });
