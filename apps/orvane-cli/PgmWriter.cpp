/*
 * Writes a binary PGM by putting out a header and then each band's cells unchanged, so encoding
 * and finishing have nothing to do.
 */
#include <string>

#include "PictureWriter.h"

namespace {

class TPgm_Writer : public TPicture_Writer {
public:
  // The header goes out on construction, ahead of any band: side 4 gives the 11 bytes "P5\n4
  // 4\n255\n".
  TPgm_Writer(TPicture_File& File, std::int32_t Side) : File(File) {
    const std::string header =
        "P5\n" + std::to_string(Side) + " " + std::to_string(Side) + "\n255\n";
    File.Write(header.data(), static_cast<std::int64_t>(header.size()));
  }
  bool Wants_Row_Above() const override { return false; }
  // The rows are the file's bytes.
  void Encode(TBand&) const override {}
  void Write(const TBand& Band) override {
    File.Write(Band.Cells.data(), static_cast<std::int64_t>(Band.Cells.size()));
  }
  void Finish() override {}

private:
  // Held by reference: the file must outlive the writer, and committing it is left to its owner.
  TPicture_File& File;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_File& File, std::int32_t Side) {
  return std::make_unique<TPgm_Writer>(File, Side);
}
