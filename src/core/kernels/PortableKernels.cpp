// The kernels in plain C++, for any processor.
#include <algorithm>

#include "Kernels.h"
#include "PassKernels.h"
#include "RowKernels.h"
#include "ZOrderSteps.h"

namespace {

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
  // An ordinary store, so End_Streaming has nothing to fence.
  static void Stream(TCell* to, const TChunk& c) { Store(to, c); }
  static void End_Streaming() {}

  template <typename Put>
  static void Each_Chunk(const TCell* rows, std::int64_t stride, Put put) {
    // The block is read row by row but chunks are due in Z-order, so all sixteen are filled before
    // the first put. Cell x = 5, y = 2 has number 17 + 8 = 25: chunk 1, byte 9.
    TChunk z[16];
    std::uint32_t oy = 0;
    for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits)) {
      std::uint32_t ox = 0;
      for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits))
        z[(ox | oy) >> 4].Byte[(ox | oy) & 15] = rows[y * stride + x];
    }
    for (int c = 0; c < 16; ++c) put(c, z[c]);
  }

  // Chunk k's 16 children become bytes 4k to 4k + 3, which keeps Z-order, so four results can be
  // averaged again for the grandparents.
  static TChunk Means(const TChunk c[4]) {
    TChunk m;
    for (int k = 0; k < 4; ++k) Average_Cells(c[k].Byte, m.Byte + 4 * k, 4);
    return m;
  }
};

// One block's 16 rows into Rows, a row every Stride bytes, cell by cell.
void Block_To_Rows(const TCell* block, TCell* rows, std::int64_t stride) {
  // Inverse of Each_Chunk's mapping: block[25] goes to row 2, column 5.
  std::uint32_t oy = 0;
  for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits), rows += stride) {
    std::uint32_t ox = 0;
    for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits)) rows[x] = block[ox | oy];
  }
}

}  // namespace

TKernels Portable_Kernels() {
  // Positional, so the order must follow the fields of TKernels.
  return {&Insert_With_Means<TPortable>, &Average_Run<TPortable>, &Rows_By_Square<Block_To_Rows>};
}
