// The check of the rule that each coarser cell is the mean of its children.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DamagedCell.h"
#include "DefinePyramidUnit.h"
#include "KernelPaths.h"
#include "PyramidBuild.h"
#include "PyramidCheck.h"
#include "WorkerCountForTests.h"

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
  void SetUp() override { Set_Worker_Count_For_Tests(GetParam()); }
  void TearDown() override { Set_Worker_Count_For_Tests(0); }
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
  constexpr TCell_Place none{-1, 0, 0};
  const struct {
    TCell_Place damaged, reported, second = none;
  } cases[] = {
      {{10, 1023, 1023}, {9, 511, 511}},
      {{10, 0, 0}, {9, 0, 0}},
      {{10, 301, 77}, {9, 150, 38}},
      {{7, 100, 27}, {7, 100, 27}},
      {{1, 1, 0}, {1, 1, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{9, 511, 0}, {9, 511, 0}},
      {{9, 255, 255}, {9, 255, 255}},
      {{9, 256, 0}, {9, 256, 0}},
      {{10, 513, 1}, {9, 256, 0}},
      {{9, 256, 0}, {9, 256, 0}, {9, 511, 511}},
      {{10, 1023, 1023}, {9, 511, 511}, {7, 0, 0}},
      {{8, 5, 5}, {9, 255, 255}, {9, 255, 255}},
  };
  const std::vector<TCell> whole = Converted_Pyramid(L, 99);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.damaged.Layer << " (" << c.damaged.x << ", "
                                    << c.damaged.y << ")");
    std::vector<TCell> pyramid = whole;
    Damage_Cell(pyramid.data(), c.damaged);
    if (c.second.Layer != none.Layer) Damage_Cell(pyramid.data(), c.second);
    const auto bad = Find_Bad_Cell(pyramid.data(), L);
    ASSERT_TRUE(bad.has_value());
    const TNamed_Cell expected = Name_Cell(pyramid.data(), c.reported);
    EXPECT_EQ(bad->Layer, expected.Place.Layer);
    EXPECT_EQ(bad->x, expected.Place.x);
    EXPECT_EQ(bad->y, expected.Place.y);
    EXPECT_EQ(bad->Stored, expected.Stored);
    EXPECT_EQ(bad->Expected, expected.Expected);
    if (c.reported.Layer == c.damaged.Layer && c.reported.x == c.damaged.x &&
        c.reported.y == c.damaged.y) {
      EXPECT_NE(bad->Stored, whole[Reference_Index(c.damaged.Layer, c.damaged.x, c.damaged.y)]);
    }
  }
}

}  // namespace
