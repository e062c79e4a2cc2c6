#pragma once
// The rule every pyramid file made by the conversion obeys: each coarser cell
// is the rounded mean of its four children, as DefinePyramidUnit.h states it.

#include <cstdint>
#include <optional>

#include "DefinePyramidUnit.h"

// A cell that breaks the rule: its layer, its column and row, the value
// stored and the mean of its children.
struct TBad_Cell {
  std::int32_t Layer;
  std::uint16_t x;
  std::uint16_t y;
  TCell Stored;
  TCell Expected;
};

// The first cell of the pyramid of finest layer L that breaks the rule, or
// nothing. Layers are checked from the finest layer's parents up to the root,
// each in stored order, so a damaged coarse cell is itself the one reported
// rather than its parent, whose mean it now spoils too. The workers
// (Workers.h) share the check in pieces; the cell reported is the first in
// that order whatever their count.
std::optional<TBad_Cell> Find_Bad_Cell(const TCell* Pyramid, std::int32_t L);
