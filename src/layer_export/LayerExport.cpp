#include "LayerExport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Heap.h"
#include "LayerRows.h"
#include "OrderedPieces.h"
#include "PictureFile.h"
#include "Workers.h"

namespace {

// Bands under way per worker, so that none waits while the file is written;
// and runs of bands for one write, twice over: one run is written while the
// workers make the next.
constexpr int Bands_Per_Worker = 2;
constexpr int Runs_Under_Way = 2;

// The least power-of-two height of at least Cells cells, taken out of Z-order
// Band_Rows rows at a time.
std::int32_t Band_Height(std::int32_t side, std::int64_t cells) {
  std::int32_t height = std::min(side, Band_Rows);
  while (height < side && std::int64_t{height} * side < cells) height *= 2;
  return height;
}

}  // namespace

void Write_Layer_Bands(const TCell* Layer, std::int32_t k, TPicture_Writer& Writer,
                       const TProgress_Report& Progress) {
  const std::int32_t side = std::int32_t{1} << k;
  const std::int32_t height = Band_Height(side, Writer.Band_Cells());
  const int bands = side / height;
  const int workers = std::min(Worker_Count(Writer.Band_Bound()), bands);
  const std::int64_t band_cells = std::int64_t{height} * side;
  const int run =
      static_cast<int>(std::clamp<std::int64_t>(Writer.Write_Cells() / band_cells, 1, bands));
  const int slot_count =
      (std::max(Runs_Under_Way * run, workers * Bands_Per_Worker) + run - 1) / run * run;

  // Each slot holds the row above (when wanted) and then the band's rows; with
  // no row above, the rows of consecutive slots follow one another.
  const bool above = Writer.Wants_Row_Above();
  const std::int64_t slot_cells = band_cells + (above ? side : 0);
  const std::unique_ptr<TCell, void (*)(TCell*)> cells(Get_Zeroed_Mem(slot_cells * slot_count),
                                                       [](TCell* block) { Free_Mem(block); });
  std::vector<TBand> slots(static_cast<std::size_t>(slot_count));
  Make_And_Use_In_Order(
      bands, workers, slot_count, run,
      [&](int piece, int slot) {
        TBand& band = slots[static_cast<std::size_t>(slot)];
        TCell* start = cells.get() + slot * slot_cells;
        TCell* rows = start + (above ? side : 0);
        band.First = piece * height;
        band.Count = height;
        band.Last = piece == bands - 1;
        band.Rows = rows;
        band.Above = above && band.First > 0 ? start : nullptr;
        if (band.Above != nullptr) Extract_Layer_Rows(Layer, k, band.First - 1, 1, start);
        const std::int32_t step = std::min(height, Band_Rows);
        for (std::int32_t y = 0; y < height; y += step)
          Extract_Layer_Rows(Layer, k, band.First + y, step, rows + std::int64_t{y} * side);
        Writer.Encode(band);
      },
      [&](int first, int count) {
        Writer.Write(&slots[static_cast<std::size_t>(first % slot_count)], count);
        if (Progress) Progress(std::int64_t{first + count} * height, side);
      });
  Writer.Finish();
}

void Export_Layer(const TCell* Layer, std::int32_t k, const std::string& Output,
                  TPicture_Format Format, const TProgress_Report& Progress) {
  const std::int32_t side = std::int32_t{1} << k;
  TPicture_File file(Output);
  const auto writer =
      Format == TPicture_Format::Png ? Png_Writer(file, side) : Pgm_Writer(file, side);
  Write_Layer_Bands(Layer, k, *writer, Progress);
  file.Commit();
}
