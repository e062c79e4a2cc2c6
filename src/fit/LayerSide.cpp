// Which pictures are layers: the size check of the exact fit.
#include "LayerFit.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t Largest_Side = Layer_Geometry(Max_Layer_Number).Side;

std::string Size_Text(std::int64_t Side) {
  return std::to_string(Side) + " x " + std::to_string(Side);
}

// The layer sides next to Side: the largest not above it and the smallest
// not below it, within 1 to 32768.
std::string Nearest_Sides(std::int64_t Side) {
  std::int64_t below = 1;
  while (below * 2 <= Side && below < Largest_Side) below *= 2;
  if (below >= Side || below == Largest_Side) return Size_Text(below);
  return Size_Text(below) + " or " + Size_Text(below * 2);
}

}  // namespace

std::int32_t Layer_Side_Of(std::int64_t Width, std::int64_t Height) {
  const bool power_of_two = Width > 0 && (Width & (Width - 1)) == 0;
  if (Width == Height && power_of_two && Width <= Largest_Side) return std::int32_t(Width);
  throw EPicture_Size("the picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
                      ", but a layer is square with a power-of-two side from 1 to 32768; the "
                      "nearest: " +
                      Nearest_Sides(std::max(Width, Height)));
}
