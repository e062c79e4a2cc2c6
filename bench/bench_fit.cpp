// The scaling of import --fit contain against the resizer Debian ships in
// libstb-dev (stb_image_resize, one thread), on the two pictures of the
// import's targets: a 4000 x 3000 photograph into a ".2K" and a 24000 x 16000
// one into a ".16K", gray cells of smooth shading with a little noise.
//
// Fit/<picture>: Orvane's area mean on the default workers, the whole layer
// written (the margins too). Stb_Box/<picture>: stb's box filter (its area
// mean) of the same picture to the same scaled size, the margins left out.
// Stb_Default/<picture>: stb's own choice when shrinking (Mitchell).

#include <benchmark/benchmark.h>
#include <stb_image_resize.h>

#include <cmath>
#include <vector>

#include "LayerFit.h"
#include "PseudoRandom.h"

namespace {

struct TPicture {
  std::int64_t Width, Height;
  std::int32_t Side;
  std::vector<TCell> Cells;
};

const TPicture& Picture(int Which) {
  static TPicture pictures[2] = {{4000, 3000, 2048, {}}, {24000, 16000, 16384, {}}};
  TPicture& p = pictures[Which];
  if (p.Cells.empty()) {
    p.Cells.resize(std::size_t(p.Width * p.Height));
    TPseudo_Random noise(0x9E3779B97F4A7C15ull);
    for (std::int64_t y = 0; y < p.Height; ++y)
      for (std::int64_t x = 0; x < p.Width; ++x) {
        const double u = double(x) / double(p.Width), v = double(y) / double(p.Height);
        const double shade = 128 + 60 * std::sin(17 * u + 9 * v) + 30 * std::cos(41 * u * v);
        p.Cells[std::size_t(y * p.Width + x)] =
            TCell(std::lround(shade) + int(noise.Next() >> 61) - 4);
      }
  }
  return p;
}

void Fit(benchmark::State& State, int Which) {
  const TPicture& p = Picture(Which);
  std::vector<TCell> layer(std::size_t(p.Side) * p.Side);
  const TPlacement placement = Place_Picture(TFit::Contain, p.Width, p.Height, p.Side, "");
  for (auto _ : State) {
    Fit_Picture(p.Cells.data(), p.Width, p.Height, placement, 0, layer.data(), p.Side);
    benchmark::DoNotOptimize(layer.data());
  }
}

void Stb(benchmark::State& State, int Which, stbir_filter Filter) {
  const TPicture& p = Picture(Which);
  const TPlacement placement = Place_Picture(TFit::Contain, p.Width, p.Height, p.Side, "");
  std::vector<TCell> scaled(std::size_t(placement.Width * placement.Height));
  for (auto _ : State) {
    stbir_resize_uint8_generic(p.Cells.data(), int(p.Width), int(p.Height), int(p.Width),
                               scaled.data(), int(placement.Width), int(placement.Height),
                               int(placement.Width), 1, STBIR_ALPHA_CHANNEL_NONE, 0,
                               STBIR_EDGE_CLAMP, Filter, STBIR_COLORSPACE_LINEAR, nullptr);
    benchmark::DoNotOptimize(scaled.data());
  }
}

}  // namespace

BENCHMARK_CAPTURE(Fit, 4000x3000 / .2K, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Stb, Box / 4000x3000 / .2K, 0, STBIR_FILTER_BOX)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Stb, Default / 4000x3000 / .2K, 0, STBIR_FILTER_DEFAULT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Fit, 24000x16000 / .16K, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Stb, Box / 24000x16000 / .16K, 1, STBIR_FILTER_BOX)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Stb, Default / 24000x16000 / .16K, 1, STBIR_FILTER_DEFAULT)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
