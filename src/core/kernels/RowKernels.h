#pragma once
// The rows' kernel, written once over a path's copy of one block's 16 rows
// and instantiated in each path's file.

#include <cstdint>

#include "DefinePyramidUnit.h"
#include "Kernels.h"

// A band of rows as tall as it is aligned (a power of two from 16 up) is a
// row of squares, each one contiguous run of cells: read in stored order,
// block by block, the reads stream and only the writes jump within the band.
// Block_To_Rows copies one block into rows a stride apart.
template <void Block_To_Rows(const TCell*, TCell*, std::int64_t)>
void Rows_By_Square(const TCell* layer, std::int32_t side, std::int32_t first_row,
                    std::int32_t height, TCell* rows) {
  const std::int32_t per_side = height / Block_Side;
  std::int64_t places[(256 / Block_Side) * (256 / Block_Side)];
  for (std::int32_t j = 0; j < per_side * per_side; ++j) {
    std::uint16_t bx = 0, by = 0;
    ZOrder_Cell(static_cast<std::uint32_t>(j), bx, by);
    places[j] = std::int64_t{by} * Block_Side * side + bx * Block_Side;
  }
  for (std::int32_t x = 0; x < side; x += height) {
    const TCell* square =
        layer + ZOrder_Index(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(first_row));
    for (std::int32_t j = 0; j < per_side * per_side; ++j, square += 256)
      Block_To_Rows(square, rows + x + places[j], side);
  }
}
