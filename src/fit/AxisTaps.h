#pragma once
// Along one axis, which source cells each output cell is made of and by how
// much: the separable halves of a scaling.

#include <cstdint>
#include <vector>

struct TAxis_Taps {
  // Output cells First to First + Count - 1 of a picture's Source cells
  // scaled to Scaled cells.
  TAxis_Taps(std::int64_t Source, std::int64_t Scaled, std::int64_t First, std::int64_t Count);

  int Taps = 1;                     // the same count for every output cell, unused ones weigh 0
  std::vector<std::int64_t> Index;  // Count x Taps source cells
  std::vector<float> Weight;        // their weights, summing to 1 for each output cell

  // The lowest and highest source cell that output cell J uses.
  std::int64_t Lowest(std::int64_t J) const { return Index[std::size_t(J * Taps)]; }
  std::int64_t Highest(std::int64_t J) const { return Index[std::size_t(J * Taps + Taps - 1)]; }
};
