#include "PyramidBuild.h"

#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// The Z-order parts of x and y, stepped without recomputing the interleave:
// adding 1 to the x bits only is (offset - mask) & mask.
constexpr std::uint32_t X_Bits = 0x55555555u;
constexpr std::uint32_t Y_Bits = 0xAAAAAAAAu;
constexpr std::uint32_t Next(std::uint32_t part, std::uint32_t mask) { return (part - mask) & mask; }

void Insert_Cells(const TCell* layer, TCell* finest, std::int32_t side) {
  std::uint32_t oy = 0;
  for (std::int32_t y = 0; y < side; ++y, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (std::int32_t x = 0; x < side; ++x, ox = Next(ox, X_Bits)) finest[ox | oy] = *layer++;
  }
}

constexpr std::int32_t Block_Side = 16;
constexpr std::int32_t Block_Cells = Block_Side * Block_Side;

// The combined pass works on tiles of 2 x 2 blocks: a tile's 1024 cells have
// 256 parents, then 64, 16, 4 and a single ancestor five layers up.
constexpr std::int32_t Tile_Side = 2 * Block_Side;
constexpr std::int32_t Tile_Cells = Tile_Side * Tile_Side;
constexpr std::int32_t Tile_Levels = 5;
// Two tiles side by side use whole cache lines of each row.
constexpr std::int32_t Strip_Width = 2 * Tile_Side;

// A finest layer this large does not stay in the last-level cache anyway: its
// tiles bypass the cache, which spares reading each line before writing it.
constexpr std::int64_t Streaming_Cells = std::int64_t{64} << 20;
constexpr std::uintptr_t Cache_Line = 64;

#if defined(__SSE2__)
// One 16 x 16 block of rows into its 256 contiguous Z-order bytes. Two rounds of
// unpacks permute the address bits (y3 y2 y1 y0 x3 x2 x1 x0) of the rows into
// (y3 x3 y2 x2 y1 x1 y0 x0): 16-bit unpacks bring y0 beside x0, 64-bit unpacks
// bring y1 beside x1, and the store order places the rest.
void Insert_Block(const TCell* rows, std::int32_t stride, TCell* out) {
  __m128i r[16];
  for (int y = 0; y < 16; ++y) r[y] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + y * stride));
  __m128i t[16];
  for (int j = 0; j < 8; ++j) {
    t[2 * j] = _mm_unpacklo_epi16(r[2 * j], r[2 * j + 1]);
    t[2 * j + 1] = _mm_unpackhi_epi16(r[2 * j], r[2 * j + 1]);
  }
  for (int i : {0, 1, 4, 5, 8, 9, 12, 13}) {
    const int chunk = (i >> 3 & 1) << 3 | (i & 1) << 2 | (i >> 2 & 1) << 1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), _mm_unpacklo_epi64(t[i], t[i | 2]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (chunk | 1)), _mm_unpackhi_epi64(t[i], t[i | 2]));
  }
}
#else
void Insert_Block(const TCell* rows, std::int32_t stride, TCell* out) {
  std::uint32_t oy = 0;
  for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits)) out[ox | oy] = rows[y * stride + x];
  }
}
#endif

// A tile of 2 x 2 blocks, the blocks in Z-order one after the other.
void Insert_Tile_Sse2(const TCell* rows, std::int32_t stride, TCell* out) {
  for (std::int32_t b = 0; b < 4; ++b)
    Insert_Block(rows + std::int64_t{b >> 1} * Block_Side * stride + (b & 1) * Block_Side, stride, out + b * Block_Cells);
}

