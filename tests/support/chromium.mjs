// Headless Chromium for the page tests, driven over the DevTools protocol on
// a pipe with Node.js alone: finding the browser, one tab of a fixed size,
// scripts evaluated in it, and screenshots decoded to pixels.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// The browser: ORVANE_CHROMIUM, or chromium on PATH.
export function Find_Chromium() {
  if (process.env.ORVANE_CHROMIUM) return process.env.ORVANE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(folder, name);
      try { fs.accessSync(file, fs.constants.X_OK); return file; } catch {}
    }
  }
  return null;
}

// An 8-bit RGB or RGBA PNG, not interlaced, as Chromium's screenshots are.
export function Decode_Png(bytes) {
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
export class Browser {
  constructor(executable, profile, width, height) {
    const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', `--user-data-dir=${profile}`,
      '--remote-debugging-pipe', `--window-size=${width},${height}`, 'about:blank'];
    // Chromium refuses to start as root inside its sandbox.
    if (process.getuid?.() === 0) flags.unshift('--no-sandbox');
    this.width = width; this.height = height;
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
  // A new tab of the browser's size, at one CSS pixel a screen pixel; its
  // session id.
  async tab() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    await this.send('Emulation.setDeviceMetricsOverride',
      { width: this.width, height: this.height, deviceScaleFactor: 1, mobile: false }, sessionId);
    await this.send('Page.enable', {}, sessionId);
    return sessionId;
  }
  // Opens Url in the tab and waits for its load event.
  async navigate(session, url) {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.navigate', { url }, session);
    await loaded;
  }
  // Ends the browser and waits until it has, so that its profile can go:
  // asked to close, it ends its helper processes first; killed after 5 s.
  async close() {
    if (this.process.exitCode !== null || this.process.signalCode !== null) return;
    const ended = new Promise(done => this.process.once('exit', done));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
  }
}

// Evaluates a script in the page; its promise is awaited, its value returned.
export async function Evaluate(browser, session, script) {
  const answer = await browser.send('Runtime.evaluate',
    { expression: script, awaitPromise: true, returnByValue: true }, session);
  if (answer.exceptionDetails) throw new Error(`in the page: ${JSON.stringify(answer.exceptionDetails)}`);
  return answer.result.value;
}

// A script that waits in the page until every tile the view of the
// OpenSeadragon viewer Viewer needs is drawn; its value: the levels drawn.
export const Settled = (viewer = 'viewer') => `(async () => {
  // The view's own update first: until it ran, the item still says whether
  // the view before was loaded.
  for (let i = 0; i < 2; ++i) await new Promise(done => requestAnimationFrame(done));
  const deadline = Date.now() + 20000;
  for (;;) {
    const item = ${viewer}.world.getItemAt(0);
    if (item && item.getFullyLoaded()) break;
    if (Date.now() > deadline) throw new Error('the tiles never loaded');
    await new Promise(done => setTimeout(done, 50));
  }
  ${viewer}.forceRedraw();
  for (let i = 0; i < 3; ++i) await new Promise(done => requestAnimationFrame(done));
  return ${viewer}.world.getItemAt(0).getTilesToDraw().map(t => t.tile.level);
})()`;

export async function Screenshot(browser, session) {
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' }, session);
  return Decode_Png(Buffer.from(shot.data, 'base64'));
}

// A layer of noise of Side x Side cells in rows, the same at every run.
export function Noise_Layer(Side) {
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

// Compares a screenshot zoomed to Cell_Pixels screen pixels a cell with the
// cells of Layer (Side cells a side, in rows) around Spot, whose centre is
// at Centre on screen: each cell is a square centred on its place, and all
// but its outermost pixels must be the cell's gray exactly.
export function Compare_Cells(shot, Centre, Layer, Side, Spot, Cell_Pixels) {
  let wrong = 0, compared = 0, first = '';
  for (let dy = -20; dy <= 20; ++dy)
    for (let dx = -30; dx <= 30; ++dx) {
      const gray = Layer[(Spot.y + dy) * Side + Spot.x + dx];
      const cx = Math.round(Centre[0] + dx * Cell_Pixels), cy = Math.round(Centre[1] + dy * Cell_Pixels);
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
  return { wrong, compared, first };
}

// Moves the pointer over cells near Spot, whose centre is at Centre on a
// screen of Cell_Pixels pixels a cell, and checks that the page's element
// "cell" then says Expected(x, y) of each.
export async function Check_Cells_Told(browser, session, Spot, Centre, Cell_Pixels, check, Expected) {
  for (const [dx, dy] of [[0, 0], [5, -3], [-17, 11], [29, 19]]) {
    const x = Spot.x + dx, y = Spot.y + dy;
    await browser.send('Input.dispatchMouseEvent',
      { type: 'mouseMoved', x: Centre[0] + dx * Cell_Pixels, y: Centre[1] + dy * Cell_Pixels }, session);
    const told = await Evaluate(browser, session, `document.getElementById('cell').textContent`);
    check(told === Expected(x, y), `pointer: the page says "${told}", not "${Expected(x, y)}"`);
  }
}
