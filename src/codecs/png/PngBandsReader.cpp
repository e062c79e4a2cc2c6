#include "PngBandsReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "GrayRows.h"
#include "OrderedPieces.h"
#include "PngBands.h"
#include "Workers.h"

namespace {

constexpr std::array<unsigned char, 8> Signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A head chunk larger than this is no PNG in bands (whose head is a few
// dozen bytes): the head read stops there.
constexpr std::uint32_t Largest_Head_Chunk = std::uint32_t{1} << 24;

std::uint32_t Get_32(const unsigned char* At) {
  return std::uint32_t{At[0]} << 24 | std::uint32_t{At[1]} << 16 | std::uint32_t{At[2]} << 8 |
         At[3];
}

bool Is_Type(const unsigned char* Chunk, const char* Type) {
  return std::memcmp(Chunk + 4, Type, 4) == 0;
}

// A band that is not what the bands chunk says.
struct TNot_As_Said {};

// An IDAT chunk of the file: where its type starts (its data and then its
// CRC follow), and its data's length.
struct TChunk {
  std::uint64_t At;
  std::uint32_t Length;
};

// Reads Count bytes at At of the file open as Fd into Bytes; false when the
// file holds fewer.
bool Read_At(int Fd, std::uint64_t At, std::size_t Count, unsigned char* Bytes) {
  while (Count > 0) {
    const ssize_t n = pread(Fd, Bytes, Count, static_cast<off_t>(At));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Bytes += n;
    At += std::uint64_t(n);
    Count -= std::size_t(n);
  }
  return true;
}

// The chunk's type, data and CRC read into Bytes: whether they are there and
// the CRC holds.
bool Read_Chunk(int Fd, const TChunk& Chunk, std::vector<unsigned char>& Bytes) {
  Bytes.resize(std::size_t{Chunk.Length} + 8);
  if (!Read_At(Fd, Chunk.At, Bytes.size(), Bytes.data())) return false;
  const auto crc = crc32(crc32(0, nullptr, 0), Bytes.data(), Chunk.Length + 4);
  return crc == Get_32(Bytes.data() + 4 + Chunk.Length);
}

// What a worker inflates a band into, kept from band to band.
struct TSlot {
  TSlot() = default;
  ~TSlot() {
    if (Started) inflateEnd(&Z);
  }
  TSlot(const TSlot&) = delete;
  TSlot& operator=(const TSlot&) = delete;

  z_stream Z{};
  bool Started = false;
  std::vector<unsigned char> Chunk;  // type, data and CRC
  std::vector<unsigned char> Filtered;
  std::uint32_t Adler = 1;
};

// Row's filtered bytes (its filter type first) made into its Width cells in
// Cells, which holds the row above.
void Unfilter(const unsigned char* Row, std::int64_t Width, TCell* Cells) {
  const unsigned char* f = Row + 1;
  switch (Row[0]) {
    case 0:
      std::memcpy(Cells, f, std::size_t(Width));
      return;
    case 1:
      Cells[0] = f[0];
      for (std::int64_t x = 1; x < Width; ++x) Cells[x] = TCell(f[x] + Cells[x - 1]);
      return;
    case 2:
      for (std::int64_t x = 0; x < Width; ++x) Cells[x] = TCell(f[x] + Cells[x]);
      return;
    case 3:
      Cells[0] = TCell(f[0] + Cells[0] / 2);
      for (std::int64_t x = 1; x < Width; ++x)
        Cells[x] = TCell(f[x] + (Cells[x - 1] + Cells[x]) / 2);
      return;
    case 4: {
      int c = Cells[0];  // the cell above and to the left, from the row above
      Cells[0] = TCell(f[0] + c);
      for (std::int64_t x = 1; x < Width; ++x) {
        const int a = Cells[x - 1], b = Cells[x];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        Cells[x] = TCell(f[x] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        c = b;
      }
      return;
    }
    default:
      throw TNot_As_Said();
  }
}

struct TPng_Bands {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::int64_t Rows = 0;  // of every band but the last; 0: not a PNG in bands
};

// The PNG's bytes from File's place on, up to its first IDAT chunk's length
// and type (fewer at a damaged or ended file).
std::vector<unsigned char> Read_Png_Head(std::FILE* File) {
  std::vector<unsigned char> head(Signature.size());
  head.resize(std::fread(head.data(), 1, head.size(), File));
  if (head.size() < Signature.size()) return head;
  for (;;) {
    const std::size_t at = head.size();
    head.resize(at + 8);
    head.resize(at + std::fread(head.data() + at, 1, 8, File));
    if (head.size() < at + 8 || Is_Type(head.data() + at, "IDAT")) return head;
    const std::uint32_t length = Get_32(head.data() + at);
    if (length > Largest_Head_Chunk) return head;
    head.resize(at + 8 + length + 4);
    const std::size_t read = std::fread(head.data() + at + 8, 1, length + 4, File);
    head.resize(at + 8 + read);
    if (read < length + 4) return head;
  }
}

// What the head tells of the bands: none unless the PNG is 8-bit gray, not
// interlaced, with the bands chunk.
TPng_Bands Png_Bands_Of(const std::vector<unsigned char>& Head) {
  TPng_Bands bands;
  if (Head.size() < Signature.size() + 8 + 13 + 4 ||
      !std::equal(Signature.begin(), Signature.end(), Head.begin()))
    return bands;
  const unsigned char* header = Head.data() + Signature.size();
  if (!Is_Type(header, "IHDR") || Get_32(header) != 13) return bands;
  const unsigned char* fields = header + 8;
  // 8 bits of gray, deflate, the adaptive filters, not interlaced.
  if (fields[8] != 8 || fields[9] != 0 || fields[10] != 0 || fields[11] != 0 || fields[12] != 0)
    return bands;
  std::int64_t rows = 0;
  for (std::size_t at = Signature.size(); at + 8 <= Head.size();) {
    const unsigned char* chunk = Head.data() + at;
    const std::uint32_t length = Get_32(chunk);
    if (Is_Type(chunk, "IDAT")) {
      if (rows == 0 || at + 8 != Head.size()) return bands;
      bands.Width = Get_32(fields);
      bands.Height = Get_32(fields + 4);
      if (bands.Width > 0 && bands.Height > 0) bands.Rows = rows;
      return bands;
    }
    if (Is_Type(chunk, Png_Bands_Chunk) && length == 4 && at + 12 <= Head.size())
      rows = Get_32(chunk + 8);
    at += std::size_t{length} + 12;
  }
  return bands;
}

// The PNG open as Fd, in Bands, whose first IDAT chunk starts at First,
// into the rows Next_Row gives from the top.
bool Read_Png_Bands(int Fd, std::uint64_t First, const TPng_Bands& Bands,
                    const std::function<TCell*()>& Next_Row) {
  // The IDAT chunks, which follow one another: one a band, then the check.
  struct stat about {};
  if (fstat(Fd, &about) != 0) return false;
  const auto size = std::uint64_t(about.st_size);
  std::vector<TChunk> chunks;
  for (std::uint64_t at = First; at + 12 <= size;) {
    unsigned char header[8];
    if (!Read_At(Fd, at, sizeof header, header)) return false;
    const std::uint32_t length = Get_32(header);
    if (length > size - at - 12) return false;
    if (Is_Type(header, "IDAT"))
      chunks.push_back({at + 4, length});
    else
      break;
    at += std::uint64_t{length} + 12;
  }
  const std::int64_t band_count = (Bands.Height + Bands.Rows - 1) / Bands.Rows;
  std::vector<unsigned char> check;
  if (std::int64_t(chunks.size()) != band_count + 1 || chunks.back().Length != 4 ||
      !Read_Chunk(Fd, chunks.back(), check))
    return false;
  const std::int64_t row_bytes = Bands.Width + 1;
  // The row last made, zeros above the first.
  std::vector<TCell> row(std::size_t(Bands.Width), 0);

  const int workers =
      static_cast<int>(std::min<std::int64_t>(Worker_Count(TPass_Bound::Compression), band_count));
  const int slot_count = 2 * workers;
  std::vector<TSlot> slots(static_cast<std::size_t>(slot_count));
  std::uint32_t adler = 1;
  const auto rows_of = [&](std::int64_t band) {
    return std::min(Bands.Rows, Bands.Height - band * Bands.Rows);
  };
  try {
    Make_And_Use_In_Order(
        static_cast<int>(band_count), workers, slot_count, 1,
        [&](int band, int slot_index) {
          const TChunk& chunk = chunks[std::size_t(band)];
          TSlot& slot = slots[std::size_t(slot_index)];
          if (!Read_Chunk(Fd, chunk, slot.Chunk)) throw TNot_As_Said();
          const unsigned char* data = slot.Chunk.data() + 4;
          std::uint32_t length = chunk.Length;
          if (band == 0) {
            // The zlib header: deflate with a window of at most 32 KiB, no
            // dictionary, its check bits right.
            if (length < 2 || (data[0] & 0x0F) != 8 || (data[0] >> 4) > 7 ||
                (data[1] & 0x20) != 0 || (data[0] * 256 + data[1]) % 31 != 0)
              throw TNot_As_Said();
            data += 2;
            length -= 2;
          }
          if (!slot.Started) {
            if (inflateInit2(&slot.Z, -15) != Z_OK) throw std::bad_alloc();
            slot.Started = true;
          } else if (inflateReset(&slot.Z) != Z_OK) {
            throw TNot_As_Said();
          }
          const auto filtered = std::size_t(rows_of(band) * row_bytes);
          // A byte of room past the band tells a band that is longer.
          slot.Filtered.resize(filtered + 1);
          // zlib reads the input through a pointer to non-const bytes but never writes them.
          slot.Z.next_in = const_cast<unsigned char*>(data);
          slot.Z.avail_in = length;
          slot.Z.next_out = slot.Filtered.data();
          slot.Z.avail_out = static_cast<uInt>(filtered + 1);
          const int done = inflate(&slot.Z, Z_SYNC_FLUSH);
          const bool last = band == band_count - 1;
          if (slot.Z.avail_in != 0 || slot.Z.total_out != filtered ||
              (last ? done != Z_STREAM_END : done != Z_OK && done != Z_BUF_ERROR))
            throw TNot_As_Said();
          slot.Adler = static_cast<std::uint32_t>(
              adler32_z(adler32(0, nullptr, 0), slot.Filtered.data(), filtered));
        },
        [&](int band, int) {
          const TSlot& slot = slots[std::size_t(band % slot_count)];
          const std::int64_t rows = rows_of(band);
          for (std::int64_t r = 0; r < rows; ++r) {
            Unfilter(slot.Filtered.data() + r * row_bytes, Bands.Width, row.data());
            std::memcpy(Next_Row(), row.data(), row.size());
          }
          adler = static_cast<std::uint32_t>(
              adler32_combine(adler, slot.Adler, static_cast<z_off_t>(rows * row_bytes)));
        });
  } catch (const TNot_As_Said&) {
    return false;
  }
  return adler == Get_32(check.data() + 4);
}

}  // namespace

bool Read_Png_In_Bands(std::FILE* File, const TPicture_Reading& Reading) {
  // The workers read the bands where they are in the file: a stream (a pipe,
  // say) is left to libpng untouched.
  const int fd = fileno(File);
  struct stat about {};
  if (fd < 0 || fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) return false;
  const auto read = [&] {
    const std::vector<unsigned char> head = Read_Png_Head(File);
    const TPng_Bands bands = Png_Bands_Of(head);
    if (bands.Rows == 0) return false;
    TGray_Rows cells(Reading, bands.Width, bands.Height);
    // The first IDAT chunk's length and type end the head.
    if (!Read_Png_Bands(fd, head.size() - 8, bands, [&] { return cells.Next_Row(); })) return false;
    cells.Finish();
    return true;
  };
  if (read()) return true;
  std::rewind(File);
  return false;
}
