#include "LayerRows.h"

#include "KernelChunks.h"
#include "PyramidBuild.h"
#include "ZOrderSteps.h"

namespace {

// Any rows of any layer, cell by cell.
void Rows_By_Cell(const TCell* layer, std::int32_t side, std::int32_t first_row,
                  std::int32_t row_count, TCell* rows) {
  std::uint32_t oy = ZOrder_Index(0, static_cast<std::uint16_t>(first_row));
  for (std::int32_t r = 0; r < row_count; ++r, oy = Next(oy, Y_Bits)) {
    std::uint32_t ox = 0;
    for (std::int32_t x = 0; x < side; ++x, ox = Next(ox, X_Bits)) *rows++ = layer[ox | oy];
  }
}

// One block's 16 rows into Rows, a row every Stride bytes, cell by cell.
void Block_To_Rows_Portable(const TCell* block, TCell* rows, std::int64_t stride) {
  std::uint32_t oy = 0;
  for (int y = 0; y < Block_Side; ++y, oy = Next(oy, Y_Bits), rows += stride) {
    std::uint32_t ox = 0;
    for (int x = 0; x < Block_Side; ++x, ox = Next(ox, X_Bits)) rows[x] = block[ox | oy];
  }
}

#if ORVANE_X86_KERNELS
// A block's sixteen chunks (KernelChunks.h) are each a 4 x 4 square whose
// bytes are x0 + 2 y0 + 4 x1 + 8 y1, the chunk's number x2 + 2 y2 + 4 x3 + 8 y3.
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

// The same, four rows at a time from the four chunks across them.
inline void Block_To_Rows_Sse(const TCell* block, TCell* rows, std::int64_t stride) {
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

#endif

// A band of rows as tall as it is aligned (a power of two from 16 up) is a
// row of squares, each one contiguous run of cells: read in stored order,
// block by block, the reads stream and only the writes jump within the band.
template <void Block_To_Rows(const TCell*, TCell*, std::int64_t)>
void Rows_By_Square(const TCell* layer, std::int32_t side, std::int32_t first_row,
                    std::int32_t height, TCell* rows) {
  const std::int32_t per_side = height / Block_Side;
  std::int64_t places[(256 / Block_Side) * (256 / Block_Side)];
  for (std::int32_t j = 0; j < per_side * per_side; ++j) {
    std::uint16_t bx = 0, by = 0;
    ZOrder_Cell(static_cast<std::uint32_t>(j), bx, by);
    places[j] = std::int64_t{by} * Block_Side * side + bx * Block_Side;
  }
  for (std::int32_t x = 0; x < side; x += height) {
    const TCell* square =
        layer + ZOrder_Index(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(first_row));
    for (std::int32_t j = 0; j < per_side * per_side; ++j, square += 256)
      Block_To_Rows(square, rows + x + places[j], side);
  }
}

}  // namespace

void Extract_Layer_Rows(const TCell* Layer, std::int32_t k, std::int32_t First_Row,
                        std::int32_t Row_Count, TCell* Rows) {
  const std::int32_t side = std::int32_t{1} << k;
  const bool square_band = Row_Count >= Block_Side && Row_Count <= 256 &&
                           (Row_Count & (Row_Count - 1)) == 0 && First_Row % Row_Count == 0;
  if (!square_band || Row_Count > side)
    return Rows_By_Cell(Layer, side, First_Row, Row_Count, Rows);
    // The same kernel path as the passes.
#if ORVANE_X86_KERNELS
  if (Kernel_Path() != TKernel_Path::Portable)
    return Rows_By_Square<Block_To_Rows_Sse>(Layer, side, First_Row, Row_Count, Rows);
#endif
  Rows_By_Square<Block_To_Rows_Portable>(Layer, side, First_Row, Row_Count, Rows);
}
