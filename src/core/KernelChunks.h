#pragma once
// What the passes and the rows out of Z-order share: blocks of 16 x 16 cells,
// each one contiguous Z-order run of 256, handled as sixteen chunks of 16
// bytes, and the switch that compiles the x86 vector paths in or out.

#include <cstdint>

#include "DefinePyramidUnit.h"

#if defined(__SSE2__) && !defined(ORVANE_PORTABLE_KERNELS)
#define ORVANE_X86_KERNELS 1
#include <emmintrin.h>
#include <tmmintrin.h>
#else
#define ORVANE_X86_KERNELS 0
#endif

constexpr std::int32_t Block_Side = 16;

#if ORVANE_X86_KERNELS
namespace sse {

using TChunk = __m128i;

inline TChunk Load(const TCell* from) {
  return _mm_loadu_si128(reinterpret_cast<const TChunk*>(from));
}
inline void Store(TCell* to, TChunk c) { _mm_storeu_si128(reinterpret_cast<TChunk*>(to), c); }

}  // namespace sse
#endif
