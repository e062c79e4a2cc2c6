/*
 * Measures one layer of a pyramid, then formats the result as text. The layer's geometry gives the
 * index range to scan, and a histogram of that range gives the distinct gray levels.
 */
#include "ViewPyramidAnalysis.h"

#include <array>

#include "RangeCheck.h"

TLayer_Analysis Analyze_Layer(std::int32_t L, const TCell* Pyramid) {
  const TLayer_Geometry g = Layer_Geometry(L);
  std::array<std::int32_t, 256> histogram{};
  // End is inclusive. A cell is one byte, so 256 counters cover every value.
  for (std::int32_t i = g.Start; i <= g.End; ++i) ++histogram[Pyramid[Checked_Index(i)]];
  std::int32_t unique = 0;
  for (const std::int32_t count : histogram)
    if (count > 0) ++unique;

  // Integer division: layer 3 gives 256 / 8 = 32, and layers from 9 up give 0.
  return {L, g.Side, g.Cells, g.Start, g.End, unique, 256 / g.Side};
}

std::string Analysis_Text(const TLayer_Analysis& a) {
  using std::to_string;
  const std::string side = to_string(a.Cells_On_Side);
  return "Layer = " + to_string(a.Layer) + "\r" + "Cells on Side = " + side + " = 2^" +
         to_string(a.Layer) + "\r" + "Cells in Layer = " + to_string(a.Cells_In_Layer) + " = " +
         side + "\u00D7" + side + "\r" + "Layer Start Index = " + to_string(a.Start_Index) + "\r" +
         "Layer End Index = " + to_string(a.End_Index) + "\r" +
         "Unique Colors = " + to_string(a.Unique_Colors) + "\r" + "\r" +
         "\"Pixel\" Size = " + to_string(a.Pixel_Size);
}
