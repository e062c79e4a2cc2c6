// The PNG writer that the export's settings were measured with: every filter
// chosen per band at another level, and each other filter alone, gives the
// picture's cells.
#include <gtest/gtest.h>
#include <zlib.h>

#include "LayerExport.h"
#include "PictureFile.h"
#include "PngFilterWriter.h"
#include "ShadedLayer.h"
#include "StrictPng.h"
#include "TempFolder.h"

namespace {

TEST(Png_Filter_Writer, EveryFilterGivesThePicturesCells) {
  const TTemp_Folder folder{"orvane-png-filters"};
  const std::string output = (folder.Path / "out.png").string();
  const TPng_Settings settings[] = {{Png_All_Filters, 6, Z_DEFAULT_STRATEGY},
                                    {Png_Filter_None, 1, Z_RLE},
                                    {Png_Filter_Sub, 1, Z_RLE},
                                    {Png_Filter_Average, 1, Z_RLE},
                                    {Png_Filter_Paeth, 1, Z_DEFAULT_STRATEGY}};
  for (const TPng_Settings& s : settings) {
    SCOPED_TRACE(testing::Message() << "filters " << s.Filters << ", level " << s.Level);
    TPicture_File file(output);
    Write_Layer_Bands(Shading().ZOrder.data(), Shaded_K, *Png_Filter_Writer(file, Shaded_Side, s));
    file.Commit();
    EXPECT_TRUE(Decoded_By_Libpng(output) == Shading().Raster);
    EXPECT_EQ(Strict_Png_Faults(Read(output)), "");
  }
}

}  // namespace
