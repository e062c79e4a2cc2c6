#pragma once
// The general heap for the layer and pyramid buffers: exact sizes, always
// zero-filled, 0 bytes gives no buffer, a request that cannot be met raises
// EOutOfMemory.

#include <cstdint>

#include "DefinePyramidUnit.h"

TCell* Get_Zeroed_Mem(std::int64_t Size);
void Free_Mem(TCell* Block);
