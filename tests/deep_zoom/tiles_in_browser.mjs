// The page of orvane-cli tiles in a real browser: headless Chromium opens it
// straight from the disk, the home view shows the picture, and zoomed through
// OpenSeadragon's own API to eight screen pixels a cell at a known spot of the
// finest layer, the screenshot holds that layer's cells there as sharp squares.
// Chromium is driven over the DevTools protocol on a pipe, with Node.js alone.
//
//   node tiles_in_browser.mjs ORVANE_CLI     (exit 0 passed, 1 failed, 77 skipped)
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const Side = 1024;  // layers 0 to 10; 16 tiles in the finest
const Width = 800, Height = 600;
const Background = 0x20;  // the page's background gray
const Cell_Pixels = 8;
const Spot = { x: 517, y: 300 };  // a cell of the finest layer, inside tile (2, 1)

const [cli] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

// The browser: ORVANE_CHROMIUM, or chromium on PATH.
function Find_Chromium() {
  if (process.env.ORVANE_CHROMIUM) return process.env.ORVANE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      try { fs.accessSync(file, fs.constants.X_OK); return file; } catch {}
    }
  }
  return null;
}

// A layer of noise, the same at every run.
function Noise_Layer() {
  const cells = Buffer.alloc(Side * Side);
  let state = 0x9e3779b9;
  for (let i = 0; i < cells.length; ++i) {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    cells[i] = state & 0xff;
  }
  return cells;
}

// An 8-bit RGB or RGBA PNG, not interlaced, as Chromium's screenshots are.
function Decode_Png(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('not an 8-bit, non-interlaced PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  return { width, height, at: (x, y) => [0, 1, 2].map(k => pixels[y * stride + x * channels + k]) };
}

// The DevTools protocol over --remote-debugging-pipe: JSON messages ended by
// a NUL byte, commands on descriptor 3, answers and events on descriptor 4.
class Browser {
  constructor(executable, profile) {
    const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe', `--window-size=${Width},${Height}`, 'about:blank'];
    // Chromium refuses to start as root inside its sandbox.
    if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
    this.process = spawn(executable, flags, { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.next = 1; this.waiting = new Map(); this.listeners = []; this.pending = '';
    this.process.stdio[4].on('data', chunk => {
      const parts = (this.pending + chunk.toString('utf8')).split('\0');
      this.pending = parts.pop();
      for (const part of parts) this.receive(JSON.parse(part));
    });
  }
  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error))); else resolve(message.result);
    } else {
      this.listeners = this.listeners.filter(l => !(l.method === message.method && (l.resolve(message.params), true)));
    }
  }
  send(method, params = {}, sessionId) {
    const id = this.next++;
    this.process.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }
  event(method) { return new Promise(resolve => this.listeners.push({ method, resolve })); }
  // Ends the browser and waits until it has, so that its profile can go.
  close() {
    if (this.process.exitCode !== null || this.process.signalCode !== null) return Promise.resolve();
    const ended = new Promise(done => this.process.once('exit', done));
    this.process.kill();
    return ended;
  }
}

// Evaluates a script in the page; its promise is awaited, its value returned.
async function Evaluate(browser, session, script) {
  const answer = await browser.send('Runtime.evaluate',
    { expression: script, awaitPromise: true, returnByValue: true }, session);
  if (answer.exceptionDetails) throw new Error(`in the page: ${JSON.stringify(answer.exceptionDetails)}`);
  return answer.result.value;
}

// Waits in the page until every tile the view needs is drawn.
const Settled = `(async () => {
  const deadline = Date.now() + 20000;
  for (;;) {
    const item = viewer.world.getItemAt(0);
    if (item && item.getFullyLoaded()) break;
    if (Date.now() > deadline) throw new Error('the tiles never loaded');
    await new Promise(done => setTimeout(done, 50));
  }
  viewer.forceRedraw();
  for (let i = 0; i < 3; ++i) await new Promise(done => requestAnimationFrame(done));
  return viewer.world.getItemAt(0).getTilesToDraw().map(t => t.tile.level);
})()`;

async function Screenshot(browser, session) {
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' }, session);
  return Decode_Png(Buffer.from(shot.data, 'base64'));
}

