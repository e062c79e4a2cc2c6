// The pyramid viewer page: a pyramid file chosen, dropped or named after the
// page's address (pyramid.html#URL) is shown through OpenSeadragon, with its
// name, its finest layer's side, the layer on screen, the cell under the
// pointer and its gray, and how much of the file was read. Every failure is
// told in the page. Names and messages are set as text, never as markup.
"use strict";

const Pyramid_Page = (() => {
  const $ = id => document.getElementById(id);
  // A read that stalls is ended by the readers, which cancel its request
  // and say why; OpenSeadragon's own timer (the view's and the navigator's)
  // would only mark the tile missing, unseen, and leave the request running.
  OpenSeadragon.DEFAULT_SETTINGS.timeout = 2 ** 31 - 1;
  const viewer = Open_View({
    // A layer is drawn from one screen pixel a cell on: each pixel then shows
    // a mean of the finer cells, not one of them picked.
    minPixelRatio: 1,
    maxTilesPerFrame: 8,
  });

  let shown = null;  // the tile source of the pyramid on screen
  let opening = 0;   // the latest open; an older one that ends late is dropped

  function Kib(Bytes) {
    if (Bytes < 1024) return `${Bytes} bytes`;
    if (Bytes < 1024 * 1024) return `${(Bytes / 1024).toFixed(1)} KiB`;
    return `${(Bytes / 1024 / 1024).toFixed(1)} MiB`;
  }

  function Show_Message(Text) {
    $("message").textContent = Text;
    $("message").hidden = false;
  }

  function Show_Failure(Error) {
    Show_Message(Error instanceof Pyramid_Readers.Read_Failure ? Error.message : `Could not read the pyramid: ${Error.message}`);
  }

  function Set_Bar(Name, Side) {
    $("name").textContent = Name;
    $("side").textContent = Side ? `${Side} × ${Side} cells` : "";
    $("layer").textContent = "";
    $("cell").textContent = "";
    $("read").textContent = "";
    document.title = Name ? `${Name} – pyramid` : "Pyramid";
  }

  // How much of the file was read, with the exact count for who asks.
  function Tell_Read() {
    const count = shown.bytes.count;
    $("read").textContent = `read ${Kib(count.bytes)} in ${count.reads} ranges`;
    $("read").dataset.bytes = count.bytes;
    $("read").dataset.reads = count.reads;
  }

  // Opens the pyramid that Reader (a promise of a reader) reads, named Name
  // until the reader knows better.
  async function Open(Reader, Name) {
    const serial = ++opening;
    $("message").hidden = true;
    Set_Bar(Name, 0);
    $("side").textContent = "opening…";
    try {
      const bytes = await Reader;
      if (serial !== opening) return;
      const layer = Pyramid_Layout.Layer_From_Size(bytes.size);
      Set_Bar(bytes.name, 0);
      if (layer < 0) throw new Pyramid_Readers.Read_Failure(`Invalid Pyramid File Size (${bytes.size} bytes)`);
      const source = new Pyramid_Tile_Source(bytes, layer, error => serial === opening && Show_Failure(error));
      shown = source;
      Set_Bar(bytes.name, 2 ** layer);
      document.body.classList.add("showing");
      viewer.open(source);
    } catch (error) {
      if (serial !== opening) return;
      shown = null;
      viewer.close();
      document.body.classList.remove("showing");
      $("side").textContent = "";
      Show_Failure(error);
    }
  }

  const Open_File = File => Open(Promise.resolve(new Pyramid_Readers.File_Bytes(File)), File.name);
  const Open_Address = Address => Open(Pyramid_Readers.Http_Bytes.open(Address), Address);

  $("choose").addEventListener("change", event => {
    const file = event.target.files[0];
    if (file) Open_File(file);
  });
  document.addEventListener("dragover", event => {
    event.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", event => {
    event.preventDefault();
    document.body.classList.remove("dragging");
    const file = event.dataTransfer.files[0];
    if (file) Open_File(file);
  });

  viewer.addHandler("viewport-change", () => shown && shown.cancel_unneeded(viewer.viewport));
  Pointer_Readout.Follow(viewer, () => (shown ? shown.layer : null), $("layer"), $("cell"), Tell_Read);

  const Named = () => location.hash.length > 1 && Open_Address(location.hash.slice(1));
  window.addEventListener("hashchange", Named);
  Named();

  return { viewer };
})();
