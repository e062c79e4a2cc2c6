#include "GraySamples.h"

#include <algorithm>

namespace {

// Rec. 601 luma in thousandths; a gray sample counts as all three.
constexpr std::uint64_t Red = 299, Green = 587, Blue = 114, Whole = 1000;

}  // namespace

TGray_Samples::TGray_Samples(int Samples, std::uint32_t Maximum)
    : Samples(Samples), Maximum(Maximum), Scale(std::uint64_t{Maximum} * Whole) {
  if (Samples == 1) {
    // Values above a PGM's maximum are taken as the maximum.
    Of_Sample.resize(65536);
    for (std::uint32_t v = 0; v < Of_Sample.size(); ++v)
      Of_Sample[v] = Gray(std::min(v, Maximum) * Whole);
  } else if (Maximum <= 255) {
    Of_Weighted.resize(Scale + 1);
    for (std::uint64_t w = 0; w <= Scale; ++w) Of_Weighted[w] = Gray(w);
  }
}

// Weighted / Scale of 255, rounded half up, in integers.
TCell TGray_Samples::Gray(std::uint64_t Weighted) const {
  return static_cast<TCell>((Weighted * 255 * 2 + Scale) / (Scale * 2));
}

void TGray_Samples::From_Bytes(const std::uint8_t* In, std::int64_t Count, TCell* Out) const {
  if (Samples == 1) {
    if (Maximum == 255) {
      std::copy(In, In + Count, Out);
      return;
    }
    for (std::int64_t i = 0; i < Count; ++i) Out[i] = Of_Sample[In[i]];
    return;
  }
  // A colour sample above a PPM's maximum is taken as the maximum.
  const auto m = static_cast<std::uint8_t>(Maximum);
  for (std::int64_t i = 0; i < Count; ++i, In += 3)
    Out[i] = Of_Weighted[Red * std::min(In[0], m) + Green * std::min(In[1], m) +
                         Blue * std::min(In[2], m)];
}

void TGray_Samples::From_Words(const std::uint16_t* In, std::int64_t Count, TCell* Out) const {
  if (Samples == 1) {
    for (std::int64_t i = 0; i < Count; ++i) Out[i] = Of_Sample[In[i]];
    return;
  }
  const auto m = static_cast<std::uint16_t>(Maximum);
  for (std::int64_t i = 0; i < Count; ++i, In += 3)
    Out[i] =
        Gray(Red * std::min(In[0], m) + Green * std::min(In[1], m) + Blue * std::min(In[2], m));
}
