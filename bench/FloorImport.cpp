/*
 * Decodes PNG and TIFF files with the compression libraries called directly, as a yardstick for
 * import speed. Both importers read the whole file into memory, decode independent pieces on the
 * workers straight into their final place in one block of cells, and write that block in one go.
 * The PNG importer needs two more passes, because its row filter reaches across the pieces.
 * Png_Inflate instead runs the whole stream on one thread and keeps only the byte count.
 */
#include <libdeflate.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "FloorJobs.h"
#include "FloorParts.h"

namespace floors {

namespace {

// Reads a big-endian number, the byte order of PNG chunk lengths and sizes.
std::uint32_t Get_32(const unsigned char* At) {
  return std::uint32_t(At[0]) << 24 | std::uint32_t(At[1]) << 16 | std::uint32_t(At[2]) << 8 |
         At[3];
}

struct TPng_Data {
  std::int32_t Side = 0;
  std::vector<TPiece> Idat;  // the data of each IDAT chunk, in order
};

// Walks the chunks after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its data
// and a 4-byte checksum, hence the 12 bytes beyond length. IHDR at 8 with 13 data bytes puts the
// next chunk at 33. The pieces point into File, which must outlive them.
TPng_Data Png_Data(const unsigned char* File, std::size_t Size) {
  TPng_Data png;
  for (std::size_t at = 8; at + 12 <= Size;) {
    const std::size_t length = Get_32(File + at);
    const unsigned char* type = File + at + 4;
    if (std::memcmp(type, "IHDR", 4) == 0) png.Side = std::int32_t(Get_32(File + at + 8));
    if (std::memcmp(type, "IDAT", 4) == 0) png.Idat.push_back({File + at + 8, length});
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += length + 12;
  }
  return png;
}

[[noreturn]] void Damaged(const std::string& Name) {
  throw std::runtime_error(Name + ": not as expected");
}

}  // namespace

void Png_Inflate(const std::string& Png) {
  std::size_t size = 0;
  const TBlock file = Read_File(Png, size);
  const TPng_Data png = Png_Data(file.get(), size);
  z_stream z{};
  inflateInit(&z);
  std::vector<unsigned char> out(std::size_t{1} << 20);
  int code = Z_OK;
  // The IDAT chunks form one zlib stream, so z carries its state from one to the next, and each
  // round overwrites the same 1 MiB buffer.
  for (const TPiece& idat : png.Idat) {
    z.next_in = static_cast<Bytef*>(const_cast<void*>(idat.Bytes));
    z.avail_in = uInt(idat.Count);
    while (z.avail_in > 0 && code == Z_OK) {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      code = inflate(&z, Z_NO_FLUSH);
    }
  }
  // Also catches data that runs out before the stream's end.
  if (code != Z_STREAM_END) Damaged(Png);
  std::printf("%llu bytes inflated\n", static_cast<unsigned long long>(z.total_out));
  inflateEnd(&z);
}

void Png_Import(const std::string& Png, const std::string& Output) {
  std::size_t size = 0;
  const TBlock file = Read_File(Png, size);
  const TPng_Data png = Png_Data(file.get(), size);
  const std::size_t side = std::size_t(png.Side);
  // Each IDAT but the last (the stream's checksum) is a band of whole rows.
  const std::size_t bands = png.Idat.size() - 1;
  // Side 1024 with five IDAT chunks makes four bands of 256 rows.
  if (png.Idat.size() < 2 || side % bands != 0) Damaged(Png);
  const std::size_t rows = side / bands;
  TBlock cells = Fresh(side * side);
  // One buffer per worker, reused from band to band without a lock.
  std::vector<std::vector<unsigned char>> filtered(static_cast<std::size_t>(Cores()));
  Parallel(std::int64_t(bands), [&](std::int64_t b, int w) {
    std::vector<unsigned char>& band = filtered[std::size_t(w)];
    // Each row has one filter byte before its cells.
    band.resize(rows * (side + 1));
    const TPiece& idat = png.Idat[std::size_t(b)];
    z_stream z{};
    // Negative window bits mean raw deflate: a band in the middle of the stream has no zlib
    // header. Band 0 does, so its first 2 bytes are skipped.
    inflateInit2(&z, -15);
    const std::size_t header = b == 0 ? 2 : 0;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(idat.Bytes)) + header;
    z.avail_in = uInt(idat.Count - header);
    z.next_out = band.data();
    z.avail_out = uInt(band.size());
    inflate(&z, Z_SYNC_FLUSH);
    // A band must fill its buffer exactly; room left over means that it held too few rows.
    if (z.avail_out != 0) Damaged(Png);
    inflateEnd(&z);
    // "Up" undone within the band, from zeros above it.
    unsigned char* out = cells.get() + std::size_t(b) * rows * side;
    std::memcpy(out, band.data() + 1, side);
    for (std::size_t y = 1; y < rows; ++y)
      for (std::size_t x = 0; x < side; ++x)
        out[y * side + x] =
            static_cast<unsigned char>(band[y * (side + 1) + 1 + x] + out[(y - 1) * side + x]);
  });
  // Each band's rows then take the true row above the band, which only the
  // bands before it give.
  std::vector<unsigned char> carries(bands * side, 0);
  // Runs before any band is corrected, as it needs each band's last row still counted from zero.
  // Sums wrap at 256: if the last rows of bands 0 and 1 hold 10 and 250 in a column, band 1's
  // carry is 10 and band 2's is 4.
  for (std::size_t b = 1; b < bands; ++b)
    for (std::size_t x = 0; x < side; ++x)
      carries[b * side + x] = static_cast<unsigned char>(carries[(b - 1) * side + x] +
                                                         cells.get()[(b * rows - 1) * side + x]);
  // Band 0 starts from true zeros and needs no carry, so item i stands for band i + 1.
  Parallel(std::int64_t(bands - 1), [&](std::int64_t i, int) {
    const std::size_t b = std::size_t(i) + 1;
    const unsigned char* carry = carries.data() + b * side;
    unsigned char* out = cells.get() + b * rows * side;
    for (std::size_t y = 0; y < rows; ++y)
      for (std::size_t x = 0; x < side; ++x)
        out[y * side + x] = static_cast<unsigned char>(out[y * side + x] + carry[x]);
  });
  Write_File(Output, {{cells.get(), side * side}});
}

