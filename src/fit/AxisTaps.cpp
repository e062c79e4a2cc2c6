#include "AxisTaps.h"

#include <algorithm>
#include <cmath>

namespace {

// The Catmull-Rom cubic: smooth, exact on the cells, no blur.
double Cubic(double D) {
  D = std::abs(D);
  if (D < 1) return (1.5 * D - 2.5) * D * D + 1;
  if (D < 2) return ((-0.5 * D + 2.5) * D - 4) * D + 2;
  return 0;
}

}  // namespace

TAxis_Taps::TAxis_Taps(std::int64_t Source, std::int64_t Scaled, std::int64_t First,
                       std::int64_t Count) {
  if (Scaled < Source) {
    // Output cell p covers source [p * Source, (p + 1) * Source) in units of
    // 1 / Scaled of a cell; each source cell weighs the part of it covered.
    Taps = int((Source + Scaled - 1) / Scaled) + 1;
  } else if (Scaled > Source) {
    Taps = 4;
  }
  Index.assign(std::size_t(Count * Taps), 0);
  Weight.assign(std::size_t(Count * Taps), 0.0f);
  for (std::int64_t j = 0; j < Count; ++j) {
    const std::int64_t p = First + j;
    std::int64_t* index = Index.data() + j * Taps;
    float* weight = Weight.data() + j * Taps;
    if (Scaled < Source) {
      const std::int64_t from = p * Source, to = (p + 1) * Source;
      const std::int64_t first = from / Scaled;
      for (int t = 0; t < Taps; ++t) {
        const std::int64_t i = std::min(first + t, Source - 1);
        const std::int64_t covered =
            std::max<std::int64_t>(0, std::min(to, (i + 1) * Scaled) - std::max(from, i * Scaled));
        index[t] = i;
        weight[t] = i == first + t ? float(double(covered) / double(Source)) : 0.0f;
      }
    } else if (Scaled > Source) {
      // The centre of output cell p, in source cells.
      const double centre = (double(p) + 0.5) * double(Source) / double(Scaled) - 0.5;
      const auto base = std::int64_t(std::floor(centre));
      double sum = 0, w[4];
      for (int t = 0; t < 4; ++t) sum += w[t] = Cubic(centre - double(base - 1 + t));
      for (int t = 0; t < 4; ++t) {
        // Beyond the edge the edge cell is taken again.
        index[t] = std::clamp<std::int64_t>(base - 1 + t, 0, Source - 1);
        weight[t] = float(w[t] / sum);
      }
    } else {
      index[0] = p;
      weight[0] = 1.0f;
    }
  }
}
