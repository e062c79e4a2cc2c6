// orvane-cli page run as a user runs it: the pyramid viewer page, its scripts
// and OpenSeadragon written into a folder of the user's, whole or not at all,
// and nothing else there touched.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "FolderContents.h"
#include "SaveFolder.h"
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

// Beside the user's files, the page's three names, as the build made them.
// Over an old page, the page is replaced and the two folders are brought up
// to date file by file: files of the user's in them stay.
TEST_F(Cli_Page, WritesThePageBesideTheUsersFilesAndBringsAnOldOneUpToDate) {
  const std::string site = Path("site");
  fs::create_directories(site + "/pictures");
  std::map<std::string, std::string> users = {
      {"notes.txt", "mine"}, {"noise.PYR", Noise(21, 3)}, {"pictures/a.png", "not a png"}};
  for (const auto& [name, bytes] : users) Write_File("site/" + name, bytes);
  const std::map<std::string, std::string> built = Built();
  ASSERT_GT(built.size(), 8u);
  ASSERT_TRUE(built.count("pyramid-page/page.js") &&
              built.count("openseadragon/openseadragon.min.js"));

  for (const bool old_page : {false, true}) {
    SCOPED_TRACE(old_page ? "over an old page" : "into a folder without one");
    std::map<std::string, std::string> expected = built;
    if (old_page) {
      Write_File("site/pyramid.html", "old page");
      Write_File("site/pyramid-page/page.js", "old script");
      Write_File("site/openseadragon/openseadragon.min.js", "old viewer");
      users["pyramid-page/mine.js"] = "a script of the user's";
      users["openseadragon/mine.txt"] = "a note of the user's";
      for (const auto& name : {"pyramid-page/mine.js", "openseadragon/mine.txt"})
        Write_File("site/" + std::string(name), expected[name] = users[name]);
    }
    const Cli_Result result = Run({"page", site});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, Saved(site));
    EXPECT_EQ(result.Err, "");
    EXPECT_TRUE(Page_In(site) == expected) << "the page's files differ from the build's";
    EXPECT_EQ(Names_In(site), (std::set<std::string>{"noise.PYR", "notes.txt", "openseadragon",
                                                     "pictures", "pyramid-page", "pyramid.html"}));
    for (const auto& [name, bytes] : users) EXPECT_EQ(Read_Text(site + "/" + name), bytes) << name;
  }
}

// What is in the way of the page's names is named, and nothing is changed:
// a folder or file of the wrong kind, and inside the two folders a link or a
// file with another hard link, which is never written through (another user
// of a shared folder could point one at the user's own files).
TEST_F(Cli_Page, RefusesWhatIsInTheWayOfItsNames) {
  const std::string site = Path("site");
  const auto page_there = [&] { ASSERT_EQ(Run({"page", site}).Status, 0); };
  const struct {
    std::string what;
    std::function<void()> make;
    std::string problem;
  } cases[] = {
      {"a folder as the page", [&] { fs::create_directory(site + "/pyramid.html"); },
       "/pyramid.html: Is a directory"},
      {"a file as the scripts' folder", [&] { Write_File("site/pyramid-page", "mine"); },
       "/pyramid-page is no folder: not replaced"},
      {"a file as the viewer's folder", [&] { Write_File("site/openseadragon", "mine"); },
       "/openseadragon is no folder: not replaced"},
      {"a script that is a link to a file of the user's",
       [&] {
         page_there();
         fs::remove(site + "/pyramid-page/page.js");
         fs::create_symlink("../notes.txt", site + "/pyramid-page/page.js");
       },
       "/pyramid-page/page.js is a symbolic link: not replaced"},
      {"a viewer's folder that is a link to a folder of the user's",
       [&] {
         page_there();
         fs::create_directory(site + "/elsewhere");
         fs::remove_all(site + "/openseadragon/images");
         fs::create_directory_symlink("../elsewhere", site + "/openseadragon/images");
       },
       "/openseadragon/images is a symbolic link: not replaced"},
      {"a viewer's file with another hard link",
       [&] {
         page_there();
         fs::create_hard_link(site + "/openseadragon/openseadragon.min.js", site + "/copy.js");
       },
       "/openseadragon/openseadragon.min.js has another hard link: not replaced"},
      {"a scripts' folder that is a link",
       [&] {
         fs::create_directory(site + "/elsewhere");
         fs::create_directory_symlink("elsewhere", site + "/pyramid-page");
       },
       "/pyramid-page is a symbolic link: not replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site);
    fs::create_directory(site);
    Write_File("site/notes.txt", "mine");
    c.make();
    const std::map<std::string, std::string> before = Files_Under(site);
    const Cli_Result result = Run({"page", site});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "orvane-cli: " + site + c.problem + "\n");
    EXPECT_TRUE(Files_Under(site) == before) << "something changed, or was left beside it";
  }
}

// A second save into the folder waits for the one under way and says so; a
// signal ends the wait as it ends the save, with nothing left.
TEST_F(Cli_Page, ASignalWhileWaitingForAnotherSaveEndsTheRun) {
  const std::string site = Path("site");
  fs::create_directory(site);
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t first = Start_Child([&] {
    TSave_Folder save(site);
    char c = 'r';
    return write(ready[1], &c, 1) == 1 && read(go[0], &c, 1) == 1 ? 0 : 2;
  });
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const pid_t second = Start({"page", site});
  for (siginfo_t ended{}; Read_Text(Path("stderr.txt")).empty() &&
                          waitid(P_PID, id_t(second), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                          ended.si_pid == 0;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(second, SIGTERM);
  const Cli_Result result = Result_Of(second);
  ASSERT_EQ(write(go[1], &c, 1), 1);
  EXPECT_EQ(Wait_For_Child(first), 0);
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(result.Status, 128 + SIGTERM);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "orvane-cli: waiting for another save into " + site +
                            "\norvane-cli: " + site + ": Stopped by a signal\n");
  EXPECT_TRUE(Names_In(site).empty()) << "something was left";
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
    Expect_Usage_Error(Run(c.arguments), c.problem);
  }
  EXPECT_EQ(Names_In(Temp.Path), (std::set<std::string>{"stderr.txt", "stdout.txt"}));
}

// A disk with room for one page but not for a new copy of OpenSeadragon's
// script beside the old one, as bringing it up to date needs: the old page
// stays as it was, with nothing left beside it.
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
  Write_File("disk/openseadragon/openseadragon.min.js", std::string(page_bytes / 3, 'x'));
  const std::map<std::string, std::string> before = Files_Under(disk);
  const Cli_Result result = Run({"page", disk});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_NE(result.Err.find(": Disk full"), std::string::npos) << result.Err;
  EXPECT_TRUE(Files_Under(disk) == before)
      << "the old page changed, or something was left beside it";
}

}  // namespace
