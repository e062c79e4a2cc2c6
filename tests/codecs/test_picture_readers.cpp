// Pictures of each format that the readers take, made by the formats' own
// libraries, read back to their known cells; and the pictures they refuse,
// with the reason named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IoErrors.h"
#include "PictureMakers.h"
#include "PictureReaders.h"
#include "TempFolder.h"

namespace {

// The cell a stored pixel should become: the Rec. 601 luma in thousandths,
// scaled from the samples' maximum to 255, rounded half up.
TCell Expected_Cell(const TStored& P, std::int32_t X, std::int32_t Y, std::uint32_t Maximum) {
  std::uint64_t weighted = 0;
  if (P.Samples == 1)
    weighted = 1000u * P.At(X, Y, 0);
  else
    weighted = 299u * P.At(X, Y, 0) + 587u * P.At(X, Y, 1) + 114u * P.At(X, Y, 2);
  const std::uint64_t white = 1000u * Maximum;
  return TCell((weighted * 510 + white) / (white * 2));
}

std::vector<TCell> Expected_Cells(const TStored& P, std::uint32_t Maximum) {
  std::vector<TCell> cells;
  for (std::int32_t y = 0; y < P.Height; ++y)
    for (std::int32_t x = 0; x < P.Width; ++x) cells.push_back(Expected_Cell(P, x, y, Maximum));
  return cells;
}

// What a reading gave: the size it was told and the cells it wrote.
struct TRead {
  std::int64_t Width = -1, Height = -1;
  std::vector<TCell> Cells;
};

TRead Read(const std::filesystem::path& File, TCell Background = 0) {
  TRead read;
  Read_Gray_Picture(File.string(), {.Background = Background,
                                    .Sized = [&](std::int64_t Width, std::int64_t Height) {
                                      read.Width = Width;
                                      read.Height = Height;
                                      // Cells never written stay apart from any picture's.
                                      read.Cells.assign(std::size_t(Width * Height), 0x5A);
                                      return read.Cells.data();
                                    }});
  return read;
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
};

class Picture_Read : public testing::TestWithParam<TPicture_Case> {};

TEST_P(Picture_Read, GivesTheKnownCells) {
  const TPicture_Case& c = GetParam();
  constexpr std::int32_t Side = 64;
  TStored stored = c.Smooth ? Smooth(Side, c.Samples) : Pattern(Side, Side, c.Samples, c.Bits);
  // A PGM's own maximum bounds its samples.
  for (std::uint16_t& v : stored.Values) v = std::uint16_t(std::min<std::uint32_t>(v, c.Maximum));
  const TTemp_Folder folder("orvane-pictures");
  c.Make(folder / "picture", stored);
  const TRead read = Read(folder / "picture");
  ASSERT_EQ(read.Width, Side);
  ASSERT_EQ(read.Height, Side);
  const std::vector<TCell> expected = Expected_Cells(stored, c.Maximum);
  ASSERT_EQ(read.Cells.size(), expected.size());
  int largest = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    largest = std::max(largest, std::abs(int(read.Cells[i]) - int(expected[i])));
  EXPECT_LE(largest, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, Picture_Read, testing::ValuesIn(Picture_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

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
    {"Tiff_Two_Samples", [](auto& f) { Write_Tiff(f, Pattern(64, 64, 2, 8), 16); },
     "TIFF with 2 samples per pixel"},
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
