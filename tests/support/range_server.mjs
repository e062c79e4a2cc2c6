// A small static web server on 127.0.0.1 for the page tests and benchmarks,
// which answers byte ranges as nginx or Apache do, and logs every request
// for a file so that a test can see what a page read.
//
// Each folder it serves is mounted under a prefix, with a way of answering:
//   ranges  206 with the range asked for, 200 with the whole file without one
//   whole   200 with the whole file always, as a server that ignores Range
//   slow    as ranges, each answer held back Delay milliseconds
//   to_end  206 from the range's start to the file's end, whatever its end
//   endless 206 with the range asked for in Content-Range, but a body of no
//           stated length that runs on past it (zeros at some 60 MiB/s, up
//           to Endless_Bytes or Endless_Time, whichever comes first)
//   silent  no answer at all: the request is held until the client leaves
// A mount with opens: true answers the first-byte read a page opens a file
// with (bytes=0-0) as ranges does, so that its faults meet the tile reads.
// A file outside the folders, or missing, is 404.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const Endless_Bytes = 64 * 1024 * 1024, Endless_Time = 15000;
const Types = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.png': 'image/png' };

// Zeros without a Content-Length, a chunk a millisecond at most (some
// 60 MiB/s), until the client leaves or the bounds are reached: a page that
// stops reading at once lets through a few chunks, one that reads on takes
// all. Its connection is not kept, or a browser that drops such an answer
// would read the rest away for a while (into no page's memory) to use the
// connection again, and what was sent would no longer tell when the page
// stopped reading.
function Send_Endless(answer, entry, headers) {
  delete headers['Content-Length'];
  headers['Connection'] = 'close';
  answer.writeHead(206, headers);
  const zeros = Buffer.alloc(65536), until = Date.now() + Endless_Time;
  const send = () => {
    if (answer.destroyed) return;
    if (entry.sent >= Endless_Bytes || Date.now() > until) return answer.end();
    entry.sent += zeros.length;
    const next = () => setTimeout(send, 1);
    if (answer.write(zeros)) next(); else answer.once('drain', next);
  };
  send();
}

// Mounts: { '/page/': { folder, mode }, ... }; Delay for the slow mode.
export function Start_Server(Mounts, Delay = 0) {
  const log = [];
  const server = http.createServer((request, answer) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const prefix = Object.keys(Mounts).find(p => url.pathname.startsWith(p));
    const entry = { path: url.pathname, method: request.method, range: request.headers.range || null,
                    status: 0, start: 0, length: 0, sent: 0, aborted: false, time: Date.now() };
    log.push(entry);
    answer.on('close', () => { entry.aborted = !answer.writableFinished; });
    const { folder, opens } = prefix ? Mounts[prefix] : {};
    const mode = opens && request.headers.range === 'bytes=0-0' ? 'ranges' : prefix && Mounts[prefix].mode;
    const file = prefix && path.join(folder, decodeURIComponent(url.pathname.slice(prefix.length)));
    let size = -1;
    try {
      if (file && file.startsWith(folder + path.sep)) size = fs.statSync(file).isFile() ? fs.statSync(file).size : -1;
    } catch {}
    if (size < 0) {
      entry.status = 404;
      answer.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const asked = mode !== 'whole' && /^bytes=(\d+)-(\d*)$/.exec(request.headers.range || '');
    let start = 0, end = size - 1;
    const headers = { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' };
    if (mode !== 'whole') headers['Accept-Ranges'] = 'bytes';
    if (asked) {
      start = Number(asked[1]);
      end = asked[2] === '' || mode === 'to_end' ? size - 1 : Math.min(Number(asked[2]), size - 1);
      if (start > end) {
        entry.status = 416;
        answer.writeHead(416, { 'Content-Range': `bytes */${size}` }).end();
        return;
      }
      headers['Content-Range'] = `bytes ${start}-${end}/${size}`;
    }
    entry.status = asked ? 206 : 200;
    entry.start = start;
    entry.length = end - start + 1;
    headers['Content-Length'] = String(entry.length);
    if (mode === 'silent') return;
    if (mode === 'endless' && asked) return Send_Endless(answer, entry, headers);
    const respond = () => {
      if (answer.destroyed) return;
      answer.writeHead(entry.status, headers);
      if (request.method === 'HEAD' || entry.length === 0) return answer.end();
      const stream = fs.createReadStream(file, { start, end, highWaterMark: 65536 });
      stream.on('data', chunk => {
        entry.sent += chunk.length;
        if (!answer.write(chunk)) stream.pause();
      });
      answer.on('drain', () => stream.resume());
      answer.on('close', () => stream.destroy());
      stream.on('end', () => answer.end());
    };
    if (mode === 'slow') setTimeout(respond, Delay); else respond();
  });
  return new Promise(ready => server.listen(0, '127.0.0.1', () => ready({
    port: server.address().port,
    log,
    close: () => new Promise(done => { server.closeAllConnections(); server.close(done); }),
  })));
}
