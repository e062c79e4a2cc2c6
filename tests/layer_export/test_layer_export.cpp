// A layer exported on each count of workers: PGM byte for byte, PNG decoded
// by libpng (and libvips, where it is installed) to the layer's cells and
// read whole by a strict reader, and the same PNG bytes whatever the count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "KernelPaths.h"
#include "LayerExport.h"
#include "ShadedLayer.h"
#include "StrictPng.h"
#include "TempFolder.h"
#include "WorkerCountForTests.h"

namespace {

// Exports the picture into a folder of its own.
class TExport_Folder {
public:
  void Export(const std::string& Name, TPicture_Format Format) const {
    Export_Layer(Shading().ZOrder.data(), Shaded_K, (Folder / Name).string(), Format);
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
  // Sixteen bands, whose checksums are joined into the stream's.
  EXPECT_EQ(Strict_Png_Faults(png), "");
  // The bands do not depend on who made them: one worker's file is every count's.
  Set_Worker_Count_For_Tests(1);
  folder.Export("one.png", TPicture_Format::Png);
  EXPECT_TRUE(Read(folder / "one.png") == png);
}

TEST(Layer_Export_Readers, LibvipsReadsThePngAsTheLayer) {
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
