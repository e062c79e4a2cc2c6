// The fast insertion and averaging passes against the per-cell definitions.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DefinePyramidUnit.h"
#include "Heap.h"
#include "PyramidBuild.h"

namespace {

// The definitions, cell by cell, as literally as they are stated.
std::vector<TCell> Reference_Pyramid(const std::vector<TCell>& layer, std::int32_t L) {
  const TLayer_Geometry g = Layer_Geometry(L);
  std::vector<TCell> pyramid(g.Pyramid_Cells);
  for (std::uint32_t y = 0; y < std::uint32_t(g.Side); ++y)
    for (std::uint32_t x = 0; x < std::uint32_t(g.Side); ++x)
      pyramid[g.Start + ZOrder_Index(std::uint16_t(x), std::uint16_t(y))] = layer[y * g.Side + x];
  for (std::int64_t n = std::int64_t{g.Start} - 1; n >= 0; --n) {
    const unsigned sum =
        pyramid[4 * n + 1] + pyramid[4 * n + 2] + pyramid[4 * n + 3] + pyramid[4 * n + 4] + 2;
    pyramid[n] = TCell(sum / 4);
  }
  return pyramid;
}

// The two fast ways: the passes one after the other, and the insertion that
// averages on the way, in a buffer placed as the conversion places it.
std::vector<TCell> Fast_Pyramid(const std::vector<TCell>& layer, std::int32_t L) {
  const TLayer_Geometry g = Layer_Geometry(L);
  std::vector<TCell> pyramid(g.Pyramid_Cells);
  Insert_Layer_ZOrder(layer.data(), pyramid.data() + g.Start, L);
  Compute_Coarser_Layers(pyramid.data(), L);

  TCell* placed = Get_Zeroed_Mem(g.Pyramid_Cells, g.Start);
  Compute_Coarser_Layers(placed, Insert_Layer_With_Means(layer.data(), placed, L));
  const bool same = std::equal(pyramid.begin(), pyramid.end(), placed);
  Free_Mem(placed);
  EXPECT_TRUE(same) << "the two fast ways differ for layer " << L;
  return pyramid;
}

TEST(Pyramid_Build, MatchesTheDefinitionsForEveryLayerUpTo1024) {
  std::mt19937 random(20261218);
  for (std::int32_t L = 0; L <= 10; ++L) {
    SCOPED_TRACE(L);
    std::vector<TCell> layer(Layer_Geometry(L).Cells);
    // Uniform noise, then values near the rounding edges, then extremes.
    for (auto& c : layer) c = TCell(random());
    ASSERT_EQ(Fast_Pyramid(layer, L), Reference_Pyramid(layer, L));
    for (auto& c : layer) c = TCell(random() % 3);
    ASSERT_EQ(Fast_Pyramid(layer, L), Reference_Pyramid(layer, L));
    for (auto& c : layer) c = random() & 1 ? 255 : 254;
    ASSERT_EQ(Fast_Pyramid(layer, L), Reference_Pyramid(layer, L));
  }
}

// Large enough that the finest layers bypass the cache.
TEST(Pyramid_Build, MatchesTheDefinitionsForALayerLargeEnoughToStream) {
  const std::int32_t L = 13;
  std::vector<TCell> layer(Layer_Geometry(L).Cells);
  std::mt19937 random(13);
  for (auto& c : layer) c = TCell(random());
  ASSERT_EQ(Fast_Pyramid(layer, L), Reference_Pyramid(layer, L));
}

TEST(Pyramid_Build, FastPathLeavesNothingOutsideThePyramidTouched) {
  for (std::int32_t L : {0, 3, 4, 9}) {
    const TLayer_Geometry g = Layer_Geometry(L);
    std::vector<TCell> layer(g.Cells, 7);
    std::vector<TCell> guarded(g.Pyramid_Cells + 128, 0xA5);
    Insert_Layer_ZOrder(layer.data(), guarded.data() + 64 + g.Start, L);
    Compute_Coarser_Layers(guarded.data() + 64, L);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(guarded[i], 0xA5) << L;
      ASSERT_EQ(guarded[guarded.size() - 1 - i], 0xA5) << L;
    }
  }
}

TEST(Pyramid_Build, WorkedExamples) {
  EXPECT_EQ(Fast_Pyramid({10, 20, 30, 40}, 1), (std::vector<TCell>{25, 10, 20, 30, 40}));
  std::vector<TCell> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[i] = TCell(i);
  EXPECT_EQ(Fast_Pyramid(ramp, 2), (std::vector<TCell>{8, 3, 5, 11, 13, 0,  1,  4,  5,  2, 3,
                                                       6, 7, 8, 9,  12, 13, 10, 11, 14, 15}));
  EXPECT_EQ(Fast_Pyramid({200}, 0), (std::vector<TCell>{200}));
}

TEST(Pyramid_Build, RoundsTheMeanOfFourChildren) {
  const struct {
    TCell a, b, c, d, mean;
  } cases[] = {
      {0, 0, 0, 1, 0},           {0, 0, 1, 1, 1},           {0, 0, 0, 2, 1}, {1, 1, 1, 0, 1},
      {254, 255, 255, 255, 255}, {255, 255, 255, 255, 255}, {0, 1, 1, 1, 1}, {0, 0, 2, 3, 1}};
  for (const auto& c : cases) {
    // A 2 x 2 layer: the four children in Z-order are the layer's four cells.
    EXPECT_EQ(Fast_Pyramid({c.a, c.b, c.c, c.d}, 1)[0], c.mean)
        << int(c.a) << ' ' << int(c.b) << ' ' << int(c.c) << ' ' << int(c.d);
    // The same children deep inside a vector run of a larger layer.
    std::vector<TCell> layer(Layer_Geometry(6).Cells, 0);
    layer[0] = c.a, layer[1] = c.b, layer[64] = c.c, layer[65] = c.d;
    EXPECT_EQ(Fast_Pyramid(layer, 6)[Layer_Geometry(5).Start], c.mean);
  }
}

}  // namespace
