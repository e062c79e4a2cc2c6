// The two ways the page reads a pyramid: ranges of a file chosen on this
// computer (Blob.slice, which works from file:// too), or HTTP Range requests
// to a web server. Either only ever reads the ranges asked for, and counts
// what it read, so that the page can show that the whole file never came.
"use strict";

const Pyramid_Readers = (() => {
  // A failure the user has to act on: the page shows its text as it is.
  class Read_Failure extends Error {}

  class Read_Count {
    constructor() {
      this.bytes = 0;
      this.reads = 0;
    }
    add(Bytes) {
      this.bytes += Bytes;
      this.reads += 1;
    }
  }

  // A local file: its size is known at once, and a slice reads only its range.
  class File_Bytes {
    constructor(File) {
      this.name = File.name;
      this.size = File.size;
      this.count = new Read_Count();
      this.file = File;
    }
    async read(Start, Length) {
      const bytes = new Uint8Array(await this.file.slice(Start, Start + Length).arrayBuffer());
      if (bytes.length !== Length) throw new Read_Failure(`The file ${this.name} changed while it was shown: it is shorter now.`);
      this.count.add(bytes.length);
      return bytes;
    }
  }

  // Names the address's last part, decoded when it decodes.
  function Name_Of(Url) {
    const last = Url.pathname.split("/").pop() || Url.host;
    try {
      return decodeURIComponent(last);
    } catch {
      return last;
    }
  }

  // How long a read over HTTP waits for the server's next sign of life (its
  // answer's headers, or the next part of its body) before it gives up and
  // says so: Default_Wait_Seconds, or the whole seconds (1 to 600) the
  // page's address gives as "wait" (pyramid.html?wait=90#NAME.PYR).
  const Default_Wait_Seconds = 30;
  const Wait_Seconds = (() => {
    const asked = Number(new URLSearchParams(location.search).get("wait"));
    return Number.isInteger(asked) && asked >= 1 && asked <= 600 ? asked : Default_Wait_Seconds;
  })();

  // Aborts Controller with a Read_Failure once Wait_Seconds pass without a
  // sign of the server of Url; alive() starts the wait anew.
  function Watch(Url, Controller) {
    let timer = 0;
    const alive = () => {
      clearTimeout(timer);
      timer = setTimeout(() => Controller.abort(new Read_Failure(
        `No answer from the server of ${Url.href} in ${Wait_Seconds} s: reading stopped.`)), Wait_Seconds * 1000);
    };
    alive();
    return { alive, stop: () => clearTimeout(timer) };
  }

  // A request that is not a range read: given up as one is when no answer comes.
  async function Fetch_Watched(Url, Options) {
    const controller = new AbortController(), watch = Watch(Url, controller);
    try {
      return await fetch(Url, { ...Options, cache: "no-store", signal: controller.signal });
    } finally {
      watch.stop();
    }
  }

  // What a refused fetch was: the browser tells a script only "failed". An
  // opaque (no-cors) request that gets through shows that the server is
  // there and answered without allowing this page to read it.
  async function Refusal_Of(Url) {
    if (location.protocol === "file:" && Url.protocol === "file:")
      return new Read_Failure(`A page opened from the disk cannot read ${Url.href} by its address. ` +
        "Choose or drop the file instead, or open the page from a web server.");
    try {
      await Fetch_Watched(Url, { mode: "no-cors", method: "HEAD" });
      return new Read_Failure(`The server of ${Url.href} does not let this page read it (CORS): ` +
        `it must answer requests from ${location.origin} with Access-Control-Allow-Origin, ` +
        "and expose Content-Range.");
    } catch (error) {
      return error instanceof Read_Failure ? error : new Read_Failure(`Could not reach ${Url.href}: network failure.`);
    }
  }

  function Status_Failure(Url, Answer) {
    if (Answer.status === 404) return new Read_Failure(`Not found (404): ${Url.href}`);
    return new Read_Failure(`The server answered ${Answer.status} ${Answer.statusText} for ${Url.href}`);
  }

  // A server that answers a range request with 200 sends the whole file:
  // the answer is dropped at once, before its body comes.
  function Whole_File_Failure(Url, Answer, Controller) {
    Controller.abort();
    const length = Answer.headers.get("Content-Length");
    return new Read_Failure(`The server of ${Url.href} ignores Range requests: it began to send the whole file` +
      (length ? ` (${length} bytes)` : "") + ". Reading stopped. Serve the pyramid from a server " +
      "that answers byte ranges (nginx, Apache, object stores), or choose the file from the disk.");
  }

  // Sends one range request through Controller, and turns every way it can
  // fail into a Read_Failure, but an abort, which goes on as its reason.
  async function Fetch_Range(Url, First, Last, Controller) {
    let answer;
    try {
      // Past the browser's cache, which lets only one request at a time
      // fill an entry, so that ranges of one file would wait for each other.
      answer = await fetch(Url, { headers: { Range: `bytes=${First}-${Last}` }, cache: "no-store", signal: Controller.signal });
    } catch (error) {
      if (Controller.signal.aborted) throw error;
      throw await Refusal_Of(Url);
    }
    if (answer.status === 200) throw Whole_File_Failure(Url, answer, Controller);
    if (answer.status !== 206) {
      Controller.abort();
      throw Status_Failure(Url, answer);
    }
    // Another range than the one asked for is not read either: it may run
    // to the end of the file.
    const range = answer.headers.get("Content-Range"), length = answer.headers.get("Content-Length");
    if ((range !== null && !range.startsWith(`bytes ${First}-${Last}/`)) ||
        (length !== null && Number(length) !== Last - First + 1)) {
      Controller.abort();
      throw new Read_Failure(`The server of ${Url.href} answered ${range || `${length} bytes`} ` +
        `where bytes ${First}-${Last} were asked for.`);
    }
    return answer;
  }

  // The body of a range's answer, taken as it comes into the bytes of the
  // range: a body that runs on past them (a length the headers need not
  // state) is aborted at once, so that it never fills the memory.
  async function Read_Body(Url, Answer, First, Last, Controller, Watch) {
    const bytes = new Uint8Array(Last - First + 1), reader = Answer.body.getReader();
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return bytes.subarray(0, got);
      Watch.alive();
      if (value.length > bytes.length - got) {
        Controller.abort();
        throw new Read_Failure(`The server of ${Url.href} sent more than the ${bytes.length} bytes asked for ` +
          `(bytes ${First}-${Last}): reading stopped.`);
      }
      bytes.set(value, got);
      got += value.length;
    }
  }

  // One range read, answer and body, each within the wait.
  async function Read_Range(Url, First, Last, Controller) {
    const watch = Watch(Url, Controller);
    try {
      const answer = await Fetch_Range(Url, First, Last, Controller);
      watch.alive();
      return { answer, bytes: await Read_Body(Url, answer, First, Last, Controller, watch) };
    } finally {
      watch.stop();
    }
  }

  // A file on a web server, read by ranges. Opening asks for its first byte
  // to learn its size from Content-Range ("bytes 0-0/SIZE"); a server of
  // another origin that does not expose that header is asked for HEAD.
  class Http_Bytes {
    static async open(Address) {
      const url = new URL(Address, location.href);
      const { answer } = await Read_Range(url, 0, 0, new AbortController());
      let size = NaN;
      const range = /^bytes 0-0\/(\d+)$/.exec(answer.headers.get("Content-Range") || "");
      if (range) {
        size = Number(range[1]);
      } else {
        const head = await Fetch_Watched(url, { method: "HEAD" });
        const length = head.ok ? head.headers.get("Content-Length") : null;
        if (length !== null) size = Number(length);
      }
      if (!Number.isSafeInteger(size))
        throw new Read_Failure(`The server of ${url.href} does not tell the file's size.`);
      const bytes = new Http_Bytes(url, size);
      bytes.count.add(1);
      return bytes;
    }
    constructor(Url, Size) {
      this.url = Url;
      this.name = Name_Of(Url);
      this.size = Size;
      this.count = new Read_Count();
    }
    // Reads Length bytes from Start; Signal cancels the request.
    async read(Start, Length, Signal) {
      const controller = new AbortController();
      const cancel = () => controller.abort();
      Signal?.addEventListener("abort", cancel);
      try {
        const { bytes } = await Read_Range(this.url, Start, Start + Length - 1, controller);
        this.count.add(bytes.length);
        if (bytes.length !== Length)
          throw new Read_Failure(`The server sent ${bytes.length} bytes of ${this.url.href} ` +
            `where ${Length} were asked for: the file changed, or the server cut it short.`);
        return bytes;
      } finally {
        Signal?.removeEventListener("abort", cancel);
      }
    }
  }

  return { Read_Failure, File_Bytes, Http_Bytes };
})();
