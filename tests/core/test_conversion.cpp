// The conversion command: its log, its outcomes and the pyramid file it writes.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Errors.h"
#include "ExpectedLogs.h"
#include "FileNames.h"
#include "PyramidReference.h"
#include "RecordingCommands.h"

namespace {

using Conversion = Commands_Test;
using Lines = std::vector<std::string>;

TEST_F(Conversion, A256LayerLogsEveryStepAndHoldsThePyramid) {
  std::vector<TCell> layer(65536);
  // i * 7 alone repeats every 256 cells, which would make all rows alike. Adding the row number i
  // / 256 sets neighbouring rows apart, so a cell taken from the wrong row shows.
  for (std::size_t i = 0; i < layer.size(); ++i) layer[i] = TCell(i * 7 + i / 256);
  const std::string input = Write_File("FACE.256", layer);
  const std::string output = Path("FACE.PYR");
  Commands.Generate_Pyramid(input);

  EXPECT_EQ(Commands.Log, Conversion_Log(input, output, 8));
  EXPECT_TRUE(Commands.View_Visible);
  EXPECT_EQ(Commands.Status, output);
  EXPECT_EQ(Layer_Number, 8);
  EXPECT_EQ(Layer_Side, 256);
  EXPECT_EQ(Layer_Cells, 65536);
  EXPECT_EQ(Pyramid_Cells, 87381);
  EXPECT_EQ(Pyramid_FileName, output);
  ASSERT_NE(Layer_Data, nullptr);
  // Layer_Data still holds the cells row by row as in the input file; only the pyramid is in
  // Z-order.
  EXPECT_TRUE(std::equal(layer.begin(), layer.end(), Layer_Data));
  const std::vector<TCell> written = Read_File(output);
  ASSERT_EQ(written.size(), 87381u);
  EXPECT_TRUE(std::equal(written.begin(), written.end(), Pyramid_Data));
  // Layer 8 starts at index 21845. The cell in column 3 of row 200 lies at 200 * 256 + 3 in the
  // layer file, but at its Morton index within the pyramid's layer.
  EXPECT_EQ(written[21845 + Reference_Morton(3, 200)], layer[200 * 256 + 3]);
}

TEST_F(Conversion, WorkedExamplesAndTheSingleCell) {
  // Each parent is the mean of its four children, with halves rounded up. In the ramp, 0, 1, 4 and
  // 5 sum to 10, and 2.5 becomes 3; then 3, 5, 11 and 13 give the root 8. In the short file the
  // lower left block is 9, 9, 0, 0, so 4.5 becomes 5, and the root is 23 / 4 = 5.75, stored as 6.
  const struct {
    const char* name;
    std::vector<TCell> layer, pyramid;
    std::int32_t layer_number;
  } cases[] = {
      {"one.001", {77}, {77}, 0},
      {"two.002", {10, 20, 30, 40}, {25, 10, 20, 30, 40}, 1},
      {"ramp.004",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {8, 3, 5, 11, 13, 0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15},
       2},
      // A short file fills whole rows from the top, then part of a row.
      {"short.004",
       {9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       {6, 9, 9, 5, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0},
       2},
      // Longer than the layer: not read at all.
      {"long.004", std::vector<TCell>(17, 200), std::vector<TCell>(21, 0), 2},
      {"empty.004", {}, std::vector<TCell>(21, 0), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Write_File(c.name, c.layer);
    const std::string output = Change_File_Ext(input, ".PYR");
    Commands.Generate_Pyramid(input);
    // The short, overlong and empty files are expected to log the same full conversion as a whole
    // layer: a wrong length is no error here.
    EXPECT_EQ(Commands.Log, Conversion_Log(input, output, c.layer_number));
    EXPECT_EQ(Read_File(output), c.pyramid);
  }
}

TEST_F(Conversion, InvalidExtensionsAreReportedWithTheExtension) {
  std::filesystem::create_directory(Path("dotted.folder"));
  // The extension runs from the last dot of the file name itself, so a dot in the folder does not
  // count and photo.256.txt yields .txt. Matching is exact: .1k and .0256 are refused.
  const struct {
    std::string name, extension;
  } cases[] = {{"photo", ""},
               {"dotted.folder/photo", ""},
               {"photo.1k", ".1k"},
               {"photo.PYR", ".PYR"},
               {"photo.0256", ".0256"},
               {"photo.", "."},
               {"photo.256.txt", ".txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Commands.Generate_Pyramid(Write_File(c.name, {1, 2, 3, 4}));
    // The whole log is compared although the loop runs several commands, so each command has to
    // begin with an empty log.
    EXPECT_EQ(Commands.Log, (Lines{"ERROR", "Invalid File Extension: " + c.extension}));
    Expect_Empty_State();
  }
}

TEST_F(Conversion, PyramidNameIsUpperCasePyrBesideTheLayerEvenInADottedFolder) {
  std::filesystem::create_directory(Path("v1.2"));
  const std::string input = Write_File("v1.2/scan.002", {1, 2, 3, 4});
  Commands.Generate_Pyramid(input);
  EXPECT_EQ(Pyramid_FileName, Path("v1.2/scan.PYR"));
  EXPECT_TRUE(std::filesystem::exists(Path("v1.2/scan.PYR")));
}

// Both inputs map to same.PYR. The first conversion writes 5 bytes and the second 1, so comparing
// the whole file also shows that no tail of the longer pyramid stays behind.
TEST_F(Conversion, TwoLayersOfOneNameWriteOnePyramidFileTheSecondReplacingTheFirst) {
  Commands.Generate_Pyramid(Write_File("same.002", {4, 4, 4, 4}));
  Commands.Generate_Pyramid(Write_File("same.001", {9}));
  EXPECT_EQ(Read_File(Path("same.PYR")), (std::vector<TCell>{9}));
  EXPECT_EQ(Commands.Log.back(), "Conversion Complete");
}

TEST_F(Conversion, ANewCommandReleasesThePreviousPyramid) {
  Commands.Generate_Pyramid(Write_File("a.256", std::vector<TCell>(65536, 3)));
  // b.xyz is never created: the extension is judged before the file is opened, and the pyramid of
  // a.256 is let go even though the new command fails.
  Commands.Generate_Pyramid(Path("b.xyz"));
  EXPECT_EQ(Commands.Log, (Lines{"ERROR", "Invalid File Extension: .xyz"}));
  Expect_Empty_State();
}

TEST_F(Conversion, AMissingLayerFileStopsAfterTheAllocationsWithTheStateHeld) {
  const std::string input = Path("missing.016");
  const EInOutError e = Raised_Io_Error([&] { Commands.Generate_Pyramid(input); });
  EXPECT_EQ(e.ErrorCode, 2);
  EXPECT_STREQ(e.what(), "File not found");
  // Ten lines are logged before the layer file is opened. The name, layer number and both buffers
  // are already set by then and stay set after the exception, unlike after a refused extension.
  EXPECT_EQ(Commands.Log, First_Lines(Conversion_Log(input, Path("missing.PYR"), 4), 10));
  EXPECT_EQ(Layer_Number, 4);
  EXPECT_EQ(Pyramid_FileName, Path("missing.PYR"));
  EXPECT_NE(Layer_Data, nullptr);
  EXPECT_NE(Pyramid_Data, nullptr);
  EXPECT_FALSE(Commands.View_Visible);
  EXPECT_EQ(Commands.Status, "");
  EXPECT_FALSE(std::filesystem::exists(Path("missing.PYR")));
}

TEST_F(Conversion, APipeOrAFolderIsRefusedAsAccessDeniedWithoutBlocking) {
  // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
  // here, so a plain blocking open would hang the test.
  ASSERT_EQ(mkfifo(Path("pipe.256").c_str(), 0600), 0);
  std::filesystem::create_directory(Path("folder.256"));
  for (const char* name : {"pipe.256", "folder.256"}) {
    SCOPED_TRACE(name);
    const EInOutError e = Raised_Io_Error([&] { Commands.Generate_Pyramid(Path(name)); });
    EXPECT_STREQ(e.what(), "File access denied");
    EXPECT_EQ(Commands.Log.size(), 10u);
  }
}

TEST_F(Conversion, AFailedReadIsLoggedAfterTheFileIsClosed) {
  // A sysfs file claims 4096 bytes and holds fewer: the read comes up short.
  const char* short_file = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (!std::filesystem::exists(short_file)) GTEST_SKIP() << "no " << short_file << " to read short";
  // The layer number comes from the name, so the link lends the sysfs file the extension of layer
  // 12. Its claimed 4096 bytes are fewer than that layer's 16777216 cells, so it is not passed
  // over as too long.
  std::filesystem::create_symlink(short_file, Path("short.4K"));
  const std::string input = Path("short.4K");
  const EInOutError e = Raised_Io_Error([&] { Commands.Generate_Pyramid(input); });
  EXPECT_EQ(e.ErrorCode, 100);
  EXPECT_STREQ(e.what(), "Read beyond end of file");
  // One line more than when the open fails: the eleventh is logged although the read before it
  // failed.
  EXPECT_EQ(Commands.Log, First_Lines(Conversion_Log(input, Path("short.PYR"), 12), 11));
  EXPECT_FALSE(Commands.View_Visible);
}

TEST_F(Conversion, APyramidFileThatCannotBeCreatedStopsAfterTheAveraging) {
  // A folder that already bears the output's name makes creating the file fail, whatever rights
  // the test runs with.
  std::filesystem::create_directory(Path("blocked.PYR"));
  const std::string input = Write_File("blocked.002", {10, 20, 30, 40});
  const EInOutError e = Raised_Io_Error([&] { Commands.Generate_Pyramid(input); });
  EXPECT_STREQ(e.what(), "File access denied");
  EXPECT_EQ(Commands.Log, First_Lines(Conversion_Log(input, Path("blocked.PYR"), 1), 13));
  ASSERT_NE(Pyramid_Data, nullptr);
  // The mean of 10, 20, 30 and 40 is in memory already, although no file could be written.
  EXPECT_EQ(Pyramid_Data[0], 25);
  EXPECT_TRUE(std::filesystem::is_directory(Path("blocked.PYR")));
  // The two entries are the layer file and the blocking folder; a third would be a leftover
  // temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), 2);
}

TEST_F(Conversion, ReplacingAPyramidKeepsItsPermissionsAndFollowsALink) {
  Write_File("real.PYR", {1});
  chmod(Path("real.PYR").c_str(), 0640);
  std::filesystem::create_symlink("real.PYR", Path("linked.PYR"));
  Commands.Generate_Pyramid(Write_File("linked.002", {10, 20, 30, 40}));
  // Renaming a new file over linked.PYR would replace the link itself. The link has to survive and
  // the bytes have to arrive in real.PYR, with that file's mode unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("linked.PYR")));
  EXPECT_EQ(Read_File(Path("real.PYR")), (std::vector<TCell>{25, 10, 20, 30, 40}));
  struct stat st {};
  ASSERT_EQ(stat(Path("real.PYR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The largest layer there is, converted and loaded back: the sizes near the
// 32-bit limit in the log, its last cell and that cell's parent in place.
TEST_F(Conversion, A32KLayerLogsEveryStepAndLoadsBack) {
  // Widened before the shift, because 4 << 30 does not fit a 32-bit int.
  const std::int64_t needed = std::int64_t{4} << 30;
  struct statvfs fs {};
  ASSERT_EQ(statvfs(Folder.c_str(), &fs), 0);
  if (std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize) < needed)
    GTEST_SKIP() << "less than 4 GiB free in " << Folder;
  const std::string input = Path("big.32K");
  const std::string output = Path("big.PYR");
  Make_Sparse_File(input, 1073741824);
  {
    // Opening with both in and out keeps the existing contents and length; out alone would
    // truncate the file. Only the last of the 1073741824 cells is then set.
    std::fstream f(input, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1073741823);
    f.put(char(255));
  }
  Commands.Generate_Pyramid(input);
  EXPECT_EQ(Commands.Log, Conversion_Log(input, output, 15));
  // The children of cell n are 4n + 1 to 4n + 4, so the last cell, 1431655764, has the parent
  // 357913940. That parent is 255 / 4 = 63.75, stored as 64. Further up come 16, 4, 1 and then 0,
  // since 1 / 4 rounds down, which leaves the root at 0.
  EXPECT_EQ(Pyramid_Data[1431655764], 255);
  EXPECT_EQ(Pyramid_Data[357913940], 64);
  EXPECT_EQ(Pyramid_Data[0], 0);
  EXPECT_EQ(std::filesystem::file_size(output), 1431655765u);
  // Loading needs the pyramid file alone, so the layer can go first.
  std::filesystem::remove(input);

  Commands.Load_Pyramid(output);
  EXPECT_EQ(Commands.Log, Loading_Log(output, 15));
  EXPECT_EQ(Layer_Number, 15);
  EXPECT_EQ(Pyramid_Data[1431655764], 255);
  EXPECT_EQ(Pyramid_Data[357913940], 64);
}

}  // namespace
