// Pyramid files for the page tests, made by the build's orvane-cli from a
// layer of noise, and the coarser layers the tests expect to see on screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Noise_Layer } from './chromium.mjs';

const Extensions = { 1024: '.1K', 16384: '.16K', 32768: '.32K' };

// A layer that shows at every scale: squares of 16 x 16 cells of random
// grays, each cell's two low bits noise of its own.
export function Blocks_Layer(Side) {
  const blocks = Noise_Layer(Side / 16), cells = Noise_Layer(Side);
  for (let y = 0; y < Side; ++y) {
    const row = (y >> 4) * (Side / 16);
    for (let x = 0; x < Side; ++x) {
      const at = y * Side + x;
      cells[at] = (blocks[row + (x >> 4)] & 0xfc) | (cells[at] & 3);
    }
  }
  return cells;
}

// Writes Folder/Name.PYR of a Blocks_Layer of Side cells a side (a side of
// Extensions); returns the layer's cells, in rows, and the pyramid's path.
export function Make_Pyramid(cli, Folder, Name, Side) {
  const cells = Blocks_Layer(Side);
  const layer_file = path.join(Folder, Name + Extensions[Side]);
  fs.writeFileSync(layer_file, cells);
  execFileSync(cli, ['convert', layer_file], { stdio: 'ignore' });
  fs.rmSync(layer_file);
  return { cells, file: path.join(Folder, Name + '.PYR') };
}

// The layer above Cells (Side cells a side, in rows): each cell the rounded
// mean of the four beneath it.
export function Coarser_Layer(Cells, Side) {
  const half = Side / 2, coarser = Buffer.alloc(half * half);
  for (let y = 0; y < half; ++y)
    for (let x = 0; x < half; ++x) {
      const at = 2 * y * Side + 2 * x;
      coarser[y * half + x] = (Cells[at] + Cells[at + 1] + Cells[at + Side] + Cells[at + Side + 1] + 2) >> 2;
    }
  return coarser;
}
