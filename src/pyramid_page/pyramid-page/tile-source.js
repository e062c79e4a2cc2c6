// OpenSeadragon's tiles straight from a pyramid file: OpenSeadragon level k
// is layer k (a square of side 2^L gives levels 0 to L, 256-cell tiles, no
// overlap), and each tile is the one run of bytes that holds it, read and
// drawn as 8-bit gray on a canvas of its own. Reads still under way for
// tiles the view has left are cancelled.
"use strict";

const Pyramid_Tile_Source = (() => {
  let Opened = 0;

  // Bytes: a reader of Pyramid_Readers; Layer: the finest layer; On_Failure
  // is told of a read that failed for a reason the user must see.
  function Source(Bytes, Layer, On_Failure) {
    const side = 2 ** Layer;
    OpenSeadragon.TileSource.call(this, {
      width: side, height: side, tileSize: Pyramid_Layout.Tile_Side, tileOverlap: 0, minLevel: 0, maxLevel: Layer,
    });
    this.bytes = Bytes;
    this.layer = Layer;
    this.on_failure = On_Failure;
    this.in_flight = new Set();
    this.coarse = new Map();
    // Tiles of an earlier file never stand in for this one's in the cache.
    this.serial = ++Opened;
  }
  Source.prototype = Object.create(OpenSeadragon.TileSource.prototype);
  Source.prototype.constructor = Source;

  Source.prototype.getTileUrl = function (Level, X, Y) {
    return `pyramid:${this.serial}/${Level}/${X}_${Y}`;
  };

  Source.prototype.hasTransparency = () => false;

  // The cells of a run. Layers up to 8 are one tile each, 87381 bytes in
  // all, which the view and its navigator both ask for: read once, and kept.
  Source.prototype.read_run = function (Level, Run, Signal) {
    if (Level > 8) return this.bytes.read(Run.start, Run.length, Signal);
    let cells = this.coarse.get(Level);
    if (!cells) {
      cells = this.bytes.read(Run.start, Run.length);
      this.coarse.set(Level, cells);
      cells.catch(() => this.coarse.delete(Level));
    }
    return cells;
  };

  Source.prototype.downloadTileStart = function (Job) {
    const { level, x, y } = Job.tile;
    const run = Pyramid_Layout.Tile_Run(level, x, y);
    const controller = new AbortController();
    Job.userData.controller = controller;
    this.in_flight.add(Job);
    this.read_run(level, run, controller.signal).then(cells => {
      this.in_flight.delete(Job);
      if (controller.signal.aborted) return;
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = run.side;
      // Read back for the gray under the pointer: kept in memory, not on the GPU.
      const context = canvas.getContext("2d", { willReadFrequently: true });
      const image = context.createImageData(run.side, run.side);
      Pyramid_Layout.Cells_To_Pixels(cells, run.side, new Uint32Array(image.data.buffer));
      context.putImageData(image, 0, 0);
      Job.finish(context, null, "context2d");
    }, error => {
      this.in_flight.delete(Job);
      if (controller.signal.aborted) return;
      Job.fail(error.message, null);
      this.on_failure(error);
    });
  };

  Source.prototype.downloadTileAbort = function (Job) {
    Job.userData.controller?.abort();
  };

  // Finest-layer cells a side of tile (Level, X, Y) covers, as a rectangle.
  Source.prototype.tile_area = function (Level, X, Y) {
    const span = Pyramid_Layout.Tile_Side * 2 ** (this.layer - Level);
    return { left: X * span, top: Y * span, right: (X + 1) * span, bottom: (Y + 1) * span };
  };

  // Cancels the reads of tiles that neither the view on screen nor the one
  // it is moving to needs: outside it, or of a layer finer than it draws
  // (a layer is drawn down to one screen pixel a cell; one layer more is let be).
  Source.prototype.cancel_unneeded = function (Viewport) {
    if (!this.in_flight.size) return;
    const views = [true, false].map(current => ({
      area: Viewport.viewportToImageRectangle(Viewport.getBounds(current)),
      finest: Math.floor(this.layer + Math.log2(Viewport.viewportToImageZoom(Viewport.getZoom(current)))) + 1,
    }));
    for (const job of [...this.in_flight]) {
      const { level, x, y } = job.tile;
      const tile = this.tile_area(level, x, y);
      const needed = views.some(({ area, finest }) => level <= finest &&
        tile.left < area.x + area.width && area.x < tile.right && tile.top < area.y + area.height && area.y < tile.bottom);
      if (needed) continue;
      this.in_flight.delete(job);
      job.abort();
      // A failed job marks its tile as missing for good; this one is merely
      // not wanted now, and is read again when the view comes back to it.
      job.tile.exists = true;
    }
  };

  return Source;
})();
