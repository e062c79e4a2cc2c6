// BMP as Windows writes it, uncompressed: 1, 4 and 8 bits through a palette,
// 16 and 32 bits through their masks (alpha among them), 24 bits as blue,
// green and red; rows from the bottom, or from the top when the height is
// negative.
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "Readers.h"

namespace {

enum : std::uint32_t { Uncompressed = 0, Rle8 = 1, Rle4 = 2, Bit_Fields = 3, Alpha_Bit_Fields = 6 };

std::uint32_t U16(const std::uint8_t* B) { return std::uint32_t(B[0]) | std::uint32_t(B[1]) << 8; }
std::uint32_t U32(const std::uint8_t* B) { return U16(B) | U16(B + 2) << 16; }

void Read_Exactly(std::FILE* File, void* Bytes, std::size_t Count) {
  if (std::fread(Bytes, 1, Count, File) != Count)
    Unreadable(std::ferror(File) ? "BMP could not be read"
                                 : "truncated BMP: the file ends before the picture");
}

// One channel of a packed cell: its bits under the mask, scaled to 8 bits.
struct TChannel {
  explicit TChannel(std::uint32_t Mask)
      : Mask(Mask),
        Shift(Mask == 0 ? 0 : std::countr_zero(Mask)),
        Maximum(Mask == 0 ? 0 : Mask >> Shift) {}
  std::uint8_t Of(std::uint32_t Cell) const {
    if (Maximum == 0) return 255;
    const std::uint64_t v = (Cell & Mask) >> Shift;
    return std::uint8_t((v * 510 + Maximum) / (2 * std::uint64_t{Maximum}));
  }
  std::uint32_t Mask;
  int Shift;
  std::uint32_t Maximum;
};

struct TBmp_Header {
  std::int64_t Width = 0, Height = 0;
  bool Top_Down = false;
  int Bits = 0;
  std::uint32_t Compression = Uncompressed;
  std::uint32_t Masks[4] = {};  // red, green, blue, alpha
  bool Masks_Given = false;
  std::vector<std::uint8_t> Palette;  // blue, green, red for each entry
  std::uint32_t Pixels_At = 0;
  // A stored row's bytes: its cells' bits padded to whole 4 bytes.
  std::size_t Row_Bytes() const { return std::size_t((Width * Bits + 31) / 32 * 4); }
};

TBmp_Header Read_Header(std::FILE* File) {
  std::uint8_t head[14 + 124] = {};
  Read_Exactly(File, head, 18);
  TBmp_Header h;
  h.Pixels_At = U32(head + 10);
  const std::uint32_t size = U32(head + 14);
  if (size != 12 && (size < 40 || size > 124))
    Unreadable("BMP with a header of " + std::to_string(size) + " bytes");
  Read_Exactly(File, head + 18, size - 4);
  const std::uint8_t* info = head + 14;
  std::uint32_t colours = 0;
  if (size == 12) {
    h.Width = U16(info + 4);
    h.Height = U16(info + 6);
    h.Bits = int(U16(info + 10));
  } else {
    h.Width = std::int32_t(U32(info + 4));
    const auto height = std::int32_t(U32(info + 8));
    h.Top_Down = height < 0;
    h.Height = height < 0 ? -std::int64_t{height} : height;
    h.Bits = int(U16(info + 14));
    h.Compression = U32(info + 16);
    colours = U32(info + 32);
  }
  if (h.Compression == Rle8 || h.Compression == Rle4)
    Unreadable("BMP compressed by runs (uncompressed BMP is read)");
  if (h.Compression != Uncompressed && h.Compression != Bit_Fields &&
      h.Compression != Alpha_Bit_Fields)
    Unreadable("BMP holding another picture (JPEG or PNG) or of an unknown compression");
  const bool packed = h.Bits == 16 || h.Bits == 32;
  if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24 && !packed)
    Unreadable("BMP of " + std::to_string(h.Bits) + " bits a cell");
  if (h.Compression != Uncompressed && !packed) Unreadable("BMP of bit fields for a palette");
  if (h.Width <= 0 || h.Height <= 0 || h.Width > (1 << 30) || h.Height > (1 << 30))
    Unreadable("BMP of " + std::to_string(h.Width) + " x " + std::to_string(h.Height) + " cells");

  if (h.Compression != Uncompressed) {
    const int count = h.Compression == Alpha_Bit_Fields ? 4 : 3;
    std::uint8_t after[16];
    const std::uint8_t* masks = info + 40;
    if (size < 40 + 4 * std::uint32_t(count)) {
      // Masks after a short header.
      Read_Exactly(File, after, std::size_t(4 * count));
      masks = after;
    }
    for (int i = 0; i < count; ++i) h.Masks[i] = U32(masks + 4 * i);
    if (count == 3 && size >= 56) h.Masks[3] = U32(info + 52);
    h.Masks_Given = true;
  } else if (h.Bits == 16) {
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.Bits == 32) {
    h.Masks[0] = 0xFF0000, h.Masks[1] = 0xFF00, h.Masks[2] = 0xFF;
    // A writer that says where alpha is in its longer header.
    if (size >= 56) h.Masks[3] = U32(info + 52);
    h.Masks_Given = h.Masks[3] != 0;
  }

