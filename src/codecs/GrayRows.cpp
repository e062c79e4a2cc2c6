/*
 * Maps stored rows to the shown picture through one linear formula, whose origin and steps the
 * constructor fixes from the orientation. Rows shown as stored are decoded straight into the
 * caller's buffer; the others gather in a band that Place copies out. Finish has to follow the
 * last row, since rows still in the band reach the buffer only there.
 */
#include "GrayRows.h"

#include <algorithm>

namespace {

// About this many cells are gathered before they are placed: rows turned into
// columns are written a cache line of cells at a time.
constexpr std::int64_t Band_Cells = std::int64_t{1} << 20;
constexpr std::int64_t Progress_Cells = std::int64_t{1} << 22;

}  // namespace

TGray_Rows::TGray_Rows(const TPicture_Reading& Reading, std::int64_t Width, std::int64_t Height,
                       int Orientation)
    : Reading(Reading), Width(Width), Height(Height) {
  if (Orientation < 1 || Orientation > 8) Orientation = 1;
  const bool turned = Orientation >= 5;
  const std::int64_t shown_width = turned ? Height : Width;
  const std::int64_t shown_height = turned ? Width : Height;
  // Shown cell (X, Y) is at Y * shown_width + X.
  const std::int64_t right = shown_width - 1, bottom = (shown_height - 1) * shown_width;
  switch (Orientation) {
    case 1:
      Origin = 0, Step_X = 1, Step_Y = shown_width;
      break;
    case 2:
      Origin = right, Step_X = -1, Step_Y = shown_width;
      break;
    case 3:
      Origin = bottom + right, Step_X = -1, Step_Y = -shown_width;
      break;
    case 4:
      Origin = bottom, Step_X = 1, Step_Y = -shown_width;
      break;
    case 5:
      Origin = 0, Step_X = shown_width, Step_Y = 1;
      break;
    // Stored 3 x 2 is shown 2 x 3: Origin 1, steps 2 and -1, so (0, 0) goes to cell 1, top right,
    // and (2, 1) to 1 + 4 - 1 = 4, bottom left.
    case 6:
      Origin = right, Step_X = shown_width, Step_Y = -1;
      break;
    case 7:
      Origin = bottom + right, Step_X = -shown_width, Step_Y = -1;
      break;
    default:
      Origin = bottom, Step_X = -shown_width, Step_Y = 1;
      break;
  }
  // Sized may raise to refuse the picture, so it is asked before the band is allocated.
  Cells = Reading.Sized(shown_width, shown_height);
  if (Orientation != 1) {
    Band_Rows = std::clamp<std::int64_t>(Band_Cells / std::max<std::int64_t>(Width, 1), 1, Height);
    Band.resize(std::size_t(Band_Rows * Width));
  }
}

TCell* TGray_Rows::Next_Row() {
  const std::int64_t y = Next++;
  // True for the first row at or past each multiple of Progress_Cells: with 1 << 20 cells a row,
  // every fourth.
  if (Reading.Progress && y > 0 && (y * Width) % Progress_Cells < Width)
    Reading.Progress(y, Height);
  if (Band_Rows == 0) return Cells + y * Width;
  if (Filled == Band_Rows) Place();
  return Band.data() + Filled++ * Width;
}

void TGray_Rows::Finish() {
  if (Band_Rows > 0) Place();
}

void TGray_Rows::Place() {
  const std::int64_t first = Next - Filled;
  if (Step_X == 1 || Step_X == -1) {
    for (std::int64_t r = 0; r < Filled; ++r) {
      const TCell* row = Band.data() + r * Width;
      // For a mirrored row this is its highest cell, so the reversed copy starts Width - 1 cells
      // lower.
      TCell* to = Cells + Origin + (first + r) * Step_Y;
      if (Step_X == 1)
        std::copy(row, row + Width, to);
      else
        std::reverse_copy(row, row + Width, to - (Width - 1));
    }
  } else {
    // A stored column of the band is a run of a shown row.
    for (std::int64_t x = 0; x < Width; ++x) {
      TCell* to = Cells + Origin + x * Step_X + first * Step_Y;
      for (std::int64_t r = 0; r < Filled; ++r) to[r * Step_Y] = Band[std::size_t(r * Width + x)];
    }
  }
  Filled = 0;
}
