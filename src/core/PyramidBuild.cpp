#include "PyramidBuild.h"

#include <algorithm>

#include "ZOrderSteps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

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

// The layer is handled in blocks of 16 x 16 cells: a block's cells are one
// contiguous Z-order run of 256, its parents one run of 64, its grandparents
// one of 16, each at the block's number in Z-order times that size.
constexpr std::int32_t Block_Side = 16;
constexpr std::int32_t Fused_Levels = 2;

// Visits the blocks in row-band order with each block's rows and its number.
template <typename Visit>
void Each_Block(const TCell* layer, std::int32_t side, Visit visit) {
  const std::int32_t blocks = side / Block_Side;
  std::uint32_t by_part = 0;
  for (std::int32_t by = 0; by < blocks; ++by, by_part = Next(by_part, Y_Bits)) {
    const TCell* band = layer + std::int64_t{by} * Block_Side * side;
    std::uint32_t bx_part = 0;
    for (std::int32_t bx = 0; bx < blocks; ++bx, bx_part = Next(bx_part, X_Bits))
      visit(band + bx * Block_Side, std::int64_t{bx_part | by_part});
  }
}

// A finest layer this large does not stay in the last-level cache anyway:
// streaming its lines past the cache spares reading each before writing it.
constexpr std::int64_t Streaming_Cells = std::int64_t{64} << 20;

bool Streamable(const TCell* at, std::int32_t cells) {
  return cells >= Streaming_Cells && reinterpret_cast<std::uintptr_t>(at) % 64 == 0;
}

#if defined(__SSE2__)
using TChunk = __m128i;

inline TChunk Load(const TCell* from) {
  return _mm_loadu_si128(reinterpret_cast<const TChunk*>(from));
}
inline void Store(TCell* to, TChunk c) { _mm_storeu_si128(reinterpret_cast<TChunk*>(to), c); }
inline void Stream(TCell* to, TChunk c) { _mm_stream_si128(reinterpret_cast<TChunk*>(to), c); }
inline void End_Streaming() { _mm_sfence(); }

// One 16 x 16 block as its 16 chunks of 16 bytes in Z-order, four rows at a
// time: 16-bit unpacks of row pairs bring y0 beside x0, 64-bit unpacks of
// those bring y1 beside x1, and the chunk numbers place x3, y2, x2 and y3.
template <typename Put>
inline void Each_Chunk(const TCell* rows, std::int64_t stride, Put put) {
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

// The 16 rounded means of 64 consecutive children, summed in 16 and 32 bits
// so the rounding is exact (no chain of byte averages, which can round up twice).
struct TPlain_Sums {
  static TChunk Quad_Sums(TChunk v) {
    const TChunk pairs =
        _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8));
    return _mm_madd_epi16(pairs, _mm_set1_epi16(1));
  }
};

// The same with one multiply-add for the byte pairs, where the processor has it.
struct TSsse3_Sums {
  __attribute__((target("ssse3"))) static TChunk Quad_Sums(TChunk v) {
    return _mm_madd_epi16(_mm_maddubs_epi16(v, _mm_set1_epi8(1)), _mm_set1_epi16(1));
  }
};

template <typename Sums>
inline TChunk Means(const TChunk c[4]) {
  const TChunk two = _mm_set1_epi16(2);
  const TChunk low = _mm_packs_epi32(Sums::Quad_Sums(c[0]), Sums::Quad_Sums(c[1]));
  const TChunk high = _mm_packs_epi32(Sums::Quad_Sums(c[2]), Sums::Quad_Sums(c[3]));
  return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(low, two), 2),
                          _mm_srli_epi16(_mm_add_epi16(high, two), 2));
}
#else
struct TChunk {
  TCell Byte[16];
};

inline TChunk Load(const TCell* from) {
  TChunk c;
  std::copy(from, from + 16, c.Byte);
  return c;
}
inline void Store(TCell* to, TChunk c) { std::copy(c.Byte, c.Byte + 16, to); }
inline void Stream(TCell* to, TChunk c) { Store(to, c); }
inline void End_Streaming() {}

template <typename Put>
inline void Each_Chunk(const TCell* rows, std::int64_t stride, Put put) {
  TChunk z[16];
  TCell* out = z[0].Byte;
  std::uint32_t oy = 0;
  for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits)) out[ox | oy] = rows[y * stride + x];
  }
  for (int c = 0; c < 16; ++c) put(c, z[c]);
}

