// Pictures of each format that the readers take, made by the formats' own
// libraries, read back to their known cells; and the pictures they refuse,
// with the reason named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "IoErrors.h"
#include "PictureBytes.h"
#include "PictureMakers.h"
#include "PictureRead.h"
#include "PictureReaders.h"
#include "TempFolder.h"

namespace {

// The cell a stored pixel should become: the Rec. 601 luma in thousandths,
// scaled from the samples' maximum to 255, rounded half up; where the
// picture has alpha (2 or 4 samples), that gray laid over Background.
TCell Expected_Cell(const TStored& P, std::int32_t X, std::int32_t Y, std::uint32_t Maximum,
                    TCell Background) {
  const int colours = P.Samples == 2 || P.Samples == 4 ? P.Samples - 1 : P.Samples;
  std::uint64_t weighted = 0;
  if (colours == 1)
    weighted = 1000u * P.At(X, Y, 0);
  else
    weighted = 299u * P.At(X, Y, 0) + 587u * P.At(X, Y, 1) + 114u * P.At(X, Y, 2);
  const std::uint64_t white = 1000u * Maximum;
  if (colours == P.Samples) return TCell((weighted * 510 + white) / (white * 2));
  const double alpha = double(P.At(X, Y, colours)) / Maximum;
  return TCell(
      std::lround(double(weighted) / double(white) * 255 * alpha + Background * (1 - alpha)));
}

std::vector<TCell> Expected_Cells(const TStored& P, std::uint32_t Maximum, TCell Background) {
  std::vector<TCell> cells;
  for (std::int32_t y = 0; y < P.Height; ++y)
    for (std::int32_t x = 0; x < P.Width; ++x)
      cells.push_back(Expected_Cell(P, x, y, Maximum, Background));
  return cells;
}

int Largest_Difference(const std::vector<TCell>& A, const std::vector<TCell>& B) {
  int largest = A.size() == B.size() ? 0 : 256;
  for (std::size_t i = 0; i < A.size() && i < B.size(); ++i)
    largest = std::max(largest, std::abs(int(A[i]) - int(B[i])));
  return largest;
}

struct TPicture_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&, const TStored&)> Make;
  int Samples;
  int Bits;
  std::uint32_t Maximum;  // of the stored samples
  int Tolerance;          // 0: exactly the cells
  bool Smooth = false;
};
void PrintTo(const TPicture_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TPicture_Case Picture_Cases[] = {
    {"Png_Gray_8", [](auto& f, auto& p) { Write_Png(f, p); }, 1, 8, 255, 0},
    {"Png_Rgb_8", [](auto& f, auto& p) { Write_Png(f, p); }, 3, 8, 255, 0},
    {"Png_Gray_16", [](auto& f, auto& p) { Write_Png(f, p); }, 1, 16, 65535, 0},
    {"Png_Rgb_16", [](auto& f, auto& p) { Write_Png(f, p); }, 3, 16, 65535, 0},
    {"Png_Gray_Interlaced", [](auto& f, auto& p) { Write_Png(f, p, true); }, 1, 8, 255, 0},
    {"Png_Rgb_16_Interlaced", [](auto& f, auto& p) { Write_Png(f, p, true); }, 3, 16, 65535, 0},
    {"Png_Gray_Alpha_8", [](auto& f, auto& p) { Write_Png(f, p); }, 2, 8, 255, 1},
    {"Png_Rgba_8", [](auto& f, auto& p) { Write_Png(f, p); }, 4, 8, 255, 1},
    {"Png_Rgba_16", [](auto& f, auto& p) { Write_Png(f, p); }, 4, 16, 65535, 1},
    {"Jpeg_Gray", [](auto& f, auto& p) { Write_Jpeg(f, p); }, 1, 8, 255, 3, true},
    {"Jpeg_Colour", [](auto& f, auto& p) { Write_Jpeg(f, p); }, 3, 8, 255, 3, true},
    {"Pgm_8", [](auto& f, auto& p) { Write_Pnm(f, p, 255); }, 1, 8, 255, 0},
    {"Pgm_16", [](auto& f, auto& p) { Write_Pnm(f, p, 65535); }, 1, 16, 65535, 0},
    {"Pgm_Maximum_100", [](auto& f, auto& p) { Write_Pnm(f, p, 100); }, 1, 8, 100, 0},
    {"Ppm_8", [](auto& f, auto& p) { Write_Pnm(f, p, 255); }, 3, 8, 255, 0},
    {"Ppm_16", [](auto& f, auto& p) { Write_Pnm(f, p, 65535); }, 3, 16, 65535, 0},
    {"Tiff_Tiled_Gray_8", [](auto& f, auto& p) { Write_Tiff(f, p, 16); }, 1, 8, 255, 0},
    {"Tiff_Tiled_Rgb_16", [](auto& f, auto& p) { Write_Tiff(f, p, 48); }, 3, 16, 65535, 0},
    {"Tiff_Stripped_Gray_16", [](auto& f, auto& p) { Write_Tiff(f, p, 0); }, 1, 16, 65535, 0},
    {"Tiff_Stripped_Rgb_8", [](auto& f, auto& p) { Write_Tiff(f, p, 0, 7, COMPRESSION_NONE); }, 3,
     8, 255, 0},
    {"Tiff_Tiled_Rgba_8", [](auto& f, auto& p) { Write_Tiff(f, p, 16); }, 4, 8, 255, 1},
    {"Tiff_Stripped_Gray_Alpha_16", [](auto& f, auto& p) { Write_Tiff(f, p, 0); }, 2, 16, 65535, 1},
    {"Webp_Lossless_Rgb", [](auto& f, auto& p) { Write_Webp(f, p); }, 3, 8, 255, 0},
    {"Webp_Lossless_Rgba", [](auto& f, auto& p) { Write_Webp(f, p); }, 4, 8, 255, 1},
    {"Bmp_24", [](auto& f, auto& p) { Write_Bmp(f, p, false); }, 3, 8, 255, 0},
    {"Bmp_24_Top_Down", [](auto& f, auto& p) { Write_Bmp(f, p, true); }, 3, 8, 255, 0},
    {"Bmp_32_Alpha", [](auto& f, auto& p) { Write_Bmp(f, p, false); }, 4, 8, 255, 1},
    {"Bmp_32_Alpha_Masks", [](auto& f, auto& p) { Write_Bmp(f, p, true, 124); }, 4, 8, 255, 1},
};

class Picture_Read : public testing::TestWithParam<TPicture_Case> {};

// A picture wider than high, so that a row taken for a column shows; its
// transparent parts over a gray of 90.
TEST_P(Picture_Read, GivesTheKnownCells) {
  const TPicture_Case& c = GetParam();
  constexpr std::int32_t Width = 64, Height = 40;
  constexpr TCell Background = 90;
  TStored stored =
      c.Smooth ? Smooth(Width, Height, c.Samples) : Pattern(Width, Height, c.Samples, c.Bits);
  // A PGM's own maximum bounds its samples.
  for (std::uint16_t& v : stored.Values) v = std::uint16_t(std::min<std::uint32_t>(v, c.Maximum));
  const TTemp_Folder folder("orvane-pictures");
  c.Make(folder / "picture", stored);
  const TRead read = Read(folder / "picture", Background);
  ASSERT_EQ(read.Width, Width);
  ASSERT_EQ(read.Height, Height);
  EXPECT_LE(Largest_Difference(read.Cells, Expected_Cells(stored, c.Maximum, Background)),
            c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, Picture_Read, testing::ValuesIn(Picture_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

// A PNG of many bands of rows, each turned gray while the next is inflated:
// every row comes in, in its place.
TEST(Picture_Png_Bands, EveryRowInItsPlace) {
  const TTemp_Folder folder("orvane-pictures");
  const TStored stored = Pattern(2048, 1500, 3, 8);
  Write_Png(folder / "bands.png", stored);
  const TRead read = Read(folder / "bands.png");
  ASSERT_EQ(read.Height, 1500);
  EXPECT_EQ(Largest_Difference(read.Cells, Expected_Cells(stored, 255, 0)), 0);
}

// An interlaced picture's passes are empty where the picture is narrower or
// shorter than the pass's steps: the cells come in all the same.
TEST(Picture_Interlaced, SmallSidesGiveTheirCells) {
  const TTemp_Folder folder("orvane-pictures");
  for (std::int32_t side = 1; side <= 8; side *= 2) {
    const TStored stored = Pattern(side, side, 1, 8);
    Write_Png(folder / "p.png", stored, true);
    EXPECT_EQ(Read(folder / "p.png").Cells, Expected_Cells(stored, 255, 0)) << side;
  }
}

// Pure colours by the Rec. 601 weights: red 76, green 150, blue 29.
TEST(Picture_Colour, PrimariesGiveTheirLuma) {
  TStored p{4, 4, 3, 8, {}};
  const std::uint16_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i)
    for (int s = 0; s < 3; ++s) p.Values.push_back(colours[i % 4][s]);
  const TTemp_Folder folder("orvane-pictures");
  Write_Png(folder / "p.png", p);
  const TRead read = Read(folder / "p.png");
  ASSERT_EQ(read.Cells.size(), 16u);
  EXPECT_EQ(read.Cells[0], 76);
  EXPECT_EQ(read.Cells[1], 150);
  EXPECT_EQ(read.Cells[2], 29);
  EXPECT_EQ(read.Cells[3], 255);
}

// The stored cell that shown cell (X, Y) is, for each orientation as EXIF
// and TIFF define it by where the stored first row and first column are
// seen: 1 top and left, 2 top and right, 3 bottom and right, 4 bottom and
// left, 5 left and top, 6 right and top, 7 right and bottom, 8 left and
// bottom. Width and Height are the stored picture's.
std::pair<std::int32_t, std::int32_t> Stored_Of_Shown(int Orientation, std::int32_t X,
                                                      std::int32_t Y, std::int32_t Width,
                                                      std::int32_t Height) {
  switch (Orientation) {
    case 2:
      return {Width - 1 - X, Y};
    case 3:
      return {Width - 1 - X, Height - 1 - Y};
    case 4:
      return {X, Height - 1 - Y};
    case 5:
      return {Y, X};
    case 6:
      return {Y, Height - 1 - X};
    case 7:
      return {Width - 1 - Y, Height - 1 - X};
    case 8:
      return {Width - 1 - Y, X};
    default:
      return {X, Y};
  }
}

std::vector<TCell> Shown_Cells(const TStored& P, int Orientation) {
  const bool turned = Orientation >= 5;
  const std::int32_t width = turned ? P.Height : P.Width, height = turned ? P.Width : P.Height;
  std::vector<TCell> cells;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const auto [sx, sy] = Stored_Of_Shown(Orientation, x, y, P.Width, P.Height);
      cells.push_back(Expected_Cell(P, sx, sy, 255, 0));
    }
  return cells;
}

// Each orientation of a TIFF and of a JPEG's EXIF block (Intel's byte order
// for the odd ones, Motorola's for the even) comes in as it is shown: the
// TIFF cell for cell, the JPEG within its loss. A picture of a few rows
// and many columns, larger than a band of the reader's, on its side.
class Picture_Orientation : public testing::TestWithParam<int> {};

TEST_P(Picture_Orientation, IsShownUpright) {
  const int orientation = GetParam();
  const TTemp_Folder folder("orvane-pictures");
  const TStored pattern = Pattern(70, 30, 1, 8);
  Write_Tiff(folder / "p.tif", pattern, 0, 4, COMPRESSION_NONE, std::uint16_t(orientation));
  // In tiles, whose rows come a row of tiles at a time.
  Write_Tiff(folder / "t.tif", pattern, 16, 4, COMPRESSION_NONE, std::uint16_t(orientation));
  const TStored smooth = Smooth(72, 40, 3);
  Write_Jpeg(folder / "p.jpg", smooth, orientation);
  for (const auto& [name, stored, tolerance] :
       {std::tuple{"p.tif", pattern, 0}, std::tuple{"t.tif", pattern, 0},
        std::tuple{"p.jpg", smooth, 3}}) {
    SCOPED_TRACE(name);
    const TRead read = Read(folder / name);
    const bool turned = orientation >= 5;
    EXPECT_EQ(read.Width, turned ? stored.Height : stored.Width);
    EXPECT_EQ(read.Height, turned ? stored.Width : stored.Height);
    EXPECT_LE(Largest_Difference(read.Cells, Shown_Cells(stored, orientation)), tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Exif_And_Tiff, Picture_Orientation, testing::Range(1, 9));

// A photograph on its side (orientation 6) comes in as ImageMagick turns it
// upright.
TEST(Picture_Orientation_Reference, JpegTurnedAsImageMagickTurnsIt) {
  if (std::system("convert -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  const TTemp_Folder folder("orvane-pictures");
  Write_Jpeg(folder / "side.jpg", Smooth(96, 48, 1), 6);
  const std::string command = "convert '" + (folder / "side.jpg").string() +
                              "' -auto-orient -depth 8 'gray:" + (folder / "up.raw").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(folder / "up.raw", std::ios::binary);
  const std::vector<TCell> upright{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  const TRead read = Read(folder / "side.jpg");
  EXPECT_EQ(read.Width, 48);
  EXPECT_EQ(read.Height, 96);
  EXPECT_LE(Largest_Difference(read.Cells, upright), 1);
}

// Palette BMPs of 1, 4 and 8 bits: each cell its entry's luma.
TEST(Picture_Bmp_Palette, EachCellIsItsEntrysLuma) {
  const TTemp_Folder folder("orvane-pictures");
  for (const auto& [bits, colours] : {std::pair{1, 2u}, std::pair{4, 16u}, std::pair{8, 256u}}) {
    SCOPED_TRACE(bits);
    TStored indices{21, 9, 1, 8, {}};
    for (std::int32_t y = 0; y < indices.Height; ++y)
      for (std::int32_t x = 0; x < indices.Width; ++x)
        indices.Values.push_back(std::uint16_t((x + 3 * y) % colours));
    Write_Bmp_Palette(folder / "p.bmp", indices, bits, colours);
    std::vector<TCell> expected;
    for (const std::uint16_t i : indices.Values) {
      const std::uint32_t red = (i * 7u) & 0xFF, green = 255u - i, blue = (i * 3u) & 0xFF;
      expected.push_back(TCell((299 * red + 587 * green + 114 * blue + 500) / 1000));
    }
    const TRead read = Read(folder / "p.bmp");
    EXPECT_EQ(read.Width, 21);
    EXPECT_EQ(read.Height, 9);
    EXPECT_EQ(Largest_Difference(read.Cells, expected), 0);
  }
}

// Packed BMP cells: 16 bits through masks given after a short header (red,
// green, blue and white in 5-6-5), and 32 bits whose fourth byte is 0
// everywhere, which writers that leave it unused write: opaque, not clear.
TEST(Picture_Bmp_Packed, MasksAndAnUnusedFourthByte) {
  const TTemp_Folder folder("orvane-pictures");
  auto bmp = [](int Bits, std::uint32_t Compression, const std::string& Masks,
                const std::string& Rows) {
    std::string b;
    auto u16 = [&](std::uint32_t v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const auto at = std::uint32_t(14 + 40 + Masks.size());
    b += "BM", u32(at + std::uint32_t(Rows.size())), u32(0), u32(at);
    u32(40), u32(2), u32(2), u16(1), u16(std::uint32_t(Bits)), u32(Compression),
        u32(std::uint32_t(Rows.size())), u32(0), u32(0), u32(0), u32(0);
    return b + Masks + Rows;
  };
  // Rows from the bottom: blue and white below, red and green on top.
  const std::string masks_565("\x00\xF8\0\0\xE0\x07\0\0\x1F\0\0\0", 12);
  const std::string rows_565("\x1F\x00\xFF\xFF\x00\xF8\xE0\x07", 8);
  std::ofstream(folder / "565.bmp", std::ios::binary) << bmp(16, 3, masks_565, rows_565);
  const std::string rows_32("\xFF\0\0\0\xFF\xFF\xFF\0\0\0\xFF\0\0\xFF\0\0", 16);
  std::ofstream(folder / "32.bmp", std::ios::binary) << bmp(32, 0, "", rows_32);
  for (const char* name : {"565.bmp", "32.bmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(folder / name, 9).Cells, (std::vector<TCell>{76, 150, 29, 255}));
  }
}

// A palette PNG whose entries carry alpha (tRNS): opaque entries as they
// are, a transparent one the background.
TEST(Picture_Png_Palette, TransparentEntriesTakeTheBackground) {
  const TTemp_Folder folder("orvane-pictures");
  const std::string file = (folder / "p.png").string();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, 4, 4, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[3] = {{200, 200, 200}, {10, 10, 10}, {0, 0, 255}};
  png_set_PLTE(png, info, palette, 3);
  png_byte alpha[3] = {255, 255, 0};
  png_set_tRNS(png, info, alpha, 3, nullptr);
  png_write_info(png, info);
  png_byte rows[4][4] = {{0, 1, 0, 1}, {2, 2, 2, 2}, {1, 0, 1, 0}, {0, 2, 1, 2}};
  for (auto& row : rows) png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  const TRead read = Read(file, 77);
  EXPECT_EQ(read.Cells, (std::vector<TCell>{200, 10, 200, 10, 77, 77, 77, 77, 10, 200, 10, 200, 200,
                                            77, 10, 77}));
}

// CMYK and YCCK JPEGs as Adobe stores them (255 for no ink): each colour the
// rest of light of its ink and of black, then the Rec. 601 luma.
TEST(Picture_Jpeg_Inks, CmykAndYcckBecomeTheirLuma) {
  const TTemp_Folder folder("orvane-pictures");
  const TStored inks = Smooth(48, 32, 4);
  std::vector<TCell> expected;
  for (std::int32_t y = 0; y < inks.Height; ++y)
    for (std::int32_t x = 0; x < inks.Width; ++x) {
      const double black = inks.At(x, y, 3) / 255.0;
      expected.push_back(TCell(std::lround(
          (0.299 * inks.At(x, y, 0) + 0.587 * inks.At(x, y, 1) + 0.114 * inks.At(x, y, 2)) *
          black)));
    }
  for (const bool ycck : {false, true}) {
    SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
    Write_Jpeg(folder / "inks.jpg", inks, 0, ycck);
    const TRead read = Read(folder / "inks.jpg");
    EXPECT_EQ(read.Width, 48);
    EXPECT_LE(Largest_Difference(read.Cells, expected), 3);
  }
}

// Files that are damaged or of a kind not read, each with its reason.
struct TBad_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&)> Make;
  const char* Reason;
};
void PrintTo(const TBad_Case& Case, std::ostream* Out) { *Out << Case.Name; }

void Cut(const std::filesystem::path& File, double Kept) {
  std::filesystem::resize_file(File,
                               std::uintmax_t(double(std::filesystem::file_size(File)) * Kept));
}

const TBad_Case Bad_Cases[] = {
    {"Empty", [](auto& f) { std::ofstream{f}; }, "empty file (0 bytes)"},
    {"Text", [](auto& f) { std::ofstream{f} << "hello"; }, "not a picture that is read here"},
    {"Png_Truncated",
     [](auto& f) {
       Write_Png(f, Pattern(64, 64, 3, 8));
       Cut(f, 0.6);
     },
     "truncated PNG"},
    {"Png_Header_Only",
     [](auto& f) {
       Write_Png(f, Pattern(64, 64, 1, 8));
       std::filesystem::resize_file(f, 20);
     },
     "truncated PNG"},
    {"Png_Ending_After_Its_Data",
     [](auto& f) {
       Write_Bytes(f, Png_Bytes(Png_Header(4, 4, 8, PNG_COLOR_TYPE_GRAY, false),
                                Png_Chunk("IDAT", Deflated(std::string(20, '\0'))), false));
     },
     "truncated PNG"},
    {"Jpeg_Truncated",
     [](auto& f) {
       Write_Jpeg(f, Smooth(64, 3));
       Cut(f, 0.6);
     },
     "truncated JPEG"},
    {"Pgm_Truncated",
     [](auto& f) {
       Write_Pnm(f, Pattern(64, 64, 1, 8), 255);
       Cut(f, 0.6);
     },
     "truncated PGM/PPM"},
    {"Pgm_Plain", [](auto& f) { std::ofstream{f} << "P2\n2 2\n255\n0 1 2 3\n"; },
     "PGM/PPM other than binary"},
    {"Tiff_Two_Samples",
     [](auto& f) {
       Write_Tiff(f, Pattern(64, 64, 2, 8), 16, 5, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT,
                  EXTRASAMPLE_UNSPECIFIED);
     },
     "TIFF with 2 samples per pixel"},
    {"Webp_Truncated",
     [](auto& f) {
       Write_Webp(f, Pattern(64, 64, 3, 8));
       Cut(f, 0.6);
     },
     "WebP: "},
    {"Webp_Damaged",
     [](auto& f) { std::ofstream{f} << std::string("RIFF\x10\0\0\0WEBPVP8X garbage", 24); },
     "WebP: "},
    {"Bmp_Truncated",
     [](auto& f) {
       Write_Bmp(f, Pattern(64, 64, 3, 8), false);
       Cut(f, 0.6);
     },
     "truncated BMP"},
    {"Bmp_Claims_A_Teracell",
     [](auto& f) {
       Write_Bmp(f, Pattern(4, 4, 3, 8), false);
       std::fstream bmp(f, std::ios::in | std::ios::out | std::ios::binary);
       bmp.seekp(18);
       bmp.write("\0\0\x10\0\0\0\x10\0", 8);  // 1048576 x 1048576
     },
     "truncated BMP"},
    {"Bmp_Runs",
     [](auto& f) {
       Write_Bmp_Palette(f, Pattern(8, 8, 1, 8), 8, 256);
       std::fstream bmp(f, std::ios::in | std::ios::out | std::ios::binary);
       bmp.seekp(30);
       bmp.put(1);
     },
     "BMP compressed by runs"},
    {"Tiff_Truncated",
     [](auto& f) {
       Write_Tiff(f, Pattern(64, 64, 1, 8), 0, 64, COMPRESSION_NONE);
       Cut(f, 0.5);
     },
     "TIFF: "},
};

class Picture_Refused : public testing::TestWithParam<TBad_Case> {};

TEST_P(Picture_Refused, NamesTheReason) {
  const TBad_Case& c = GetParam();
  const TTemp_Folder folder("orvane-pictures");
  c.Make(folder / "bad");
  try {
    Read(folder / "bad");
    ADD_FAILURE() << "no error";
  } catch (const EPicture_Unreadable& error) {
    EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Picture_Refused, testing::ValuesIn(Bad_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

// Small pictures written byte by byte, of the kinds libpng turns into more
// samples than are stored: each gives its known cells.
struct TStored_Case {
  const char* Name;
  std::string Bytes;
  std::vector<TCell> Cells;  // of its 4 x 4
};
void PrintTo(const TStored_Case& Case, std::ostream* Out) { *Out << Case.Name; }

// Four rows of filter 0 and Row.
std::string Png_Rows(const std::string& Row) {
  std::string rows;
  for (int y = 0; y < 4; ++y) rows += '\0' + Row;
  return Png_Chunk("IDAT", Deflated(rows));
}

std::vector<TCell> Four_Rows(std::vector<TCell> Row) {
  std::vector<TCell> cells;
  for (int y = 0; y < 4; ++y) cells.insert(cells.end(), Row.begin(), Row.end());
  return cells;
}

const TStored_Case Stored_Cases[] = {
    // Transparency entries that are all opaque: alpha all the same.
    {"Png_Palette_With_Transparency_Entries",
     Png_Bytes(Png_Header(4, 4, 8, PNG_COLOR_TYPE_PALETTE, false),
               Png_Chunk("PLTE", "\xC8\xC8\xC8\x0A\x0A\x0A") + Png_Chunk("tRNS", "\xFF\xFF") +
                   Png_Rows(std::string("\0\1\0\1", 4))),
     Four_Rows({200, 10, 200, 10})},
    // A transparent value: it takes the background, 0.
    {"Png_Gray_With_A_Transparent_Value",
     Png_Bytes(Png_Header(4, 4, 8, PNG_COLOR_TYPE_GRAY, false),
               Png_Chunk("tRNS", std::string("\0\x0A", 2)) + Png_Rows("\xC8\x0A\xC8\x0A")),
     Four_Rows({200, 0, 200, 0})},
};

class Picture_Stored : public testing::TestWithParam<TStored_Case> {};

TEST_P(Picture_Stored, GivesTheKnownCells) {
  const TStored_Case& c = GetParam();
  const TTemp_Folder folder("orvane-pictures");
  Write_Bytes(folder / "p.png", c.Bytes);
  const TRead read = Read(folder / "p.png");
  EXPECT_EQ(read.Width, 4);
  EXPECT_EQ(read.Cells, c.Cells);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Picture_Stored, testing::ValuesIn(Stored_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

// What libpng warns of in a picture that is read is not printed: the
// picture's cells come in and the terminal stays clear.
struct TQuiet_Case {
  const char* Name;
  std::string Before_Data;  // chunks between the header and the data
};
void PrintTo(const TQuiet_Case& Case, std::ostream* Out) { *Out << Case.Name; }

std::string With_Crc_Damaged(std::string Chunk) {
  Chunk.back() = char(Chunk.back() ^ 1);
  return Chunk;
}

const TQuiet_Case Quiet_Cases[] = {
    {"Png_Colour_Profile_Damaged",
     Png_Chunk("iCCP", std::string("sRGB\0\0", 6) + Deflated("no profile at all"))},
    {"Png_Comment_Of_A_Wrong_Checksum", With_Crc_Damaged(Png_Chunk("tEXt", "Comment\0hello"))},
};

class Picture_Quiet : public testing::TestWithParam<TQuiet_Case> {};

TEST_P(Picture_Quiet, ReadsWithoutPrinting) {
  const TQuiet_Case& c = GetParam();
  const TTemp_Folder folder("orvane-pictures");
  Write_Bytes(folder / "p.png", Png_Bytes(Png_Header(4, 4, 8, PNG_COLOR_TYPE_GRAY, false),
                                          c.Before_Data + Png_Rows("\x01\x02\x03\x04")));
  const int saved = dup(STDERR_FILENO);
  const int printed = open((folder / "printed").c_str(), O_WRONLY | O_CREAT, 0600);
  dup2(printed, STDERR_FILENO);
  TRead read;
  try {
    read = Read(folder / "p.png");
  } catch (...) {
  }
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(printed);
  EXPECT_EQ(read.Cells, Four_Rows({1, 2, 3, 4}));
  EXPECT_EQ(std::filesystem::file_size(folder / "printed"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Warnings, Picture_Quiet, testing::ValuesIn(Quiet_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

TEST(Picture_Missing, IsTheFileLayersError) {
  const TTemp_Folder folder("orvane-pictures");
  try {
    Read(folder / "none.png");
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, File_Not_Found);
    EXPECT_EQ(error.File_Name, (folder / "none.png").string());
  }
}

}  // namespace
