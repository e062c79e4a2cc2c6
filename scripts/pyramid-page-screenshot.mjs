// Makes the README's picture of the pyramid page: the sample picture.2K,
// converted, chosen in the page that `orvane-cli page` writes, zoomed in on
// a spot with the pointer over a cell, in headless Chromium, into
// docs/screenshots/pyramid-page.png.
//
//   node scripts/pyramid-page-screenshot.mjs [BUILD_DIR]   (default: build)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, Evaluate, Find_Chromium, Settled } from '../tests/support/chromium.mjs';

const build = path.resolve(process.argv[2] || 'build');
const cli = path.join(build, 'apps/orvane-cli/orvane-cli');
const output = path.resolve('docs/screenshots/pyramid-page.png');
const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-page-screenshot-'));
let browser;
try {
  execFileSync(path.join(build, 'tools/orvane-samples'), [work], { stdio: 'ignore' });
  execFileSync(cli, ['convert', path.join(work, 'picture.2K')], { stdio: 'ignore' });
  fs.mkdirSync(path.join(work, 'site'));
  execFileSync(cli, ['page', path.join(work, 'site')], { stdio: 'ignore' });
  browser = new Browser(Find_Chromium(), path.join(work, 'profile'), 800, 600);
  const session = await browser.tab();
  await browser.navigate(session, 'file://' + path.join(work, 'site/pyramid.html'));
  const { root } = await browser.send('DOM.getDocument', {}, session);
  const { nodeId } = await browser.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#choose' }, session);
  await browser.send('DOM.setFileInputFiles', { files: [path.join(work, 'picture.PYR')], nodeId }, session);
  await Evaluate(browser, session, Settled('Pyramid_Page.viewer'));
  await Evaluate(browser, session, `(() => {
    const viewport = Pyramid_Page.viewer.viewport;
    viewport.zoomTo(viewport.imageToViewportZoom(2), null, true);
    viewport.panTo(viewport.imageToViewportCoordinates(1380, 480), true);
  })()`);
  await Evaluate(browser, session, Settled('Pyramid_Page.viewer'));
  await browser.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 180, y: 220 }, session);
  const shot = await browser.send('Page.captureScreenshot', { format: 'png' }, session);
  fs.mkdirSync(path.dirname(output), { recursive: true });
  fs.writeFileSync(output, Buffer.from(shot.data, 'base64'));
  console.log('Written: docs/screenshots/pyramid-page.png');
} finally {
  if (browser) await browser.close();
  fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
}
