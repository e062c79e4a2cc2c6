#pragma once
// The rows a reader makes, gathered into bands of about 1 MiB before they are
// handed on, so that a writer behind them makes few large writes.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PictureReaders.h"

class TGray_Band {
public:
  TGray_Band(const TPicture_Reading& Reading, std::int32_t Side)
      : Reading(Reading),
        Side(Side),
        Height(std::max<std::int32_t>(1, (std::int32_t{1} << 20) / Side)),
        Cells(std::size_t(Height) * std::size_t(Side)) {}

  // Where the next row's cells go; the row is handed on by the call after.
  TCell* Next_Row() {
    if (Filled == Height) Flush();
    return Cells.data() + std::int64_t{Filled++} * Side;
  }

  // Hands on the rows gathered.
  void Flush() {
    if (Filled > 0) Reading.Rows(Cells.data(), Filled);
    Filled = 0;
  }

private:
  const TPicture_Reading& Reading;
  const std::int32_t Side;
  const std::int32_t Height;
  std::vector<TCell> Cells;
  std::int32_t Filled = 0;
};
