#include "LayerExport.h"

#include <algorithm>
#include <vector>

#include "LayerRows.h"
#include "OrderedPieces.h"
#include "Workers.h"

namespace {

// A band holds at least this many cells, so that what each costs beside its
// cells (a compressor's start, a chunk, a hand-over) stays small; its
// height is a power of two, taken out of Z-order Band_Rows rows at a time.
constexpr std::int64_t Band_Cells = std::int64_t{1} << 18;

// Bands made ahead of the one being written, per worker: enough that no
// worker waits for a slot while the file is written.
constexpr int Slots_Per_Worker = 2;

std::int32_t Band_Height(std::int32_t side) {
  std::int32_t height = std::min(side, Band_Rows);
  while (height < side && std::int64_t{height} * side < Band_Cells) height *= 2;
  return height;
}

// Band's rows out of Z-order, after the row above when the writer wants it.
void Take_Rows(const TCell* layer, std::int32_t k, bool row_above, TBand& band) {
  const std::int32_t side = std::int32_t{1} << k;
  const bool above = row_above && band.First > 0;
  band.Cells.resize(static_cast<std::size_t>(band.Count + (above ? 1 : 0)) *
                    static_cast<std::size_t>(side));
  TCell* rows = band.Cells.data();
  if (above) {
    Extract_Layer_Rows(layer, k, band.First - 1, 1, rows);
    rows += side;
  }
  const std::int32_t step = std::min(side, Band_Rows);
  for (std::int32_t y = 0; y < band.Count; y += step)
    Extract_Layer_Rows(layer, k, band.First + y, step, rows + std::int64_t{y} * side);
}

}  // namespace

void Export_Layer(const TCell* Layer, std::int32_t k, const std::string& Output,
                  TPicture_Format Format, TProgress& Progress, const TPng_Settings& Settings) {
  const std::int32_t side = std::int32_t{1} << k;
  TPicture_File file(Output);
  const auto writer = Format == TPicture_Format::Png ? Png_Writer(file, side, Settings)
                                                     : Pgm_Writer(file, side);
  const std::int32_t height = Band_Height(side);
  const int bands = side / height;
  const int workers = std::min(Worker_Count(), bands);
  std::vector<TBand> slots(static_cast<std::size_t>(workers * Slots_Per_Worker));
  Make_And_Use_In_Order(
      bands, workers, static_cast<int>(slots.size()),
      [&](int piece, int slot) {
        TBand& band = slots[static_cast<std::size_t>(slot)];
        band.First = piece * height;
        band.Count = height;
        band.Last = piece == bands - 1;
        Take_Rows(Layer, k, writer->Wants_Row_Above(), band);
        writer->Encode(band);
      },
      [&](int piece, int slot) {
        writer->Write(slots[static_cast<std::size_t>(slot)]);
        Progress.Update(std::int64_t{piece + 1} * height, side);
      });
  writer->Finish();
  file.Commit();
}
