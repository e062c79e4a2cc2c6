// Folders made with their missing parents, as mkdir -p makes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IoErrors.h"
#include "MakeFolders.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Runs a table of paths through Make_Folders in one shared temporary folder, then checks either
// the folders on disk or the file name and report carried by the thrown EInOutError. The entries
// set up first stay for every case, so the last checks can tell whether any case damaged them.
TEST(Make_Folders, EachMissingFolderIsMadeAndWhatCannotBeIsNamed) {
  const TTemp_Folder temp("make-folders");
  const std::string t = temp.Path.string() + "/";
  fs::create_directory(t + "have");
  fs::create_directory(t + "real");
  // The target is relative to the link's own folder, so link/new must turn up as real/new.
  fs::create_directory_symlink("real", t + "link");
  fs::create_directory_symlink("nowhere", t + "dangling");
  std::ofstream(t + "file") << "a user's file";
  const struct {
    std::string path;
    std::vector<std::string> folders;  // there afterwards
    std::string failed, report;        // the folder named, and why
  } cases[] = {
      {t + "a/b/c", {"a", "a/b", "a/b/c"}, "", ""},
      {t + "d/e/", {"d", "d/e"}, "", ""},
      {t + "x/./y/../z", {"x", "x/y", "x/z"}, "", ""},
      {t + "have", {"have"}, "", ""},
      {t + "link/new/deeper", {"real/new", "real/new/deeper"}, "", ""},
      {t + "file/sub", {}, t + "file", "Invalid filename (Not a directory)"},
      {t + "file", {}, t + "file", "Invalid filename (Not a directory)"},
      {t + "dangling/new", {}, t + "dangling", "File not found (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Make_Folders(c.path);
      EXPECT_EQ(c.failed, "") << "made, though it should have failed";
    } catch (const EInOutError& error) {
      // A case meant to succeed has an empty name here, so an unexpected EInOutError fails too.
      EXPECT_EQ(error.File_Name, c.failed);
      EXPECT_EQ(Io_Error_Report(error), c.report);
    }
    for (const std::string& folder : c.folders) EXPECT_TRUE(fs::is_directory(t + folder)) << folder;
  }
  EXPECT_FALSE(fs::is_symlink(t + "real/new"));
  // Following the dangling link must not create its target.
  EXPECT_FALSE(fs::exists(t + "nowhere"));
  EXPECT_TRUE(fs::is_regular_file(t + "file"));
}

}  // namespace
