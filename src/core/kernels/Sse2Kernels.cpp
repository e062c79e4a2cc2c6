// The kernels on SSE2, which every x86-64 processor has.
#include "Kernels.h"
#include "PassKernels.h"
#include "RowKernels.h"
#include "SseChunks.h"

namespace {

struct TSse2_Sums {
  static __m128i Quad_Sums(__m128i v) {
    const __m128i pairs =
        _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8));
    return _mm_madd_epi16(pairs, _mm_set1_epi16(1));
  }
};

using TSse2 = TSse<TSse2_Sums>;

// A block's sixteen chunks are each a 4 x 4 square whose bytes are
// x0 + 2 y0 + 4 x1 + 8 y1, the chunk's number x2 + 2 y2 + 4 x3 + 8 y3.
using sse::Load;
using sse::Store;
using sse::TChunk;

// Two rows interleaved two bytes at a time (a0 b0 a1 b1 ...) back to a's 8
// bytes in the low half and b's in the high half.
inline TChunk Split_Pairs(TChunk v) {
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
}

// One block's 16 rows into Rows, a row every Stride bytes, four rows at a
// time from the four chunks across them.
inline void Block_To_Rows(const TCell* block, TCell* rows, std::int64_t stride) {
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k, rows += 4 * stride) {
    const TCell* chunks = block + 16 * ((k >> 1) * 8 + (k & 1) * 2);
    const TChunk left = Load(chunks), left_middle = Load(chunks + 16);
    const TChunk right_middle = Load(chunks + 64), right = Load(chunks + 80);
    // Rows 0 and 1 of the four, then rows 2 and 3, each as pairs of bytes.
    const TChunk r01_left = Split_Pairs(_mm_unpacklo_epi64(left, left_middle));
    const TChunk r01_right = Split_Pairs(_mm_unpacklo_epi64(right_middle, right));
    const TChunk r23_left = Split_Pairs(_mm_unpackhi_epi64(left, left_middle));
    const TChunk r23_right = Split_Pairs(_mm_unpackhi_epi64(right_middle, right));
    Store(rows, _mm_unpacklo_epi64(r01_left, r01_right));
    Store(rows + stride, _mm_unpackhi_epi64(r01_left, r01_right));
    Store(rows + 2 * stride, _mm_unpacklo_epi64(r23_left, r23_right));
    Store(rows + 3 * stride, _mm_unpackhi_epi64(r23_left, r23_right));
  }
}

}  // namespace

TKernels Sse2_Kernels() {
  return {&Insert_With_Means<TSse2>, &Average_Run<TSse2>, &Rows_By_Square<Block_To_Rows>};
}
