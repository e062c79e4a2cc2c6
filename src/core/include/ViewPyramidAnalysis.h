#pragma once
// The analysis of one layer: its size, its place in the pyramid buffer, its
// number of distinct gray levels and the edge of one cell in the 256 x 256
// picture, and the message text that reports them.

#include <cstdint>
#include <string>

#include "DefinePyramidUnit.h"

struct TLayer_Analysis {
  std::int32_t Layer;
  std::int32_t Cells_On_Side;
  std::int32_t Cells_In_Layer;
  std::int32_t Start_Index;
  std::int32_t End_Index;
  std::int32_t Unique_Colors;
  std::int32_t Pixel_Size;
};

// Layer L (0..15) of Pyramid, which must hold layers 0 to L.
TLayer_Analysis Analyze_Layer(std::int32_t L, const TCell* Pyramid);

// Eight lines joined by single carriage returns, UTF-8, the seventh empty.
std::string Analysis_Text(const TLayer_Analysis& Analysis);
