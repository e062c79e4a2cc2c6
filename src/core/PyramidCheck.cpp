#include "PyramidCheck.h"

#include <algorithm>
#include <cstring>

namespace {

// The means are worked out here in plain code of their own, not by the
// conversion's passes, so that a fault in those passes cannot hide itself.
// A run of parents at a time is averaged into a small buffer and compared
// as a whole: both loops are simple enough for the compiler to vectorise.
constexpr std::int64_t Run = 4096;

void Average(const TCell* children, std::int64_t count, TCell* means) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    means[i] = static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

}  // namespace

std::optional<TBad_Cell> Find_Bad_Cell(const TCell* Pyramid, std::int32_t L) {
  TCell means[Run];
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const TLayer_Geometry layer = Layer_Geometry(k);
    const TCell* parents = Pyramid + layer.Start;
    const TCell* children = Pyramid + Layer_Geometry(k + 1).Start;
    for (std::int64_t first = 0; first < layer.Cells; first += Run) {
      const std::int64_t count = std::min<std::int64_t>(Run, layer.Cells - first);
      Average(children + 4 * first, count, means);
      if (std::memcmp(means, parents + first, static_cast<std::size_t>(count)) == 0) continue;
      const std::int64_t i = std::mismatch(means, means + count, parents + first).first - means;
      TBad_Cell bad{k, 0, 0, parents[first + i], means[i]};
      ZOrder_Cell(static_cast<std::uint32_t>(first + i), bad.x, bad.y);
      return bad;
    }
  }
  return std::nullopt;
}
