#pragma once
// The kernels of the passes and of the rows out of Z-order: one table per
// kernel path (KernelPath.h), each in a file of its own, and the selected
// one, through which the passes and the rows reach them.

#include <cstdint>

#include "DefinePyramidUnit.h"

// The kernels take a layer in blocks of 16 x 16 cells: a block's cells are
// one contiguous Z-order run of 256, handled as sixteen chunks of 16 bytes;
// its parents are one run of 64, its grandparents one of 16, each at the
// block's number in Z-order times that size.
constexpr std::int32_t Block_Side = 16;

// The coarser layers the insertion computes while a block is in registers.
constexpr std::int32_t Fused_Levels = 2;

// An aligned square of the finest layer, counted in blocks: its first
// block's column and row, and its side. The whole layer is one.
struct TSquare {
  std::int32_t Bx, By, Blocks;
};

struct TKernels {
  // Copies the square's blocks of a row-major layer of side 2^L into the
  // pyramid's finest layer and writes their means in layers L - 1 and L - 2.
  void (*Insert_With_Means)(const TCell* Layer, TCell* Pyramid, std::int32_t L, TSquare Square);
  // Count parents, each the rounded mean of its four consecutive children.
  void (*Average_Run)(const TCell* Children, TCell* Parents, std::int64_t Count);
  // Rows First_Row .. First_Row + Height - 1 of a layer of Side cells a
  // side, out of its Z-order cells, Side cells a row. Height is a power of
  // two from Block_Side to 256, no more than Side, and divides First_Row.
  void (*Square_Band_Rows)(const TCell* Layer, std::int32_t Side, std::int32_t First_Row,
                           std::int32_t Height, TCell* Rows);
};

TKernels Portable_Kernels();
TKernels Sse2_Kernels();
TKernels Ssse3_Kernels();

// The kernels of Kernel_Path().
const TKernels& Selected_Kernels();
