#include "JpegLibrary.h"
#include "PictureWriter.h"

namespace {

// The compressed bytes reach the sink a buffer at a time.
class TSink_Output final : public TJpeg_Output {
public:
  explicit TSink_Output(TPicture_Sink& Sink) : Sink(Sink) {}

  TBlock First() override { return {Buffer, sizeof Buffer}; }
  TBlock Next(TBlock Full) override {
    Sink.Write(Full.Bytes, static_cast<std::int64_t>(Full.Size));
    return First();
  }
  void Last(TBlock Block, std::size_t Filled) override {
    Sink.Write(Block.Bytes, static_cast<std::int64_t>(Filled));
  }

private:
  TPicture_Sink& Sink;
  unsigned char Buffer[1 << 16];
};

class TJpeg_Writer : public TPicture_Writer {
public:
  TJpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality)
      : Output(Sink), Jpeg(Side, Quality) {
    Jpeg.Start(Output, true);
  }

  // libjpeg compresses the rows as they come, in order: a band is encoded
  // only when it is written, on the calling thread.
  std::int64_t Band_Cells() const override { return 0; }
  std::int64_t Write_Cells() const override { return 0; }
  bool Wants_Row_Above() const override { return false; }
  void Encode(TBand&) const override {}
  TPass_Bound Band_Bound() const override { return TPass_Bound::Memory; }

  void Write(const TBand* Bands, int Count) override {
    for (const TBand* band = Bands; band != Bands + Count; ++band)
      Jpeg.Write_Rows(band->Rows, band->Count);
  }
  void Finish() override { Jpeg.Finish(); }

private:
  TSink_Output Output;
  TJpeg_Compressor Jpeg;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Jpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality) {
  return std::make_unique<TJpeg_Writer>(Sink, Side, Quality);
}
