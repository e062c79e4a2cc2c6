#pragma once
// The two passes that turn a layer into a pyramid, at memory speed. Their
// results are byte for byte those of the per-cell definitions: every finest
// cell (x, y) at Layer_Start + ZOrder_Index(x, y), every coarser cell n the
// rounded mean (c1 + c2 + c3 + c4 + 2) div 4 of its children 4n + 1 .. 4n + 4.

#include <cstdint>

#include "DefinePyramidUnit.h"

// Copies a row-major layer of side 2^L into Finest, the layer's Z-order place.
void Insert_Layer_ZOrder(const TCell* Layer, TCell* Finest, std::int32_t L);

// Insert_Layer_ZOrder into the pyramid's finest layer, computing on the way,
// while each block is still in registers, the coarser layers down to the one it
// returns (L - 2, or L itself for layers under 16 x 16). Compute_Coarser_Layers
// of that layer completes the pyramid.
std::int32_t Insert_Layer_With_Means(const TCell* Layer, TCell* Pyramid, std::int32_t L);

// Computes layers L-1 down to 0 of a pyramid whose finest layer L is filled.
void Compute_Coarser_Layers(TCell* Pyramid, std::int32_t L);
