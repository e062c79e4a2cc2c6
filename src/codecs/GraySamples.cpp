#include "GraySamples.h"

#include <algorithm>

namespace {

// Rec. 601 luma in thousandths; a gray sample counts as all three.
constexpr std::uint64_t Red = 299, Green = 587, Blue = 114, Whole = 1000;

}  // namespace

TGray_Samples::TGray_Samples(int Colours, std::uint32_t Maximum, TAlpha Alpha, TCell Background)
    : Colours(Colours),
      Maximum(Maximum),
      Alpha(Alpha),
      Background(Background),
      Step(Colours + (Alpha == TAlpha::None ? 0 : 1)),
      Scale(std::uint64_t{Maximum} * Whole) {
  // Values above a PGM's maximum are taken as the maximum. Alpha is scaled
  // as a gray sample is.
  Of_Sample.resize(65536);
  for (std::uint32_t v = 0; v < Of_Sample.size(); ++v)
    Of_Sample[v] = Gray(std::min(v, Maximum) * Whole);
  if (Colours == 3 && Maximum <= 255) {
    Of_Weighted.resize(Scale + 1);
    for (std::uint64_t w = 0; w <= Scale; ++w) Of_Weighted[w] = Gray(w);
  }
}

// Weighted / Scale of 255, rounded half up, in integers.
TCell TGray_Samples::Gray(std::uint64_t Weighted) const {
  return static_cast<TCell>((Weighted * 255 * 2 + Scale) / (Scale * 2));
}

template <typename TSample>
TCell TGray_Samples::Colour(const TSample* In) const {
  if (Colours == 1) return Of_Sample[In[0]];
  // A colour sample above a PPM's maximum is taken as the maximum.
  const auto m = static_cast<TSample>(Maximum);
  const std::uint64_t weighted =
      Red * std::min(In[0], m) + Green * std::min(In[1], m) + Blue * std::min(In[2], m);
  return sizeof(TSample) == 1 ? Of_Weighted[weighted] : Gray(weighted);
}

TCell TGray_Samples::Over(TCell Gray, TCell Opacity) const {
  const unsigned behind = unsigned{Background} * (255u - Opacity);
  if (Alpha == TAlpha::Premultiplied) return TCell(std::min(255u, Gray + (behind + 127) / 255));
  return TCell((unsigned{Gray} * Opacity + behind + 127) / 255);
}

template <typename TSample>
void TGray_Samples::From(const TSample* In, std::int64_t Count, TCell* Out) const {
  if (Alpha == TAlpha::None) {
    for (std::int64_t i = 0; i < Count; ++i, In += Step) Out[i] = Colour(In);
    return;
  }
  for (std::int64_t i = 0; i < Count; ++i, In += Step)
    Out[i] = Over(Colour(In), Of_Sample[In[Colours]]);
}

void TGray_Samples::From_Bytes(const std::uint8_t* In, std::int64_t Count, TCell* Out) const {
  if (Step == 1 && Maximum == 255) {
    std::copy(In, In + Count, Out);
    return;
  }
  From(In, Count, Out);
}

void TGray_Samples::From_Words(const std::uint16_t* In, std::int64_t Count, TCell* Out) const {
  From(In, Count, Out);
}

void TGray_Samples::From_Stored(const unsigned char* In, bool Words, std::int64_t Count,
                                TCell* Out) const {
  if (Words)
    From_Words(reinterpret_cast<const std::uint16_t*>(In), Count, Out);
  else
    From_Bytes(In, Count, Out);
}
