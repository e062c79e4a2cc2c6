// The passes alone, on buffers already touched: the Z-order insertion and the
// insertion that averages on the way in bytes of the layer per second, the
// averaging in bytes of children read.

#include <benchmark/benchmark.h>

#include <cstring>

#include "DefinePyramidUnit.h"
#include "Heap.h"
#include "PyramidBuild.h"

namespace {

struct TPass_Buffers {
  explicit TPass_Buffers(std::int32_t L)
      : Geometry(Layer_Geometry(L)),
        Layer(Get_Zeroed_Mem(Geometry.Cells)),
        Pyramid(Get_Zeroed_Mem(Geometry.Pyramid_Cells, Geometry.Start)) {
    for (std::int32_t i = 0; i < Geometry.Cells; ++i)
      Layer[i] = static_cast<TCell>(i * 2654435761u >> 24);
    std::memset(Pyramid, 0, static_cast<std::size_t>(Geometry.Pyramid_Cells));
  }
  ~TPass_Buffers() {
    Free_Mem(Pyramid);
    Free_Mem(Layer);
  }
  TPass_Buffers(const TPass_Buffers&) = delete;
  TPass_Buffers& operator=(const TPass_Buffers&) = delete;

  TLayer_Geometry Geometry;
  TCell* Layer;
  TCell* Pyramid;
};

void BM_Insert_Layer_ZOrder(benchmark::State& state) {
  const auto L = static_cast<std::int32_t>(state.range(0));
  TPass_Buffers buffers(L);
  for (auto _ : state) {
    Insert_Layer_ZOrder(buffers.Layer, buffers.Pyramid + buffers.Geometry.Start, L);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * buffers.Geometry.Cells);
}

void BM_Insert_Layer_With_Means(benchmark::State& state) {
  const auto L = static_cast<std::int32_t>(state.range(0));
  TPass_Buffers buffers(L);
  for (auto _ : state) {
    Insert_Layer_With_Means(buffers.Layer, buffers.Pyramid, L);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * buffers.Geometry.Cells);
}

void BM_Compute_Coarser_Layers(benchmark::State& state) {
  const auto L = static_cast<std::int32_t>(state.range(0));
  TPass_Buffers buffers(L);
  Insert_Layer_ZOrder(buffers.Layer, buffers.Pyramid + buffers.Geometry.Start, L);
  for (auto _ : state) {
    Compute_Coarser_Layers(buffers.Pyramid, L);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (buffers.Geometry.Pyramid_Cells - 1));
}

BENCHMARK(BM_Insert_Layer_ZOrder)->DenseRange(12, 14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_Layer_With_Means)->DenseRange(12, 14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compute_Coarser_Layers)->DenseRange(12, 14)->Unit(benchmark::kMillisecond);

}  // namespace
