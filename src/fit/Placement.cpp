// Where a picture goes on the layer for each fit.
#include "LayerFit.h"

#include <algorithm>

namespace {

std::string Size_Text(std::int64_t Width, std::int64_t Height) {
  return std::to_string(Width) + " x " + std::to_string(Height);
}

// Long * Side / Short, rounded half up, but at least 1: the other side of a
// picture scaled so that its side Short becomes Side.
std::int64_t Scaled(std::int64_t Long, std::int64_t Short, std::int64_t Side) {
  return std::max<std::int64_t>(1, (2 * Long * Side + Short) / (2 * Short));
}

// The offset that centres Length cells on Side, the odd cell of the margin
// (or of the cut) after them.
std::int64_t Centred(std::int64_t Length, std::int64_t Side) {
  return Length <= Side ? (Side - Length) / 2 : -((Length - Side) / 2);
}

}  // namespace

TPlacement Place_Picture(TFit Fit, std::int64_t Width, std::int64_t Height, std::int32_t Side,
                         const std::string& Layer_Name) {
  const std::string layer = Size_Text(Side, Side);
  if (Fit == TFit::Exact) {
    if (Layer_Side_Of(Width, Height) != Side)
      throw EPicture_Size("the picture is " + Size_Text(Width, Height) + ", but " + Layer_Name +
                          " holds a layer of " + layer);
    return {Width, Height, 0, 0};
  }
  std::int64_t width = Width, height = Height;
  if (Fit == TFit::Pad) {
    if (Width > Side || Height > Side)
      throw EPicture_Size("the picture is " + Size_Text(Width, Height) + ", larger than the " +
                          layer + " of " + Layer_Name +
                          ": --fit contain scales it to fit, --fit cover to cover the layer");
  } else if ((Width >= Height) == (Fit == TFit::Contain)) {
    width = Side;
    height = Scaled(Height, Width, Side);
  } else {
    height = Side;
    width = Scaled(Width, Height, Side);
  }
  return {width, height, Centred(width, Side), Centred(height, Side)};
}
