#include <zlib.h>

#include <array>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "PictureWriter.h"

// Settled by measurement on ".4K" gray pictures of three kinds, figures in
// docs/performance.md: each row filtered against the one above, and zlib's
// run-length matching, much faster than libpng's default of every filter
// tried per row at level 6 and a little smaller; no setting compresses
// noise, and these lose least time on it.
const TPng_Settings Chosen_Png_Settings{Png_Filter_Up, 1, Z_RLE};

namespace {

// Each band is deflated on its own, with no dictionary from the band
// before, and ends on a byte boundary (Z_SYNC_FLUSH), the last one with the
// final block: the bands' outputs joined after the zlib header are one
// deflate stream, as parallel gzip tools make it. The stream's checksum is
// joined from the bands' (adler32_combine). Each band is one IDAT chunk;
// the checksum follows in a chunk of its own.
constexpr std::array<unsigned char, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Put_32(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value >> 24);
  at[1] = static_cast<unsigned char>(value >> 16);
  at[2] = static_cast<unsigned char>(value >> 8);
  at[3] = static_cast<unsigned char>(value);
}

// A chunk of Length data bytes, laid out at Chunk with room for them after
// the length and the type: fills in both and the CRC after the data.
void Seal_Chunk(unsigned char* chunk, const char* type, std::uint32_t length) {
  Put_32(chunk, length);
  for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<unsigned char>(type[i]);
  const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), chunk + 4, length + 4));
  Put_32(chunk + 8 + length, crc);
}

