#include <string>

#include "PictureWriter.h"

namespace {

class TPgm_Writer : public TPicture_Writer {
public:
  TPgm_Writer(TPicture_Sink& Sink, std::int32_t Side) : Sink(Sink), Side(Side) {
    const std::string header =
        "P5\n" + std::to_string(Side) + " " + std::to_string(Side) + "\n255\n";
    Sink.Write(header.data(), static_cast<std::int64_t>(header.size()));
  }
  std::int64_t Band_Cells() const override { return 0; }
  // Large enough that a picture file passes each write straight to the file
  // layer, which shares it among its mapping workers.
  std::int64_t Write_Cells() const override { return std::int64_t{32} << 20; }
  bool Wants_Row_Above() const override { return false; }
  // The rows are the file's bytes.
  void Encode(TBand&) const override {}
  TPass_Bound Band_Bound() const override { return TPass_Bound::Memory; }
  void Write(const TBand* Bands, int Count) override {
    Sink.Write(Bands[0].Rows, std::int64_t{Bands[0].Count} * Side * Count);
  }
  void Finish() override {}

private:
  TPicture_Sink& Sink;
  const std::int32_t Side;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_Sink& Sink, std::int32_t Side) {
  return std::make_unique<TPgm_Writer>(Sink, Side);
}