  if (h.Bits <= 8) {
    const std::uint32_t most = 1u << h.Bits;
    if (colours == 0 || colours > most) colours = most;
    const std::size_t entry = size == 12 ? 3 : 4;
    std::vector<std::uint8_t> table(colours * entry);
    Read_Exactly(File, table.data(), table.size());
    for (std::uint32_t i = 0; i < colours; ++i)
      h.Palette.insert(h.Palette.end(), table.begin() + std::ptrdiff_t(i * entry),
                       table.begin() + std::ptrdiff_t(i * entry + 3));
  }
  return h;
}

class TBmp_Rows {
public:
  TBmp_Rows(std::FILE* File, const TBmp_Header& H) : File(File), H(H), Stored(H.Row_Bytes()) {}

  void Start() {
    if (std::fseek(File, long(H.Pixels_At), SEEK_SET) != 0) Unreadable("BMP could not be read");
  }
  const std::uint8_t* Next() {
    Read_Exactly(File, Stored.data(), Stored.size());
    return Stored.data();
  }
  std::uint32_t Packed(const std::uint8_t* Row, std::int64_t X) const {
    return H.Bits == 16 ? U16(Row + 2 * X) : U32(Row + 4 * X);
  }

private:
  std::FILE* File;
  const TBmp_Header& H;
  std::vector<std::uint8_t> Stored;
};

}  // namespace

void Read_Bmp(std::FILE* File, const TPicture_Reading& Reading) {
  TBmp_Header h = Read_Header(File);
  // Uncompressed, the rows' size is known: a file too short for them is
  // refused before anything of the picture's size is made.
  struct stat st {};
  if (fstat(fileno(File), &st) == 0 && S_ISREG(st.st_mode) &&
      std::uint64_t(h.Pixels_At) + std::uint64_t(h.Row_Bytes()) * std::uint64_t(h.Height) >
          std::uint64_t(st.st_size))
    Unreadable("truncated BMP: the file ends before the picture");
  TBmp_Rows rows(File, h);
  // 32 bits with no word on alpha: the fourth byte is alpha unless it is 0
  // all through, as writers that leave it unused leave it.
  if (h.Bits == 32 && !h.Masks_Given) {
    rows.Start();
    for (std::int64_t y = 0; y < h.Height && h.Masks[3] == 0; ++y) {
      const std::uint8_t* row = rows.Next();
      for (std::int64_t x = 0; x < h.Width; ++x)
        if (row[4 * x + 3] != 0) h.Masks[3] = 0xFF000000u;
    }
  }
  const bool alpha = h.Masks[3] != 0;
  const TGray_Samples gray(3, 255, alpha ? TAlpha::Straight : TAlpha::None, Reading.Background);
  std::vector<TCell> palette(256, 0);
  for (std::size_t i = 0; i * 3 < h.Palette.size(); ++i) {
    const std::uint8_t rgb[3] = {h.Palette[3 * i + 2], h.Palette[3 * i + 1], h.Palette[3 * i]};
    gray.From_Bytes(rgb, 1, &palette[i]);
  }
  const TChannel channels[4] = {TChannel(h.Masks[0]), TChannel(h.Masks[1]), TChannel(h.Masks[2]),
                                TChannel(h.Masks[3])};
  const int step = alpha ? 4 : 3;
  std::vector<std::uint8_t> colour(std::size_t(h.Width) * step);

  // Rows from the bottom are the picture turned upside down.
  TGray_Rows cells(Reading, h.Width, h.Height, h.Top_Down ? 1 : 4);
  rows.Start();
  for (std::int64_t y = 0; y < h.Height; ++y) {
    const std::uint8_t* row = rows.Next();
    TCell* out = cells.Next_Row();
    if (h.Bits <= 8) {
      const int per_byte = 8 / h.Bits, mask = (1 << h.Bits) - 1;
      for (std::int64_t x = 0; x < h.Width; ++x) {
        const int shift = 8 - h.Bits * int(x % per_byte + 1);
        out[x] = palette[std::size_t(row[x / per_byte] >> shift & mask)];
      }
      continue;
    }
    for (std::int64_t x = 0; x < h.Width; ++x) {
      std::uint8_t* c = colour.data() + x * step;
      if (h.Bits == 24) {
        c[0] = row[3 * x + 2], c[1] = row[3 * x + 1], c[2] = row[3 * x];
        continue;
      }
      const std::uint32_t packed = rows.Packed(row, x);
      for (int s = 0; s < step; ++s) c[s] = channels[s].Of(packed);
    }
    gray.From_Bytes(colour.data(), h.Width, out);
  }
  cells.Finish();
}
