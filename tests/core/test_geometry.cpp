// Layer geometry, the extension table, pyramid sizes, Z-order and the palette.
#include <gtest/gtest.h>

#include "DefinePyramidUnit.h"

namespace {

// One layer's expected figures. start and end are inclusive indices into the whole pyramid, and
// pyramid counts the cells of layers 0 to k together.
struct Layer_Row {
  std::int32_t k;
  const char* extension;
  std::int32_t side, cells, start, end, pyramid;
};

// Layer k has 4^k cells and starts at (4^k - 1) / 3, the pyramid size of the row before. For k = 3
// that is 63 / 3 = 21; adding 64 cells gives a pyramid of 85, whose last index is 84.
constexpr Layer_Row Layer_Table[] = {
    {0, ".001", 1, 1, 0, 0, 1},
    {1, ".002", 2, 4, 1, 4, 5},
    {2, ".004", 4, 16, 5, 20, 21},
    {3, ".008", 8, 64, 21, 84, 85},
    {4, ".016", 16, 256, 85, 340, 341},
    {5, ".032", 32, 1024, 341, 1364, 1365},
    {6, ".064", 64, 4096, 1365, 5460, 5461},
    {7, ".128", 128, 16384, 5461, 21844, 21845},
    {8, ".256", 256, 65536, 21845, 87380, 87381},
    {9, ".512", 512, 262144, 87381, 349524, 349525},
    {10, ".1K", 1024, 1048576, 349525, 1398100, 1398101},
    {11, ".2K", 2048, 4194304, 1398101, 5592404, 5592405},
    {12, ".4K", 4096, 16777216, 5592405, 22369620, 22369621},
    {13, ".8K", 8192, 67108864, 22369621, 89478484, 89478485},
    {14, ".16K", 16384, 268435456, 89478485, 357913940, 357913941},
    {15, ".32K", 32768, 1073741824, 357913941, 1431655764, 1431655765},
};

TEST(Layer_Geometry, EveryLayerMatchesTheTable) {
  for (const auto& row : Layer_Table) {
    SCOPED_TRACE(row.k);
    const TLayer_Geometry g = Layer_Geometry(row.k);
    EXPECT_EQ(g.Side, row.side);
    EXPECT_EQ(g.Cells, row.cells);
    EXPECT_EQ(g.Start, row.start);
    EXPECT_EQ(g.End, row.end);
    EXPECT_EQ(g.Pyramid_Cells, row.pyramid);
    EXPECT_EQ(Layer_Extensions[row.k], row.extension);
    EXPECT_EQ(Layer_From_Extension(row.extension), row.k);
  }
}

// The children of cell n lie at 4n + 1 to 4n + 4. For n = 357913940 that gives 1431655761 to
// 1431655764, which ends exactly on the last cell of layer 15.
TEST(Layer_Geometry, ChildrenOfTheLastCellOfLayer14AreTheLastFourCells) {
  const std::int64_t n = Layer_Geometry(14).End;
  EXPECT_EQ(4 * n + 1, 1431655761);
  EXPECT_EQ(4 * n + 4, Layer_Geometry(15).End);
}

// The match is exact: the dot is required, case counts, and neither a leading zero nor a blank is
// tolerated.
TEST(Layer_From_Extension, RejectsEverythingOutsideTheTable) {
  for (const char* extension :
       {".PYR", "256", "", ".1k", ".0256", ".256 ", " .256", ".32k", ".pyr", "."})
    EXPECT_EQ(Layer_From_Extension(extension), -1) << '"' << extension << '"';
}

TEST(Layer_From_Size, WholePyramidsOnly) {
  // A layer's own cell count, such as 4, is no pyramid size, and neither are the neighbours of
  // valid sizes. The smallest 32-bit value is written as -2147483647 - 1 because 2147483648 does
  // not fit an int before the minus sign is applied.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {1, 0},      {5, 1},      {87381, 8},       {1431655765, 15}, {0, -1},
      {-1, -1},    {2, -1},     {4, -1},          {6, -1},          {86, -1},
      {87380, -1}, {87382, -1}, {1431655766, -1}, {2147483647, -1}, {-2147483647 - 1, -1}};
  for (const auto& [size, layer] : cases) {
    // Layer_From_Size takes its count from the global Pyramid_Cells, whereas Layer_Of_Cell_Count
    // takes it as an argument. Both have to agree.
    Pyramid_Cells = size;
    EXPECT_EQ(Layer_From_Size(), layer) << size;
    EXPECT_EQ(Layer_Of_Cell_Count(size), layer) << size;
  }
  for (const auto& row : Layer_Table) {
    Pyramid_Cells = row.pyramid;
    EXPECT_EQ(Layer_From_Size(), row.k);
  }
  // The global outlives this test, so it is put back to 0 for the tests that run after it in the
  // same process.
  Pyramid_Cells = 0;
}

