#pragma once
// A cell of a pyramid spoiled on purpose, and the cell a check of the means
// should name for it, worked out from the bytes by the tests' own reference.

#include <cstdint>
#include <string>

#include "PyramidReference.h"

struct TCell_Place {
  std::int32_t Layer;
  std::uint16_t x, y;
};

// Spoils the cell at Place of the pyramid's bytes: every bit flipped, or 100
// added near the middle where a flip would move it too little, so that the
// mean it takes part in (and, above the finest layer, its own) breaks.
inline void Damage_Cell(std::uint8_t* Pyramid, TCell_Place Place) {
  std::uint8_t& cell = Pyramid[Reference_Index(Place.Layer, Place.x, Place.y)];
  cell = static_cast<std::uint8_t>(cell < 100 || cell > 155 ? ~cell : cell + 100);
}

// What a check says of a cell that breaks the rule: its place, the value
// stored and the rounded mean of its four children.
struct TNamed_Cell {
  TCell_Place Place;
  int Stored;
  int Expected;

  // As orvane-cli verify prints it.
  std::string Text() const {
    return "Layer " + std::to_string(Place.Layer) + ", x " + std::to_string(Place.x) + ", y " +
           std::to_string(Place.y) + ": stored " + std::to_string(Stored) + ", expected " +
           std::to_string(Expected);
  }
};

// The cell at Place (not of the finest layer) as a check names it.
inline TNamed_Cell Name_Cell(const std::uint8_t* Pyramid, TCell_Place Place) {
  const std::int64_t n = Reference_Index(Place.Layer, Place.x, Place.y);
  const int sum = Pyramid[4 * n + 1] + Pyramid[4 * n + 2] + Pyramid[4 * n + 3] + Pyramid[4 * n + 4];
  return {Place, Pyramid[n], (sum + 2) / 4};
}
