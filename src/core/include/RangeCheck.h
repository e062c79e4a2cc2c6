#pragma once
// Checked buffer indices: an index into the layer or pyramid buffer outside
// their declared range stops the command with "Range check error".

#include <cstdint>

#include "Errors.h"

// The layer and pyramid buffers are declared with indices 0 to 2147483646.
constexpr std::int32_t Checked_Index(std::int64_t Index) {
  if (Index < 0 || Index > 2147483646) throw ERangeError();
  return static_cast<std::int32_t>(Index);
}
