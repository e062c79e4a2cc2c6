// The kernels on SSSE3, where the processor has it: the passes sum byte
// pairs in one multiply-add; the rows need nothing SSE2 lacks and stay its.
#include <tmmintrin.h>

#include "Kernels.h"
#include "PassKernels.h"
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

}  // namespace

TKernels Ssse3_Kernels() {
  TKernels kernels = Sse2_Kernels();
  kernels.Insert_With_Means = &Insert_With_Means_Ssse3;
  kernels.Average_Run = &Average_Run_Ssse3;
  return kernels;
}
