#pragma once
// Checked narrowing: a value stored into a cell, a 16-bit coordinate or a
// buffer index must fit, or the command stops with "Range check error".

#include <cstdint>
#include <utility>

#include "Errors.h"

template <typename Narrow, typename Wide>
constexpr Narrow Range_Checked(Wide Value) {
  if (!std::in_range<Narrow>(Value)) throw ERangeError();
  return static_cast<Narrow>(Value);
}

// The layer and pyramid buffers are declared with indices 0 to 2147483646.
constexpr std::int32_t Checked_Index(std::int64_t Index) {
  if (Index < 0 || Index > 2147483646) throw ERangeError();
  return static_cast<std::int32_t>(Index);
}
