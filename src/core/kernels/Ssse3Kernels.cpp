// The kernels on SSSE3, where the processor has it: the passes sum byte
// pairs in one multiply-add, and the rows put each chunk's cells in row
// order with one byte shuffle.
#include <tmmintrin.h>

#include "Kernels.h"
#include "PassKernels.h"
#include "RowKernels.h"
#include "SseChunks.h"

namespace {

struct TSsse3_Sums {
  __attribute__((target("ssse3"))) static __m128i Quad_Sums(__m128i v) {
    return _mm_madd_epi16(_mm_maddubs_epi16(v, _mm_set1_epi8(1)), _mm_set1_epi16(1));
  }
};

using TSsse3 = TSse<TSsse3_Sums>;

// Compiled for SSSE3 as a whole, so that everything inlines into code that
// runs only where the processor has it. A file compiled with -mssse3 would
// also compile the inline functions it shares with the other files for
// SSSE3, and the linker may keep that copy for all of them.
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

// One block's 16 rows into Rows, a row every Stride bytes. A chunk's bytes
// are x0 + 2 y0 + 4 x1 + 8 y1 (SSE2's kernel says how the chunks lie): one
// shuffle makes it a 4 x 4 square in rows, four rows of four bytes, and the
// four squares across four rows go together as a 4 x 4 of those words.
__attribute__((target("ssse3"))) inline void Block_To_Rows(const TCell* block, TCell* rows,
                                                           std::int64_t stride) {
  const __m128i in_rows = _mm_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k, rows += 4 * stride) {
    const TCell* chunks = block + 16 * ((k >> 1) * 8 + (k & 1) * 2);
    const __m128i a = _mm_shuffle_epi8(sse::Load(chunks), in_rows);
    const __m128i b = _mm_shuffle_epi8(sse::Load(chunks + 16), in_rows);
    const __m128i c = _mm_shuffle_epi8(sse::Load(chunks + 64), in_rows);
    const __m128i d = _mm_shuffle_epi8(sse::Load(chunks + 80), in_rows);
    const __m128i ab_low = _mm_unpacklo_epi32(a, b), ab_high = _mm_unpackhi_epi32(a, b);
    const __m128i cd_low = _mm_unpacklo_epi32(c, d), cd_high = _mm_unpackhi_epi32(c, d);
    sse::Store(rows, _mm_unpacklo_epi64(ab_low, cd_low));
    sse::Store(rows + stride, _mm_unpackhi_epi64(ab_low, cd_low));
    sse::Store(rows + 2 * stride, _mm_unpacklo_epi64(ab_high, cd_high));
    sse::Store(rows + 3 * stride, _mm_unpackhi_epi64(ab_high, cd_high));
  }
}

__attribute__((target("ssse3"), flatten)) void Square_Band_Rows_Ssse3(const TCell* layer,
                                                                      std::int32_t side,
                                                                      std::int32_t first_row,
                                                                      std::int32_t height,
                                                                      TCell* rows) {
  Rows_By_Square<Block_To_Rows>(layer, side, first_row, height, rows);
}

}  // namespace

TKernels Ssse3_Kernels() {
  return {&Insert_With_Means_Ssse3, &Average_Run_Ssse3, &Square_Band_Rows_Ssse3};
}
