#pragma once
// The two passes that turn a layer into a pyramid, at memory speed. Their
// results are byte for byte those of the layout and the rounded mean stated
// in DefinePyramidUnit.h, cell by cell.

#include <cstdint>
#include <string_view>
#include <vector>

#include "DefinePyramidUnit.h"

// Copies a row-major layer of side 2^L into the pyramid's finest layer,
// computing on the way, while each block is still in registers, the coarser
// layers down to the one it returns (L - 2, or L itself for layers under
// 16 x 16). From a side of 2048 on, with more than one worker (Workers.h),
// the workers share the layer in aligned squares and average each square
// down to one cell, so a lower layer is returned; the bytes are the same.
// Compute_Coarser_Layers of that layer completes the pyramid.
std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L);

// Computes layers L-1 down to 0 of a pyramid whose layers L and finer are filled.
void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L);

// The instruction sets the passes are written for. Portable is plain C++;
// the others exist in builds for x86-64 (unless ORVANE_PORTABLE_KERNELS
// compiles them out) and run where the processor has them.
enum class TKernel_Path { Portable, Sse2, Ssse3 };

// The paths this build runs on this processor, slowest first.
std::vector<TKernel_Path> Available_Kernel_Paths();
// The path the passes take: the last available one, unless another was selected.
TKernel_Path Kernel_Path();
// Makes the passes take Path from now on; std::invalid_argument when it is not available.
void Select_Kernel_Path(TKernel_Path Path);
std::string_view Kernel_Path_Name(TKernel_Path Path);
