#pragma once
// The general heap for large byte buffers: exact sizes, always
// zero-filled, 0 bytes gives no buffer, a request that cannot be met raises
// EOutOfMemory.

#include <cstdint>
#include <stdexcept>

class EOutOfMemory : public std::runtime_error {
public:
  EOutOfMemory() : std::runtime_error("Out of memory") {}
};

// A large block (2 MiB or more) is placed so that Block + Line_Offset starts a
// 64-byte cache line, so that a pass can stream whole lines into the part
// that starts there.
std::uint8_t* Get_Zeroed_Mem(std::int64_t Size, std::int64_t Line_Offset = 0);
// The same without a cache line's placement, and a large block's pages taken
// only as they are first written: for a buffer that a damaged file may leave
// mostly unwritten, a picture's cells.
std::uint8_t* Get_Zeroed_Mem_As_Written(std::int64_t Size);
void Free_Mem(std::uint8_t* Block);
