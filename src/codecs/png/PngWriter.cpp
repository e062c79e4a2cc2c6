#include <zlib.h>

#include "PngBands.h"

namespace {

// Settled by measurement on ".4K" gray pictures of three kinds (the PNG
// settings of bench/bench_export.cpp, figures in docs/performance.md): each
// row filtered against the one above, and zlib's run-length matching at
// level 1, much faster than libpng's default of every filter tried per row at
// level 6 and a little smaller; no setting compresses noise, and these lose
// least time on it.
constexpr int Filter_Up = 2;
constexpr int Zlib_Level = 1;
constexpr int Zlib_Strategy = Z_RLE;

class TPng_Writer final : public TPng_Band_Writer {
public:
  TPng_Writer(TPicture_Sink& Sink, std::int32_t Side)
      : TPng_Band_Writer(Sink, Side, Zlib_Level, Zlib_Strategy) {}

private:
  // A loop the compiler vectorises.
  void Filter(const TBand& Band, const TCell* Above, unsigned char* Out) const override {
    const std::size_t side = static_cast<std::size_t>(Side);
    for (std::int32_t r = 0; r < Band.Count; ++r) {
      const TCell* row = Band.Rows + r * side;
      const TCell* prior = r == 0 ? Above : row - side;
      unsigned char* out = Out + r * (side + 1);
      out[0] = static_cast<unsigned char>(Filter_Up);
      for (std::size_t i = 0; i < side; ++i)
        out[1 + i] = static_cast<unsigned char>(row[i] - prior[i]);
    }
  }
};

}  // namespace

std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& Sink, std::int32_t Side) {
  return std::make_unique<TPng_Writer>(Sink, Side);
}
