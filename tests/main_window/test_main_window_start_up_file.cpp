// A file named on the command line, opened at start-up as the File menu opens
// the file chosen in its dialog: the same log, status, View button and error
// box, the command picked by the file's extension.
#include <unistd.h>

#include "DefinePyramidUnit.h"
#include "test_main_window_support.h"

namespace main_window_test {
namespace {

using Start_Up_File = Main_Window;

TEST_F(Start_Up_File, OpensTheFileAsTheMenuCommandItsExtensionNames) {
  Write_File(Folder / "chart.016", 256, 90);
  Write_File(Folder / "chart.pyr", 341, 40);
  Write_File(Folder / "short.PYR", 2);
  // Extensions are matched exactly: ".1k" names no layer, so it is loaded.
  Write_File(Folder / "lower.1k", 5);
  const struct {
    const char* name;
    bool converts;
  } cases[] = {
      {"chart.016", true}, {"chart.pyr", false}, {"short.PYR", false}, {"lower.1k", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = Folder / c.name;
    const TShown by_menu = Shown_After([&] { c.converts ? Convert(file) : Load(file); });
    const TShown at_start_up = Shown_After([&] { Form->Open_File(file.string()); });
    EXPECT_EQ(at_start_up, by_menu);
    EXPECT_FALSE(at_start_up.Log.isEmpty()) << "nothing happened";
  }
}

// A file that is not there, which no dialog lets the user choose, fails as a
// file gone since it was chosen does: the conversion's header and allocation
// lines, or no line for a load, then the error box.
TEST_F(Start_Up_File, AMissingFileGetsTheErrorBoxOfItsCommand) {
  const struct {
    const char* name;
    qsizetype lines;
  } cases[] = {{"missing.256", 10}, {"missing.PYR", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TShown shown = Shown_After([&] { Form->Open_File((Folder / c.name).string()); });
    EXPECT_EQ(shown.Box, "File not found.");
    EXPECT_EQ(shown.Log.size(), c.lines);
    EXPECT_FALSE(shown.View);
  }
}

// A name relative to the current folder is logged in full, as the dialog
// reports the file chosen in it.
TEST_F(Start_Up_File, ARelativeNameIsLoggedAsItsFullPath) {
  Write_File(Folder / "chart.004", 16, 30);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directory(Folder / "sub");
  std::filesystem::current_path(Folder / "sub");
  Form->Open_File("./../sub/../chart.004");
  std::filesystem::current_path(before);
  const std::string layer = (Folder / "chart.004").string();
  const QStringList log = Log_Lines(*Form);
  ASSERT_EQ(log.size(), 15) << log.join('\n').toStdString();
  EXPECT_EQ(log[0].toStdString(), "Input  Filename ---------- " + layer);
  EXPECT_EQ(Status_Text(*Form), (Folder / "chart.PYR").string());
  EXPECT_TRUE(View_Shown(*Form));
}

}  // namespace
}  // namespace main_window_test
