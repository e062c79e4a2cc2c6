// orvane-cli page run as a user runs it: the pyramid viewer page, its scripts
// and OpenSeadragon written into a folder of the user's, whole or not at all,
// and nothing else there touched.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FolderContents.h"
#include "SmallDisk.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Page_Names = {"openseadragon", "pyramid-page", "pyramid.html"};

class Cli_Page : public Cli {
protected:
  // The page's files as the build put them beside the program.
  static std::map<std::string, std::string> Built() {
    std::map<std::string, std::string> files;
    const fs::path beside = fs::path(ORVANE_CLI).parent_path();
    for (const std::string& name : Page_Names) {
      if (fs::is_directory(beside / name)) {
        files[name] = "<folder>";
        for (const auto& [file, bytes] : Files_Under(beside / name))
          files[name + "/" + file] = bytes;
      } else {
        files[name] = Read_Text(beside / name);
      }
    }
    return files;
  }

  // What Folder holds of the page's names.
  static std::map<std::string, std::string> Page_In(const fs::path& Folder) {
    std::map<std::string, std::string> files = Files_Under(Folder);
    std::erase_if(files, [](const auto& file) {
      const std::string top = fs::path(file.first).begin()->string();
      return std::find(Page_Names.begin(), Page_Names.end(), top) == Page_Names.end();
    });
    return files;
  }

  static std::string Saved(const std::string& Folder) {
    std::string lines;
    for (const std::string& name : Page_Names)
      lines += "File Saved (" + Folder + "/" + name + ")\n";
    return lines;
  }
};

// Beside the user's files, the page's three names, as the build made them;
// an old page of the same names is replaced whole, its stray files gone.
TEST_F(Cli_Page, WritesThePageBesideTheUsersFilesAndReplacesAnOldOneWhole) {
  const std::string site = Path("site");
  fs::create_directories(site + "/pictures");
  const std::map<std::string, std::string> users = {
      {"notes.txt", "mine"}, {"noise.PYR", Noise(21, 3)}, {"pictures/a.png", "not a png"}};
  for (const auto& [name, bytes] : users) Write_File("site/" + name, bytes);
  const std::map<std::string, std::string> built = Built();
  ASSERT_GT(built.size(), 8u);
  ASSERT_TRUE(built.count("pyramid-page/page.js") &&
              built.count("openseadragon/openseadragon.min.js"));

  for (const bool old_page : {false, true}) {
    SCOPED_TRACE(old_page ? "over an old page" : "into a folder without one");
    if (old_page) {
      Write_File("site/pyramid.html", "old page");
      Write_File("site/pyramid-page/old.js", "stray");
      Write_File("site/openseadragon/stale.txt", "stray");
    }
    const Cli_Result result = Run({"page", site});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, Saved(site));
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(Page_In(site) == built) << "the page's files differ from the build's";
    EXPECT_EQ(Names_In(site), (std::set<std::string>{"noise.PYR", "notes.txt", "openseadragon",
                                                     "pictures", "pyramid-page", "pyramid.html"}));
    for (const auto& [name, bytes] : users) EXPECT_EQ(Read_Text(site + "/" + name), bytes) << name;
  }
}

TEST_F(Cli_Page, UsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"page"}, "no file given"},
      {{"page", Path("a"), Path("b")}, "page takes FOLDER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err.rfind("orvane-cli: " + c.problem + "\nUsage: ", 0), 0u) << result.Err;
  }
  EXPECT_EQ(Names_In(Temp.Path), (std::set<std::string>{"stderr.txt", "stdout.txt"}));
}

// A folder that is not there is not made: the page goes into one the user has.
TEST_F(Cli_Page, AMissingFolderIsReportedAndNothingIsMade) {
  const Cli_Result result = Run({"page", Path("missing")});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err,
            "orvane-cli: " + Path("missing") + ": File not found (No such file or directory)\n");
  EXPECT_EQ(Names_In(Temp.Path), (std::set<std::string>{"stderr.txt", "stdout.txt"}));
}

// A disk with room for one page but not for a second one beside it while it
// is written: the old page stays as it was, with nothing left beside it.
TEST_F(Cli_Page, AFullDiskKeepsTheOldPage) {
  const std::string disk = Path("disk");
  fs::create_directory(disk);
  std::uintmax_t page_bytes = 0;
  for (const auto& [name, bytes] : Built()) page_bytes += bytes.size();
  const TSmall_Disk small_disk(disk, std::to_string(page_bytes * 3 / 2 / 1024) + "k");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  Write_File("disk/notes.txt", "mine");
  ASSERT_EQ(Run({"page", disk}).Status, 0);
  Write_File("disk/pyramid.html", "old page");
  const std::map<std::string, std::string> before = Files_Under(disk);
  const Cli_Result result = Run({"page", disk});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find(": Disk full"), std::string::npos) << result.Err;
  EXPECT_TRUE(Files_Under(disk) == before)
      << "the old page changed, or something was left beside it";
}

}  // namespace
