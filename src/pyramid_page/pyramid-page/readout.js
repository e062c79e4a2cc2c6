// What is under the pointer in an OpenSeadragon view of a pyramid whose level
// k is layer k, in tiles of 256 cells without overlap (the pyramid page and
// the page of `tiles` alike): the layer on screen, the cell of the finest
// layer under the pointer, and its gray as drawn, read from the tile in hand
// where the browser lets the page read it (not from tile pictures that came
// from the disk or from another origin).
"use strict";

const Pointer_Readout = (() => {
  const Tile_Side = 256;

  // The tiles drawn last, finest first.
  function Drawn_Tiles(Viewer) {
    const item = Viewer.world.getItemAt(0);
    if (!item) return [];
    return item.getTilesToDraw().map(drawn => drawn.tile).sort((a, b) => b.level - a.level);
  }

  // The cell of finest layer Finest under Place (pixels in the view), and
  // the gray of the finest tile drawn there: a number, null when no tile is
  // drawn there yet, "hidden" when the browser does not let it be read.
  function Cell_Under(Viewer, Finest, Place) {
    const at = Viewer.viewport.viewerElementToImageCoordinates(new OpenSeadragon.Point(Place.x, Place.y));
    const x = Math.floor(at.x), y = Math.floor(at.y), side = 2 ** Finest;
    if (x < 0 || y < 0 || x >= side || y >= side) return null;
    for (const tile of Drawn_Tiles(Viewer)) {
      const shift = Finest - tile.level, span = Tile_Side << shift;
      if (x < tile.x * span || x >= (tile.x + 1) * span || y < tile.y * span || y >= (tile.y + 1) * span) continue;
      const cache = tile.getCache();
      if (!cache || !cache.loaded || cache.type !== "context2d") continue;
      let gray = "hidden";
      try {
        gray = cache.data.getImageData((x >> shift) - tile.x * Tile_Side, (y >> shift) - tile.y * Tile_Side, 1, 1).data[0];
      } catch {
        // A tile picture from the disk or another origin taints its canvas.
      }
      return { x, y, gray, level: tile.level };
    }
    return { x, y, gray: null };
  }

  function Cell_Text(Cell, Finest) {
    if (!Cell) return "";
    const place = `cell ${Cell.x}, ${Cell.y}`;
    if (Cell.gray === null) return place;
    if (Cell.gray === "hidden") return `${place}: gray hidden by the browser`;
    return `${place}: gray ${Cell.gray}` + (Cell.level < Finest ? ` (mean in layer ${Cell.level})` : "");
  }

  // Keeps Layer_Element and Cell_Element telling of the view of Viewer, a
  // pyramid of finest layer Finest() (null while none is shown), as the view
  // changes and the pointer moves; On_Update is called after each telling.
  // Returns the function that tells.
  function Follow(Viewer, Finest, Layer_Element, Cell_Element, On_Update = () => {}) {
    let pointer = null;
    const tell = () => {
      const finest = Finest();
      if (finest === null) return;
      const drawn = Drawn_Tiles(Viewer);
      Layer_Element.textContent = drawn.length ? `layer ${drawn[0].level} of ${finest} on screen` : "";
      Cell_Element.textContent = pointer ? Cell_Text(Cell_Under(Viewer, finest, pointer), finest) : "";
      On_Update();
    };
    Viewer.addHandler("update-viewport", tell);
    Viewer.addHandler("tile-loaded", tell);
    Viewer.element.addEventListener("pointermove", event => {
      const frame = Viewer.element.getBoundingClientRect();
      pointer = { x: event.clientX - frame.left, y: event.clientY - frame.top };
      tell();
    });
    Viewer.element.addEventListener("pointerleave", () => {
      pointer = null;
      tell();
    });
    return tell;
  }

  return { Follow };
})();
