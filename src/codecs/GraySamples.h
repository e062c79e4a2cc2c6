#pragma once
// Rows of stored samples, in whatever form a format hands them, turned into
// 8-bit gray cells with one rounding: the luma of colour, and the scaling of
// more than 8 bits; then, where the picture has alpha, laid over the
// background.

#include <cstdint>
#include <vector>

#include "DefinePyramidUnit.h"

enum class TAlpha {
  None,
  Straight,       // the colour as it is where opaque
  Premultiplied,  // the colour already multiplied by its alpha
};

class TGray_Samples {
public:
  // Colours is 1 (gray) or 3 (red, green, blue), followed by one alpha
  // sample unless Alpha is None; Maximum the largest value a sample can take
  // (255, 65535, or a PGM's own).
  TGray_Samples(int Colours, std::uint32_t Maximum, TAlpha Alpha = TAlpha::None,
                TCell Background = 0);

  // Count cells from samples of one byte each.
  void From_Bytes(const std::uint8_t* In, std::int64_t Count, TCell* Out) const;
  // Count cells from samples of two bytes each, in this machine's order.
  void From_Words(const std::uint16_t* In, std::int64_t Count, TCell* Out) const;
  // Either, as a decoder's buffer holds them: words when Words.
  void From_Stored(const unsigned char* In, bool Words, std::int64_t Count, TCell* Out) const;

private:
  TCell Gray(std::uint64_t Weighted) const;
  template <typename TSample>
  TCell Colour(const TSample* In) const;
  TCell Over(TCell Gray, TCell Alpha) const;
  // Count cells from samples of either width, laid over the background
  // where there is alpha.
  template <typename TSample>
  void From(const TSample* In, std::int64_t Count, TCell* Out) const;

  int Colours;
  std::uint32_t Maximum;
  TAlpha Alpha;
  TCell Background;
  int Step;             // samples a cell
  std::uint64_t Scale;  // the weighted sum of a white cell
  // The cells, looked up: of a gray sample; of a weighted sum of 8-bit colour.
  std::vector<TCell> Of_Sample;
  std::vector<TCell> Of_Weighted;
};
