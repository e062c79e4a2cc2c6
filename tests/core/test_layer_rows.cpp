// Rows of a layer taken out of its Z-order cells, against the definition, on
// every kernel path.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DefinePyramidUnit.h"
#include "KernelPaths.h"
#include "LayerRows.h"
#include "PyramidReference.h"

namespace {

TCell Expected(std::int32_t x, std::int32_t y) { return TCell(x * 7 + y * 131 + (x >> 4)); }

// A layer in Z-order whose cell (x, y) holds a value made of both coordinates,
// so that any cell put in the wrong place shows.
std::vector<TCell> ZOrder_Layer(std::int32_t k) {
  const std::int32_t side = std::int32_t{1} << k;
  std::vector<TCell> cells(std::size_t(side) * side);
  for (std::int32_t y = 0; y < side; ++y)
    for (std::int32_t x = 0; x < side; ++x) cells[Reference_Morton(x, y)] = Expected(x, y);
  return cells;
}

void Expect_Rows(const std::vector<TCell>& layer, std::int32_t k, std::int32_t first,
                 std::int32_t count) {
  const std::int32_t side = std::int32_t{1} << k;
  std::vector<TCell> rows(std::size_t(count) * side + 1, 0xEE);
  Extract_Layer_Rows(layer.data(), k, first, count, rows.data());
  std::int64_t wrong = 0;
  for (std::int32_t r = 0; r < count; ++r)
    for (std::int32_t x = 0; x < side; ++x)
      wrong += rows[std::size_t(r) * side + x] != Expected(x, first + r);
  EXPECT_EQ(wrong, 0) << "rows " << first << " to " << first + count - 1 << " of layer " << k;
  EXPECT_EQ(rows.back(), 0xEE) << "written past the rows";
}

class Layer_Rows : public On_Kernel_Path {};
INSTANTIATE_ON_KERNEL_PATHS(Layer_Rows);

TEST_P(Layer_Rows, EveryLayerUpTo1024WholeAndInBandsOfEveryHeight) {
  for (std::int32_t k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const std::vector<TCell> layer = ZOrder_Layer(k);
    const std::int32_t side = std::int32_t{1} << k;
    Expect_Rows(layer, k, 0, side);
    // Bands of each power-of-two height, square by square where they qualify.
    for (std::int32_t height = 1; height <= side && height <= 512; height *= 2)
      for (std::int32_t first = 0; first < side; first += height)
        Expect_Rows(layer, k, first, height);
  }
}

// Bands that are not aligned to their height, or not a power of two tall,
// take the cell-by-cell way and give the same rows.
TEST_P(Layer_Rows, BandsOfAnyPlaceAndHeight) {
  const std::int32_t k = 7;
  const std::vector<TCell> layer = ZOrder_Layer(k);
  const struct {
    std::int32_t first, count;
  } bands[] = {{16, 32}, {8, 16}, {3, 17}, {0, 48}, {127, 1}, {32, 96}, {100, 28}};
  for (const auto& b : bands) Expect_Rows(layer, k, b.first, b.count);
}

TEST_P(Layer_Rows, TheLastRowsOfALargeLayer) {
  const std::int32_t k = 13;
  const std::vector<TCell> layer = ZOrder_Layer(k);
  Expect_Rows(layer, k, 8192 - Band_Rows, Band_Rows);
  Expect_Rows(layer, k, 4096, 256);
}

}  // namespace
