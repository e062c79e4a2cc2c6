/*
 * Turns a file extension or a total cell count into a layer number, and defines the global state
 * of the current pyramid.
 */
#include "DefinePyramidUnit.h"

const std::array<std::string_view, Layer_Count> Layer_Extensions = {
    ".001", ".002", ".004", ".008", ".016", ".032", ".064", ".128",
    ".256", ".512", ".1K",  ".2K",  ".4K",  ".8K",  ".16K", ".32K"};

std::int32_t Layer_From_Extension(std::string_view Extension) {
  for (std::int32_t i = 0; i < Layer_Count; ++i)
    if (Extension == Layer_Extensions[i]) return i;
  return -1;
}

// Layer k adds 4^k cells, so only the total of whole layers matches: 21 gives 2 (1 + 4 + 16),
// while 20 and 0 are overshot and give -1.
std::int32_t Layer_Of_Cell_Count(std::int64_t Cells) {
  std::int64_t total = 0;
  for (std::int32_t k = 0; k < Layer_Count; ++k) {
    total += std::int64_t{1} << (2 * k);
    if (total >= Cells) return total == Cells ? k : -1;
  }
  return -1;
}

std::int32_t Layer_From_Size() { return Layer_Of_Cell_Count(Pyramid_Cells); }

std::array<std::uint32_t, 256> Gray_Palette{};

void Fill_Gray_Palette() {
  for (std::uint32_t i = 0; i < Gray_Palette.size(); ++i) Gray_Palette[i] = i * 0x010101u;
}

std::int32_t Layer_Number = 0;
std::int32_t Layer_Side = 0;
std::int32_t Layer_Cells = 0;
std::int32_t Pyramid_Cells = 0;
TCell* Layer_Data = nullptr;
TCell* Pyramid_Data = nullptr;
std::string Pyramid_FileName;
