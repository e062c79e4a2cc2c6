#pragma once
// Transparent huge pages, which the heap and the file layer both align to:
// a fault, and a cache entry, per 2 MiB rather than per 4 KiB.

#include <cstdint>

constexpr std::int64_t Huge_Page = std::int64_t{2} << 20;

// How far Address lies past the start of its huge page.
inline std::int64_t Into_Huge_Page(const void* Address) {
  return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(Address) % Huge_Page);
}
