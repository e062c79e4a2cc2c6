#pragma once
// Where a cell lies in a pyramid, worked out independently of the code the
// tests check: the Z-order number by spreading each coordinate's bits with
// masks (ZOrder_Index shifts bit by bit), and a layer's start as the sum of
// the layers before it (Layer_Geometry divides by 3).

#include <cstdint>

inline std::uint32_t Reference_Morton(std::uint32_t x, std::uint32_t y) {
  auto spread = [](std::uint32_t v) {
    v = (v | v << 8) & 0x00FF00FFu;
    v = (v | v << 4) & 0x0F0F0F0Fu;
    v = (v | v << 2) & 0x33333333u;
    v = (v | v << 1) & 0x55555555u;
    return v;
  };
  return spread(x) | spread(y) << 1;
}

inline std::int64_t Reference_Layer_Start(std::int32_t k) {
  std::int64_t start = 0;
  for (std::int32_t j = 0; j < k; ++j) start += std::int64_t{1} << (2 * j);
  return start;
}

// The flat index of cell (x, y) of layer k.
inline std::int64_t Reference_Index(std::int32_t k, std::uint32_t x, std::uint32_t y) {
  return Reference_Layer_Start(k) + Reference_Morton(x, y);
}
