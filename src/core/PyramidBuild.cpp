// The passes in their order, the single thread or the workers sharing the
// layer in squares; the kernels they run are in kernels/.
#include "PyramidBuild.h"

#include <algorithm>
#include <atomic>

#include "Kernels.h"
#include "Workers.h"
#include "ZOrderSteps.h"

namespace {

void Insert_Cells(const TCell* layer, TCell* finest, std::int32_t side) {
  std::uint32_t oy = 0;
  for (std::int32_t y = 0; y < side; ++y, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (std::int32_t x = 0; x < side; ++x, ox = Next(ox, X_Bits)) finest[ox | oy] = *layer++;
  }
}

// From a finest layer of this side on, the insertion is split over the
// workers: they take aligned squares of up to Square_Side cells a side one
// at a time, whoever is free, and average each down to one cell while it is
// still in the cache. A square's cells in every layer are one run at its
// number in Z-order, so the workers' outputs are disjoint. Below that side
// one thread inserts the layer in well under a millisecond, about what
// starting the others would cost.
constexpr std::int32_t Split_Side = 2048;
constexpr std::int32_t Square_Side = 1024;

// Layer k of square Square, each square holding Cells cells of that layer,
// from the layer below.
void Average_Square_Layer(const TKernels& kernels, TCell* pyramid, std::int32_t k,
                          std::int64_t square, std::int64_t cells) {
  kernels.Average_Run(pyramid + Layer_Geometry(k + 1).Start + square * cells * 4,
                      pyramid + Layer_Geometry(k).Start + square * cells, cells);
}

std::int32_t Insert_In_Squares(const TKernels& kernels, const TCell* layer, TCell* pyramid,
                               std::int32_t L, int workers) {
  const std::int32_t side = Layer_Geometry(L).Side;
  const std::int32_t square_side = std::min(Square_Side, side / 4);
  const std::int32_t blocks = square_side / Block_Side;
  const std::int32_t squares = (side / square_side) * (side / square_side);
  std::int32_t square_levels = 0;
  while ((std::int32_t{1} << square_levels) < square_side) ++square_levels;
  std::atomic<std::int32_t> next{0};
  Run_On_Workers(std::min(workers, squares), [&](int) {
    for (std::int32_t q; (q = next++) < squares;) {
      std::uint16_t sx = 0, sy = 0;
      ZOrder_Cell(static_cast<std::uint32_t>(q), sx, sy);
      kernels.Insert_With_Means(layer, pyramid, L, {sx * blocks, sy * blocks, blocks});
      for (std::int32_t k = L - Fused_Levels - 1; k >= L - square_levels; --k)
        Average_Square_Layer(kernels, pyramid, k, q,
                             std::int64_t{1} << 2 * (k - L + square_levels));
    }
  });
  return L - square_levels;
}

}  // namespace

std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L) {
  const TLayer_Geometry finest = Layer_Geometry(L);
  if (finest.Side < Block_Side) {
    Insert_Cells(Layer, Pyramid + finest.Start, finest.Side);
    return L;
  }
  const TKernels kernels = Selected_Kernels();
  const int workers = finest.Side >= Split_Side ? Worker_Count(TPass_Bound::Memory) : 1;
  if (workers > 1) return Insert_In_Squares(kernels, Layer, Pyramid, L, workers);
  kernels.Insert_With_Means(Layer, Pyramid, L, {0, 0, finest.Side / Block_Side});
  return L - Fused_Levels;
}

void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L) {
  const TKernels kernels = Selected_Kernels();
  for (std::int32_t k = L - 1; k >= 0; --k)
    kernels.Average_Run(Pyramid + Layer_Geometry(k + 1).Start, Pyramid + Layer_Geometry(k).Start,
                        Layer_Geometry(k).Cells);
}
