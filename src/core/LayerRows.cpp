// Which rows go block by block through the kernels (kernels/) and which cell
// by cell.
#include "LayerRows.h"

#include "Kernels.h"
#include "ZOrderSteps.h"

namespace {

// Any rows of any layer, cell by cell.
void Rows_By_Cell(const TCell* layer, std::int32_t side, std::int32_t first_row,
                  std::int32_t row_count, TCell* rows) {
  // Row and column offsets occupy separate bits, so each is stepped on its own and an OR joins
  // them into the cell's index.
  std::uint32_t oy = ZOrder_Index(0, static_cast<std::uint16_t>(first_row));
  for (std::int32_t r = 0; r < row_count; ++r, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (std::int32_t x = 0; x < side; ++x, ox = Next(ox, X_Bits)) *rows++ = layer[ox | oy];
  }
}

}  // namespace

void Extract_Layer_Rows(const TCell* Layer, std::int32_t k, std::int32_t First_Row,
                        std::int32_t Row_Count, TCell* Rows) {
  const std::int32_t side = std::int32_t{1} << k;
  // The kernels take bands whose height is a power of two from 16 to 256 and whose first row is a
  // multiple of it. 32 rows from row 64 qualify; from row 48 they go cell by cell, as 48 % 32 is
  // 16.
  const bool square_band = Row_Count >= Block_Side && Row_Count <= 256 &&
                           (Row_Count & (Row_Count - 1)) == 0 && First_Row % Row_Count == 0;
  if (!square_band || Row_Count > side)
    return Rows_By_Cell(Layer, side, First_Row, Row_Count, Rows);
  Selected_Kernels().Square_Band_Rows(Layer, side, First_Row, Row_Count, Rows);
}

void Extract_Tile_Rows(const TCell* Pyramid, std::int32_t k, std::int64_t Number, TCell* Rows) {
  // A tile is one contiguous Z-order run, so it can be read as a small layer of its own. Layers
  // below Tile_Layer are read whole, with Number 0.
  const std::int32_t tile_k = k < Tile_Layer ? k : Tile_Layer;
  Extract_Layer_Rows(Pyramid + Layer_Geometry(k).Start + Number * Tile_Cells, tile_k, 0,
                     std::int32_t{1} << tile_k, Rows);
}
