#include "PyramidBuild.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "KernelChunks.h"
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

void Average_Cells(const TCell* children, TCell* parents, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    parents[i] =
        static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

// The layer is handled in blocks (KernelChunks.h): a block's cells are one
// contiguous Z-order run of 256, its parents one run of 64, its grandparents
// one of 16, each at the block's number in Z-order times that size.
constexpr std::int32_t Fused_Levels = 2;

// An aligned square of the finest layer, counted in blocks: its first
// block's column and row, and its side. The whole layer is one.
struct TSquare {
  std::int32_t Bx, By, Blocks;
};

// Visits the square's blocks in row-band order with each block's rows and
// its number in the layer.
template <typename Visit>
void Each_Block(const TCell* layer, std::int32_t side, TSquare square, Visit visit) {
  std::uint32_t by_part = ZOrder_Index(0, static_cast<std::uint16_t>(square.By));
  for (std::int32_t by = square.By; by < square.By + square.Blocks;
       ++by, by_part = Next(by_part, Y_Bits)) {
    const TCell* band = layer + std::int64_t{by} * Block_Side * side;
    std::uint32_t bx_part = ZOrder_Index(static_cast<std::uint16_t>(square.Bx), 0);
    for (std::int32_t bx = square.Bx; bx < square.Bx + square.Blocks;
         ++bx, bx_part = Next(bx_part, X_Bits))
      visit(band + bx * Block_Side, std::int64_t{bx_part | by_part});
  }
}

// A finest layer this large does not stay in the last-level cache anyway:
// streaming its lines past the cache spares reading each before writing it.
constexpr std::int64_t Streaming_Cells = std::int64_t{64} << 20;

bool Streamable(const TCell* at, std::int32_t cells) {
  return cells >= Streaming_Cells && reinterpret_cast<std::uintptr_t>(at) % 64 == 0;
}

// Each path gives the passes the same operations on chunks of 16 cells: Load,
// Store, Stream (past the cache) and End_Streaming, Each_Chunk (the 16 chunks
// of one block in Z-order) and Means (the 16 rounded means of 64 consecutive
// children, four chunks).

// Plain C++, for any processor.
struct TPortable {
  struct TChunk {
    TCell Byte[16];
  };

  static TChunk Load(const TCell* from) {
    TChunk c;
    std::copy(from, from + 16, c.Byte);
    return c;
  }
  static void Store(TCell* to, const TChunk& c) { std::copy(c.Byte, c.Byte + 16, to); }
  static void Stream(TCell* to, const TChunk& c) { Store(to, c); }
  static void End_Streaming() {}

  template <typename Put>
  static void Each_Chunk(const TCell* rows, std::int64_t stride, Put put) {
    TChunk z[16];
    std::uint32_t oy = 0;
    for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits)) {
      std::uint32_t ox = 0;
      for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits))
        z[(ox | oy) >> 4].Byte[(ox | oy) & 15] = rows[y * stride + x];
    }
    for (int c = 0; c < 16; ++c) put(c, z[c]);
  }

  static TChunk Means(const TChunk c[4]) {
    TChunk m;
    for (int k = 0; k < 4; ++k) Average_Cells(c[k].Byte, m.Byte + 4 * k, 4);
    return m;
  }
};

#if ORVANE_X86_KERNELS
// 16-byte registers; Sums gives the four sums of each chunk's byte quads.
template <typename Sums>
struct TSse {
  using TChunk = __m128i;

  static TChunk Load(const TCell* from) { return sse::Load(from); }
  static void Store(TCell* to, TChunk c) { sse::Store(to, c); }
  static void Stream(TCell* to, TChunk c) { _mm_stream_si128(reinterpret_cast<TChunk*>(to), c); }
  static void End_Streaming() { _mm_sfence(); }