#if defined(__SSE2__)
// The same unpacks as Insert_Block on 32-byte rows: each 128-bit half of a
// register carries its own block, the left one low and the right one high, and
// one exchange of halves puts two chunks of one block side by side.
__attribute__((target("avx2"))) void Insert_Tile_Avx2(const TCell* rows, std::int32_t stride, TCell* out) {
  for (int half = 0; half < 2; ++half, rows += std::int64_t{Block_Side} * stride, out += 2 * Block_Cells) {
    __m256i r[16];
    for (int y = 0; y < 16; ++y) r[y] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + y * stride));
    __m256i t[16];
    for (int j = 0; j < 8; ++j) {
      t[2 * j] = _mm256_unpacklo_epi16(r[2 * j], r[2 * j + 1]);
      t[2 * j + 1] = _mm256_unpackhi_epi16(r[2 * j], r[2 * j + 1]);
    }
    for (int i : {0, 1, 4, 5, 8, 9, 12, 13}) {
      const int chunk = (i >> 3 & 1) << 3 | (i & 1) << 2 | (i >> 2 & 1) << 1;
      const __m256i low = _mm256_unpacklo_epi64(t[i], t[i | 2]);
      const __m256i high = _mm256_unpackhi_epi64(t[i], t[i | 2]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * chunk), _mm256_permute2x128_si256(low, high, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + Block_Cells + 16 * chunk),
                          _mm256_permute2x128_si256(low, high, 0x31));
    }
  }
  _mm256_zeroupper();
}
#endif

// Copies Count bytes from the L1 cache to their place, streaming them past the
// cache when asked (the place then starts a line and Count fills whole lines).
#if defined(__SSE2__)
void Place_Run(const TCell* from, TCell* out, std::int32_t count, bool streaming) {
  if (!streaming) return static_cast<void>(std::memcpy(out, from, static_cast<std::size_t>(count)));
  for (std::int32_t i = 0; i < count; i += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_load_si128(reinterpret_cast<const __m128i*>(from + i)));
}
void End_Streaming() { _mm_sfence(); }
#else
void Place_Run(const TCell* from, TCell* out, std::int32_t count, bool) {
  std::memcpy(out, from, static_cast<std::size_t>(count));
}
void End_Streaming() {}
#endif

void Average_Cells(const TCell* children, TCell* parents, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    parents[i] = static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

#if defined(__SSE2__)
// Means of 16 parents from 64 children, summed in 16 and 32 bits so the
// rounding is exact (no chain of byte averages).
void Average_Run_Sse2(const TCell* children, TCell* parents, std::int64_t count) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i two = _mm_set1_epi32(2);
  auto four_means = [&](const TCell* c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i pairs = _mm_add_epi16(_mm_and_si128(v, low_bytes), _mm_srli_epi16(v, 8));
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, ones), two), 2);
  };
  std::int64_t i = 0;
  for (; i + 16 <= count; i += 16, children += 64) {
    const __m128i low = _mm_packs_epi32(four_means(children), four_means(children + 16));
    const __m128i high = _mm_packs_epi32(four_means(children + 32), four_means(children + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(parents + i), _mm_packus_epi16(low, high));
  }
  Average_Cells(children, parents + i, count - i);
}

// Means of 32 parents from 128 children: byte pairs summed by a multiply-add
// with ones, pairs of pairs by a horizontal add, all in 16 bits (at most
// 1022), so the rounding is exact. The adds work within 128-bit halves; one
// permutation of 4-byte groups restores the order.
__attribute__((target("avx2"))) inline __m256i Means_16(const TCell* c) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i low = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), ones);
  const __m256i high = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32)), ones);
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_hadd_epi16(low, high), _mm256_set1_epi16(2)), 2);
}

