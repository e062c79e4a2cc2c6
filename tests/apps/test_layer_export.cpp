// A layer exported on each count of workers: PGM byte for byte, PNG decoded
// by libpng (and libvips, where it is installed) to the layer's cells, and
// the same PNG bytes whatever the count.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KernelPaths.h"
#include "LayerExport.h"
#include "TempFolder.h"
#include "WorkerCountForTests.h"

namespace {

// Side 2048: sixteen bands, so that up to sixteen workers each take one.
constexpr std::int32_t K = 11;
constexpr std::int32_t Side = 1 << K;

// Smooth shading with a little noise, in raster order, and as a pyramid
// holds it, in Z-order.
struct TPicture {
  std::string Raster;
  std::vector<TCell> ZOrder;
};

const TPicture& Shading() {
  static const TPicture picture = [] {
    TPicture p{std::string(std::size_t(Side) * Side, '\0'),
               std::vector<TCell>(std::size_t(Side) * Side)};
    std::uint32_t seed = 5;
    for (std::int32_t y = 0; y < Side; ++y)
      for (std::int32_t x = 0; x < Side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const double value = 128 + 90 * std::sin(x / 300.0 + y / 170.0) + int(seed >> 29) - 4;
        const auto cell = TCell(std::clamp(value, 0.0, 255.0));
        p.Raster[std::size_t(y) * Side + x] = char(cell);
        p.ZOrder[ZOrder_Index(std::uint16_t(x), std::uint16_t(y))] = cell;
      }
    return p;
  }();
  return picture;
}

std::string Read(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Decoded_By_Libpng(const std::filesystem::path& File) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, File.c_str()))
    return "libpng: " + std::string(image.message);
  EXPECT_EQ(image.format, PNG_FORMAT_GRAY);
  EXPECT_EQ(image.width, std::uint32_t(Side));
  EXPECT_EQ(image.height, std::uint32_t(Side));
  image.format = PNG_FORMAT_GRAY;
  std::string cells(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, cells.data(), 0, nullptr))
    return "libpng: " + std::string(image.message);
  return cells;
}

// Exports the picture into a folder of its own.
class TExport_Folder {
public:
  void Export(const std::string& Name, TPicture_Format Format,
              const TPng_Settings& Settings = Chosen_Png_Settings) const {
    TProgress quiet(stderr, "", false);
    Export_Layer(Shading().ZOrder.data(), K, (Folder / Name).string(), Format, quiet, Settings);
  }
  std::filesystem::path operator/(const std::string& Name) const { return Folder / Name; }

private:
  TTemp_Folder Folder{"orvane-layer-export"};
};

class Layer_Export : public On_Kernel_Path_And_Workers {};
INSTANTIATE_ON_KERNEL_PATHS_AND_WORKERS(Layer_Export);

TEST_P(Layer_Export, PgmAndPngHoldTheLayersCellsOnEveryCountOfWorkers) {
  const TExport_Folder folder;
  folder.Export("out.pgm", TPicture_Format::Pgm);
  EXPECT_TRUE(Read(folder / "out.pgm") == "P5\n2048 2048\n255\n" + Shading().Raster);
  folder.Export("out.png", TPicture_Format::Png);
  const std::string png = Read(folder / "out.png");
  EXPECT_TRUE(Decoded_By_Libpng(folder / "out.png") == Shading().Raster);
  // The bands do not depend on who made them: one worker's file is every count's.
  Set_Worker_Count_For_Tests(1);
  folder.Export("one.png", TPicture_Format::Png);
  EXPECT_TRUE(Read(folder / "one.png") == png);
}

// Every filter chosen per band at another level, and each other filter alone.
TEST(Layer_Export_Settings, EveryFilterGivesThePicturesCells) {
  const TExport_Folder folder;
  const TPng_Settings settings[] = {{Png_All_Filters, 6, Z_DEFAULT_STRATEGY},
                                    {Png_Filter_None, 1, Z_RLE},
                                    {Png_Filter_Sub, 1, Z_RLE},
                                    {Png_Filter_Average, 1, Z_RLE},
                                    {Png_Filter_Paeth, 1, Z_DEFAULT_STRATEGY}};
  for (const TPng_Settings& s : settings) {
    SCOPED_TRACE(testing::Message() << "filters " << s.Filters << ", level " << s.Level);
    folder.Export("out.png", TPicture_Format::Png, s);
    EXPECT_TRUE(Decoded_By_Libpng(folder / "out.png") == Shading().Raster);
  }
}

TEST(Layer_Export_Settings, LibvipsReadsThePngAsTheLayer) {
  if (std::system("vips --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "libvips' vips is not installed (apt-get install libvips-tools)";
  const TExport_Folder folder;
  folder.Export("out.png", TPicture_Format::Png);
  const std::string command = "vips rawsave '" + (folder / "out.png").string() + "' '" +
                              (folder / "out.raw").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(Read(folder / "out.raw") == Shading().Raster);
}

}  // namespace
