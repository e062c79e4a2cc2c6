// The layer made of a placed picture: the background around it, the
// picture's cells copied where it is not scaled, and a separable scaling
// where it is, both on the workers, each a band of the layer's rows.
#include "LayerFit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "AxisTaps.h"
#include "Workers.h"

namespace {

// About this much of the rows scaled along x is kept at once by a worker.
constexpr std::int64_t Band_Bytes = std::int64_t{8} << 20;

// The part of the layer's rows or columns that the picture covers, as
// [Begin, End), and the first scaled cell seen there.
struct TSpan {
  std::int64_t Begin, End, First;
};

TSpan Covered(std::int64_t Left, std::int64_t Length, std::int32_t Side) {
  const std::int64_t begin = std::clamp<std::int64_t>(Left, 0, Side);
  const std::int64_t end = std::clamp<std::int64_t>(Left + Length, 0, Side);
  return {begin, std::max(begin, end), begin - Left};
}

TCell Rounded(float V) { return TCell(std::clamp(V, 0.0f, 255.0f) + 0.5f); }

class TScaling {
public:
  TScaling(const TCell* Picture, std::int64_t Width, std::int64_t Height, const TSpan& X,
           const TSpan& Y, const TPlacement& Placement)
      : Picture(Picture),
        Width(Width),
        X(X),
        Y(Y),
        Across(Width, Placement.Width, X.First, X.End - X.Begin),
        Down(Height, Placement.Height, Y.First, Y.End - Y.Begin) {}

  // Layer rows Begin to End - 1 of those the picture covers, each from its
  // first covered cell on, in bands of rows that need a few MiB of the
  // picture's rows scaled along x.
  void Rows(std::int64_t Begin, std::int64_t End, TCell* Layer, std::int32_t Side) const {
    const std::int64_t count = X.End - X.Begin;
    std::vector<float> across, sum(static_cast<std::size_t>(count));
    for (std::int64_t y = Begin; y < End;) {
      const std::int64_t low = Down.Lowest(y - Y.Begin);
      std::int64_t last = y;
      while (last + 1 < End &&
             (Down.Highest(last + 1 - Y.Begin) - low + 1) * count * 4 <= Band_Bytes)
        ++last;
      const std::int64_t high = Down.Highest(last - Y.Begin);
      across.resize(std::size_t((high - low + 1) * count));
      for (std::int64_t s = low; s <= high; ++s) Scale_Across(s, across.data() + (s - low) * count);
      for (; y <= last; ++y) {
        const std::int64_t j = y - Y.Begin;
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int t = 0; t < Down.Taps; ++t) {
          const float w = Down.Weight[std::size_t(j * Down.Taps + t)];
          const float* row =
              across.data() + (Down.Index[std::size_t(j * Down.Taps + t)] - low) * count;
          for (std::int64_t x = 0; x < count; ++x) sum[std::size_t(x)] += w * row[x];
        }
        TCell* out = Layer + y * Side + X.Begin;
        for (std::int64_t x = 0; x < count; ++x) out[x] = Rounded(sum[std::size_t(x)]);
      }
    }
  }

private:
  void Scale_Across(std::int64_t Row, float* Out) const {
    const TCell* in = Picture + Row * Width;
    const std::int64_t count = X.End - X.Begin;
    const int taps = Across.Taps;
    const std::int64_t* index = Across.Index.data();
    const float* weight = Across.Weight.data();
    for (std::int64_t x = 0; x < count; ++x, index += taps, weight += taps) {
      float v = 0;
      for (int t = 0; t < taps; ++t) v += weight[t] * float(in[index[t]]);
      Out[x] = v;
    }
  }

  const TCell* Picture;
  std::int64_t Width;
  TSpan X, Y;
  TAxis_Taps Across, Down;
};

}  // namespace

void Fit_Picture(const TCell* Picture, std::int64_t Width, std::int64_t Height,
                 const TPlacement& Placement, TCell Background, TCell* Layer, std::int32_t Side) {
  const TSpan x = Covered(Placement.Left, Placement.Width, Side);
  const TSpan y = Covered(Placement.Top, Placement.Height, Side);
  const bool scaled = Placement.Width != Width || Placement.Height != Height;
  std::unique_ptr<TScaling> scaling;
  if (scaled) scaling = std::make_unique<TScaling>(Picture, Width, Height, x, y, Placement);
  const std::int64_t side = Side;
  const int workers = Workers_For(side * side + (scaled ? Width * Height : 0));
  Run_On_Workers(workers, [&](int Index) {
    const std::int64_t begin = side * Index / workers, end = side * (Index + 1) / workers;
    for (std::int64_t r = begin; r < end; ++r) {
      TCell* row = Layer + r * side;
      if (r < y.Begin || r >= y.End) {
        std::memset(row, Background, std::size_t(side));
        continue;
      }
      std::memset(row, Background, std::size_t(x.Begin));
      std::memset(row + x.End, Background, std::size_t(side - x.End));
      if (!scaled)
        std::memcpy(row + x.Begin, Picture + (r - Placement.Top) * Width + x.First,
                    std::size_t(x.End - x.Begin));
    }
    if (scaled && x.End > x.Begin)
      scaling->Rows(std::max(begin, y.Begin), std::min(end, y.End), Layer, Side);
  });
}
