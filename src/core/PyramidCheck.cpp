#include "PyramidCheck.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Workers.h"

namespace {

// The means are worked out here in plain code of their own, not by the
// conversion's passes, so that a fault in those passes cannot hide itself.
// A run of parents at a time is averaged into a small buffer and compared
// as a whole: both loops are simple enough for the compiler to vectorise.
constexpr std::int64_t Run = 4096;

// The workers take pieces of this many parents (a quarter MiB of children)
// in the order of the check, whoever is free.
constexpr std::int64_t Piece = 16 * Run;

void Average(const TCell* children, std::int64_t count, TCell* means) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    means[i] = static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

// Parents First .. First + Count - 1 of layer k.
struct TPiece {
  std::int32_t k;
  std::int64_t First, Count;
};

// The pieces of layers L - 1 down to 0, each layer in stored order.
std::vector<TPiece> Pieces(std::int32_t L) {
  std::vector<TPiece> pieces;
  for (std::int32_t k = L - 1; k >= 0; --k)
    for (std::int64_t first = 0; first < Layer_Geometry(k).Cells; first += Piece)
      pieces.push_back({k, first, std::min(Piece, Layer_Geometry(k).Cells - first)});
  return pieces;
}

// The first cell of the piece that breaks the rule.
std::optional<TBad_Cell> Check_Piece(const TCell* Pyramid, const TPiece& piece, TCell* means) {
  const TCell* parents = Pyramid + Layer_Geometry(piece.k).Start;
  const TCell* children = Pyramid + Layer_Geometry(piece.k + 1).Start;
  for (std::int64_t first = piece.First; first < piece.First + piece.Count; first += Run) {
    const std::int64_t count = std::min(Run, piece.First + piece.Count - first);
    Average(children + 4 * first, count, means);
    if (std::memcmp(means, parents + first, static_cast<std::size_t>(count)) == 0) continue;
    const std::int64_t i = std::mismatch(means, means + count, parents + first).first - means;
    TBad_Cell bad{piece.k, 0, 0, parents[first + i], means[i]};
    ZOrder_Cell(static_cast<std::uint32_t>(first + i), bad.x, bad.y);
    return bad;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TBad_Cell> Find_Bad_Cell(const TCell* Pyramid, std::int32_t L) {
  const std::vector<TPiece> pieces = Pieces(L);
  const int count = static_cast<int>(pieces.size());
  std::vector<std::optional<TBad_Cell>> found(pieces.size());
  // The first piece found bad so far: no worker takes a later one.
  std::atomic<int> first_bad{count};
  std::atomic<int> next{0};
  Run_On_Workers(std::min(Worker_Count(TPass_Bound::Memory), count), [&](int) {
    TCell means[Run];
    for (int p; (p = next++) < first_bad;) {
      const auto at = static_cast<std::size_t>(p);
      found[at] = Check_Piece(Pyramid, pieces[at], means);
      if (!found[at]) continue;
      int seen = first_bad;
      while (p < seen && !first_bad.compare_exchange_weak(seen, p)) {
      }
    }
  });
  if (first_bad == count) return std::nullopt;
  return found[static_cast<std::size_t>(first_bad.load())];
}
