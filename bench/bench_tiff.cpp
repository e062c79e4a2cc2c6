// The pyramidal TIFF export and the picture import, and what chose their
// deflate: zlib's and libdeflate's levels on the 256 x 256 tiles of a gray
// picture of smooth shading with a little sensor noise (and of noise).
//
// Deflate/<library>/<level>/<kind>: one thread compressing every tile of a
// ".4K" picture, rows differenced as TIFF's predictor does (kind 0 noise,
// kind 1 shading); the counter ratio is output bytes over input bytes.
// Tiff_Export/.16K/<compression>: the export of a ".16K" shading pyramid on
// the default workers. Png_Import/.16K: a gray ".16K" PNG read to its cells.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "PictureReaders.h"
#include "PseudoRandom.h"
#include "PyramidBuild.h"
#include "PyramidTiff.h"

namespace {

// Compares deflate levels of two libraries on picture tiles and times the TIFF export and the PNG
// import. Picture makes repeatable pixels, Differenced_Tiles cuts them into tiles, and Tiles keeps
// those for the deflate cases. The export and import run at layer 14, so they first check that
// there is room and report the reason as an error if not. Inputs are built before each timing
// loop, so the loops time only the compression, export or import itself.
constexpr std::int32_t Tile = 256;

// A gray picture in raster order: noise, or shading with a little noise.
std::vector<TCell> Picture(std::int32_t Side, int Kind) {
  std::vector<TCell> cells(std::size_t(Side) * Side);
  // The seed is fixed, so each call with the same side and kind gives the same cells and ratios
  // can be compared between runs.
  TPseudo_Random noise(0x9E3779B97F4A7C15ull);
  for (std::int32_t y = 0; y < Side; ++y)
    for (std::int32_t x = 0; x < Side; ++x) {
      const auto random = static_cast<std::uint32_t>(noise.Next() >> 32);
      const double u = double(x) / Side, v = double(y) / Side;
      // Shading stays between 5 and 251, since the terms swing by at most 60 + 40 + 20 + 3 = 123
      // around 128, so the clamp never flattens it.
      const double value = Kind == 0
                               ? random & 255
                               : 128 + 60 * std::sin(5 * u + 3 * v) + 40 * std::cos(11 * v * u) +
                                     20 * std::sin(37 * u) * std::cos(23 * v) + int(random % 7) - 3;
      cells[std::size_t(y) * Side + x] = static_cast<TCell>(std::clamp(value, 0.0, 255.0));
    }
  return cells;
}

// The picture's tiles, each 65536 cells in rows, differenced across.
std::vector<std::vector<TCell>> Differenced_Tiles(std::int32_t Side, int Kind) {
  const std::vector<TCell> cells = Picture(Side, Kind);
  std::vector<std::vector<TCell>> tiles;
  // Side has to be a multiple of Tile, or the last tiles would read beyond the rows; 4096 gives 16
  // x 16 = 256 tiles.
  for (std::int32_t top = 0; top < Side; top += Tile)
    for (std::int32_t left = 0; left < Side; left += Tile) {
      std::vector<TCell> tile(std::size_t(Tile) * Tile);
      for (std::int32_t y = 0; y < Tile; ++y)
        for (std::int32_t x = 0; x < Tile; ++x) {
          const std::size_t at = std::size_t(top + y) * Side + left + x;
          // The difference wraps modulo 256: 10 after 250 is stored as 16. A tile's first column
          // keeps its value, so no tile depends on its left neighbour.
          tile[std::size_t(y) * Tile + x] = TCell(cells[at] - (x > 0 ? cells[at - 1] : 0));
        }
      tiles.push_back(std::move(tile));
    }
  return tiles;
}

// Kind indexes the array, so it must be 0 or 1. Each set is built on first use and then shared by
// all levels of both libraries, which therefore compress identical bytes.
const std::vector<std::vector<TCell>>& Tiles(int Kind) {
  static std::vector<std::vector<TCell>> tiles[2];
  if (tiles[Kind].empty()) tiles[Kind] = Differenced_Tiles(4096, Kind);
  return tiles[Kind];
}

void Deflate_Zlib(benchmark::State& state, int level, int kind) {
  const auto& tiles = Tiles(kind);
  std::vector<unsigned char> out(compressBound(Tile * Tile));
  std::int64_t in_bytes = 0, out_bytes = 0;
  for (auto _ : state)
    for (const auto& tile : tiles) {
      // compress2 takes the buffer's capacity in n and overwrites it with the compressed size, so
      // n must be set again for each tile.
      uLongf n = out.size();
      compress2(out.data(), &n, tile.data(), tile.size(), level);
      in_bytes += std::int64_t(tile.size());
      out_bytes += std::int64_t(n);
    }
  state.SetBytesProcessed(in_bytes);
  state.counters["ratio"] = double(out_bytes) / double(in_bytes);
}

void Deflate_Libdeflate(benchmark::State& state, int level, int kind) {
  const auto& tiles = Tiles(kind);
  // One compressor, bound to its level, serves all tiles, whereas compress2 sets up its state anew
  // in each call.
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  std::vector<unsigned char> out(libdeflate_zlib_compress_bound(compressor, Tile * Tile));
  std::int64_t in_bytes = 0, out_bytes = 0;
  for (auto _ : state)
    for (const auto& tile : tiles) {
      out_bytes += std::int64_t(
          libdeflate_zlib_compress(compressor, tile.data(), tile.size(), out.data(), out.size()));
      in_bytes += std::int64_t(tile.size());
    }
  libdeflate_free_compressor(compressor);
  state.SetBytesProcessed(in_bytes);
  state.counters["ratio"] = double(out_bytes) / double(in_bytes);
}

// The ".16K" shading pyramid, built once.
const std::vector<TCell>& Shading_Pyramid() {
  static const std::vector<TCell> pyramid = [] {
    std::vector<TCell> built(std::size_t(Layer_Geometry(14).Pyramid_Cells));
    const std::vector<TCell> layer = Picture(1 << 14, 1);
    // The inner call runs first and returns the coarsest layer it has filled, 14 - 5 = 9; the
    // outer one then averages layers 8 down to 0 from it.
    Compute_Coarser_Layers(built.data(), Insert_Layer_With_Means(layer.data(), built.data(), 14));
    return built;
  }();
  return pyramid;
}

void Tiff_Export(benchmark::State& state, TTiff_Compression compression) {
  if (const std::string why = Missing_Room_For(14); !why.empty())
    return state.SkipWithError(why.c_str());
  // Fetched before the loop, so the first case to run pays for building the pyramid outside its
  // timing.
  const std::vector<TCell>& pyramid = Shading_Pyramid();
  const std::string output = Bench_Folder() + "out.tif";
  for (auto _ : state) Export_Pyramid_Tiff(pyramid.data(), 14, output, {compression, 90});
  state.counters["file_MiB"] = double(std::filesystem::file_size(output)) / 1048576.0;
}

void Png_Import(benchmark::State& state) {
  if (const std::string why = Missing_Room_For(14); !why.empty())
    return state.SkipWithError(why.c_str());
  const std::string input = Bench_Folder() + "in.png";
  // A picture already there is read as it is; otherwise it is encoded here, outside the timing.
  if (!std::filesystem::exists(input)) {
    const std::vector<TCell> cells = Picture(1 << 14, 1);
    png_image image{};
    // libpng's simplified API checks this version, and needs the other fields zeroed as the braces
    // above do.
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 1 << 14;
    image.format = PNG_FORMAT_GRAY;
    // The first 0 asks for no conversion to 8 bits, the second means rows are packed without
    // padding.
    png_image_write_to_file(&image, input.c_str(), 0, cells.data(), 0, nullptr);
  }
  std::vector<TCell> cells(std::size_t{1} << 28);
  // Sized ignores the dimensions it is given and hands back the one buffer, which fits because
  // 2^28 cells are exactly 16384 x 16384.
  for (auto _ : state)
    Read_Gray_Picture(
        input, {.Sized = [&](std::int64_t, std::int64_t) { return cells.data(); }, .Progress = {}});
  benchmark::DoNotOptimize(cells.data());
}

}  // namespace

// The second argument is only turned into text for the case's name, not evaluated as a division;
// the level and the kind follow it.
BENCHMARK_CAPTURE(Deflate_Zlib, 1 / noise, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Zlib, 6 / noise, 6, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Zlib, 1 / shading, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Zlib, 6 / shading, 6, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 1 / noise, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 6 / noise, 6, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 1 / shading, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 2 / shading, 2, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 3 / shading, 3, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 4 / shading, 4, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 5 / shading, 5, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 6 / shading, 6, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Deflate_Libdeflate, 9 / shading, 9, 1)->Unit(benchmark::kMillisecond);
// Wall time is what counts here, as the main thread's CPU time would miss the work done by other
// workers.
BENCHMARK_CAPTURE(Tiff_Export, .16K / deflate, TTiff_Compression::Deflate)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Tiff_Export, .16K / none, TTiff_Compression::None)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Tiff_Export, .16K / jpeg, TTiff_Compression::Jpeg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Png_Import)->Name("Png_Import/.16K")->Unit(benchmark::kMillisecond)->UseRealTime();
