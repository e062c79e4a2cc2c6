// TIFF pictures of several pieces (strips of a MiB and more, rows of tiles)
// read on several workers: the same cells as on one, and a damaged piece
// refused on any count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PictureMakers.h"
#include "PictureRead.h"
#include "PictureReaders.h"
#include "TempFolder.h"
#include "WorkerCountForTests.h"

namespace {

struct TCase {
  const char* Name;
  std::int32_t Side;
  int Samples;
  int Bits;
  int Tile_Side;  // 0: strips
  int Rows_Per_Strip;
};
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Tiff_Pieces : public testing::TestWithParam<TCase> {
protected:
  void TearDown() override { Set_Worker_Count_For_Tests(0); }
};

TEST_P(Tiff_Pieces, GiveTheSameCellsOnAnyCountOfWorkers) {
  const TCase& c = GetParam();
  const TStored stored = Pattern(c.Side, c.Side, c.Samples, c.Bits);
  const TTemp_Folder folder("orvane-tiff-pieces");
  Write_Tiff(folder / "picture.tif", stored, c.Tile_Side, c.Rows_Per_Strip);
  Set_Worker_Count_For_Tests(1);
  const std::vector<TCell> one = Read(folder / "picture.tif").Cells;
  ASSERT_EQ(one.size(), std::size_t(c.Side) * c.Side);
  if (c.Samples == 1 && c.Bits == 8) {
    EXPECT_TRUE(std::equal(one.begin(), one.end(), stored.Values.begin()));
  }
  for (const int workers : {2, 5}) {
    SCOPED_TRACE(workers);
    Set_Worker_Count_For_Tests(workers);
    EXPECT_TRUE(Read(folder / "picture.tif").Cells == one);
  }

  // A piece in the middle damaged: refused, on one worker as on several.
  std::fstream file(folder / "picture.tif", std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(std::streamoff(std::filesystem::file_size(folder / "picture.tif") / 2));
  file.write(std::string(64, '\xA5').data(), 64);
  file.close();
  for (const int workers : {1, 5}) {
    SCOPED_TRACE(workers);
    Set_Worker_Count_For_Tests(workers);
    EXPECT_THROW(Read(folder / "picture.tif"), EPicture_Unreadable);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Tiff_Pieces,
                         testing::Values(TCase{"Strips_Of_One_Row_Gray_8", 2048, 1, 8, 0, 1},
                                         TCase{"Strips_Of_Five_Rows_Rgb_16", 1024, 3, 16, 0, 5},
                                         TCase{"Tiles_Gray_8", 1024, 1, 8, 256, 0}),
                         [](const testing::TestParamInfo<TCase>& c) {
                           return std::string(c.param.Name);
                         });

}  // namespace
