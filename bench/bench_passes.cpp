// The passes alone, on buffers already touched, once per kernel path: the
// insertion that averages on the way in bytes of the layer per second, the
// averaging in bytes of children read.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#include "DefinePyramidUnit.h"
#include "Heap.h"
#include "KernelPathForTests.h"
#include "PyramidBuild.h"

namespace {

struct TPass_Buffers {
  explicit TPass_Buffers(std::int32_t L)
      : Geometry(Layer_Geometry(L)),
        Layer(Get_Zeroed_Mem(Geometry.Cells)),
        Pyramid(Get_Zeroed_Mem(Geometry.Pyramid_Cells, Geometry.Start)) {
    // The product wraps at 32 bits and the shift keeps its top byte, so neighbouring cells differ
    // and each run sees the same layer: i = 1 gives 0x9E3779B1 and so 158, i = 2 gives 60.
    for (std::int32_t i = 0; i < Geometry.Cells; ++i)
      Layer[i] = static_cast<TCell>(i * 2654435761u >> 24);
    // The heap's block is zero-filled already; writing it here maps its pages before the timed
    // loop, not inside the first pass.
    std::memset(Pyramid, 0, static_cast<std::size_t>(Geometry.Pyramid_Cells));
  }
  ~TPass_Buffers() {
    Free_Mem(Pyramid);
    Free_Mem(Layer);
  }
  TPass_Buffers(const TPass_Buffers&) = delete;
  TPass_Buffers& operator=(const TPass_Buffers&) = delete;

  // Must stay ahead of the two pointers: members are initialised in the order declared, and both
  // allocations take their sizes from it.
  TLayer_Geometry Geometry;
  TCell* Layer;
  TCell* Pyramid;
};

// Path for as long as this lives, then the one chosen before.
class TPath_Selected {
public:
  explicit TPath_Selected(TKernel_Path Path) { Select_Kernel_Path_For_Tests(Path); }
  ~TPath_Selected() { Select_Kernel_Path_For_Tests(Before); }
  TPath_Selected(const TPath_Selected&) = delete;
  TPath_Selected& operator=(const TPath_Selected&) = delete;

private:
  // Initialised before the constructor's body runs, so it holds the path from before the switch.
  const TKernel_Path Before = Kernel_Path();
};

void BM_Insert_Layer_With_Means(benchmark::State& state, TKernel_Path path) {
  const auto L = static_cast<std::int32_t>(state.range(0));
  const TPath_Selected selected(path);
  TPass_Buffers buffers(L);
  for (auto _ : state) {
    Insert_Layer_With_Means(buffers.Layer, buffers.Pyramid, L);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * buffers.Geometry.Cells);
}

void BM_Compute_Coarser_Layers(benchmark::State& state, TKernel_Path path) {
  const auto L = static_cast<std::int32_t>(state.range(0));
  const TPath_Selected selected(path);
  TPass_Buffers buffers(L);
  // Gives the finest layer its data. The returned layer number is left aside: the timed pass
  // starts at L and averages layers L - 1 to 0 afresh each time.
  Insert_Layer_With_Means(buffers.Layer, buffers.Pyramid, L);
  for (auto _ : state) {
    Compute_Coarser_Layers(buffers.Pyramid, L);
    benchmark::ClobberMemory();
  }
  // Each cell but the single one of layer 0 is read once as a child.
  state.SetBytesProcessed(state.iterations() * (buffers.Geometry.Pyramid_Cells - 1));
}

const bool Registered = [] {
  for (const TKernel_Path path : Available_Kernel_Paths())
    for (const auto& [name, body] :
         {std::pair{"BM_Insert_Layer_With_Means/", &BM_Insert_Layer_With_Means},
          std::pair{"BM_Compute_Coarser_Layers/", &BM_Compute_Coarser_Layers}})
      benchmark::RegisterBenchmark((name + std::string(Kernel_Path_Name(path))).c_str(), body, path)
          ->DenseRange(12, 14)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