__attribute__((target("avx2"))) void Average_Run_Avx2(const TCell* children, TCell* parents, std::int64_t count) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  std::int64_t i = 0;
  for (; i + 32 <= count; i += 32, children += 128) {
    const __m256i packed = _mm256_packus_epi16(Means_16(children), Means_16(children + 64));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(parents + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  // The rest runs in SSE2 code, which must not find the upper halves in use.
  _mm256_zeroupper();
  Average_Run_Sse2(children, parents + i, count - i);
}

// The AVX2 versions are chosen at run time, once: the build assumes SSE2 only.
bool Cpu_Has_Avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

void Average_Run(const TCell* children, TCell* parents, std::int64_t count) {
  static const auto run = Cpu_Has_Avx2() ? Average_Run_Avx2 : Average_Run_Sse2;
  run(children, parents, count);
}

void Insert_Tile(const TCell* rows, std::int32_t stride, TCell* out) {
  static const auto insert = Cpu_Has_Avx2() ? Insert_Tile_Avx2 : Insert_Tile_Sse2;
  insert(rows, stride, out);
}
#else
void Average_Run(const TCell* children, TCell* parents, std::int64_t count) { Average_Cells(children, parents, count); }
void Insert_Tile(const TCell* rows, std::int32_t stride, TCell* out) { Insert_Tile_Sse2(rows, stride, out); }
#endif

// Visits the layer's squares of Square x Square cells in row-band order with
// the top-left cell of each and the square's number in Z-order: its cells
// land as one contiguous run at that number times Square x Square.
template <typename Visit>
void Each_Square(const TCell* layer, std::int32_t side, std::int32_t square, Visit visit) {
  const std::int32_t squares = side / square;
  std::uint32_t sy_part = 0;
  for (std::int32_t sy = 0; sy < squares; ++sy, sy_part = Next(sy_part, Y_Bits)) {
    const TCell* band = layer + std::int64_t{sy} * square * side;
    std::uint32_t sx_part = 0;
    for (std::int32_t sx = 0; sx < squares; ++sx, sx_part = Next(sx_part, X_Bits))
      visit(band + sx * square, std::int64_t{sx_part | sy_part});
  }
}

}  // namespace

void Insert_Layer_ZOrder(const TCell* Layer, TCell* Finest, std::int32_t L) {
  const std::int32_t side = std::int32_t{1} << L;
  if (side < Block_Side) return Insert_Cells(Layer, Finest, side);
  if (side < Tile_Side) return Insert_Block(Layer, side, Finest);
  Each_Square(Layer, side, Tile_Side, [&](const TCell* rows, std::int64_t tile) {
    Insert_Tile(rows, side, Finest + tile * Tile_Cells);
  });
}

std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L) {
  const TLayer_Geometry finest = Layer_Geometry(L);
  if (finest.Side < Strip_Width) {
    Insert_Layer_ZOrder(Layer, Pyramid + finest.Start, L);
    return L;
  }
  const std::int32_t side = finest.Side;
  // Where each layer's share of a tile goes, and whether it fills whole lines.
  TCell* level[Tile_Levels + 1];
  bool streamed[Tile_Levels + 1];
  for (std::int32_t i = 0; i <= Tile_Levels; ++i) {
    level[i] = Pyramid + Layer_Geometry(L - i).Start;
    streamed[i] = finest.Cells >= Streaming_Cells && (Tile_Cells >> 2 * i) % Cache_Line == 0 &&
                  reinterpret_cast<std::uintptr_t>(level[i]) % Cache_Line == 0;
  }
  // Rows a power of two apart share their cache sets: a strip of two tiles is
  // first copied into a dense buffer, each of its lines read once. Each tile is
  // then reordered and averaged in the L1 cache, down to its single ancestor,
  // and placed: the finest layer is never read back.
  alignas(Cache_Line) TCell strip[Tile_Side * Strip_Width];
  alignas(Cache_Line) TCell tile[Tile_Cells * 4 / 3 + 1];
  Each_Square(Layer, side, Tile_Side, [&](const TCell* rows, std::int64_t number) {
    const bool left = number % 2 == 0;
    if (left)
      for (std::int32_t y = 0; y < Tile_Side; ++y) std::memcpy(strip + y * Strip_Width, rows + std::int64_t{y} * side, Strip_Width);
    Insert_Tile(strip + (left ? 0 : Tile_Side), Strip_Width, tile);
    TCell* children = tile;
    for (std::int32_t i = 0, cells = Tile_Cells; i <= Tile_Levels; ++i, cells /= 4) {
      if (i > 0) Average_Run(children - 4 * cells, children, cells);
      Place_Run(children, level[i] + number * cells, cells, streamed[i]);
      children += cells;
    }
  });
  End_Streaming();
  return L - Tile_Levels;
}

void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L) {
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const TLayer_Geometry parents = Layer_Geometry(k);
    Average_Run(Pyramid + Layer_Geometry(k + 1).Start, Pyramid + parents.Start, parents.Cells);
  }
}
