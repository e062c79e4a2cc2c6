// The layer analysis: its figures and its message text, over hand-made pyramids.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ViewPyramidAnalysis.h"

namespace {

// A pyramid of layers 0 to 8, every cell 0 unless a test writes it.
struct Pyramid {
  // Sized for layer 8, the deepest layer used here: 87381 cells, with layers 0 to 8 lying back to
  // back.
  std::vector<TCell> Cells = std::vector<TCell>(Layer_Geometry(8).Pyramid_Cells, 0);
  // Layer 3, for example, begins at cell 21, after the 1 + 4 + 16 cells of the layers above it.
  TCell* Layer(std::int32_t L) { return Cells.data() + Layer_Geometry(L).Start; }
};

TEST(Analysis, TextOfLayersZeroThreeAndEight) {
  Pyramid pyramid;
  // Layer 3 holds five levels, layer 8 every level.
  for (int i = 0; i < 64; ++i) pyramid.Layer(3)[i] = static_cast<TCell>(i % 5);
  // The cast wraps at 256, so the 65536 cells hold each of the 256 levels 256 times.
  for (int i = 0; i < 65536; ++i) pyramid.Layer(8)[i] = static_cast<TCell>(i);

  struct Case {
    std::int32_t L;
    std::string Text;
  };
  // The bytes C3 97 are the multiplication sign in UTF-8. The literal is closed right after them
  // because a hex escape takes in every hex digit that follows, and would swallow the digits of
  // the side.
  const Case cases[] = {
      {0,
       "Layer = 0\rCells on Side = 1 = 2^0\rCells in Layer = 1 = 1\xC3\x97"
       "1\rLayer Start Index = 0\rLayer End Index = 0\rUnique Colors = 1\r\r\"Pixel\" Size = 256"},
      {3,
       "Layer = 3\rCells on Side = 8 = 2^3\rCells in Layer = 64 = 8\xC3\x97"
       "8\rLayer Start Index = 21\rLayer End Index = 84\rUnique Colors = 5\r\r\"Pixel\" Size = 32"},
      {8,
       "Layer = 8\rCells on Side = 256 = 2^8\rCells in Layer = 65536 = 256\xC3\x97"
       "256\rLayer Start Index = 21845\rLayer End Index = 87380\rUnique Colors = 256\r\r"
       "\"Pixel\" Size = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.L);
    EXPECT_EQ(Analysis_Text(Analyze_Layer(c.L, pyramid.Cells.data())), c.Text);
  }
}

TEST(Analysis, LastIndexOfLayerEightIsLastCellOfItsPyramid) {
  Pyramid pyramid;
  // End_Index is inclusive, so the cell count is one more: 87380 + 1 = 87381.
  EXPECT_EQ(Analyze_Layer(8, pyramid.Cells.data()).End_Index + 1,
            static_cast<std::int32_t>(pyramid.Cells.size()));
}

TEST(Analysis, UniqueColorsAreTheDistinctLevelsOfTheLayer) {
  struct Case {
    const char* What;
    std::int32_t L;
    TCell (*Level)(std::int32_t Cell);
    std::int32_t Expected;
  };
  // 167 is odd, so i * 167 % 256 gives 256 different levels over 256 cells. 37 is prime, so 1 + i
  // * 11 % 37 runs through just the levels 1 to 37 over the 1024 cells of layer 5.
  const Case cases[] = {
      {"one level", 6, [](std::int32_t) { return TCell{9}; }, 1},
      {"the single root", 0, [](std::int32_t) { return TCell{200}; }, 1},
      {"every level in order", 4, [](std::int32_t i) { return TCell(i); }, 256},
      {"every level scattered", 4, [](std::int32_t i) { return TCell(i * 167 % 256); }, 256},
      {"every level many times", 8, [](std::int32_t i) { return TCell(i % 256); }, 256},
      {"no more than its cells", 2, [](std::int32_t i) { return TCell(i * 16 + 1); }, 16},
      {"fewer levels than cells", 5, [](std::int32_t i) { return TCell(1 + i * 11 % 37); }, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Pyramid pyramid;
    for (std::int32_t i = 0; i < Layer_Geometry(c.L).Cells; ++i) pyramid.Layer(c.L)[i] = c.Level(i);
    EXPECT_EQ(Analyze_Layer(c.L, pyramid.Cells.data()).Unique_Colors, c.Expected);
  }
}

TEST(Analysis, CountsTheFirstAndLastCellAndNothingBeside) {
  Pyramid pyramid;
  std::fill(pyramid.Cells.begin(), pyramid.Cells.end(), TCell{9});
  TCell* layer = pyramid.Layer(3);
  // With 7 inside and 9 everywhere else, a count that strays one cell past either end of the layer
  // gives 2.
  std::fill(layer, layer + 64, TCell{7});
  EXPECT_EQ(Analyze_Layer(3, pyramid.Cells.data()).Unique_Colors, 1);
  // The levels are now 1, 7 and 2; a count that skips either end cell finds only two of them.
  layer[0] = 1;
  layer[63] = 2;
  EXPECT_EQ(Analyze_Layer(3, pyramid.Cells.data()).Unique_Colors, 3);
}

}  // namespace
