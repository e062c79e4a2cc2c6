// The pyramid page, as orvane-cli page writes it into a folder, opened from
// the disk in headless Chromium: with nothing
// named it offers a file picker and a drop zone; a pyramid file given to the
// picker shows at once, its home view drawn from its layers, zoomed to eight
// pixels a cell the screenshot holds the finest layer's cells, and the bar
// names the cell under the pointer and its gray. A file of no pyramid's size
// is told in the page, under its name shown as text.
//
//   node pyramid_page_local.mjs ORVANE_CLI   (exit 0 passed, 1 failed, 77 skipped)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, Evaluate, Find_Chromium } from '../support/chromium.mjs';
import { Make_Pyramid } from '../support/pyramid_files.mjs';
import { Bar, Check_Finest, Check_Home, Check_Pointer, Message } from './page_checks.mjs';

const Side = 1024;
const Width = 800, Height = 600;
const Spot = { x: 517, y: 300 };

const [cli] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

async function Choose(browser, session, file) {
  const { root } = await browser.send('DOM.getDocument', {}, session);
  const { nodeId } = await browser.send('DOM.querySelector', { nodeId: root.nodeId, selector: 'input[type=file]' }, session);
  await browser.send('DOM.setFileInputFiles', { files: [file], nodeId }, session);
}

async function main() {
  const chromium = Find_Chromium();
  if (!chromium) {
    console.log('SKIPPED: no chromium on PATH (apt-get install chromium, or set ORVANE_CHROMIUM)');
    return 77;
  }
  const work = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'orvane-pyramid-page-'));
  // The folder saves' locks go into a runtime folder of the test's own.
  process.env.XDG_RUNTIME_DIR = path.join(work, 'run');
  fs.mkdirSync(process.env.XDG_RUNTIME_DIR, { mode: 0o700 });
  let browser;
  try {
    const { cells, file } = Make_Pyramid(cli, work, 'noise', Side);
    const wrong = path.join(work, '<b>wrong<b>.PYR');
    fs.writeFileSync(wrong, Buffer.alloc(22));
    const site = path.join(work, 'site');
    fs.mkdirSync(site);
    execFileSync(cli, ['page', site], { stdio: 'ignore' });
    const before = fs.readdirSync(work).sort();

    browser = new Browser(chromium, path.join(work, 'profile'), Width, Height);
    const session = await browser.tab();
    await browser.navigate(session, 'file://' + path.join(site, 'pyramid.html'));
    const start = await Evaluate(browser, session, `(() => {
      const start = document.getElementById('start');
      return { shown: getComputedStyle(start).display !== 'none', pickers: document.querySelectorAll('input[type=file]').length,
               labels: start.querySelectorAll('label[for=choose]').length };
    })()`);
    check(start.shown && start.pickers === 1 && start.labels === 1,
      `nothing named: the drop zone ${start.shown ? 'shows' : 'is hidden'}, ${start.pickers} file pickers, ${start.labels} in it`);

    // Every one of the 16 pyramid sizes is known by its layer, up to a .32K's.
    const sizes = await Evaluate(browser, session, `(() => {
      const told = [];
      for (let k = 0, size = 0; k <= 15; ++k) size += 4 ** k, told.push(Pyramid_Layout.Layer_From_Size(size), Pyramid_Layout.Layer_From_Size(size + 1));
      return told;
    })()`);
    check(JSON.stringify(sizes) === JSON.stringify([...Array(16).keys()].flatMap(k => [k, -1])),
      `the layers told by the 16 sizes and one byte more: ${sizes}`);

    await Choose(browser, session, file);
    const home = await Check_Home(browser, session, cells, Side, check);
    let bar = await Bar(browser, session);
    check(bar.name === 'noise.PYR' && bar.side === `${Side} × ${Side} cells`, `bar: "${bar.name}", "${bar.side}"`);
    check(bar.layer === `layer ${home.level} of 10 on screen`, `home view: the bar says "${bar.layer}"`);
    check(bar.read > 0 && bar.read <= 512 * 1024, `home view: ${bar.read} bytes read`);

    const { centre } = await Check_Finest(browser, session, cells, Side, Spot, check);
    bar = await Bar(browser, session);
    check(bar.layer === 'layer 10 of 10 on screen', `zoomed: the bar says "${bar.layer}"`);
    await Check_Pointer(browser, session, cells, Side, Spot, centre, check);

    await Choose(browser, session, wrong);
    const message = await Message(browser, session);
    bar = await Bar(browser, session);
    check(message === 'Invalid Pyramid File Size (22 bytes)', `wrong size: the page says "${message}"`);
    check(bar.name === '<b>wrong<b>.PYR' && bar.name_elements === 0, `wrong size: the name shows as "${bar.name}"`);
    const blank = await Evaluate(browser, session, `Pyramid_Page.viewer.world.getItemCount()`);
    check(blank === 0, 'wrong size: the earlier pyramid stays on screen');

    // A file dropped on the page opens as one chosen does.
    await browser.send('Input.dispatchDragEvent', { type: 'dragEnter', x: 400, y: 300, data: { items: [], files: [file], dragOperationsMask: 1 } }, session);
    await browser.send('Input.dispatchDragEvent', { type: 'drop', x: 400, y: 300, data: { items: [], files: [file], dragOperationsMask: 1 } }, session);
    await Check_Home(browser, session, cells, Side, check);
    bar = await Bar(browser, session);
    check(bar.name === 'noise.PYR' && bar.message === '', `dropped: "${bar.name}", message "${bar.message}"`);

    check(JSON.stringify(fs.readdirSync(work).filter(n => n !== 'profile').sort()) === JSON.stringify(before),
      'the page wrote files beside the pyramid');
  } finally {
    if (browser) await browser.close();
    // The browser's helper processes may still be leaving its profile.
    fs.rmSync(work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
  for (const failure of failures) console.log('FAILED: ' + failure);
  if (!failures.length) console.log('passed: picker, home view, finest layer, pointer, wrong size, drop');
  return failures.length ? 1 : 0;
}

main().then(code => process.exit(code), error => { console.log('FAILED: ' + (error.stack || error)); process.exit(1); });
