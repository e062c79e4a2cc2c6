#pragma once
// The two passes that turn a layer into a pyramid, at memory speed. Their
// results are byte for byte those of the layout and the rounded mean stated
// in DefinePyramidUnit.h, cell by cell.

#include <cstdint>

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