struct TPlain_Sums {};

template <typename Sums>
inline TChunk Means(const TChunk c[4]) {
  TChunk m;
  Average_Cells(c[0].Byte, m.Byte, 16);
  return m;
}
#endif

template <typename Sums>
void Insert_With_Means(const TCell* layer, TCell* pyramid, std::int32_t L) {
  const TLayer_Geometry finest = Layer_Geometry(L);
  TCell* cells = pyramid + finest.Start;
  TCell* parents = pyramid + Layer_Geometry(L - 1).Start;
  TCell* grandparents = pyramid + Layer_Geometry(L - 2).Start;
  // With the finest layer on a cache line, so are the two above it.
  const bool streaming = Streamable(cells, finest.Cells);
  Each_Block(layer, finest.Side, [&](const TCell* rows, std::int64_t number) {
    TChunk z[16];
    TCell* out = cells + number * 256;
    Each_Chunk(rows, finest.Side, [&](int c, TChunk chunk) {
      z[c] = chunk;
      streaming ? Stream(out + 16 * c, chunk) : Store(out + 16 * c, chunk);
    });
    const TChunk means[4] = {Means<Sums>(z), Means<Sums>(z + 4), Means<Sums>(z + 8),
                             Means<Sums>(z + 12)};
    for (int c = 0; c < 4; ++c)
      streaming ? Stream(parents + number * 64 + 16 * c, means[c])
                : Store(parents + number * 64 + 16 * c, means[c]);
    Store(grandparents + number * 16, Means<Sums>(means));
  });
  if (streaming) End_Streaming();
}

template <typename Sums>
void Average_Layers(TCell* pyramid, std::int32_t L) {
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const TCell* children = pyramid + Layer_Geometry(k + 1).Start;
    TCell* parents = pyramid + Layer_Geometry(k).Start;
    const std::int64_t count = Layer_Geometry(k).Cells;
    std::int64_t i = 0;
    for (; i + 16 <= count; i += 16, children += 64) {
      const TChunk c[4] = {Load(children), Load(children + 16), Load(children + 32),
                           Load(children + 48)};
      Store(parents + i, Means<Sums>(c));
    }
    Average_Cells(children, parents + i, count - i);
  }
}

#if defined(__SSE2__)
// The build assumes SSE2 alone; the faster byte sums are chosen at run time.
bool Has_Ssse3() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3");
}

__attribute__((target("ssse3"), flatten)) void Insert_With_Means_Ssse3(const TCell* layer,
                                                                       TCell* pyramid,
                                                                       std::int32_t L) {
  Insert_With_Means<TSsse3_Sums>(layer, pyramid, L);
}
__attribute__((target("ssse3"), flatten)) void Average_Layers_Ssse3(TCell* pyramid,
                                                                    std::int32_t L) {
  Average_Layers<TSsse3_Sums>(pyramid, L);
}
const bool Ssse3 = Has_Ssse3();
#endif

}  // namespace

void Insert_Layer_ZOrder(const TCell* Layer, TCell* Finest, std::int32_t L) {
  const std::int32_t side = std::int32_t{1} << L;
  if (side < Block_Side) return Insert_Cells(Layer, Finest, side);
  const bool streaming = Streamable(Finest, side * side);
  Each_Block(Layer, side, [&](const TCell* rows, std::int64_t number) {
    TCell* out = Finest + number * 256;
    Each_Chunk(rows, side, [&](int c, TChunk chunk) {
      streaming ? Stream(out + 16 * c, chunk) : Store(out + 16 * c, chunk);
    });
  });
  if (streaming) End_Streaming();
}

std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L) {
  const TLayer_Geometry finest = Layer_Geometry(L);
  if (finest.Side < Block_Side) {
    Insert_Cells(Layer, Pyramid + finest.Start, finest.Side);
    return L;
  }
#if defined(__SSE2__)
  if (Ssse3)
    Insert_With_Means_Ssse3(Layer, Pyramid, L);
  else
#endif
    Insert_With_Means<TPlain_Sums>(Layer, Pyramid, L);
  return L - Fused_Levels;
}

void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L) {
#if defined(__SSE2__)
  if (Ssse3) return Average_Layers_Ssse3(Pyramid, L);
#endif
  Average_Layers<TPlain_Sums>(Pyramid, L);
}
