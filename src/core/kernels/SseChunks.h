#pragma once
// A chunk of 16 cells as one 16-byte register, for the SSE2 and the SSSE3
// kernels.

#include <emmintrin.h>

#include <cstdint>

#include "DefinePyramidUnit.h"

namespace sse {

using TChunk = __m128i;

inline TChunk Load(const TCell* from) {
  return _mm_loadu_si128(reinterpret_cast<const TChunk*>(from));
}
inline void Store(TCell* to, TChunk c) { _mm_storeu_si128(reinterpret_cast<TChunk*>(to), c); }

}  // namespace sse

// The chunk operations of the passes (PassKernels.h) in 16-byte registers;
// Sums gives the four sums of each chunk's byte quads.
template <typename Sums>
struct TSse {
  using TChunk = sse::TChunk;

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
