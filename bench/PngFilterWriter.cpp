#include "PngFilterWriter.h"

#include <cstdlib>
#include <vector>

#include "PngBands.h"

namespace {

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filter type T (0 none, 1 sub, 2 up, 3 average, 4 paeth) of one row against
// the row above, Prior, into Out.
void Filter_Row(int t, const TCell* row, const TCell* prior, std::int32_t side,
                unsigned char* out) {
  for (std::int32_t i = 0; i < side; ++i) {
    const int a = i > 0 ? row[i - 1] : 0, b = prior[i], c = i > 0 ? prior[i - 1] : 0;
    const int predicted = t == 0   ? 0
                          : t == 1 ? a
                          : t == 2 ? b
                          : t == 3 ? (a + b) >> 1
                                   : Paeth(a, b, c);
    out[i] = static_cast<unsigned char>(row[i] - predicted);
  }
}

// The fixed filters in loops the compiler vectorises, as the export's writer
// has them, so that their figures are the export's.
void Filter_Row_Fast(int t, const TCell* row, const TCell* prior, std::int32_t side,
                     unsigned char* out) {
  if (t == 0)
    for (std::int32_t i = 0; i < side; ++i) out[i] = row[i];
  else if (t == 2)
    for (std::int32_t i = 0; i < side; ++i) out[i] = static_cast<unsigned char>(row[i] - prior[i]);
  else
    Filter_Row(t, row, prior, side, out);
}

class TPng_Filter_Writer final : public TPng_Band_Writer {
public:
  TPng_Filter_Writer(TPicture_Sink& Sink, std::int32_t Side, const TPng_Settings& Settings)
      : TPng_Band_Writer(Sink, Side, Settings.Level, Settings.Strategy),
        Filters(Settings.Filters) {}

private:
  void Filter(const TBand& Band, const TCell* Above, unsigned char* Out) const override {
    const int filter = Filter_For(Band.Rows, Above, Band.Count);
    for (std::int32_t r = 0; r < Band.Count; ++r) {
      const TCell* row = Band.Rows + std::int64_t{r} * Side;
      unsigned char* out = Out + std::int64_t{r} * (Side + 1);
      out[0] = static_cast<unsigned char>(filter);
      Filter_Row_Fast(filter, row, r == 0 ? Above : row - Side, Side, out + 1);
    }
  }

  // The one filter asked for, or of several the one whose differences over
  // the band sum to the least, taken as signed bytes.
  int Filter_For(const TCell* rows, const TCell* above, std::int32_t count) const {
    int best = -1;
    std::uint64_t best_sum = 0;
    std::vector<unsigned char> out(static_cast<std::size_t>(Side));
    for (int t = 0; t < 5; ++t) {
      if ((Filters & (1 << t)) == 0) continue;
      if (Filters == (1 << t)) return t;
      std::uint64_t sum = 0;
      for (std::int32_t r = 0; r < count; ++r) {
        Filter_Row(t, rows + std::int64_t{r} * Side,
                   r == 0 ? above : rows + std::int64_t{r - 1} * Side, Side, out.data());
        for (const unsigned char d : out) sum += d < 128 ? d : 256 - d;
      }
      if (best < 0 || sum < best_sum) best = t, best_sum = sum;
    }
    return best < 0 ? 0 : best;
  }

  const int Filters;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Png_Filter_Writer(TPicture_Sink& Sink, std::int32_t Side,
                                                   const TPng_Settings& Settings) {
  return std::make_unique<TPng_Filter_Writer>(Sink, Side, Settings);
}