// libtiff serves only to read the tags and the place of each strip; it is closed before the
// workers decode the strips from the file's bytes in memory.
void Tiff_Strip_Import(const std::string& Tiff, const std::string& Output) {
  TIFF* tiff = TIFFOpen(Tiff.c_str(), "r");
  if (tiff == nullptr) Damaged(Tiff);
  std::uint32_t width = 0, rows_per = 0;
  std::uint16_t predictor = 1, compression = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  if (compression != COMPRESSION_ADOBE_DEFLATE && compression != COMPRESSION_DEFLATE) Damaged(Tiff);
  const auto strips = std::int64_t(TIFFNumberOfStrips(tiff));
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(strips)),
      counts(static_cast<std::size_t>(strips));
  for (std::int64_t s = 0; s < strips; ++s) {
    offsets[std::size_t(s)] = TIFFGetStrileOffset(tiff, std::uint32_t(s));
    counts[std::size_t(s)] = TIFFGetStrileByteCount(tiff, std::uint32_t(s));
  }
  TIFFClose(tiff);
  std::size_t size = 0;
  const TBlock file = Read_File(Tiff, size);
  const std::size_t side = width, strip_bytes = std::size_t(rows_per) * side;
  TBlock cells = Fresh(side * side);
  std::vector<libdeflate_decompressor*> decompressors(std::size_t(Cores()), nullptr);
  Parallel(strips, [&](std::int64_t s, int w) {
    libdeflate_decompressor*& d = decompressors[std::size_t(w)];
    if (d == nullptr) d = libdeflate_alloc_decompressor();
    unsigned char* out = cells.get() + std::size_t(s) * strip_bytes;
    // The last strip may be shorter. With side 1024 and 300 rows per strip, strip 3 holds the
    // remaining 124 rows.
    const std::size_t want = std::min(strip_bytes, side * side - std::size_t(s) * strip_bytes);
    // With a null pointer for the actual size, libdeflate succeeds only if the strip gives exactly
    // the bytes wanted.
    if (libdeflate_zlib_decompress(d, file.get() + offsets[std::size_t(s)], counts[std::size_t(s)],
                                   out, want, nullptr) != LIBDEFLATE_SUCCESS)
      Damaged(Tiff);
    // Predictor 2 stores each cell less its left neighbour. Going left to right adds the neighbour
    // already restored, and each row starts afresh.
    if (predictor == 2)
      for (std::size_t y = 0; y < want / side; ++y)
        for (std::size_t x = 1; x < side; ++x)
          out[y * side + x] = static_cast<unsigned char>(out[y * side + x] + out[y * side + x - 1]);
  });
  for (libdeflate_decompressor* d : decompressors)
    if (d != nullptr) libdeflate_free_decompressor(d);
  Write_File(Output, {{cells.get(), side * side}});
}

}  // namespace floors
