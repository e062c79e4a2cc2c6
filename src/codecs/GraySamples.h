#pragma once
// Rows of stored samples, in whatever form a format hands them, turned into
// 8-bit gray cells with one rounding: the luma of colour, and the scaling of
// more than 8 bits.

#include <cstdint>
#include <vector>

#include "DefinePyramidUnit.h"

class TGray_Samples {
public:
  // Samples is 1 (gray) or 3 (red, green, blue); Maximum the largest value a
  // sample can take (255, 65535, or a PGM's own).
  TGray_Samples(int Samples, std::uint32_t Maximum);

  // Count cells from samples of one byte each.
  void From_Bytes(const std::uint8_t* In, std::int64_t Count, TCell* Out) const;
  // Count cells from samples of two bytes each, in this machine's order.
  void From_Words(const std::uint16_t* In, std::int64_t Count, TCell* Out) const;

private:
  TCell Gray(std::uint64_t Weighted) const;

  int Samples;
  std::uint32_t Maximum;
  std::uint64_t Scale;  // the weighted sum of a white cell
  // The cells, looked up: of a gray sample; of a weighted sum of 8-bit colour.
  std::vector<TCell> Of_Sample;
  std::vector<TCell> Of_Weighted;
};
