#pragma once
// Walking Z-order numbers along a row or a column without recomputing the
// interleave: x's bits are the even ones, y's the odd ones, and adding 1 to
// one coordinate's part alone is (part - mask) & mask.

#include <cstdint>

constexpr std::uint32_t X_Bits = 0x55555555u;
constexpr std::uint32_t Y_Bits = 0xAAAAAAAAu;
constexpr std::uint32_t Next(std::uint32_t part, std::uint32_t mask) {
  return (part - mask) & mask;
}
