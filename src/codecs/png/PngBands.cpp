#include "PngBands.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace {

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

// A raw deflate stream and the buffer of filtered rows, one of each per
// thread, kept from band to band: a stream's start costs the allocation and
// first touch of its state (about 300 KiB, given back to the system each
// time), as much as deflating a 256 x 256 tile. deflateReset starts each band
// as a new stream would, so the bytes are the same.
class TBand_Deflater {
public:
  TBand_Deflater() = default;
  ~TBand_Deflater() {
    if (Started) deflateEnd(&Z);
  }
  TBand_Deflater(const TBand_Deflater&) = delete;
  TBand_Deflater& operator=(const TBand_Deflater&) = delete;

  z_stream& Stream(int Level, int Strategy) {
    if (Started && (Level != Stream_Level || Strategy != Stream_Strategy)) {
      deflateEnd(&Z);
      Started = false;
    }
    if (!Started) {
      Z = z_stream{};
      if (deflateInit2(&Z, Level, Z_DEFLATED, -15, 8, Strategy) != Z_OK) throw std::bad_alloc();
      Started = true;
      Stream_Level = Level;
      Stream_Strategy = Strategy;
    } else if (deflateReset(&Z) != Z_OK) {
      throw std::runtime_error("PNG: a band could not be compressed");
    }
    return Z;
  }

  std::vector<unsigned char> Filtered;

private:
  z_stream Z{};
  bool Started = false;
  int Stream_Level = 0;
  int Stream_Strategy = 0;
};

thread_local TBand_Deflater Deflater;

std::vector<unsigned char> Chunk(const char* type, const std::vector<unsigned char>& data) {
  std::vector<unsigned char> chunk(data.size() + 12);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  Seal_Chunk(chunk.data(), type, static_cast<std::uint32_t>(data.size()));
  return chunk;
}

}  // namespace

TPng_Band_Writer::TPng_Band_Writer(TPicture_Sink& Sink, std::int32_t Side, int Level, int Strategy)
    : Side(Side),
      Sink(Sink),
      Level(Level),
      Strategy(Strategy),
      Zeros(static_cast<std::size_t>(Side), 0),
      Parts(static_cast<std::size_t>(Side)) {
  Sink.Write(Signature.data(), Signature.size());
  std::vector<unsigned char> header(13, 0);
  Put_32(header.data(), static_cast<std::uint32_t>(Side));
  Put_32(header.data() + 4, static_cast<std::uint32_t>(Side));
  header[8] = 8;  // bits per cell; colour type 0 (gray), no interlace
  Write_Chunk("IHDR", header);
}

// Enough that what a band costs beside its cells (a compressor's start, a
// chunk, a flush) stays small, and many bands for the workers to share.
std::int64_t TPng_Band_Writer::Band_Cells() const { return std::int64_t{1} << 18; }
std::int64_t TPng_Band_Writer::Write_Cells() const { return 0; }
bool TPng_Band_Writer::Wants_Row_Above() const { return true; }

TPass_Bound TPng_Band_Writer::Band_Bound() const { return TPass_Bound::Compression; }

void TPng_Band_Writer::Encode(TBand& Band) const {
  std::vector<unsigned char>& filtered = Deflater.Filtered;
  filtered.resize(static_cast<std::size_t>(Band.Count) * (static_cast<std::size_t>(Side) + 1));
  Filter(Band, Band.Above != nullptr ? Band.Above : Zeros.data(), filtered.data());
  TPart& part = Parts[static_cast<std::size_t>(Band.First)];
  part.Length = static_cast<std::int64_t>(filtered.size());
  part.Adler = static_cast<std::uint32_t>(
      adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size()));
  Deflate(filtered, Band);
}

void TPng_Band_Writer::Write(const TBand* Bands, int Count) {
  for (const TBand* band = Bands; band != Bands + Count; ++band) {
    if (band->First == 0 && !band->Last) {
      std::vector<unsigned char> rows(4);
      Put_32(rows.data(), static_cast<std::uint32_t>(band->Count));
      Write_Chunk(Png_Bands_Chunk, rows);
    }
    Sink.Write(band->Bytes.data(), static_cast<std::int64_t>(band->Bytes.size()));
    const TPart& part = Parts[static_cast<std::size_t>(band->First)];
    Adler = static_cast<std::uint32_t>(adler32_combine(Adler, part.Adler, part.Length));
  }
}

void TPng_Band_Writer::Finish() {
  std::vector<unsigned char> check(4);
  Put_32(check.data(), Adler);
  Write_Chunk("IDAT", check);
  Write_Chunk("IEND", {});
}

void TPng_Band_Writer::Deflate(const std::vector<unsigned char>& Filtered, TBand& Band) const {
  z_stream& z = Deflater.Stream(Level, Strategy);
  const std::size_t header = Band.First == 0 ? 2 : 0;
  // Room for the chunk's length and type, the zlib header, the data with
  // the flush marker, and the CRC.
  Band.Bytes.resize(8 + header + deflateBound(&z, Filtered.size()) + 16 + 4);
  unsigned char* data = Band.Bytes.data() + 8;
  if (header != 0) {
    // CMF: deflate, 32 KiB window; FLG: the level's class and the check bits.
    const int level_class = Level <= 1 ? 0 : Level <= 5 ? 1 : Level == 6 ? 2 : 3;
    const int flags = level_class << 6;
    data[0] = 0x78;
    data[1] = static_cast<unsigned char>(flags + 31 - (0x78 * 256 + flags) % 31);
  }
  // zlib reads the input through a pointer to non-const bytes but never writes them.
  z.next_in = const_cast<unsigned char*>(Filtered.data());
  z.avail_in = static_cast<uInt>(Filtered.size());
  z.next_out = data + header;
  z.avail_out = static_cast<uInt>(Band.Bytes.size() - 12 - header);
  const int done = deflate(&z, Band.Last ? Z_FINISH : Z_SYNC_FLUSH);
  if (z.avail_in != 0 || (Band.Last ? done != Z_STREAM_END : done != Z_OK || z.avail_out == 0))
    throw std::runtime_error("PNG: a band could not be compressed");
  const auto length = static_cast<std::uint32_t>(header + z.total_out);
  Band.Bytes.resize(length + 12);
  Seal_Chunk(Band.Bytes.data(), "IDAT", length);
}

void TPng_Band_Writer::Write_Chunk(const char* Type, const std::vector<unsigned char>& Data) {
  const std::vector<unsigned char> chunk = Chunk(Type, Data);
  Sink.Write(chunk.data(), static_cast<std::int64_t>(chunk.size()));
}