std::vector<unsigned char> Chunk(const char* type, const std::vector<unsigned char>& data) {
  std::vector<unsigned char> chunk(data.size() + 12);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  Seal_Chunk(chunk.data(), type, static_cast<std::uint32_t>(data.size()));
  return chunk;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filter type T (0 none, 1 sub, 2 up, 3 average, 4 paeth) of one row against
// the row above, Prior (zeros above the first row), into Out.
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

// The fixed filters, in loops the compiler vectorises.
void Filter_Row_Fast(int t, const TCell* row, const TCell* prior, std::int32_t side,
                     unsigned char* out) {
  if (t == 0)
    for (std::int32_t i = 0; i < side; ++i) out[i] = row[i];
  else if (t == 2)
    for (std::int32_t i = 0; i < side; ++i) out[i] = static_cast<unsigned char>(row[i] - prior[i]);
  else
    Filter_Row(t, row, prior, side, out);
}

class TPng_Writer : public TPicture_Writer {
public:
  TPng_Writer(TPicture_Sink& File, std::int32_t Side, const TPng_Settings& Settings)
      : File(File), Side(Side), Settings(Settings), Zeros(static_cast<std::size_t>(Side), 0) {
    File.Write(Signature.data(), Signature.size());
    std::vector<unsigned char> header(13, 0);
    Put_32(header.data(), static_cast<std::uint32_t>(Side));
    Put_32(header.data() + 4, static_cast<std::uint32_t>(Side));
    header[8] = 8;  // bits per cell; colour type 0 (gray), no interlace
    Write_Chunk("IHDR", header);
  }

  // Enough that what a band costs beside its cells (a compressor's start,
  // a chunk, a flush) stays small, and many bands for the workers to share.
  std::int64_t Band_Cells() const override { return std::int64_t{1} << 18; }
  std::int64_t Write_Cells() const override { return 0; }
  bool Wants_Row_Above() const override { return true; }

  void Encode(TBand& Band) const override {
    const std::size_t side = static_cast<std::size_t>(Side);
    const TCell* rows = Band.Rows;
    const TCell* above = Band.Above != nullptr ? Band.Above : Zeros.data();
    const int filter = Filter_For(rows, above, Band.Count);
    std::vector<unsigned char> filtered(static_cast<std::size_t>(Band.Count) * (side + 1));
    for (std::int32_t r = 0; r < Band.Count; ++r) {
      unsigned char* out = filtered.data() + r * (side + 1);
      out[0] = static_cast<unsigned char>(filter);
      Filter_Row_Fast(filter, rows + r * side, r == 0 ? above : rows + (r - 1) * side, Side,
                      out + 1);
    }
    Band.Adler_Length = static_cast<std::int64_t>(filtered.size());
    Band.Adler = static_cast<std::uint32_t>(
        adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size()));
    Deflate(filtered, Band);
  }

  void Write(const TBand* Bands, int Count) override {
    for (const TBand* band = Bands; band != Bands + Count; ++band) {
      File.Write(band->Bytes.data(), static_cast<std::int64_t>(band->Bytes.size()));
      Adler = static_cast<std::uint32_t>(adler32_combine(Adler, band->Adler, band->Adler_Length));
    }
  }

  void Finish() override {
    std::vector<unsigned char> check(4);
    Put_32(check.data(), Adler);
    Write_Chunk("IDAT", check);
    Write_Chunk("IEND", {});
  }

private:
  // The one filter asked for, or of several the one whose differences over
  // the band sum to the least, taken as signed bytes.
  int Filter_For(const TCell* rows, const TCell* above, std::int32_t count) const {
    int best = -1;
    std::uint64_t best_sum = 0;
    std::vector<unsigned char> out(static_cast<std::size_t>(Side));
    for (int t = 0; t < 5; ++t) {
      if ((Settings.Filters & (1 << t)) == 0) continue;
      if (Settings.Filters == (1 << t)) return t;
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

  void Deflate(std::vector<unsigned char>& filtered, TBand& Band) const {
    z_stream z{};
    if (deflateInit2(&z, Settings.Level, Z_DEFLATED, -15, 8, Settings.Strategy) != Z_OK)
      throw std::bad_alloc();
    struct TEnd {
      z_stream& z;
      ~TEnd() { deflateEnd(&z); }
    } end{z};
    const std::size_t header = Band.First == 0 ? 2 : 0;
    // Room for the chunk's length and type, the zlib header, the data with
    // the flush marker, and the CRC.
    Band.Bytes.resize(8 + header + deflateBound(&z, filtered.size()) + 16 + 4);
    unsigned char* data = Band.Bytes.data() + 8;
    if (header != 0) {
      // CMF: deflate, 32 KiB window; FLG: the level's class and the check bits.
      const int level_class = Settings.Level <= 1   ? 0
                              : Settings.Level <= 5 ? 1
                              : Settings.Level == 6 ? 2
                                                    : 3;
      const int flags = level_class << 6;
      data[0] = 0x78;
      data[1] = static_cast<unsigned char>(flags + 31 - (0x78 * 256 + flags) % 31);
    }
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = data + header;
    z.avail_out = static_cast<uInt>(Band.Bytes.size() - 12 - header);
    const int done = deflate(&z, Band.Last ? Z_FINISH : Z_SYNC_FLUSH);
    if (z.avail_in != 0 || (Band.Last ? done != Z_STREAM_END : done != Z_OK || z.avail_out == 0))
      throw std::runtime_error("PNG: a band could not be compressed");
    const auto length = static_cast<std::uint32_t>(header + z.total_out);
    Band.Bytes.resize(length + 12);
    Seal_Chunk(Band.Bytes.data(), "IDAT", length);
  }

  void Write_Chunk(const char* type, const std::vector<unsigned char>& data) {
    const std::vector<unsigned char> chunk = Chunk(type, data);
    File.Write(chunk.data(), static_cast<std::int64_t>(chunk.size()));
  }

  TPicture_Sink& File;
  const std::int32_t Side;
  const TPng_Settings Settings;
  const std::vector<TCell> Zeros;
  std::uint32_t Adler = 1;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& File, std::int32_t Side,
                                            const TPng_Settings& Settings) {
  return std::make_unique<TPng_Writer>(File, Side, Settings);
}
