// The head of the file alone, classic and BigTIFF: libtiff reads back every
// directory it was given and the tiles' places and sizes set afterwards.
// (A BigTIFF is written only past 4 GiB, too large for a test file.)
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "TempFolder.h"
#include "TiffHead.h"

namespace {

class Tiff_Head : public testing::TestWithParam<bool> {};

TEST_P(Tiff_Head, HoldsEveryDirectoryAndTheTilesSetLater) {
  const bool big = GetParam();
  const std::vector<TTiff_Image> images = {
      {512, false, true}, {256, true, false}, {2, true, false}};
  TTiff_Head head(images, TTiff_Compression::Deflate, {}, big);
  // Places past 4 GiB, which only a BigTIFF holds.
  const std::uint64_t base = big ? std::uint64_t{5} << 30 : 1000;
  for (int i = 0; i < 3; ++i)
    for (std::int64_t t = 0; t < (i == 0 ? 4 : 1); ++t)
      head.Set_Tile(i, t, base + 100 * i + 10 * t, 7 + i + t);

  const std::string notes = "GDAL_STRUCTURAL_METADATA_SIZE=000140 bytes\n";
  const std::string bytes(head.Bytes().begin(), head.Bytes().end());
  EXPECT_EQ(bytes.substr(big ? 16 : 8, notes.size()), notes);
  const TTemp_Folder folder("orvane-tiff");
  std::ofstream(folder / "head.tif", std::ios::binary) << bytes;

  TIFF* tiff = TIFFOpen((folder / "head.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  EXPECT_EQ(TIFFIsBigTIFF(tiff) != 0, big);
  EXPECT_EQ(TIFFCurrentDirOffset(tiff), std::uint64_t(big ? 16 + 43 + 140 + 1 : 8 + 43 + 140 + 1));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::uint32_t width = 0, tile = 0, subfile = 0;
    std::uint16_t predictor = 0, photometric = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SUBFILETYPE, &subfile);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    EXPECT_EQ(width, std::uint32_t(images[std::size_t(i)].Side));
    EXPECT_EQ(tile, 256u);
    EXPECT_EQ(subfile, i == 0 ? 0u : std::uint32_t{FILETYPE_REDUCEDIMAGE});
    EXPECT_EQ(predictor, i == 0 ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK);
    ASSERT_EQ(TIFFNumberOfTiles(tiff), i == 0 ? 4u : 1u);
    for (std::uint32_t t = 0; t < TIFFNumberOfTiles(tiff); ++t) {
      EXPECT_EQ(TIFFGetStrileOffset(tiff, t), base + 100 * i + 10 * t);
      EXPECT_EQ(TIFFGetStrileByteCount(tiff, t), std::uint64_t(7 + i + t));
    }
    EXPECT_EQ(TIFFReadDirectory(tiff), i < 2 ? 1 : 0);
  }
  TIFFClose(tiff);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Tiff_Head, testing::Values(false, true),
                         [](const auto& kind) { return kind.param ? "BigTiff" : "Classic"; });

}  // namespace

// What libtiff refuses is named: the tag, or the step with libtiff's first
// message for it (a side of 0 has no scanlines), not a bare "could not".
TEST(Tiff_Head_Failure, NamesWhatLibtiffRefusedAndWhy) {
  struct TCase {
    const char* Name;
    std::int32_t Side;
    TTiff_Compression Compression;
    std::string Expected;
  };
  const TCase cases[] = {
      {"JPEG tiles without their tables", 256, TTiff_Compression::Jpeg,
       "libtiff could not set the tag JPEGTables"},
      {"an image of side 0", 0, TTiff_Compression::Deflate,
       "libtiff could not write a directory: Computed scanline size is zero"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      TTiff_Head head({{c.Side, false, false}}, c.Compression, {}, false);
      ADD_FAILURE() << "the head was made";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.Expected);
    }
  }
}
