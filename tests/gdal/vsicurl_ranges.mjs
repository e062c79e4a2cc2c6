// A pyramid served over loopback HTTP by a server that answers byte ranges,
// opened through GDAL's /vsicurl/: opening reads no more than one small range
// of it, and one 256 x 256 block of any layer reads its own 64 KiB run (or
// the rest of it beyond what the open read) in at most two requests of at
// most 128 KiB in all, with GDAL's 16 KiB chunks and with 64 KiB ones; the
// block's cells are those read from the disk.
//
//   node vsicurl_ranges.mjs ORVANE_CLI READ_BLOCK_PY   (GDAL_DRIVER_PATH names the plugin's folder)
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { Make_Pyramid } from '../support/pyramid_files.mjs';
import { Start_Server } from '../support/range_server.mjs';

const [cli, read_block] = process.argv.slice(2);
const run = promisify(execFile);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const KiB = 1024;

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvane-vsicurl-'));
const server = await Start_Server({ '/p/': { folder, mode: 'ranges' } });
try {
  Make_Pyramid(cli, folder, 'noise', 1024);  // layer 10: 4 x 4 blocks
  const url = `/vsicurl/http://127.0.0.1:${server.port}/p/noise.PYR`;
  // GDAL's own Python, not whichever comes first on PATH; no proxy between
  // it and the server, and no listing of the folder.
  const env = { ...process.env, GDAL_DISABLE_READDIR_ON_OPEN: 'EMPTY_DIR', NO_PROXY: '127.0.0.1' };
  for (const name of ['http_proxy', 'HTTP_PROXY', 'https_proxy', 'HTTPS_PROXY', 'ALL_PROXY', 'all_proxy'])
    delete env[name];
  const python = (args, chunk) =>
    run('/usr/bin/python3', [read_block, ...args], { env: chunk ? { ...env, CPL_VSIL_CURL_CHUNK_SIZE: String(chunk) } : env });
  const requests = () => server.log.splice(0).map(e => ({ ...e, text: `${e.method} ${e.path} ${e.range}` }));
  const Length = e => e.method === 'HEAD' ? 0 : e.length;

  // Blocks: [overview, x, y, start of its run in the file].
  const Start = k => (4 ** k - 1) / 3;
  const blocks = [[-1, 0, 0, Start(10)], [-1, 3, 1, Start(10) + 65536 * 7], [-1, 2, 3, Start(10) + 65536 * 14],
                  [0, 1, 1, Start(9) + 65536 * 3], [1, 0, 0, Start(8)], [2, 0, 0, Start(7)]];
  for (const chunk of [0, 64 * KiB]) {
    const label = chunk ? `chunks of ${chunk} bytes` : 'default chunks';
    await python([url], chunk);
    const open = requests();
    const gets = open.filter(e => e.method === 'GET');
    check(open.every(e => e.path === '/p/noise.PYR' && ['GET', 'HEAD'].includes(e.method)),
          `${label}: opening asked for more than the file: ${open.map(e => e.text)}`);
    check(gets.length <= 1 && gets.every(e => e.range && e.length <= Math.max(chunk, 16 * KiB)),
          `${label}: opening read more than one small range: ${open.map(e => e.text)}`);

    for (const [overview, x, y, start] of blocks) {
      const what = `${label}, block (${x}, ${y}) of image ${overview}`;
      const out = path.join(folder, 'block');
      await python([url, overview, x, y, out], chunk);
      const log = requests();
      const opening = log.slice(0, open.length);
      check(opening.map(e => e.text).join() === open.map(e => e.text).join(),
            `${what}: opened otherwise: ${log.map(e => e.text)}`);
      const reads = log.slice(open.length);
      const bytes = reads.reduce((sum, e) => sum + Length(e), 0);
      check(reads.length <= 2 && reads.every(e => e.method === 'GET' && e.status === 206),
            `${what}: read in ${reads.length} requests: ${reads.map(e => e.text)}`);
      check(bytes <= 128 * KiB, `${what}: read ${bytes} bytes: ${reads.map(e => e.text)}`);
      const run_length = overview < 2 ? 65536 : 16384;
      // The head the open read is kept: the small layers' runs lie in it, or begin there.
      const got = log.filter(e => e.method === 'GET').map(e => [e.start, e.start + e.length]);
      const uncovered = [];
      for (const at of [...Array(run_length / 512).keys()].map(i => start + 512 * i).concat(start + run_length - 1))
        if (!got.some(([from, to]) => from <= at && at < to)) uncovered.push(at);
      check(!uncovered.length, `${what}: its run at ${start} was not all asked for: ${log.map(e => e.text)}`);
      const local = path.join(folder, 'local');
      await python([path.join(folder, 'noise.PYR'), overview, x, y, local]);
      check(fs.readFileSync(out).equals(fs.readFileSync(local)), `${what}: cells differ from the disk's`);
    }
  }
} finally {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
for (const failure of failures) console.error('FAIL:', failure);
process.exit(failures.length ? 1 : 0);
