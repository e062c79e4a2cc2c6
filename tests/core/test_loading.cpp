// The loading command: accepted by size alone, its log and its outcomes.
#include <sys/stat.h>

#include <filesystem>

#include "Errors.h"
#include "ExpectedLogs.h"
#include "RecordingCommands.h"

namespace {

using Loading = Commands_Test;
using Lines = std::vector<std::string>;

TEST_F(Loading, WholePyramidsOfAnyExtensionAreAcceptedWithTheirStatistics) {
  // The layer follows from the byte count alone: 21 = 1 + 4 + 16 makes layer 2, with side 4 and 16
  // cells, even for a name without an extension.
  const struct {
    const char* name;
    std::int32_t size;
    std::int32_t layer, side, cells;
  } cases[] = {
      {"face.PYR", 87381, 8, 256, 65536},
      {"one.pyr", 1, 0, 1, 1},
      {"two.bin", 5, 1, 2, 4},
      {"noextension", 21, 2, 4, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TCell> bytes(c.size);
    // 13 is odd, so 256 consecutive bytes all differ and shifted or misplaced data shows.
    for (std::int32_t i = 0; i < c.size; ++i) bytes[i] = TCell(i * 13);
    const std::string file = Write_File(c.name, bytes);
    Commands.Load_Pyramid(file);
    EXPECT_EQ(Commands.Log, Loading_Log(file, c.layer));
    EXPECT_EQ(Layer_Number, c.layer);
    EXPECT_EQ(Layer_Side, c.side);
    EXPECT_EQ(Layer_Cells, c.cells);
    EXPECT_EQ(Pyramid_Cells, c.size);
    // Loading fills the pyramid only; the separate layer buffer belongs to the conversion.
    EXPECT_EQ(Layer_Data, nullptr);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), Pyramid_Data));
    EXPECT_EQ(Pyramid_FileName, file);
    EXPECT_EQ(Commands.Status, file);
    EXPECT_TRUE(Commands.View_Visible);
  }
}

TEST_F(Loading, SizesThatAreNoWholePyramidAreReportedWithTheSize) {
  // Besides the empty file, these are near misses of the whole sizes 1, 5, 21 and 87381.
  for (const std::int32_t size : {0, 2, 4, 6, 22, 87380, 87382}) {
    SCOPED_TRACE(size);
    Commands.Load_Pyramid(Write_File("odd.PYR", std::vector<TCell>(size, 1)));
    EXPECT_EQ(Commands.Log,
              (Lines{"ERROR", "Invalid Pyramid File Size (" + std::to_string(size) + " bytes)"}));
    Expect_Empty_State();
  }
}

TEST_F(Loading, AMissingFileLogsNothingAndKeepsOnlyItsName) {
  // A pyramid is loaded first, so the null data and the layer number -1 below show that it was
  // released, not merely that nothing was ever held.
  Commands.Load_Pyramid(Write_File("held.pyr", {5}));
  const std::string missing = Path("gone.PYR");
  const EInOutError e = Raised_Io_Error([&] { Commands.Load_Pyramid(missing); });
  EXPECT_EQ(e.ErrorCode, 2);
  EXPECT_STREQ(e.what(), "File not found");
  EXPECT_TRUE(Commands.Log.empty());
  // The new name is stored before the open is tried, so it stays after the failure.
  EXPECT_EQ(Pyramid_FileName, missing);
  EXPECT_EQ(Pyramid_Data, nullptr);
  EXPECT_EQ(Layer_Number, -1);
  EXPECT_FALSE(Commands.View_Visible);
  EXPECT_EQ(Commands.Status, "");
}

TEST_F(Loading, APipeIsRefusedWithoutBlocking) {
  // With no writer on the pipe, a plain open for reading would wait for ever.
  ASSERT_EQ(mkfifo(Path("pipe.PYR").c_str(), 0600), 0);
  const EInOutError e = Raised_Io_Error([&] { Commands.Load_Pyramid(Path("pipe.PYR")); });
  EXPECT_STREQ(e.what(), "File access denied");
  EXPECT_TRUE(Commands.Log.empty());
}

TEST_F(Loading, AShortReadKeepsTheBufferAndLogsTheClose) {
  const char* short_file = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (!std::filesystem::exists(short_file)) GTEST_SKIP() << "no " << short_file << " to read short";
  const std::string file = Path("short.PYR");
  std::filesystem::create_symlink(short_file, file);
  const EInOutError e = Raised_Io_Error([&] { Commands.Load_Pyramid(file); });
  EXPECT_STREQ(e.what(), "Read beyond end of file");
  // The allocation is logged before the read, and the closing line follows even though the read
  // failed.
  EXPECT_EQ(Commands.Log,
            (Lines{"Pyramid Memory Allocated (4096 bytes).", "File Loaded (" + file + ")"}));
  // 4096 is itself no whole pyramid size; the nearest are 1365 and 5461. The read error is still
  // what gets reported, because the size is judged only after the read. Layer_Number therefore
  // stays -1 while the buffer and its count are kept.
  EXPECT_EQ(Pyramid_Cells, 4096);
  EXPECT_NE(Pyramid_Data, nullptr);
  EXPECT_EQ(Layer_Number, -1);
  EXPECT_FALSE(Commands.View_Visible);
}

}  // namespace