// A file's size may pass 32 bits: the seventeen-layer size and those that
// wrap to a whole pyramid's in 32 bits are no pyramid.
TEST(Layer_From_Size, FileSizesBeyond32BitsAreNoPyramid) {
  // Cut to 32 bits, 5726623061 would become 1431655765, the size for layer 15, and the next two
  // would become 87381 and 1. The count therefore has to stay 64 bits wide until it has been
  // compared.
  for (const std::int64_t size : {std::int64_t{5726623061}, std::int64_t{4294967296} + 87381,
                                  std::int64_t{4294967296} + 1, std::int64_t{1} << 62})
    EXPECT_EQ(Layer_Of_Cell_Count(size), -1) << size;
}

TEST(ZOrder, IndexExamples) {
  // The bits of x go to the even places and those of y to the odd ones. For (5, 3), x = 101 gives
  // 16 + 1 and y = 11 gives 8 + 2, together 27. Row 32768 reaches bit 31, so the index must be
  // unsigned.
  const struct {
    std::uint16_t x, y;
    std::uint32_t index;
  } cases[] = {{0, 0, 0},
               {1, 0, 1},
               {0, 1, 2},
               {1, 1, 3},
               {2, 0, 4},
               {0, 2, 8},
               {3, 3, 15},
               {5, 3, 27},
               {255, 255, 65535},
               {32767, 32767, 1073741823},
               {65535, 0, 1431655765},
               {0, 32768, 0x80000000u},
               {65535, 65535, 0xFFFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(ZOrder_Index(c.x, c.y), c.index) << c.x << ',' << c.y;
}

TEST(ZOrder, CellExamples) {
  const struct {
    std::uint32_t index;
    std::uint16_t x, y;
  } cases[] = {{0, 0, 0},  {1, 1, 0},  {2, 0, 1},  {6, 2, 1},
               {10, 0, 3}, {15, 3, 3}, {27, 5, 3}, {0xFFFFFFFFu, 65535, 65535}};
  for (const auto& c : cases) {
    // 7 is none of the expected coordinates, so an output that is left unwritten shows.
    std::uint16_t x = 7, y = 7;
    ZOrder_Cell(c.index, x, y);
    EXPECT_EQ(x, c.x) << c.index;
    EXPECT_EQ(y, c.y) << c.index;
  }
}

// Five rows for each of 32768 columns make 163840 pairs, out of 1073741824 cells. 7919 is odd, so
// x * 7919 & 32767 takes each row value once as x runs.
TEST(ZOrder, CellInvertsIndexOverTheWholeLargestLayerSampled) {
  // Every row and column value occurs, each paired with many others.
  for (std::uint32_t x = 0; x < 32768; ++x)
    for (std::uint32_t y : {x, 32767 - x, (x * 7919u) & 32767u, 0u, 32767u}) {
      std::uint16_t rx = 0, ry = 0;
      ZOrder_Cell(ZOrder_Index(std::uint16_t(x), std::uint16_t(y)), rx, ry);
      ASSERT_EQ(rx, x);
      ASSERT_EQ(ry, y);
    }
}

// This is what lets a parent at index n find its children in one run. Cell (2, 1) has index 6, and
// its children (4, 2) to (5, 3) have the indices 24 to 27.
TEST(ZOrder, FourChildrenOfABlockAreConsecutive) {
  for (std::uint16_t x = 0; x < 64; ++x)
    for (std::uint16_t y = 0; y < 64; ++y)
      for (std::uint16_t j = 0; j < 2; ++j)
        for (std::uint16_t i = 0; i < 2; ++i)
          ASSERT_EQ(ZOrder_Index(2 * x + i, 2 * y + j), 4 * ZOrder_Index(x, y) + 2 * j + i);
}

TEST(Gray_Palette, EntryIIsTheGrayIII) {
  Fill_Gray_Palette();
  EXPECT_EQ(Gray_Palette[0], 0u);
  EXPECT_EQ(Gray_Palette[1], 0x010101u);
  EXPECT_EQ(Gray_Palette[128], 0x808080u);
  EXPECT_EQ(Gray_Palette[255], 0xFFFFFFu);
  for (std::uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(Gray_Palette[i] >> 24, 0u);
    // The three low bytes are equal, so the gray does not depend on whether red or blue comes
    // first.
    EXPECT_EQ(Gray_Palette[i], i | i << 8 | i << 16);
  }
}

}  // namespace
