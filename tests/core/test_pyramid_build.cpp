// The passes the conversion runs, on every kernel path this processor has,
// against the per-cell definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "KernelPathForTests.h"
#include "KernelPaths.h"
#include "PyramidBuild.h"
#include "PyramidReference.h"

namespace {

// The definitions, cell by cell, as literally as they are stated, with the
// tests' own Z-order reference rather than the code's.
std::vector<TCell> Reference_Pyramid(const std::vector<TCell>& layer, std::int32_t L) {
  const std::uint32_t side = std::uint32_t{1} << L;
  const std::int64_t start = Reference_Layer_Start(L);
  std::vector<TCell> pyramid(std::size_t(start) + std::size_t(side) * side);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x)
      pyramid[start + Reference_Morton(x, y)] = layer[y * side + x];
  for (std::int64_t n = start - 1; n >= 0; --n) {
    const unsigned sum =
        pyramid[4 * n + 1] + pyramid[4 * n + 2] + pyramid[4 * n + 3] + pyramid[4 * n + 4] + 2;
    pyramid[n] = TCell(sum / 4);
  }
  return pyramid;
}

// What the buffers hold before the passes: every cell must be written over.
constexpr TCell Garbage = 0xA5;

// As the conversion builds it: the insertion that averages on the way, then
// the rest of the averaging, in a buffer whose finest layer starts
// Line_Offset bytes after a cache line (0 lets a large layer be streamed),
// between guard bytes that must stay as they were.
std::vector<TCell> Built_Pyramid(const std::vector<TCell>& layer, std::int32_t L,
                                 std::uintptr_t Line_Offset) {
  const TLayer_Geometry g = Layer_Geometry(L);
  std::vector<TCell> storage(std::size_t(g.Pyramid_Cells) + 3 * 64, Garbage);
  TCell* pyramid = storage.data() + 64;
  while ((reinterpret_cast<std::uintptr_t>(pyramid + g.Start) - Line_Offset) % 64 != 0) ++pyramid;
  Compute_Coarser_Layers(pyramid, Insert_Layer_With_Means(layer.data(), pyramid, L));
  TCell* const end = pyramid + g.Pyramid_Cells;
  EXPECT_EQ(std::count(storage.data(), pyramid, Garbage), pyramid - storage.data())
      << "written before the pyramid of layer " << L;
  EXPECT_EQ(std::count(end, storage.data() + storage.size(), Garbage),
            storage.data() + storage.size() - end)
      << "written after the pyramid of layer " << L;
  return {pyramid, end};
}

// Every coarser layer by the averaging pass alone, below a finest layer
// placed by the definition.
std::vector<TCell> Averaged_Pyramid(const std::vector<TCell>& layer, std::int32_t L) {
  std::vector<TCell> pyramid = Reference_Pyramid(layer, L);
  std::fill(pyramid.begin(), pyramid.begin() + Layer_Geometry(L).Start, Garbage);
  Compute_Coarser_Layers(pyramid.data(), L);
  return pyramid;
}

// The built pyramid, once it is the same in every placement and the same as
// the averaging pass gives.
std::vector<TCell> Fast_Pyramid(const std::vector<TCell>& layer, std::int32_t L) {
  std::vector<TCell> built = Built_Pyramid(layer, L, 0);
  EXPECT_EQ(Built_Pyramid(layer, L, 1), built) << "the placements differ for layer " << L;
  EXPECT_EQ(Averaged_Pyramid(layer, L), built) << "the averaging alone differs for layer " << L;
  return built;
}

class Pyramid_Build : public On_Kernel_Path {};
INSTANTIATE_ON_KERNEL_PATHS(Pyramid_Build);

TEST_P(Pyramid_Build, MatchesTheDefinitionsForEveryLayerUpTo1024) {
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

// Large enough that the finest layers bypass the cache when they start a line.
// It runs on the default count of workers, so in squares.
TEST_P(Pyramid_Build, MatchesTheDefinitionsForALayerLargeEnoughToStream) {
  const std::int32_t L = 13;
  std::vector<TCell> layer(Layer_Geometry(L).Cells);
  std::mt19937 random(13);
  for (auto& c : layer) c = TCell(random());
  const std::vector<TCell> reference = Reference_Pyramid(layer, L);
  for (const std::uintptr_t offset : {0, 16}) {
    SCOPED_TRACE(offset);
    ASSERT_EQ(Built_Pyramid(layer, L, offset), reference);
  }
}

// From a side of 2048 on the workers share the layer in aligned squares:
// every boundary between them must come out as the definitions say. (The
// streaming test above runs on the default count of workers.)
class Pyramid_Build_On_Workers : public On_Kernel_Path_And_Workers {};
INSTANTIATE_ON_KERNEL_PATHS_AND_WORKERS(Pyramid_Build_On_Workers);

TEST_P(Pyramid_Build_On_Workers, MatchesTheDefinitionsInSquaresOnEveryWorkerCount) {
  const std::int32_t L = 11;
  std::vector<TCell> layer(Layer_Geometry(L).Cells);
  std::mt19937 random(L);
  for (auto& c : layer) c = TCell(random());
  const std::vector<TCell> reference = Reference_Pyramid(layer, L);
  for (const std::uintptr_t offset : {0, 1}) ASSERT_EQ(Built_Pyramid(layer, L, offset), reference);
  // One worker is the single pass over the layer; more average in squares.
  std::vector<TCell> pyramid(reference.size());
  const std::int32_t computed = Insert_Layer_With_Means(layer.data(), pyramid.data(), L);
  EXPECT_EQ(computed == L - 2, std::get<1>(GetParam()) == 1) << "returned layer " << computed;
}

TEST_P(Pyramid_Build, WorkedExamples) {
  EXPECT_EQ(Fast_Pyramid({10, 20, 30, 40}, 1), (std::vector<TCell>{25, 10, 20, 30, 40}));
  std::vector<TCell> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[i] = TCell(i);
  EXPECT_EQ(Fast_Pyramid(ramp, 2), (std::vector<TCell>{8, 3, 5, 11, 13, 0,  1,  4,  5,  2, 3,
                                                       6, 7, 8, 9,  12, 13, 10, 11, 14, 15}));
  EXPECT_EQ(Fast_Pyramid({200}, 0), (std::vector<TCell>{200}));
}

TEST_P(Pyramid_Build, RoundsTheMeanOfFourChildren) {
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

TEST(Kernel_Paths, PortableAlwaysTheFastestByDefaultOthersOnlyWhereAvailable) {
  const std::vector<TKernel_Path> available = Available_Kernel_Paths();
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(available.front(), TKernel_Path::Portable);
  EXPECT_EQ(Kernel_Path(), available.back());
#ifdef ORVANE_PORTABLE_KERNELS
  EXPECT_EQ(available, std::vector<TKernel_Path>{TKernel_Path::Portable});
#elif defined(__x86_64__)
  EXPECT_NE(std::find(available.begin(), available.end(), TKernel_Path::Sse2), available.end());
#endif
  for (const TKernel_Path path : {TKernel_Path::Portable, TKernel_Path::Sse2, TKernel_Path::Ssse3})
    if (std::find(available.begin(), available.end(), path) == available.end()) {
      EXPECT_THROW(Select_Kernel_Path_For_Tests(path), std::invalid_argument)
          << Kernel_Path_Name(path);
      EXPECT_EQ(Kernel_Path(), available.back());
    }
}

}  // namespace
