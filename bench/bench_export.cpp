// The companion's export and check on a ".16K" pyramid, and the PNG
// encoder's settings on gray pictures of three kinds (exported from a layer
// of ".4K" on the default workers).
//
// Export/.16K/pgm and /png write the finest layer to a new file; their floor,
// timed in the same rounds, is one write of the layer's bytes to a new file
// through the same file layer. Verify/.16K checks the whole pyramid.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "DefinePyramidUnit.h"
#include "FileLayer.h"
#include "Heap.h"
#include "LayerExport.h"
#include "PictureFile.h"
#include "PngFilterWriter.h"
#include "PseudoRandom.h"
#include "PyramidBuild.h"
#include "PyramidCheck.h"
#include "SaveFile.h"

namespace {

constexpr std::int32_t Big = 14;

// The ".16K" pyramid of the benchmarks' layer of noise, on which no PNG
// setting saves anything, built once per run in a buffer of the heap's, as a
// loading would hold it.
const TCell* Big_Pyramid() {
  static TCell* const pyramid = [] {
    const TLayer_Geometry g = Layer_Geometry(Big);
    TCell* layer = Get_Zeroed_Mem(g.Cells);
    TRead_File file(Synthetic_Layer_File(Big));
    file.Read(layer, g.Cells);
    file.Close();
    TCell* built = Get_Zeroed_Mem(g.Pyramid_Cells);
    Compute_Coarser_Layers(built, Insert_Layer_With_Means(layer, built, Big));
    Free_Mem(layer);
    return built;
  }();
  return pyramid;
}

void Export(benchmark::State& state, TPicture_Format format) {
  if (const std::string why = Missing_Room_For(Big); !why.empty())
    return state.SkipWithError(why.c_str());
  const TCell* finest = Big_Pyramid() + Layer_Geometry(Big).Start;
  const std::string output =
      Bench_Folder() + (format == TPicture_Format::Png ? "out.png" : "out.pgm");
  const std::string floor_file = Bench_Folder() + "floor.pgm";
  std::vector<double> runs, floors;
  for (int round = -1; round < static_cast<int>(state.max_iterations); ++round) {
    std::remove(output.c_str());
    std::remove(floor_file.c_str());
    const double floor = Seconds_Of([&] {
      TSave_File file(floor_file);
      file.Write(finest, Layer_Geometry(Big).Cells);
      file.Commit();
    });
    const double run = Seconds_Of([&] { Export_Layer(finest, Big, output, format); });
    if (round < 0) continue;  // the warm-up
    floors.push_back(floor);
    runs.push_back(run);
  }
  for (auto _ : state) state.SetIterationTime(runs[state.iterations()]);
  state.counters["median_ms"] = Median(runs) * 1e3;
  state.counters["floor_ms"] = Median(floors) * 1e3;
  state.counters["ratio"] = Median(runs) / Median(floors);
  state.counters["file_MiB"] = std::filesystem::file_size(output) / 1048576.0;
}

void Verify(benchmark::State& state) {
  if (const std::string why = Missing_Room_For(Big); !why.empty())
    return state.SkipWithError(why.c_str());
  const TCell* pyramid = Big_Pyramid();
  for (auto _ : state) {
    if (Find_Bad_Cell(pyramid, Big)) return state.SkipWithError("the pyramid is not whole");
  }
  state.SetBytesProcessed(state.iterations() * Layer_Geometry(Big).Pyramid_Cells);
}

// --- PNG settings ---
// Three kinds of ".4K" gray picture: noise, which no setting compresses; a
// drawing of flat areas and sharp edges (the samples' Mandelbrot picture);
// and a photograph-like one of smooth shading with a little sensor noise.
constexpr std::int32_t Picture_Side = 4096;

std::vector<TCell> Gray_Picture(int kind) {
  std::vector<TCell> cells(std::size_t(Picture_Side) * Picture_Side);
  TPseudo_Random noise(0x9E3779B97F4A7C15ull);
  const auto random = [&] { return static_cast<std::uint32_t>(noise.Next() >> 32); };
  for (std::int32_t y = 0; y < Picture_Side; ++y)
    for (std::int32_t x = 0; x < Picture_Side; ++x) {
      double value = 0;
      if (kind == 0) {
        value = random() & 255;
      } else if (kind == 1) {
        const double cr = -2.2 + 3.0 * x / Picture_Side, ci = -1.5 + 3.0 * y / Picture_Side;
        double zr = 0, zi = 0;
        int n = 0;
        for (; n < 96 && zr * zr + zi * zi <= 4.0; ++n) {
          const double t = zr * zr - zi * zi + cr;
          zi = 2 * zr * zi + ci;
          zr = t;
        }
        value = n == 96 ? 0 : 255 - 255 * std::sqrt(n / 96.0);
      } else {
        const double u = double(x) / Picture_Side, v = double(y) / Picture_Side;
        value = 128 + 60 * std::sin(5 * u + 3 * v) + 40 * std::cos(11 * v * u) +
                20 * std::sin(37 * u) * std::cos(23 * v) + int(random() % 7) - 3;
      }
      cells[std::size_t(y) * Picture_Side + x] = static_cast<TCell>(std::clamp(value, 0.0, 255.0));
    }
  return cells;
}

// The picture as a layer of a pyramid holds it: in Z-order.
std::vector<TCell> In_ZOrder(const std::vector<TCell>& raster) {
  std::vector<TCell> cells(raster.size());
  for (std::int32_t y = 0; y < Picture_Side; ++y)
    for (std::int32_t x = 0; x < Picture_Side; ++x)
      cells[ZOrder_Index(std::uint16_t(x), std::uint16_t(y))] =
          raster[std::size_t(y) * Picture_Side + x];
  return cells;
}

void Png_Settings(benchmark::State& state, int kind, TPng_Settings settings) {
  static std::vector<TCell> pictures[3];
  if (pictures[kind].empty()) pictures[kind] = In_ZOrder(Gray_Picture(kind));
  const std::vector<TCell>& cells = pictures[kind];
  const std::string output = Bench_Folder() + "settings.png";
  for (auto _ : state) {
    TPicture_File file(output);
    Write_Layer_Bands(cells.data(), 12, *Png_Filter_Writer(file, Picture_Side, settings));
    file.Commit();
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(cells.size()));
  state.counters["size_ratio"] = double(std::filesystem::file_size(output)) / double(cells.size());
}

const bool Registered = [] {
  benchmark::RegisterBenchmark("Export/.16K/pgm", Export, TPicture_Format::Pgm)
      ->Iterations(9)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Export/.16K/png", Export, TPicture_Format::Png)
      ->Iterations(5)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Verify/.16K", Verify)->Unit(benchmark::kMillisecond);
  const char* kinds[] = {"noise", "drawing", "photo"};
  const struct {
    const char* name;
    int filters;
  } filters[] = {{"none", Png_Filter_None},
                 {"sub", Png_Filter_Sub},
                 {"up", Png_Filter_Up},
                 {"paeth", Png_Filter_Paeth},
                 {"all", Png_All_Filters}};
  const struct {
    const char* name;
    int level, strategy;
  } deflates[] = {{"level1", 1, Z_DEFAULT_STRATEGY},
                  {"level6", 6, Z_DEFAULT_STRATEGY},
                  {"rle", 1, Z_RLE},
                  {"huffman", 1, Z_HUFFMAN_ONLY}};
  for (int kind = 0; kind < 3; ++kind)
    for (const auto& filter : filters)
      for (const auto& deflate : deflates)
        benchmark::RegisterBenchmark(
            (std::string("Png/") + kinds[kind] + "/" + filter.name + "/" + deflate.name).c_str(),
            Png_Settings, kind, TPng_Settings{filter.filters, deflate.level, deflate.strategy})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
  return true;
}();

}  // namespace
