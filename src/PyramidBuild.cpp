#include "PyramidBuild.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

void Average_Cells(const TCell* children, TCell* parents, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    parents[i] = static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

#if defined(__SSE2__)
// Means of 16 parents from 64 children, summed in 16 and 32 bits so the
// rounding is exact (no chain of byte averages).
void Average_Run(const TCell* children, TCell* parents, std::int64_t count) {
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
#else
void Average_Run(const TCell* children, TCell* parents, std::int64_t count) { Average_Cells(children, parents, count); }
#endif

}  // namespace

void Insert_Layer_ZOrder(const TCell* Layer, TCell* Finest, std::int32_t L) {
  const std::int32_t side = std::int32_t{1} << L;
  if (side < Block_Side) return Insert_Cells(Layer, Finest, side);
  // Blocks in row-band order; each lands as one contiguous Z-order run.
  const std::int32_t blocks = side / Block_Side;
  std::uint32_t by_part = 0;
  for (std::int32_t by = 0; by < blocks; ++by, by_part = Next(by_part, Y_Bits)) {
    const TCell* band = Layer + std::int64_t{by} * Block_Side * side;
    std::uint32_t bx_part = 0;
    for (std::int32_t bx = 0; bx < blocks; ++bx, bx_part = Next(bx_part, X_Bits))
      Insert_Block(band + bx * Block_Side, side,
                   Finest + std::int64_t{bx_part | by_part} * Block_Side * Block_Side);
  }
}

void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L) {
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const TLayer_Geometry parents = Layer_Geometry(k);
    Average_Run(Pyramid + Layer_Geometry(k + 1).Start, Pyramid + parents.Start, parents.Cells);
  }
}
