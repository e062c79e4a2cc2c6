// Where a pyramid file keeps its layers and tiles, and how a tile's cells,
// stored in Z-order, become rows of pixels. A pyramid file has no header:
// its size alone tells how many layers it holds.
"use strict";

const Pyramid_Layout = (() => {
  const Tile_Side = 256;
  const Tile_Cells = Tile_Side * Tile_Side;
  const Finest_Possible = 15;

  // The finest layer of the pyramid that is exactly Size bytes long, or -1:
  // the 16 layer sizes summed in order until the total reaches the size.
  function Layer_From_Size(Size) {
    let total = 0;
    for (let k = 0; k <= Finest_Possible; ++k) {
      total += 4 ** k;
      if (total >= Size) return total === Size ? k : -1;
    }
    return -1;
  }

  // Index of layer K's first cell: the cells of layers 0 to K - 1.
  const Layer_Start = K => (4 ** K - 1) / 3;

  // Bit i of Column goes to bit 2i, bit i of Row to bit 2i + 1. Multiplied
  // rather than shifted: 32-bit shifts would overflow past 15 bits a side.
  function Morton(Column, Row) {
    let number = 0;
    for (let bit = 1, weight = 1; bit <= Column || bit <= Row; bit *= 2, weight *= 4) {
      if (Column & bit) number += weight;
      if (Row & bit) number += 2 * weight;
    }
    return number;
  }

  // The bytes of tile (Column, Row) of layer K, 256 cells a side from layer
  // 8 on: an aligned square of a Z-order layer is one run. Layers below 8
  // are one tile each, the whole layer.
  function Tile_Run(K, Column, Row) {
    if (K <= 8) return { start: Layer_Start(K), length: 4 ** K, side: 2 ** K };
    return { start: Layer_Start(K) + Tile_Cells * Morton(Column, Row), length: Tile_Cells, side: Tile_Side };
  }

  // Row-major place, in a tile 256 wide, of each Z-order index of a tile.
  const Row_Place = (() => {
    const place = new Uint32Array(Tile_Cells);
    for (let i = 0; i < Tile_Cells; ++i) {
      let x = 0, y = 0;
      for (let b = 0; b < 8; ++b) {
        x |= ((i >> (2 * b)) & 1) << b;
        y |= ((i >> (2 * b + 1)) & 1) << b;
      }
      place[i] = y * Tile_Side + x;
    }
    return place;
  })();

  // Opaque gray of each level as one RGBA pixel (bytes R, G, B, A in memory).
  const Gray_Pixel = Uint32Array.from({ length: 256 }, (_, g) => (0xff000000 | (g << 16) | (g << 8) | g) >>> 0);

  // Fills Pixels (Side x Side RGBA, as 32-bit words) with the gray of Cells,
  // which hold a square of Side x Side cells in Z-order.
  function Cells_To_Pixels(Cells, Side, Pixels) {
    if (Side === Tile_Side) {
      for (let i = 0; i < Tile_Cells; ++i) Pixels[Row_Place[i]] = Gray_Pixel[Cells[i]];
      return;
    }
    // A smaller square holds the first Side x Side Z-order indices, whose
    // columns and rows stay below Side.
    for (let i = 0; i < Side * Side; ++i) {
      const place = Row_Place[i];
      Pixels[(place >> 8) * Side + (place & 255)] = Gray_Pixel[Cells[i]];
    }
  }

  return { Tile_Side, Layer_From_Size, Tile_Run, Cells_To_Pixels };
})();
