// What both pyramid page tests ask of the page on screen: its bar, the
// picture of its home view, the finest layer at eight pixels a cell, and the
// cell under the pointer.
import { Check_Cells_Told, Compare_Cells, Evaluate, Screenshot, Settled } from '../support/chromium.mjs';
import { Coarser_Layer } from '../support/pyramid_files.mjs';

export const Cell_Pixels = 8;
const Viewer = 'Pyramid_Page.viewer';

export const Settle = (browser, session) => Evaluate(browser, session, Settled(Viewer));

// The bar's parts as text, the message if one shows, and the bytes read.
export const Bar = (browser, session) => Evaluate(browser, session, `(() => {
  const text = id => document.getElementById(id).textContent;
  const message = document.getElementById('message');
  return { name: text('name'), side: text('side'), layer: text('layer'), cell: text('cell'),
           message: message.hidden ? '' : message.textContent,
           name_elements: document.getElementById('name').children.length,
           read: Number(document.getElementById('read').dataset.bytes || 0) };
})()`);

// Waits (a bounded while) for the page to show a message; returns it.
export const Message = (browser, session) => Evaluate(browser, session, `(async () => {
  const message = document.getElementById('message');
  for (let i = 0; i < 200 && message.hidden; ++i) await new Promise(done => setTimeout(done, 50));
  return message.hidden ? '' : message.textContent;
})()`);

// The home view: the whole picture, in gray, drawn from the layer Level of
// the pyramid whose finest layer is Cells (Side a side): the pixels whose
// centres fall inside the picture show the gray of the cell of that layer
// under them, or, as OpenSeadragon puts tiles on whole pixels, of a
// neighbour of it. Its middle is sampled, clear of the buttons and the
// navigator in the corners.
export async function Check_Home(browser, session, Cells, Side, check) {
  const levels = await Settle(browser, session);
  const level = Math.max(...levels);
  check(levels.length > 0 && levels.every(l => l === level), `home view: tiles of levels ${[...new Set(levels)]} drawn`);
  const shot = await Screenshot(browser, session);
  const [left, top, right, bottom] = await Evaluate(browser, session, `(() => {
    const item = ${Viewer}.world.getItemAt(0);
    const a = item.imageToViewerElementCoordinates(new OpenSeadragon.Point(0, 0));
    const b = item.imageToViewerElementCoordinates(new OpenSeadragon.Point(${Side}, ${Side}));
    const view = document.getElementById('view').getBoundingClientRect();
    return [a.x + view.left, a.y + view.top, b.x + view.left, b.y + view.top];
  })()`);
  let layer = Cells, side = Side;
  while (side > 2 ** level) layer = Coarser_Layer(layer, side), side /= 2;
  let compared = 0, equal = 0, colour = 0;
  const shades = new Set();
  const across = right - left, down = bottom - top;
  for (let y = Math.round(top + down / 4); y < top + down * 3 / 4; y += 3)
    for (let x = Math.round(left + across / 4); x < left + across * 3 / 4; x += 3) {
      const cx = Math.floor((x + 0.5 - left) / across * side), cy = Math.floor((y + 0.5 - top) / down * side);
      const [r, g, b] = shot.at(x, y);
      ++compared;
      let near = false;
      for (let ny = cy - 1; ny <= cy + 1; ++ny)
        for (let nx = cx - 1; nx <= cx + 1; ++nx) near ||= r === layer[ny * side + nx];
      if (near) ++equal;
      if (r !== g || g !== b) ++colour;
      shades.add(r);
    }
  check(right - left > shot.width / 2, `home view: the picture is ${right - left} pixels wide`);
  check(shades.size > 100, `home view: ${shades.size} gray levels inside the picture, a blank view has 1`);
  check(colour === 0, `home view: ${colour} pixels not gray`);
  check(equal >= compared * 0.95, `home view: ${equal} of ${compared} pixels show their cell of layer ${level} or a neighbour`);
  return { level, shot };
}

// Zooms to eight pixels a cell of the finest layer with Spot at the centre,
// at once; then checks that the tiles drawn are the finest layer's and show
// its cells as squares. Returns the spot's centre on screen.
export async function Check_Finest(browser, session, Cells, Side, Spot, check) {
  await Evaluate(browser, session, `(() => {
    const viewport = ${Viewer}.viewport;
    viewport.zoomTo(viewport.imageToViewportZoom(${Cell_Pixels}), null, true);
    viewport.panTo(viewport.imageToViewportCoordinates(${Spot.x} + 0.5, ${Spot.y} + 0.5), true);
  })()`);
  const finest = Math.log2(Side);
  const drawn = await Settle(browser, session);
  check(drawn.length > 0 && drawn.every(level => level === finest),
    `zoomed: the tiles drawn are of levels ${[...new Set(drawn)]}, not only of the finest, ${finest}`);
  const centre = await Evaluate(browser, session, `(() => {
    const p = ${Viewer}.world.getItemAt(0).imageToViewerElementCoordinates(
      new OpenSeadragon.Point(${Spot.x} + 0.5, ${Spot.y} + 0.5));
    const view = document.getElementById('view').getBoundingClientRect();
    return [p.x + view.left, p.y + view.top];
  })()`);
  const shot = await Screenshot(browser, session);
  const { wrong, compared, first } = Compare_Cells(shot, centre, Cells, Side, Spot, Cell_Pixels);
  check(wrong === 0, `zoomed: ${wrong} of ${compared} pixels are not their cell's gray; first: ${first}`);
  return { centre, shot };
}

// Moves the pointer over cells near Spot (whose centre is at Centre) and
// checks the cell and gray the page tells for each.
export const Check_Pointer = (browser, session, Cells, Side, Spot, Centre, check) =>
  Check_Cells_Told(browser, session, Spot, Centre, Cell_Pixels, check,
    (x, y) => `cell ${x}, ${y}: gray ${Cells[y * Side + x]}`);
