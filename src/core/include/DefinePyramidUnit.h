#pragma once
// The pyramid model: layer geometry, Z-order, the layer-file extensions, the
// gray palette and the one pyramid the program holds.
//
// The layout, stated here in full; the manual pages and --help state it in
// short for those who have no sources.
//
//   Layer k has 2^k cells on a side, 4^k cells in all; layers run 0 to 15.
//   A cell is one byte, a gray level from 0 (black) to 255 (white).
//
//   Layer file: the 4^L cells of layer L, row by row from the top, each row
//   from the left; no header. Its extension alone tells L (Layer_Extensions).
//
//   Pyramid file, and the pyramid buffer: layers 0 to L one after another,
//   coarsest first, no header; its size (4^(L+1) - 1) / 3 alone tells L.
//   - Layer k starts at index (4^k - 1) / 3 (Layer_Geometry(k).Start).
//   - Within a layer, cell (x, y) lies at start + ZOrder_Index(x, y): bit i of
//     x becomes bit 2i, bit i of y bit 2i + 1, so the four cells of every
//     2 x 2 block are consecutive (top left, top right, bottom left, bottom
//     right), and so are the blocks of every larger block.
//   - The children of the cell at index n are 4n + 1 .. 4n + 4, the cells
//     (2x, 2y), (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1) of layer k + 1;
//     the parent of n > 0 is (n - 1) div 4.
//   - The rounded mean: every cell above layer L holds
//     (c1 + c2 + c3 + c4 + 2) div 4 of its children c1 .. c4.
//
//   Example: the ".002" layer 10, 20, 30, 40 gives the pyramid 25, 10, 20, 30, 40.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using TCell = std::uint8_t;

constexpr std::int32_t Max_Layer_Number = 15;
constexpr std::int32_t Layer_Count = Max_Layer_Number + 1;

// Where layer k lies in the flat pyramid array, and the size of the pyramid
// of layers 0..k. Exact for every k from 0 to 15.
struct TLayer_Geometry {
  std::int32_t Side;
  std::int32_t Cells;
  std::int32_t Start;
  std::int32_t End;
  std::int32_t Pyramid_Cells;
};

constexpr TLayer_Geometry Layer_Geometry(std::int32_t k) {
  const std::int64_t cells = std::int64_t{1} << (2 * k);
  const std::int64_t pyramid = ((cells << 2) - 1) / 3;
  return {std::int32_t{1} << k, static_cast<std::int32_t>(cells),
          static_cast<std::int32_t>(pyramid - cells), static_cast<std::int32_t>(pyramid - 1),
          static_cast<std::int32_t>(pyramid)};
}

extern const std::array<std::string_view, Layer_Count> Layer_Extensions;

// Layer number of a layer file's extension (dot included, case-sensitive), or -1.
std::int32_t Layer_From_Extension(std::string_view Extension);

// Finest layer of a whole pyramid of exactly Cells cells, or -1.
std::int32_t Layer_Of_Cell_Count(std::int64_t Cells);
// The same for the Pyramid_Cells of the pyramid state.
std::int32_t Layer_From_Size();

// Bit i of x becomes bit 2i of the number, bit i of y bit 2i + 1.
constexpr std::uint32_t ZOrder_Index(std::uint16_t x, std::uint16_t y) {
  std::uint32_t result = 0;
  for (int p = 0; x != 0 || y != 0; p += 2, x >>= 1, y >>= 1)
    result |= std::uint32_t(x & 1u) << p | std::uint32_t(y & 1u) << (p + 1);
  return result;
}

constexpr void ZOrder_Cell(std::uint32_t Index, std::uint16_t& x, std::uint16_t& y) {
  x = 0;
  y = 0;
  for (std::uint32_t b = 1; Index != 0; b <<= 1) {
    if (Index & 1u) x = static_cast<std::uint16_t>(x | b);
    Index >>= 1;
    if (Index & 1u) y = static_cast<std::uint16_t>(y | b);
    Index >>= 1;
  }
}

// 32-bit colour values, red in the low byte: entry i is the gray (i, i, i).
extern std::array<std::uint32_t, 256> Gray_Palette;
void Fill_Gray_Palette();

// The pyramid state. Written only by the main window's commands; the viewer reads it.
extern std::int32_t Layer_Number;
extern std::int32_t Layer_Side;
extern std::int32_t Layer_Cells;
extern std::int32_t Pyramid_Cells;
extern TCell* Layer_Data;
extern TCell* Pyramid_Data;
extern std::string Pyramid_FileName;
