// A saved file whose head is written over once its body is: the bytes over
// are in the file that replaces the old one, whichever way it is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SaveFile.h"
#include "TempFolder.h"

namespace {

std::string Read(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Save_With_Head(const std::filesystem::path& File) {
  TSave_File file(File.string());
  file.Write("....", 4);
  file.Write("body", 4);
  file.Write_Over("HEAD", 4, 0);
  file.Write_Over("O", 1, 5);
  file.Commit();
}

// A new file and a replaced one go through a temporary file; a file with a
// second hard link is written in place.
TEST(Save_File_Over, PutsTheBytesOverThoseWritten) {
  const TTemp_Folder folder("orvane-save-over");
  Save_With_Head(folder / "new");
  EXPECT_EQ(Read(folder / "new"), "HEADbOdy");
  std::ofstream(folder / "old") << "an old file";
  Save_With_Head(folder / "old");
  EXPECT_EQ(Read(folder / "old"), "HEADbOdy");
  std::ofstream(folder / "linked") << "an old file";
  ASSERT_EQ(link((folder / "linked").c_str(), (folder / "link").c_str()), 0);
  Save_With_Head(folder / "linked");
  EXPECT_EQ(Read(folder / "linked"), "HEADbOdy");
  EXPECT_EQ(Read(folder / "link"), "HEADbOdy");
}

}  // namespace
