// orvane-cli run for real: its standard output, standard error, exit status
// and the files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"

namespace {

struct Cli_Result {
  int Status;
  std::string Out;
  std::string Err;
};

std::string Read_Text(const std::string& Name) {
  std::ifstream file(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Cli : public testing::Test {
protected:
  std::string Path(const std::string& Name) const { return Folder + Name; }

  std::string Write_File(const std::string& Name, const std::string& Bytes) const {
    std::ofstream(Path(Name), std::ios::binary) << Bytes;
    return Path(Name);
  }

  // Runs the program with Arguments, its address space limited to Memory_Limit
  // bytes when that is given; its two output streams go to files.
  Cli_Result Run(const std::vector<std::string>& Arguments,
                 rlim_t Memory_Limit = RLIM_INFINITY) const {
    const std::string out = Path("stdout.txt"), err = Path("stderr.txt");
    std::vector<std::string> words = {ORVANE_CLI};
    words.insert(words.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int status = Run_In_Child([&] {
      const rlimit limit{Memory_Limit, Memory_Limit};
      if (dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) < 0 ||
          dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) < 0 ||
          setrlimit(RLIMIT_AS, &limit) != 0)
        return 127;
      execv(ORVANE_CLI, argv.data());
      return 127;
    });
    return {status, Read_Text(out), Read_Text(err)};
  }

  const TTemp_Folder Temp{"orvane-cli"};
  const std::string Folder = Temp.Path.string() + "/";
};

std::string Lines(const std::vector<std::string>& Lines, std::size_t Count = std::string::npos) {
  std::string text;
  for (std::size_t i = 0; i < Lines.size() && i < Count; ++i) text += Lines[i] + "\n";
  return text;
}

// The log of a successful conversion of a 2 x 2 layer file.
std::vector<std::string> Converted_002(const std::string& Input, const std::string& Output) {
  return {"Input  Filename ---------- " + Input,
          "Output Filename ---------- " + Output,
          "Layer Number ------------- 1",
          "Cells on Side ------------ 2",
          "Cells in Layer ----------- 4",
          "Cells In Pyramid --------- 5",
          "Layer_Start -------------- 1",
          "Layer_End ---------------- 4",
          "Layer Memory Allocated (4 bytes).",
          "Pyramid Memory Allocated (5 bytes).",
          "File Loaded (" + Input + ")",
          "Inserting Layer into Pyramid via ZOrder",
          "Computing Intermediate Layers of Pyramid",
          "File Saved (" + Output + ")",
          "Conversion Complete"};
}

TEST_F(Cli, ConvertPrintsTheLogAndWritesThePyramid) {
  const std::string input = Write_File("FACE.002", "\x0a\x14\x1e\x28");
  const Cli_Result result = Run({"convert", input});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, Lines(Converted_002(input, Path("FACE.PYR"))));
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(Read_Text(Path("FACE.PYR")), "\x19\x0a\x14\x1e\x28");
}

TEST_F(Cli, LoadPrintsTheLogOfTheLoading) {
  const std::string input = Write_File("small.pyr", "\x19\x0a\x14\x1e\x28");
  const Cli_Result result = Run({"load", input});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out,
            Lines({"Pyramid Memory Allocated (5 bytes).", "File Loaded (" + input + ")",
                   "Input  Filename ---------- " + input, "Cells In Pyramid --------- 5",
                   "Max Layer Number --------- 1", "Cells on Max Layer Side -- 2",
                   "Cells in Max Layer ------- 4", "Max Layer_Start ---------- 1",
                   "Max Layer_End ------------ 4", "Loading Complete"}));
  EXPECT_EQ(result.Err, "");
}

// A report leaves only its two lines on standard output, as in the window's
// log; an I/O error leaves the lines logged before it.
TEST_F(Cli, EachKindOfFailureIsPrintedAsTheLogHoldsItAndNamedOnStandardError) {
  const std::string bad_extension = Write_File("photo.abc", "x");
  const std::string bad_size = Write_File("short.PYR", "\x01\x02");
  const std::string missing = Path("missing.002");
  const struct {
    const char* command;
    std::string file, out, err;
  } cases[] = {
      {"convert", bad_extension, Lines({"ERROR", "Invalid File Extension: .abc"}),
       "Invalid File Extension: .abc"},
      {"load", bad_size, Lines({"ERROR", "Invalid Pyramid File Size (2 bytes)"}),
       "Invalid Pyramid File Size (2 bytes)"},
      {"load", missing, "", "File not found"},
      {"convert", missing, Lines(Converted_002(missing, Path("missing.PYR")), 10),
       "File not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.file);
    const Cli_Result result = Run({c.command, c.file});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, c.out);
    EXPECT_EQ(result.Err, "orvane-cli: " + c.file + ": " + c.err + "\n");
  }
}

// The header lines logged before a failed allocation are gone from the log,
// and so from standard output. The layer file is never opened.
TEST_F(Cli, AFailedAllocationLeavesOnlyTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string input = Path("huge.32K");
  const Cli_Result result = Run({"convert", input}, rlim_t{512} << 20);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, Lines({"ERROR", "Could Not Allocate Layer #15 (1073741824 bytes"}));
  EXPECT_EQ(result.Err,
            "orvane-cli: " + input + ": Could Not Allocate Layer #15 (1073741824 bytes\n");
}

TEST_F(Cli, GoesOnAfterAFailedFile) {
  const std::string first = Write_File("first.002", "\x0a\x14\x1e\x28");
  const std::string bad = Write_File("bad.1k", "");
  const std::string last = Write_File("last.002", "\x28\x1e\x14\x0a");
  const Cli_Result result = Run({"convert", first, bad, last});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, Lines(Converted_002(first, Path("first.PYR"))) +
                            Lines({"ERROR", "Invalid File Extension: .1k"}) +
                            Lines(Converted_002(last, Path("last.PYR"))));
  EXPECT_EQ(result.Err, "orvane-cli: " + bad + ": Invalid File Extension: .1k\n");
  EXPECT_EQ(Read_Text(Path("first.PYR")), "\x19\x0a\x14\x1e\x28");
  EXPECT_EQ(Read_Text(Path("last.PYR")), "\x19\x28\x1e\x14\x0a");
}

TEST_F(Cli, UsageErrorsHelpAndVersion) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char *out_starts, *err_starts;
  } cases[] = {
      {{}, 2, "", "orvane-cli: missing command\nUsage: "},
      {{"compress", "a.256"}, 2, "", "orvane-cli: unknown command 'compress'\nUsage: "},
      {{"convert"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"load"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"--help"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"--version"}, 0, "orvane-cli " ORVANE_VERSION "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Out.rfind(c.out_starts, 0), 0u) << result.Out;
    EXPECT_EQ(result.Err.rfind(c.err_starts, 0), 0u) << result.Err;
    if (*c.out_starts == '\0') {
      EXPECT_EQ(result.Out, "");
    }
    if (*c.err_starts == '\0') {
      EXPECT_EQ(result.Err, "");
    }
  }
}

}  // namespace