  // Four rows at a time: 16-bit unpacks of row pairs bring y0 beside x0,
  // 64-bit unpacks of those bring y1 beside x1, and the chunk numbers place
  // x3, y2, x2 and y3.
  template <typename Put>
  static void Each_Chunk(const TCell* rows, std::int64_t stride, Put put) {
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k, rows += 4 * stride) {
      const TChunk t0 = _mm_unpacklo_epi16(Load(rows), Load(rows + stride));
      const TChunk t1 = _mm_unpackhi_epi16(Load(rows), Load(rows + stride));
      const TChunk t2 = _mm_unpacklo_epi16(Load(rows + 2 * stride), Load(rows + 3 * stride));
      const TChunk t3 = _mm_unpackhi_epi16(Load(rows + 2 * stride), Load(rows + 3 * stride));
      const int chunk = (k >> 1) * 8 + (k & 1) * 2;
      put(chunk, _mm_unpacklo_epi64(t0, t2));
      put(chunk + 1, _mm_unpackhi_epi64(t0, t2));
      put(chunk + 4, _mm_unpacklo_epi64(t1, t3));
      put(chunk + 5, _mm_unpackhi_epi64(t1, t3));
    }
  }

  // Summed in 16 and 32 bits so the rounding is exact (no chain of byte
  // averages, which can round up twice).
  static TChunk Means(const TChunk c[4]) {
    const TChunk two = _mm_set1_epi16(2);
    const TChunk low = _mm_packs_epi32(Sums::Quad_Sums(c[0]), Sums::Quad_Sums(c[1]));
    const TChunk high = _mm_packs_epi32(Sums::Quad_Sums(c[2]), Sums::Quad_Sums(c[3]));
    return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(low, two), 2),
                            _mm_srli_epi16(_mm_add_epi16(high, two), 2));
  }
};

struct TSse2_Sums {
  static __m128i Quad_Sums(__m128i v) {
    const __m128i pairs =
        _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8));
    return _mm_madd_epi16(pairs, _mm_set1_epi16(1));
  }
};

// The same with one multiply-add for the byte pairs.
struct TSsse3_Sums {
  __attribute__((target("ssse3"))) static __m128i Quad_Sums(__m128i v) {
    return _mm_madd_epi16(_mm_maddubs_epi16(v, _mm_set1_epi8(1)), _mm_set1_epi16(1));
  }
};

using TSse2 = TSse<TSse2_Sums>;
using TSsse3 = TSse<TSsse3_Sums>;
#endif

template <typename Path>
void Insert_With_Means(const TCell* layer, TCell* pyramid, std::int32_t L, TSquare square) {
  using TChunk = typename Path::TChunk;
  const TLayer_Geometry finest = Layer_Geometry(L);
  TCell* cells = pyramid + finest.Start;
  TCell* parents = pyramid + Layer_Geometry(L - 1).Start;
  TCell* grandparents = pyramid + Layer_Geometry(L - 2).Start;
  // With the finest layer on a cache line, so are the two above it.
  const bool streaming = Streamable(cells, finest.Cells);
  Each_Block(layer, finest.Side, square, [&](const TCell* rows, std::int64_t number) {
    TChunk z[16];
    TCell* out = cells + number * 256;
    Path::Each_Chunk(rows, finest.Side, [&](int c, TChunk chunk) {
      z[c] = chunk;
      streaming ? Path::Stream(out + 16 * c, chunk) : Path::Store(out + 16 * c, chunk);
    });
    const TChunk means[4] = {Path::Means(z), Path::Means(z + 4), Path::Means(z + 8),
                             Path::Means(z + 12)};
    for (int c = 0; c < 4; ++c)
      streaming ? Path::Stream(parents + number * 64 + 16 * c, means[c])
                : Path::Store(parents + number * 64 + 16 * c, means[c]);
    Path::Store(grandparents + number * 16, Path::Means(means));
  });
  if (streaming) Path::End_Streaming();
}

