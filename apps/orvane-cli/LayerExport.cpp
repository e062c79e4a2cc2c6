#include "LayerExport.h"

#include <algorithm>
#include <vector>

#include "LayerRows.h"

void Export_Layer(const TCell* Layer, std::int32_t k, const std::string& Output,
                  TPicture_Format Format, TProgress& Progress) {
  const std::int32_t side = std::int32_t{1} << k;
  TPicture_File file(Output);
  const auto writer =
      Format == TPicture_Format::Png ? Png_Writer(file, side) : Pgm_Writer(file, side);
  const std::int32_t rows = std::min(side, Band_Rows);
  std::vector<TCell> band(static_cast<std::size_t>(rows) * static_cast<std::size_t>(side));
  for (std::int32_t y = 0; y < side; y += rows) {
    Extract_Layer_Rows(Layer, k, y, rows, band.data());
    writer->Write_Rows(band.data(), rows);
    Progress.Update(y + rows, side);
  }
  writer->Finish();
  file.Commit();
}