async function main() {
  const chromium = Find_Chromium();
  if (!chromium) {
    console.log('SKIPPED: no chromium on PATH (apt-get install chromium, or set ORVANE_CHROMIUM)');
    return 77;
  }
  const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-browser-'));
  let browser;
  try {
    const layer = Noise_Layer();
    fs.writeFileSync(path.join(work, 'noise.1K'), layer);
    execFileSync(cli, ['convert', path.join(work, 'noise.1K')], { stdio: 'ignore' });
    fs.mkdirSync(path.join(work, 'view'));
    execFileSync(cli, ['tiles', path.join(work, 'noise.PYR'), path.join(work, 'view', 'noise.dzi')],
      { stdio: 'ignore' });

    browser = new Browser(chromium, path.join(work, 'profile'));
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    await browser.send('Emulation.setDeviceMetricsOverride',
      { width: Width, height: Height, deviceScaleFactor: 1, mobile: false }, sessionId);
    await browser.send('Page.enable', {}, sessionId);
    const loaded = browser.event('Page.loadEventFired');
    await browser.send('Page.navigate', { url: 'file://' + path.join(work, 'view', 'noise.html') }, sessionId);
    await loaded;

    // Home: the whole picture, in gray, on the page's background. Its middle
    // is sampled, clear of the buttons and the navigator in the corners.
    await Evaluate(browser, sessionId, Settled);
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

    // Zoomed in past the finest layer at the spot, which comes to the centre.
    const zoomed = await Evaluate(browser, sessionId, `(() => {
      const viewport = viewer.viewport;
      viewport.zoomTo(viewport.imageToViewportZoom(${Cell_Pixels}), null, true);
      viewport.panTo(viewport.imageToViewportCoordinates(${Spot.x} + 0.5, ${Spot.y} + 0.5), true);
      return true;
    })()`);
    check(zoomed, 'the zoom was refused');
    const drawn = await Evaluate(browser, sessionId, Settled);
    check(drawn.length > 0 && drawn.every(level => level === 10),
      `zoomed: the tiles drawn are of levels ${[...new Set(drawn)]}, not only of the finest, 10`);
    const centre = await Evaluate(browser, sessionId, `(() => {
      const p = viewer.world.getItemAt(0).imageToViewerElementCoordinates(
        new OpenSeadragon.Point(${Spot.x} + 0.5, ${Spot.y} + 0.5));
      return [p.x, p.y];
    })()`);
    const shot = await Screenshot(browser, sessionId);
    // Each cell is a square of 8 x 8 pixels centred on its place; all but its
    // outermost pixels must be the cell's gray exactly.
    let wrong = 0, compared = 0, first = '';
    for (let dy = -20; dy <= 20; ++dy)
      for (let dx = -30; dx <= 30; ++dx) {
        const gray = layer[(Spot.y + dy) * Side + Spot.x + dx];
        const cx = Math.round(centre[0] + dx * Cell_Pixels), cy = Math.round(centre[1] + dy * Cell_Pixels);
        for (let oy = -3; oy <= 2; ++oy)
          for (let ox = -3; ox <= 2; ++ox) {
            const pixel = shot.at(cx + ox, cy + oy);
            ++compared;
            if (pixel.some(v => v !== gray)) {
              if (!wrong) first = `cell (${Spot.x + dx}, ${Spot.y + dy}) is ${gray}, pixel (${cx + ox}, ${cy + oy}) is ${pixel}`;
              ++wrong;
            }
          }
      }
    check(wrong === 0, `zoomed: ${wrong} of ${compared} pixels are not their cell's gray; first: ${first}`);
    check(Math.abs(centre[0] - Width / 2) <= 1 && Math.abs(centre[1] - Height / 2) <= 1,
      `zoomed: the spot is at (${centre}), not at the centre`);
  } finally {
    if (browser) await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const failure of failures) console.log('FAILED: ' + failure);
  if (!failures.length) console.log('passed: home view and finest layer at 8 pixels a cell');
  return failures.length ? 1 : 0;
}

main().then(code => process.exit(code), error => { console.log('FAILED: ' + (error.stack || error)); process.exit(1); });
