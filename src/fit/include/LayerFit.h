#pragma once
// A picture of any size made into a square layer: as it is, padded, or
// scaled with its aspect kept to fit inside the square or to cover it.
//
// Shrinking takes each cell's mean over the area of the picture it covers
// (halving gives the pyramid's own rounded mean of four); enlarging
// interpolates with a cubic (Catmull-Rom) through the cells around.
// Centring puts the odd cell of a margin, or of a cut, on the right and at
// the bottom.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "DefinePyramidUnit.h"

// A picture that does not go on the layer as asked: the text names its size,
// the layer's, and what would take it.
class EPicture_Size : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TFit {
  Exact,    // the picture must be the layer's size
  Pad,      // as it is, centred, the rest background
  Contain,  // scaled so that the whole picture fits, centred, the rest background
  Cover,    // scaled so that it covers the layer, its centre kept
};

// Where a picture goes on the layer: scaled to Width x Height (its own size
// for exact and pad), with its top left cell at (Left, Top) of the layer,
// which is negative where cover cuts it.
struct TPlacement {
  std::int64_t Width, Height, Left, Top;
};

// The placement of a Width x Height picture on a layer of Side, named
// Layer_Name (its extension, ".256") in the errors: EPicture_Size for exact
// with any other size, and for pad with a picture larger than the layer.
TPlacement Place_Picture(TFit Fit, std::int64_t Width, std::int64_t Height, std::int32_t Side,
                         const std::string& Layer_Name);

// Writes the layer, Side x Side cells, of the picture's Width x Height cells
// (rows from the top) placed so, and Background wherever the picture is not.
void Fit_Picture(const TCell* Picture, std::int64_t Width, std::int64_t Height,
                 const TPlacement& Placement, TCell Background, TCell* Layer, std::int32_t Side);

// The check of the size alone: raises EPicture_Size unless Width x Height is
// a layer's; returns the side.
std::int32_t Layer_Side_Of(std::int64_t Width, std::int64_t Height);
