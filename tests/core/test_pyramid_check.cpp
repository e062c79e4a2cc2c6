// The check of the rule that each coarser cell is the mean of its children.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DefinePyramidUnit.h"
#include "KernelPaths.h"
#include "PyramidBuild.h"
#include "PyramidCheck.h"
#include "Workers.h"

namespace {

std::vector<TCell> Converted_Pyramid(std::int32_t L, std::uint32_t Seed) {
  const TLayer_Geometry g = Layer_Geometry(L);
  std::mt19937 random(Seed);
  std::vector<TCell> layer(g.Cells);
  for (auto& c : layer) c = TCell(random());
  std::vector<TCell> pyramid(g.Pyramid_Cells);
  Compute_Coarser_Layers(pyramid.data(), Insert_Layer_With_Means(layer.data(), pyramid.data(), L));
  return pyramid;
}

TEST(Pyramid_Check, ConvertedPyramidsOfEveryLayerUpTo2048PassAndSoDoesOneCell) {
  for (std::int32_t L = 0; L <= 11; ++L) {
    SCOPED_TRACE(L);
    EXPECT_FALSE(Find_Bad_Cell(Converted_Pyramid(L, 7 + L).data(), L).has_value());
  }
  const TCell root = 200;
  EXPECT_FALSE(Find_Bad_Cell(&root, 0).has_value());
}

// Two-layer pyramids near the rounding: (c1 + c2 + c3 + c4 + 2) div 4 exactly,
// not a chain of pair averages (which makes 1 of 1, 0, 0, 0) and no byte sum.
TEST(Pyramid_Check, TheRootAgainstItsFourChildren) {
  const struct {
    std::vector<TCell> pyramid;
    bool whole;
    TCell expected;
  } cases[] = {
      {{25, 10, 20, 30, 40}, true, 25},
      {{0, 1, 0, 0, 0}, true, 0},
      {{1, 1, 0, 0, 0}, false, 0},
      {{1, 1, 1, 0, 0}, true, 1},
      {{0, 1, 1, 1, 0}, false, 1},
      {{255, 255, 255, 255, 255}, true, 255},
      {{254, 255, 255, 255, 255}, false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pyramid));
    const auto bad = Find_Bad_Cell(c.pyramid.data(), 1);
    ASSERT_EQ(!bad.has_value(), c.whole);
    if (!bad) continue;
    EXPECT_EQ(bad->Layer, 0);
    EXPECT_EQ(bad->Stored, c.pyramid[0]);
    EXPECT_EQ(bad->Expected, c.expected);
  }
}

// The check on each count of workers.
class Pyramid_Check_On_Workers : public testing::TestWithParam<int> {
protected:
  void SetUp() override { Set_Worker_Count(GetParam()); }
  void TearDown() override { Set_Worker_Count(0); }
};
INSTANTIATE_TEST_SUITE_P(Workers, Pyramid_Check_On_Workers, testing::ValuesIn(Test_Worker_Counts));

// A damaged cell in a coarse layer is reported itself; one in the finest
// layer, which has no children, shows as its parent; the parent of a damaged
// coarse cell, now spoiled too, comes later in the order of the check. The
// workers take pieces of 65536 parents: (255, 255) of layer 9 is the last
// parent of its first piece, (256, 0) the first of the second; with a second
// damage (second_*) in a later piece the first one is still reported, and a
// second damage in a finer layer is reported before the first.
TEST_P(Pyramid_Check_On_Workers, AFlippedByteIsFoundAtTheRightCell) {
  const std::int32_t L = 10;
  constexpr std::int32_t none = -1;
  const struct {
    std::int32_t layer;
    std::uint16_t x, y;
    std::int32_t reported_layer;
    std::uint16_t reported_x, reported_y;
    std::int32_t second_layer = none;
    std::uint16_t second_x = 0, second_y = 0;
  } cases[] = {
      {10, 1023, 1023, 9, 511, 511},
      {10, 0, 0, 9, 0, 0},
      {10, 301, 77, 9, 150, 38},
      {7, 100, 27, 7, 100, 27},
      {1, 1, 0, 1, 1, 0},
      {0, 0, 0, 0, 0, 0},
      {9, 511, 0, 9, 511, 0},
      {9, 255, 255, 9, 255, 255},
      {9, 256, 0, 9, 256, 0},
      {10, 513, 1, 9, 256, 0},
      {9, 256, 0, 9, 256, 0, 9, 511, 511},
      {10, 1023, 1023, 9, 511, 511, 7, 0, 0},
      {8, 5, 5, 9, 255, 255, 9, 255, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer << " (" << c.x << ", " << c.y << ")");
    std::vector<TCell> pyramid = Converted_Pyramid(L, 99);
    // Flipping every bit moves the value by at least 4 unless it is near 128.
    const auto damage = [&](std::int32_t layer, std::uint16_t x, std::uint16_t y) {
      TCell& cell = pyramid[Layer_Geometry(layer).Start + ZOrder_Index(x, y)];
      cell = TCell(cell < 100 || cell > 155 ? ~cell : cell + 100);
      return cell;
    };
    const TCell flipped = damage(c.layer, c.x, c.y);
    if (c.second_layer != none) damage(c.second_layer, c.second_x, c.second_y);
    const auto bad = Find_Bad_Cell(pyramid.data(), L);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->Layer, c.reported_layer);
    EXPECT_EQ(bad->x, c.reported_x);
    EXPECT_EQ(bad->y, c.reported_y);
    const TLayer_Geometry reported = Layer_Geometry(c.reported_layer);
    const std::int64_t n = reported.Start + ZOrder_Index(c.reported_x, c.reported_y);
    EXPECT_EQ(bad->Stored, pyramid[n]);
    EXPECT_EQ(bad->Expected, (pyramid[4 * n + 1] + pyramid[4 * n + 2] + pyramid[4 * n + 3] +
                              pyramid[4 * n + 4] + 2) /
                                 4);
    if (c.reported_layer == c.layer && c.reported_x == c.x && c.reported_y == c.y) {
      EXPECT_EQ(bad->Stored, flipped);
    }
  }
}

}  // namespace