// Count parents, each the rounded mean of its four consecutive children.
template <typename Path>
void Average_Run(const TCell* children, TCell* parents, std::int64_t count) {
  using TChunk = typename Path::TChunk;
  std::int64_t i = 0;
  for (; i + 16 <= count; i += 16, children += 64) {
    const TChunk c[4] = {Path::Load(children), Path::Load(children + 16), Path::Load(children + 32),
                         Path::Load(children + 48)};
    Path::Store(parents + i, Path::Means(c));
  }
  Average_Cells(children, parents + i, count - i);
}

#if ORVANE_X86_KERNELS
// Compiled for SSSE3 as a whole, so that everything inlines into code that
// runs only where the processor has it.
__attribute__((target("ssse3"), flatten)) void Insert_With_Means_Ssse3(const TCell* layer,
                                                                       TCell* pyramid,
                                                                       std::int32_t L,
                                                                       TSquare square) {
  Insert_With_Means<TSsse3>(layer, pyramid, L, square);
}
__attribute__((target("ssse3"), flatten)) void Average_Run_Ssse3(const TCell* children,
                                                                 TCell* parents,
                                                                 std::int64_t count) {
  Average_Run<TSsse3>(children, parents, count);
}
#endif

struct TKernels {
  void (*Insert_With_Means)(const TCell* layer, TCell* pyramid, std::int32_t L, TSquare square);
  void (*Average_Run)(const TCell* children, TCell* parents, std::int64_t count);
};

TKernels Kernels(TKernel_Path path) {
  switch (path) {
#if ORVANE_X86_KERNELS
    case TKernel_Path::Ssse3:
      return {&Insert_With_Means_Ssse3, &Average_Run_Ssse3};
    case TKernel_Path::Sse2:
      return {&Insert_With_Means<TSse2>, &Average_Run<TSse2>};
#endif
    default:
      return {&Insert_With_Means<TPortable>, &Average_Run<TPortable>};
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

TKernel_Path& Selected_Path() {
  // Chosen on first use, when the processor's features can be asked.
  static TKernel_Path path = Available_Kernel_Paths().back();
  return path;
}

}  // namespace

std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L) {
  const TLayer_Geometry finest = Layer_Geometry(L);
  if (finest.Side < Block_Side) {
    Insert_Cells(Layer, Pyramid + finest.Start, finest.Side);
    return L;
  }
  const TKernels kernels = Kernels(Kernel_Path());
  const int workers = finest.Side >= Split_Side ? Worker_Count() : 1;
  if (workers > 1) return Insert_In_Squares(kernels, Layer, Pyramid, L, workers);
  kernels.Insert_With_Means(Layer, Pyramid, L, {0, 0, finest.Side / Block_Side});
  return L - Fused_Levels;
}

void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L) {
  const TKernels kernels = Kernels(Kernel_Path());
  for (std::int32_t k = L - 1; k >= 0; --k)
    kernels.Average_Run(Pyramid + Layer_Geometry(k + 1).Start, Pyramid + Layer_Geometry(k).Start,
                        Layer_Geometry(k).Cells);
}

std::vector<TKernel_Path> Available_Kernel_Paths() {
  std::vector<TKernel_Path> paths = {TKernel_Path::Portable};
#if ORVANE_X86_KERNELS
  // Every x86-64 processor has SSE2; SSSE3 is asked for.
  paths.push_back(TKernel_Path::Sse2);
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) paths.push_back(TKernel_Path::Ssse3);
#endif
  return paths;
}

TKernel_Path Kernel_Path() { return Selected_Path(); }

void Select_Kernel_Path(TKernel_Path Path) {
  const std::vector<TKernel_Path> available = Available_Kernel_Paths();
  if (std::find(available.begin(), available.end(), Path) == available.end())
    throw std::invalid_argument("the " + std::string(Kernel_Path_Name(Path)) +
                                " kernels are not available here");
  Selected_Path() = Path;
}

std::string_view Kernel_Path_Name(TKernel_Path Path) {
  switch (Path) {
    case TKernel_Path::Portable:
      return "portable";
    case TKernel_Path::Sse2:
      return "sse2";
    case TKernel_Path::Ssse3:
      return "ssse3";
  }
  return "unknown";
}
