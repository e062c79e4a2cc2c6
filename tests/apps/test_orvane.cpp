// The desktop program's command line, run as a user runs it: help and
// version print and end without a display; a usage error ends with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "PrivateUserFolders.h"
#include "TempFolder.h"

namespace {

// What one finished run left behind: the child's status and the full text of its two output
// streams.
struct Run_Result {
  int Status;
  std::string Out, Err;
};

// A file that cannot be opened reads as an empty string, the same as a stream on which nothing was
// printed.
std::string Read_Text(const std::string& Name) {
  std::ifstream file(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Orvane_Program : public testing::Test {
protected:
  // Runs the program with Arguments; Platform names the Qt platform, or none
  // and no display at all.
  Run_Result Run(std::vector<std::string> Arguments, const char* Platform) const {
    const std::string out = Temp.Path / "stdout.txt", err = Temp.Path / "stderr.txt";
    Arguments.insert(Arguments.begin(), ORVANE_PROGRAM);
    std::vector<char*> argv;
    for (std::string& word : Arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int status = Run_In_Child([&] {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (Platform != nullptr)
        setenv("QT_QPA_PLATFORM", Platform, 1);
      else
        unsetenv("QT_QPA_PLATFORM");
      if (dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) < 0 ||
          dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) < 0)
        return 127;
      alarm(30);  // a window that opened by mistake ends by SIGALRM, not a hung test
      execv(ORVANE_PROGRAM, argv.data());
      return 127;
    });
    return {status, Read_Text(out), Read_Text(err)};
  }

  const TPrivate_User_Folders User_Folders;
  const TTemp_Folder Temp{"orvane-program"};
};

TEST_F(Orvane_Program, HelpAndVersionPrintAndEndWithoutADisplay) {
  const Run_Result version = Run({"--version"}, nullptr);
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, "orvane " ORVANE_VERSION "\n");
  EXPECT_EQ(version.Err, "");
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    // A FILE comes first here, so help must win over opening it.
    const Run_Result result = Run({"face.256", help}, nullptr);
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out.rfind("Usage: orvane [FILE]\n", 0), 0u) << result.Out;
    EXPECT_NE(result.Out.find("Open Layer..."), std::string::npos);
    EXPECT_NE(result.Out.find("--version"), std::string::npos);
    EXPECT_EQ(result.Err, "");
  }
}

TEST_F(Orvane_Program, AUsageErrorEndsWithStatusTwoAndNoWindow) {
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"a.PYR", "b.PYR"}, "only one FILE can be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    // The offscreen platform needs no display, so a missing one cannot be what ends the run.
    const Run_Result result = Run(c.arguments, "offscreen");
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err,
              "orvane: " + c.problem + "\nUsage: orvane [FILE]\nTry 'orvane --help' for more.\n");
  }
}

TEST_F(Orvane_Program, WithoutADisplayOneLineSaysSoAndEndsWithStatusOne) {
  const Run_Result result = Run({}, nullptr);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err,
            "orvane: cannot open a window: no display (DISPLAY is not set); run it under "
            "xvfb-run, or use orvane-cli\n");
}

// Qt takes its own options anywhere in the words unless they come after "--":
// there they are file names, so two of them are two FILEs.
TEST_F(Orvane_Program, WordsAfterDoubleDashAreFilesEvenWhenQtWouldTakeThem) {
  const Run_Result result = Run({"--", "-reverse", "-platform"}, "offscreen");
  EXPECT_EQ(result.Status, 2);
  EXPECT_EQ(result.Err,
            "orvane: only one FILE can be opened\nUsage: orvane [FILE]\nTry 'orvane "
            "--help' for more.\n");
}

}  // namespace
