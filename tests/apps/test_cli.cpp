// orvane-cli run for real: its standard output, standard error, exit status
// and the files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRun.h"
#include "DamagedCell.h"
#include "ExpectedLogs.h"
#include "LeaseHolder.h"
#include "PyramidReference.h"
#include "SmallDisk.h"
#include "StrictPng.h"

namespace {

// The extension gives the side of the square layer, so FACE.002 is a 2 x 2 layer of four cells,
// which is layer 1 of a pyramid. The log, standard error and the written bytes are compared in
// full, so an extra line or byte in them fails the test.
TEST_F(Cli, ConvertPrintsTheLogAndWritesThePyramid) {
  const std::string input = Write_File("FACE.002", "\x0a\x14\x1e\x28");
  const Cli_Result result = Run({"convert", input});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, Lines(Conversion_Log(input, Path("FACE.PYR"), 1)));
  EXPECT_EQ(result.Err, "");
  // A pyramid file starts with its coarsest layer. The cells 10, 20, 30 and 40 add up to 100, and
  // their mean, 25, is the leading byte 0x19; the four cells of the layer file follow it.
  EXPECT_EQ(Read_Text(Path("FACE.PYR")), "\x19\x0a\x14\x1e\x28");
}

// A layer file shorter or longer than its layer is converted all the same,
// its log as ever, and standard error says the two sizes in one line.
TEST_F(Cli, ConvertTellsALayerFileOfAnotherSize) {
  // The layer number is the power of two of the extension's side: .004 is layer 2 with 4 x 4 = 16
  // cells, .002 is layer 1 with 4, and .001 is layer 0 with one. The last case has the right size
  // and so must leave standard error empty.
  const struct {
    std::string name, bytes;
    std::int32_t layer;
    std::string err;
  } cases[] = {
      {"short.004", std::string(10, '\x40'), 2, ": 10 bytes, but a .004 layer holds 16 bytes\n"},
      {"long.002", std::string(7, '\x40'), 1, ": 7 bytes, but a .002 layer holds 4 bytes\n"},
      {"empty.001", "", 0, ": 0 bytes, but a .001 layer holds 1 bytes\n"},
      {"whole.002", std::string(4, '\x40'), 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Write_File(c.name, c.bytes);
    // The search runs from the end, so a dot earlier in the path does no harm: short.004 becomes
    // short.PYR. It counts on each name in the table having an extension.
    const std::string pyramid = input.substr(0, input.rfind('.')) + ".PYR";
    const Cli_Result result = Run({"convert", input});
    EXPECT_EQ(result.Status, 0);
    // The expected log follows the extension and not the size of the file: long.002 holds 7 bytes
    // and is still logged as layer 1.
    EXPECT_EQ(result.Out, Lines(Conversion_Log(input, pyramid, c.layer)));
    EXPECT_EQ(result.Err, c.err.empty() ? "" : "orvane-cli: " + input + c.err);
    // A size that does not fit is told but does not stop the conversion, so even the empty layer
    // file must leave a pyramid behind.
    EXPECT_TRUE(std::filesystem::exists(pyramid));
  }
}

// Loading goes by the size of the file: 5 bytes are 1 + 4, the layers 0 and 1, so the log is that
// of a pyramid whose finest layer is 1. The lower-case .pyr is accepted here, while convert takes
// layer extensions only as they are spelt.
TEST_F(Cli, LoadPrintsTheLogOfTheLoading) {
  const std::string input = Write_File("small.pyr", "\x19\x0a\x14\x1e\x28");
  const Cli_Result result = Run({"load", input});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, Lines(Loading_Log(input, 1)));
  EXPECT_EQ(result.Err, "");
}

// A report leaves only its two lines on standard output, as in the window's
// log; an I/O error leaves the lines logged before it. After a report whose
// file looks like another kind, one more line gives a hint.
TEST_F(Cli, EachKindOfFailureIsPrintedAsTheLogHoldsItAndNamedOnStandardError) {
  // This file and the pictures below hold a single byte, because convert turns them down by their
  // extension before the contents matter.
  const std::string bad_extension = Write_File("photo.abc", "x");
  // Whole pyramids have 1, 5, 21, 85 and so on bytes, each size being four times the one before
  // plus one. Two bytes fall between the first two sizes and are refused.
  const std::string bad_size = Write_File("short.PYR", "\x01\x02");
  // The name is never written, so opening it fails. Its extension is a valid one, which keeps the
  // failure apart from the cases of a bad extension.
  const std::string missing = Path("missing.002");
  const std::string picture = Write_File("photo.png", "x");
  // The apostrophe matters in the hint, which prints a command to type: there the name must come
  // out quoted for the shell, as '\'' inside single quotes, while the plain mentions of the file
  // keep it as it is.
  const std::string odd_picture = Write_File("it's.JPEG", "x");
  const std::string pyramid = Write_File("FACE.PYR", "\x19\x0a\x14\x1e\x28");
  // FACE.PYR and face.pyr have to be two files, so the test folder must lie on a file system that
  // tells upper from lower case.
  const std::string lower_pyramid = Write_File("face.pyr", "\x19\x0a\x14\x1e\x28");
  const std::string lower_k = Write_File("x.4k", "x");
  // Three bytes are no whole pyramid, and the name is that of a layer file. The two together bring
  // the hint to convert first when the file is given to load, tiles, export or verify.
  const std::string layer = Write_File("x.256", "abc");
  const std::string bad_extension_log = "Invalid File Extension: ";
  const std::string bad_size_log = "Invalid Pyramid File Size (3 bytes)";
  // This is the common start of four hints. It holds the whole convert command and the name of the
  // pyramid it would write, and each case adds the command that was tried.
  const std::string convert_first = layer +
                                    " is a layer file: convert it first (orvane-cli convert " +
                                    layer + " writes " + Path("x.PYR") + "), then ";
  const struct {
    std::vector<std::string> arguments;  // the command, the file, what follows
    std::string out, err, hint;
  } cases[] = {
      {{"convert", bad_extension},
       Lines({"ERROR", "Invalid File Extension: .abc"}),
       "Invalid File Extension: .abc",
       ""},
      {{"load", bad_size},
       Lines({"ERROR", "Invalid Pyramid File Size (2 bytes)"}),
       "Invalid Pyramid File Size (2 bytes)",
       ""},
      {{"load", missing}, "", "File not found (No such file or directory)", ""},
      {{"convert", missing},
       Lines(Conversion_Log(missing, Path("missing.PYR"), 1), 10),
       "File not found (No such file or directory)",
       ""},
      {{"convert", picture},
       Lines({"ERROR", bad_extension_log + ".png"}),
       bad_extension_log + ".png",
       picture + " is a picture: make a layer file of it with orvane-cli import " + picture +
           " LAYER_FILE"},
      {{"convert", odd_picture},
       Lines({"ERROR", bad_extension_log + ".JPEG"}),
       bad_extension_log + ".JPEG",
       odd_picture + " is a picture: make a layer file of it with orvane-cli import '" +
           Path("it'\\''s.JPEG") + "' LAYER_FILE"},
      {{"convert", pyramid},
       Lines({"ERROR", bad_extension_log + ".PYR"}),
       bad_extension_log + ".PYR",
       pyramid + " is a pyramid file: convert takes layer files; orvane-cli load, tiles or export "
                 "take it"},
      {{"convert", lower_pyramid},
       Lines({"ERROR", bad_extension_log + ".pyr"}),
       bad_extension_log + ".pyr",
       lower_pyramid +
           " is a pyramid file: convert takes layer files; orvane-cli load, tiles or export "
           "take it"},
      {{"convert", lower_k},
       Lines({"ERROR", bad_extension_log + ".4k"}),
       bad_extension_log + ".4k",
       lower_k + ": layer extensions are matched exactly: .4K, as in " + Path("x.4K")},
      {{"tiles", layer, Path("out.dzi")},
       Lines({"ERROR", bad_size_log}),
       bad_size_log,
       convert_first + "tiles that pyramid"},
      {{"load", layer},
       Lines({"ERROR", bad_size_log}),
       bad_size_log,
       convert_first + "load that pyramid"},
      {{"export", layer, "1", Path("out.png")},
       Lines({"ERROR", bad_size_log}),
       bad_size_log,
       convert_first + "export that pyramid"},
      {{"verify", layer},
       Lines({"ERROR", bad_size_log}),
       bad_size_log,
       convert_first + "verify that pyramid"},
      // A layer file whose name is right but that is missing gets no hint.
      {{"tiles", missing, Path("out.dzi")}, "", "File not found (No such file or directory)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, c.out);
    // The second word is the file in every case, so it can serve as the name in the report. A hint
    // is a line of its own with the program's name in front; without one, standard error must end
    // after the first line.
    EXPECT_EQ(result.Err, "orvane-cli: " + c.arguments[1] + ": " + c.err + "\n" +
                              (c.hint.empty() ? "" : "orvane-cli: " + c.hint + "\n"));
  }
}

// Two layer files of one run whose pyramid is the same file: the later one
// is refused and fails the run, the earlier one's pyramid is kept. Only a
// pyramid that the run wrote is kept so.
TEST_F(Cli, ALaterLayerFileOfTheSamePyramidIsRefused) {
  // This file, a.001 and a.004 all lead to a.PYR, since the pyramid's name is the layer file's
  // name with the extension replaced. Each has cells of its own, so the bytes of a.PYR show which
  // of them was converted.
  const std::string first = Write_File("a.002", "\x0a\x14\x1e\x28");
  Write_File("a.001", "\x63");
  Write_File("a.004", std::string(16, '\x05'));
  // The folder must exist for sub/../a.004 to resolve to a.004, because the system looks up sub
  // before it goes back up.
  std::filesystem::create_directory(Path("sub"));
  // The link points at its own folder, so here/a.001 and a.001 are one file under two names.
  // Comparing the names as text would not find that out.
  std::filesystem::create_symlink(".", Path("here"));
  std::filesystem::create_directory(Path("b.002"));  // fails to open
  const std::string b = Write_File("b.004", std::string(16, '\x05'));
  const struct {
    std::string later;
  } cases[] = {{Path("a.001")}, {Path("a.004")}, {Path("sub/../a.004")}, {Path("here/a.001")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.later);
    // Taking away the pyramid of the case before makes sure that the one found afterwards was
    // written by this run.
    std::filesystem::remove(Path("a.PYR"));
    const Cli_Result result = Run({"convert", first, c.later});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, Lines(Conversion_Log(first, Path("a.PYR"), 1)));
    EXPECT_EQ(result.Err, "orvane-cli: " + c.later + ": not converted: its pyramid " +
                              c.later.substr(0, c.later.size() - 4) + ".PYR is the one " + first +
                              " wrote\n");
    // The mean 25 and the cells of a.002 must still be there. A conversion of a.001 would have
    // left the single byte 0x63 instead.
    EXPECT_EQ(Read_Text(Path("a.PYR")), "\x19\x0a\x14\x1e\x28");
  }
  // The first file fails before it writes a pyramid, so b.PYR is still free and b.004 is
  // converted. The exit status stays 1 for the failure of the first, although the second went
  // well.
  const Cli_Result result = Run({"convert", Path("b.002"), b});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "orvane-cli: " + Path("b.002") + ": File access denied (Is a directory)\n");
  // The 4 x 4 layer gives 1 + 4 + 16 = 21 bytes, which shows that b.004 was converted to the end.
  EXPECT_EQ(std::filesystem::file_size(Path("b.PYR")), 21u);
}

// Standard error adds the system's reason to the text the window shows, where
// the system gave one: a read-only disk, a folder with a layer's name.
TEST_F(Cli, AFileErrorIsFollowedByTheSystemsReason) {
  std::filesystem::create_directory(Path("dir.256"));
  const std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  const TSmall_Disk small_disk(disk, "64k");
  // Mounting needs rights that not every test machine gives. Without the mount the test is skipped
  // with the reason, and nothing is said about the program.
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  // The layer file has to be written before the next step, as nothing can be created on the disk
  // once it is read-only.
  const std::string layer = Write_File("disk/FACE.002", "\x0a\x14\x1e\x28");
  // Remounting changes the flags of the disk already mounted and keeps its files, so the layer can
  // still be read and the failure comes at the pyramid.
  ASSERT_EQ(mount("", disk.c_str(), "", MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  // The pyramid file is the one that cannot be written, and the one named.
  const struct {
    // The file given and the file named in the report differ in the first case: the layer opens
    // well, and the pyramid beside it is what the system refuses.
    std::string file, named, err;
  } cases[] = {
      {layer, Path("disk/FACE.PYR"), "File access denied (Read-only file system)"},
      {Path("dir.256"), Path("dir.256"), "File access denied (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Cli_Result result = Run({"convert", c.file});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, "orvane-cli: " + c.named + ": " + c.err + "\n");
  }
}

// The header lines logged before a failed allocation are gone from the log,
// and so from standard output. The layer file is never opened.
TEST_F(Cli, AFailedAllocationLeavesOnlyTheReport) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string input = Path("huge.32K");
  // Layer 15 has 32768 x 32768 = 1073741824 cells of one byte each, twice the limit of 512 MB, so
  // its allocation must fail. The file does not exist either, so a report of a missing file would
  // mean that the opening had come before the allocation.
  const Cli_Result result = Run({"convert", input}, rlim_t{512} << 20);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, Lines({"ERROR", "Could Not Allocate Layer #15 (1073741824 bytes"}));
  EXPECT_EQ(result.Err,
            "orvane-cli: " + input + ": Could Not Allocate Layer #15 (1073741824 bytes\n");
}

TEST_F(Cli, GoesOnAfterAFailedFile) {
  // The file that fails stands between two good ones, so the test sees both that the earlier
  // result is kept and that the later file is still converted.
  const std::string first = Write_File("first.002", "\x0a\x14\x1e\x28");
  const std::string bad = Write_File("bad.1k", "");
  const std::string last = Write_File("last.002", "\x28\x1e\x14\x0a");
  const Cli_Result result = Run({"convert", first, bad, last});
  EXPECT_EQ(result.Status, 1);
  // The log must hold the three files in the order of the arguments, with the failed one giving
  // just its two report lines.
  EXPECT_EQ(result.Out, Lines(Conversion_Log(first, Path("first.PYR"), 1)) +
                            Lines({"ERROR", "Invalid File Extension: .1k"}) +
                            Lines(Conversion_Log(last, Path("last.PYR"), 1)));
  EXPECT_EQ(result.Err, "orvane-cli: " + bad + ": Invalid File Extension: .1k\norvane-cli: " + bad +
                            ": layer extensions are matched exactly: .1K, as in " + Path("bad.1K") +
                            "\n");
  EXPECT_EQ(Read_Text(Path("first.PYR")), "\x19\x0a\x14\x1e\x28");
  // The same four values in reverse order have the same mean, 0x19, but the cells after it differ,
  // so the two pyramids cannot be mixed up unnoticed.
  EXPECT_EQ(Read_Text(Path("last.PYR")), "\x19\x28\x1e\x14\x0a");
}

TEST_F(Cli, UsageErrorsHelpAndVersion) {
  // The status tells the kinds of failure apart: 2 for words that cannot be understood, 1 for a
  // file that fails, 0 for success, help and version. After "--" the word --help is a file name
  // like any other, so load looks for that file and ends with 1 and not with the help text.
  const struct {
    std::vector<std::string> arguments;
    int status;
    // These are the beginnings of the two streams, since the usage text that follows is long. An
    // empty beginning stands for an empty stream.
    const char *out_starts, *err_starts;
  } cases[] = {
      {{}, 2, "", "orvane-cli: missing command\nUsage: "},
      {{"compress", "a.256"}, 2, "", "orvane-cli: unknown command 'compress'\nUsage: "},
      {{"convert"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"load"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"--help"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"--version"}, 0, "orvane-cli " ORVANE_VERSION "\n", ""},
      {{"convert", "--help"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"export", "a.PYR", "-h"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"verify", "--version", "a.PYR"}, 0, "orvane-cli " ORVANE_VERSION "\n", ""},
      {{"convert", "--"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"load", "--", "--help"},
       1,
       "",
       "orvane-cli: --help: File not found (No such file or directory)\n"},
      // Only the exact spellings are options: no abbreviation, "=" or run of
      // letters; any other word that looks like an option is named.
      {{"load", "--hel"}, 2, "", "orvane-cli: unrecognized option '--hel'\nUsage: "},
      {{"load", "--version=2"}, 2, "", "orvane-cli: unrecognized option '--version=2'\nUsage: "},
      {{"load", "-hh"}, 2, "", "orvane-cli: unrecognized option '-hh'\nUsage: "},
      {{"convert", "-x", "a.512"}, 2, "", "orvane-cli: unrecognized option '-x'\nUsage: "},
      {{"convert", "--quite", "a.512"},
       2,
       "",
       "orvane-cli: unrecognized option '--quite'\nUsage: "},
      // --quiet is recorded, not answered: the reading goes on.
      {{"-q", "--version"}, 0, "orvane-cli " ORVANE_VERSION "\n", ""},
      {{"--quiet"}, 2, "", "orvane-cli: missing command\nUsage: "},
      {{"load", "-q"}, 2, "", "orvane-cli: no file given\nUsage: "},
      {{"load", "-q", "--help"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"-q", "load", "--", "-q"},
       1,
       "",
       "orvane-cli: -q: File not found (No such file or directory)\n"},
      {{"export", "a.PYR", "1", "o.tif", "--compresion", "jpeg"},
       2,
       "",
       "orvane-cli: unrecognized option '--compresion'\nUsage: "},
      // Help and version win over any problem, but not as an option's value.
      {{"load", "--bogus", "--help"}, 0, "Usage: orvane-cli convert LAYER_FILE...\n", ""},
      {{"export", "a.PYR", "6", "o.tif", "--compression", "--help"},
       2,
       "",
       "orvane-cli: --compression must be deflate, none or jpeg, not '--help'\nUsage: "},
      {{"tiles", "a.PYR", "o.dzi", "--quality", "--version"},
       2,
       "",
       "orvane-cli: --quality must be a number from 1 to 100, not '--version'\nUsage: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Status, c.status);
    // Searching backwards from position 0 can find the text only at the very start, so this is a
    // test of the beginning, and a failure prints the whole stream.
    EXPECT_EQ(result.Out.rfind(c.out_starts, 0), 0u) << result.Out;
    EXPECT_EQ(result.Err.rfind(c.err_starts, 0), 0u) << result.Err;
    // Every string begins with the empty string, so the comparison above proves nothing for an
    // empty beginning; here the stream itself is required to be empty.
    if (*c.out_starts == '\0') {
      EXPECT_EQ(result.Out, "");
    }
    if (*c.err_starts == '\0') {
      EXPECT_EQ(result.Err, "");
    }
  }
}

// --quiet, before the command or among its words: no log and no report of
// the files on standard output; standard error and the exit status as they
// are without it.
TEST_F(Cli, QuietLeavesStandardOutputEmptyAndChangesNothingElse) {
  const std::string layer = Write_File("FACE.002", "\x0a\x14\x1e\x28");
  // These are the very bytes that converting FACE.002 writes to the same name in the first case,
  // so the later cases find the same pyramid whichever of the two wrote it.
  const std::string pyramid = Write_File("FACE.PYR", "\x19\x0a\x14\x1e\x28");
  // The first byte is 0x18, which is 24, while the mean of 10, 20, 30 and 40 is 25. The size is
  // right, so the file loads, and verify is what finds the damage.
  const std::string damaged = Write_File("damaged.PYR", "\x18\x0a\x14\x1e\x28");
  const std::string short_file = Write_File("short.PYR", "\x01\x02");
  // The cases take in success, failure and a run with both. Layer 3 is asked of a pyramid that
  // ends at layer 1, and photo.png need not exist, since its extension alone fails it.
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"convert", layer}, 0},
      {{"convert", Path("missing.256")}, 1},
      {{"convert", Path("photo.png")}, 1},
      {{"load", pyramid, Path("missing.PYR")}, 1},
      {{"verify", pyramid}, 0},
      {{"verify", damaged, short_file}, 1},
      {{"export", pyramid, "1", Path("out.png")}, 0},
      {{"export", pyramid, "3", Path("out.png")}, 1},
      {{"tiles", pyramid, Path("web/out.dzi")}, 0},
      {{"page", Path("site")}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // The run without the option sets the standard for the three that follow. They run on the same
    // files and write their output again over what is there, so a command has to give the same
    // result when it is repeated.
    const Cli_Result loud = Run(c.arguments);
    EXPECT_EQ(loud.Status, c.status);
    // A successful run must have something to print; otherwise the empty output of the quiet runs
    // would show nothing about the option.
    if (c.status == 0) {
      EXPECT_NE(loud.Out, "");
    }
    // The option is put before the command, right after it and at the very end. The second place
    // needs the list to hold at least the command word, as each case does.
    std::vector<std::string> first = c.arguments, within = c.arguments, last = c.arguments;
    first.insert(first.begin(), "-q");
    within.insert(within.begin() + 1, "--quiet");
    last.push_back("-q");
    for (const auto& arguments : {first, within, last}) {
      SCOPED_TRACE(testing::PrintToString(arguments));
      const Cli_Result quiet = Run(arguments);
      EXPECT_EQ(quiet.Status, c.status);
      EXPECT_EQ(quiet.Out, "");
      EXPECT_EQ(quiet.Err, loud.Err);
    }
  }
}

// A name that holds a control character is shown in the shell's $'...' form
// in every line of both streams, so that it neither splits a line nor acts on
// the terminal; the line that names a command to type has it so too.
TEST_F(Cli, NamesWithControlCharactersAreShownInTheShellsQuoting) {
  // The name holds a line feed, which would split a line, and an escape character followed by
  // [31m, which a terminal would take as a change of colour.
  const std::string odd = Path("a\nb\x1b[31m");
  // Builds the expected form of such a name: the line feed is written as \n and the escape
  // character as its octal code \033, all within $'...'. The ending goes inside the quotes, so the
  // name stays one word for the shell. Folder must end with its slash, as none is added here.
  const auto shown = [&](const std::string& Ending) {
    return "$'" + Folder + "a\\nb\\033[31m" + Ending + "'";
  };
  Write_File("a\nb\x1b[31m.002", "\x0a\x14\x1e\x28");
  Write_File("a\nb\x1b[31m.PYR", "\x19\x0a\x14\x1e\x28");
  const std::string not_found = "File not found (No such file or directory)";
  // In the case of the picture the name appears three times: in the report, in the hint and in the
  // command to type. The extension in the report has no control character and so stays unquoted.
  const struct {
    std::vector<std::string> arguments;
    std::string out, err;
  } cases[] = {
      {{"convert", odd + ".002"}, Lines(Conversion_Log(shown(".002"), shown(".PYR"), 1)), ""},
      {{"verify", odd + ".PYR"},
       Lines(Loading_Log(shown(".PYR"), 1)) + shown(".PYR") + ": OK\n",
       ""},
      {{"load", odd + ".16K"}, "", "orvane-cli: " + shown(".16K") + ": " + not_found + "\n"},
      {{"convert", odd + ".png"},
       Lines({"ERROR", "Invalid File Extension: .png"}),
       "orvane-cli: " + shown(".png") + ": Invalid File Extension: .png\norvane-cli: " +
           shown(".png") + " is a picture: make a layer file of it with orvane-cli import " +
           shown(".png") + " LAYER_FILE\n"},
      {{"export", odd + ".PYR", "0", odd + ".pgm"},
       Lines(Loading_Log(shown(".PYR"), 1)) + "File Saved (" + shown(".pgm") + ")\n",
       ""},
      {{"page", odd + "/site"},
       "File Saved (" + shown("/site/openseadragon") + ")\nFile Saved (" +
           shown("/site/pyramid-page") + ")\nFile Saved (" + shown("/site/pyramid.html") + ")\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Out, c.out);
    EXPECT_EQ(result.Err, c.err);
  }
}

// A failed allocation outside the design's guarded steps is named in words,
// not by the library's name for it: here a picture that claims 32768 x 32768
// 16-bit colour cells, interlaced, under a limit of 1 GB.
TEST_F(Cli, AnAllocationFailureIsNotEnoughMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  // PNG stores its numbers with the highest byte first: 32768, or 0x8000, becomes 00 00 80 00. The
  // cast keeps the lowest eight bits after each shift. The counter must be signed, because the
  // loop ends when it drops from 0 to -8.
  const auto big_endian = [](std::uint32_t Value) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(Value >> shift);
    return bytes;
  };
  // Builds one PNG chunk: the length, the type, the data and a checksum. The length counts the
  // data alone, while the checksum covers the type and the data; a chunk with a wrong checksum
  // could be turned down as damaged before any memory is asked for.
  const auto chunk = [&](const std::string& Type, const std::string& Data) {
    const std::string body = Type + Data;
    return big_endian(static_cast<std::uint32_t>(Data.size())) + body +
           big_endian(static_cast<std::uint32_t>(crc32(
               0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  // A few zero bytes make a valid compressed stream, far shorter than the picture claims. The
  // header alone has to bring about the large allocation: 32768 x 32768 cells of three 16-bit
  // values are 6442450944 bytes, six times the limit.
  std::string zeros(16, '\0');
  // The size goes in as the room available, an upper bound for the packed data, and compress
  // replaces it with the length really used. The string is cut to that length afterwards, so that
  // no unused bytes get into the chunk.
  uLongf packed_size = compressBound(zeros.size());
  std::string packed(packed_size, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                     reinterpret_cast<const Bytef*>(zeros.data()), zeros.size()),
            Z_OK);
  packed.resize(packed_size);
  // The length must be given, because the text starts with a zero byte and would otherwise be
  // taken as empty.
  const std::string side("\0\0\x80\0", 4);  // 32768
  const std::string png =
      Write_File("claims.png", "\x89PNG\r\n\x1a\n" +
                                   chunk("IHDR", side + side + std::string("\x10\x02\0\0\x01", 5)) +
                                   chunk("IDAT", packed) + chunk("IEND", ""));
  const Cli_Result result = Run({"import", png, Path("out.32K")}, rlim_t{1} << 30);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "orvane-cli: " + png + ": Not enough memory\n");
}

// info tells each layer of a pyramid file by its size alone: a sparse
// layer 14 file of 341 MB is told under a limit of 256 MB that no load fits
// in. A file that is no whole pyramid fails as load fails, with its hint.
TEST_F(Cli, InfoTellsTheLayersOfEachPyramidFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string small = Write_File("small.PYR", "\x19\x0a\x14\x1e\x28");
  const std::string big = Path("big.PYR");
  // resize_file needs an existing file, so an empty one is written first; growing it takes hardly
  // any room on the disk. The size is that of the layers 0 to 14 together: (4^15 - 1) / 3 =
  // 357913941 bytes.
  std::filesystem::resize_file(Write_File("big.PYR", ""), 357913941);
  const std::string layer = Write_File("x.256", "abc");
  const std::string odd = Write_File("say \"\\\n\xe9.PYR", "\x01");
  const std::string odd_json = "say \\\"\\\\\\n\\ufffd.PYR";
  const std::string header = "  layer   side  first byte       bytes\n";
  // The first byte of a layer is the sum of the sizes of the layers before it: layer 3 starts at 1
  // + 4 + 16 = 21. Each row is 39 characters long with its line feed, so the first 78 characters
  // are the two rows of the small pyramid.
  const std::string big_rows =
      "      0      1           0           1\n"
      "      1      2           1           4\n"
      "      2      4           5          16\n"
      "      3      8          21          64\n"
      "      4     16          85         256\n"
      "      5     32         341        1024\n"
      "      6     64        1365        4096\n"
      "      7    128        5461       16384\n"
      "      8    256       21845       65536\n"
      "      9    512       87381      262144\n"
      "     10   1024      349525     1048576\n"
      "     11   2048     1398101     4194304\n"
      "     12   4096     5592405    16777216\n"
      "     13   8192    22369621    67108864\n"
      "     14  16384    89478485   268435456\n";
  const std::string small_json =
      "{\"file\": \"" + small +
      "\", \"bytes\": 5, \"finest_layer\": 1, \"finest_side\": 2, \"layers\": [{\"layer\": 0, "
      "\"side\": 1, \"first_byte\": 0, \"bytes\": 1}, {\"layer\": 1, \"side\": 2, \"first_byte\": "
      "1, "
      "\"bytes\": 4}]}";
  const std::string not_found = ": File not found (No such file or directory)\n";
  // With --json a file that fails is left out of the array and told on standard error, so the
  // output stays valid JSON; when no file is left it is the empty array. The -q of the second case
  // does not silence info, whose table is its result and not a log.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"info", small},
       0,
       small + ": 5 bytes, finest layer 1, side 2\n" + header + big_rows.substr(0, 78),
       ""},
      {{"info", big, "-q"},
       0,
       big + ": 357913941 bytes, finest layer 14, side 16384\n" + header + big_rows,
       ""},
      {{"info", "--json", small}, 0, "[\n  " + small_json + "\n]\n", ""},
      {{"info", odd, "--json"},
       0,
       "[\n  {\"file\": \"" + Folder + odd_json +
           "\", \"bytes\": 1, \"finest_layer\": 0, \"finest_side\": 1, \"layers\": [{\"layer\": 0, "
           "\"side\": 1, \"first_byte\": 0, \"bytes\": 1}]}\n]\n",
       ""},
      {{"info", "--json", Path("missing.PYR"), small, layer},
       1,
       "[\n  " + small_json + "\n]\n",
       "orvane-cli: " + Path("missing.PYR") + not_found + "orvane-cli: " + layer +
           ": Invalid Pyramid File Size (3 bytes)\norvane-cli: " + layer +
           " is a layer file: convert it first (orvane-cli convert " + layer + " writes " +
           Path("x.PYR") + "), then info that pyramid\n"},
      {{"info", "--json", Path("missing.PYR")},
       1,
       "[]\n",
       "orvane-cli: " + Path("missing.PYR") + not_found},
      {{"info", Folder},
       1,
       "",
       "orvane-cli: " + Folder + ": File access denied (Is a directory)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // Every case runs under the limit of 256 MB, which the 341 MB of big.PYR exceed, so info
    // cannot have read that file into memory as a whole.
    const Cli_Result result = Run(c.arguments, rlim_t{256} << 20);
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Out, c.out);
    EXPECT_EQ(result.Err, c.err);
  }
  // The same limit leaves no room for the load.
  EXPECT_EQ(Run({"load", big}, rlim_t{256} << 20).Out,
            Lines({"ERROR", "Could Not Allocate Pyramid (357913941 bytes)",
                   "File Loaded (" + big + ")"}));
}

// "--" ends the options: a file whose name begins with a dash is converted.
TEST_F(Cli, TheEndOfTheOptionsLetsANameBeginWithADash) {
  Write_File("-x.002", std::string("\x0a\x14\x1e\x28", 4));
  // The name is given without its folder, as it has to begin with the dash itself. That works
  // because the program runs in the test's folder, where the pyramid is then found; the log shows
  // both names just as short.
  const Cli_Result result = Run({"convert", "--", "-x.002"});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, Lines(Conversion_Log("-x.002", "-x.PYR", 1)));
  EXPECT_EQ(Read_Text(Path("-x.PYR")), "\x19\x0a\x14\x1e\x28");
}

// Lines that never reached standard output make the run a failure, named by
// the reason the write failed, not by a later failure's.
TEST_F(Cli, AFailedWriteOrCloseOfStandardOutputIsAFailure) {
  const std::string input = Write_File("FACE.002", "\x0a\x14\x1e\x28");
  const std::string missing = Path("missing.PYR");
  const std::string missing_err =
      "orvane-cli: " + missing + ": File not found (No such file or directory)\n";
  // The order of the cases matters: the first one converts and so makes the FACE.PYR that the load
  // and verify cases read. Where a file is missing as well, its line comes first, and the line
  // about standard output must still give the reason of the failed write and not that of the
  // missing file.
  const struct {
    const char* output;  // nullptr: standard output closed
    std::vector<std::string> arguments;
    std::string err_before, reason;
  } cases[] = {
      {"/dev/full", {"convert", input}, "", "No space left on device"},
      {nullptr, {"convert", input}, "", "Bad file descriptor"},
      {"/dev/full", {"load", Path("FACE.PYR"), missing}, missing_err, "No space left on device"},
      {"/dev/full", {"verify", Path("FACE.PYR"), missing}, missing_err, "No space left on device"},
      {"/dev/full", {"--help"}, "", "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments) + (c.output ? c.output : " closed"));
    const std::string err = Path("stderr.txt");
    std::vector<std::string> words = {ORVANE_CLI};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // The program is started by hand here because standard output has to be a full device or
    // closed. The child sets up its streams and then becomes the program; 127 marks a failure of
    // that setup, which cannot be taken for the expected 1.
    const int status = Run_In_Child([&] {
      std::vector<char*> argv;
      // The pointers lead into the strings of the list above, which must not change until execv
      // has taken them over. execv finds the end of the arguments by the null pointer added after
      // the loop.
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      // Standard error is set up before standard output is closed. The other way round, open would
      // take the lowest free number, 1, and the error file would become the program's standard
      // output.
      if (dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) < 0) return 127;
      if (c.output ? dup2(open(c.output, O_WRONLY), 1) < 0 : close(1) != 0) return 127;
      // On success this call does not return, as the program takes the place of the child;
      // reaching the next line means that it could not be started.
      execv(ORVANE_CLI, argv.data());
      return 127;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Read_Text(err), c.err_before + "orvane-cli: standard output: " + c.reason + "\n");
    // The failure concerns the printed lines alone: the pyramid is written in full even when its
    // log is lost.
    EXPECT_EQ(Read_Text(Path("FACE.PYR")), "\x19\x0a\x14\x1e\x28");
  }
}

// --- export and verify ---

class Cli_Export : public Cli {
protected:
  // A 128 x 128 layer of noise, converted: Layer holds its cells, Pyramid the
  // pyramid file's name.
  void SetUp() override {
    // The base class has to prepare the test first, since writing the layer file and running the
    // program depend on it. If the conversion fails, the assertion ends the setup and the test's
    // body is not run.
    Cli::SetUp();
    Layer = Noise(128 * 128, 12);
    ASSERT_EQ(Run({"convert", Write_File("noise.128", Layer)}).Status, 0);
    Pyramid = Path("noise.PYR");
  }
  std::string Layer, Pyramid;
};

TEST_F(Cli_Export, TheFinestLayerComesOutAsTheLayerFileWasAndACoarseOneInRasterOrder) {
  const std::string pyramid_bytes = Read_Text(Pyramid);
  // Layer 7 must equal the layer file byte for byte. Layer 4 is put into rows by the test's own
  // helper from the bytes of the pyramid file, and layer 0 is simply the first byte of that file.
  const struct {
    const char* layer;
    std::string cells;
  } cases[] = {
      {"7", Layer}, {"4", Raster_Layer(pyramid_bytes, 4)}, {"0", pyramid_bytes.substr(0, 1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    // The side is two to the power of the layer number: layer 4 has 16 x 16 cells, so its PGM
    // header reads P5, 16 16 and 255.
    const std::uint32_t side = 1u << std::stoi(c.layer);
    const std::string pgm = Path("out.pgm"), png = Path("out.png");
    for (const std::string& output : {pgm, png}) {
      const Cli_Result result = Run({"export", Pyramid, c.layer, output});
      EXPECT_EQ(result.Status, 0);
      // The log is that of loading the whole pyramid with its finest layer 7, whichever layer is
      // exported; one line for the saved picture follows it.
      EXPECT_EQ(result.Out, Lines(Loading_Log(Pyramid, 7)) + "File Saved (" + output + ")\n");
      EXPECT_EQ(result.Err, "");
    }
    const std::string header =
        "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    EXPECT_EQ(Read_Text(pgm), header + c.cells);
    // The PNG is checked twice: first its form, then its size and cells after decoding. A picture
    // can decode well and still break a rule of the format.
    EXPECT_EQ(Strict_Png_Faults(Read_Text(png)), "");
    const Picture picture = Decode_Png(png);
    EXPECT_EQ(picture.Width, side);
    EXPECT_EQ(picture.Height, side);
    EXPECT_EQ(picture.Cells, c.cells);
  }
}

// The ending picks the format in any case.
TEST_F(Cli_Export, OutputEndingsAreMatchedInAnyCase) {
  for (const std::string name : {"OUT.PGM", "out.Pgm", "OUT.PNG", "out.pNg"}) {
    SCOPED_TRACE(name);
    const Cli_Result result = Run({"export", Pyramid, "0", Path(name)});
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Among the four names the last letter is enough to tell the formats apart. Layer 0 is one
    // cell, so a PGM file starts with P5, a line feed and the width 1, while a PNG starts with its
    // signature.
    const bool pgm = name.back() == 'M' || name.back() == 'm';
    EXPECT_EQ(Read_Text(Path(name)).substr(0, 4), pgm ? std::string("P5\n1") : "\x89PNG");
  }
}

// ImageMagick, as a user would read the pictures; the test needs the real
// program, not whatever else answers to the name.
TEST_F(Cli_Export, ImageMagickReadsBothPicturesAsTheLayer) {
  std::FILE* version = popen("convert -version 2>/dev/null", "r");
  char line[200] = "";
  if (version == nullptr || std::fgets(line, sizeof line, version) == nullptr) line[0] = '\0';
  if (version != nullptr) pclose(version);
  // The text must stand at the very start of the first line. When the program is absent or prints
  // nothing, the line is empty, the search fails and the test is skipped.
  if (std::string(line).find("Version: ImageMagick") != 0)
    GTEST_SKIP() << "ImageMagick's convert is not installed (apt-get install imagemagick)";
  for (const std::string name : {"out.png", "out.pgm"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run({"export", Pyramid, "7", Path(name)}).Status, 0);
    // The prefix gray: with a depth of 8 makes the program write one bare byte for each cell
    // without a header, so the result can be compared directly with the layer. The quotes keep the
    // names whole for the shell.
    const std::string command =
        "convert '" + Path(name) + "' -depth 8 'gray:" + Path("decoded.raw") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(Read_Text(Path("decoded.raw")), Layer);
  }
}

TEST_F(Cli_Export, UsageErrorsNameTheProblem) {
  const std::string Export_Usage =
      "export takes PYRAMID_FILE LAYER OUTPUT [--compression deflate|none|jpeg] [--quality N]";
  // A layer 13 pyramid of 89 MB, with no room taken on the disk.
  const std::string big = Path("big.PYR");
  std::filesystem::resize_file(Write_File("big.PYR", ""), 89478485);
  // The word -1 begins with a dash but is told as a bad LAYER and not as an unknown option. A
  // number followed by other characters, such as 7x, is refused as a whole and not read as 7.
  const struct {
    std::vector<std::string> arguments;
    std::string out, problem;
  } cases[] = {
      {{"export", Pyramid, "7"}, "", Export_Usage},
      {{"export", Pyramid, "7", "a.png", "b.png"}, "", Export_Usage},
      {{"export", Pyramid, "seven", "a.png"},
       "",
       "LAYER must be a number from 0 to 15, not 'seven'"},
      {{"export", Pyramid, "16", "a.png"}, "", "LAYER must be a number from 0 to 15, not '16'"},
      {{"export", Pyramid, "-1", "a.png"}, "", "LAYER must be a number from 0 to 15, not '-1'"},
      {{"export", Pyramid, "7x", "a.png"}, "", "LAYER must be a number from 0 to 15, not '7x'"},
      {{"export", Pyramid, "7", "a.jpg"},
       "",
       "OUTPUT must end in .png, .pgm, .tif or .tiff: 'a.jpg'"},
      {{"export", Pyramid, "7", "a.pn"},
       "",
       "OUTPUT must end in .png, .pgm, .tif or .tiff: 'a.pn'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Expect_Usage_Error(Run(c.arguments), c.problem, c.out);
  }
  // The cases name their output without a folder, so a picture written despite the error would lie
  // in the test's folder, where the program runs.
  EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
}

// A layer that the pyramid lacks is no usage error: the words were read, the
// file does not fit them. One line, exit 1; the size tells the layers, so no
// load is started.
TEST_F(Cli_Export, ALayerThePyramidLacksFailsInOneLine) {
  const std::string big = Path("big.PYR");
  // The layers 0 to 13 together have (4^14 - 1) / 3 = 89478485 bytes, so 14 is the first layer
  // that this pyramid lacks.
  std::filesystem::resize_file(Write_File("big.PYR", ""), 89478485);
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"export", Pyramid, "8", Path("a.png")}, Pyramid + " has layers 0 to 7, not layer 8"},
      {{"export", big, "14", Path("a.png")}, big + " has layers 0 to 13, not layer 14"},
      {{"export", Pyramid, "15", Path("a.tif"), "--compression", "none"},
       Pyramid + " has layers 0 to 7, not layer 15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Cli_Result result = Run(c.arguments);
    EXPECT_EQ(result.Status, 1);
    // A started load would have printed its log; the empty output shows that the layer was refused
    // before that.
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "orvane-cli: " + c.err + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("a.tif")));
}

// A failed export leaves the old picture as it was and no temporary file; a
// pyramid that does not load fails as the load command does.
TEST_F(Cli_Export, FailuresLeaveTheOldPicture) {
  const std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  // The 128 x 128 cells alone fill 16384 bytes, the whole disk, and the PGM header needs 15 more.
  // The PNG gains little from compression, since the cells are noise, and the old picture takes up
  // room as well.
  const TSmall_Disk small_disk(disk, "16k");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  const std::string old_picture = "an old picture";
  for (const std::string name : {"disk/old.pgm", "disk/old.png"}) {
    SCOPED_TRACE(name);
    Write_File(name, old_picture);
    const Cli_Result result = Run({"export", Pyramid, "7", Path(name)});
    EXPECT_EQ(result.Status, 1);
    // The loading log is there in full, since the pyramid loads well and the failure comes only
    // when the picture is written.
    EXPECT_EQ(result.Out, Lines(Loading_Log(Pyramid, 7)));
    EXPECT_EQ(result.Err, "orvane-cli: " + Path(name) + ": Disk full (No space left on device)\n");
    EXPECT_EQ(Read_Text(Path(name)), old_picture);
    // The old picture is removed so that anything still on the disk must be a leftover of the
    // export. It also gives back the room for the next case.
    std::filesystem::remove(Path(name));
    EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a temporary file was left";
  }
  const Cli_Result missing_folder = Run({"export", Pyramid, "7", Path("none/out.png")});
  EXPECT_EQ(missing_folder.Status, 1);
  EXPECT_EQ(missing_folder.Err, "orvane-cli: " + Path("none/out.png") +
                                    ": File not found (No such file or directory)\n");

  const std::string short_file = Write_File("short.PYR", "\x01\x02");
  const Cli_Result not_whole = Run({"export", short_file, "0", Path("out.png")});
  EXPECT_EQ(not_whole.Status, 1);
  EXPECT_EQ(not_whole.Out, Lines({"ERROR", "Invalid Pyramid File Size (2 bytes)"}));
  EXPECT_EQ(not_whole.Err, "orvane-cli: " + short_file + ": Invalid Pyramid File Size (2 bytes)\n");
  EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
}

// As cp does, export refuses to write over its own pyramid, by whatever name:
// a hard link, or a symbolic link whose target the picture would replace.
TEST_F(Cli_Export, AnOutputThatIsThePyramidItselfIsRefused) {
  const std::string pyramid_bytes = Read_Text(Pyramid);
  // The count of hard links is 2 in both cases: the first adds a second name to the pyramid, and
  // that name is still there in the second, whose symbolic link adds none. Turning the cases round
  // would change the expected counts.
  const struct {
    std::string output;
    int (*make)(const char* target, const char* name);
    std::uintmax_t links;
  } cases[] = {{Path("same.pgm"), link, 2}, {Path("same.png"), symlink, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    ASSERT_EQ(c.make(Pyramid.c_str(), c.output.c_str()), 0);
    const Cli_Result result = Run({"export", Pyramid, "2", c.output});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err,
              "orvane-cli: '" + Pyramid + "' and '" + c.output + "' are the same file\n");
    EXPECT_EQ(Read_Text(Pyramid), pyramid_bytes);
    // Replacing the output by a new file would lower this count to 1 in the first case, even
    // though the bytes under the pyramid's own name stayed the same.
    EXPECT_EQ(std::filesystem::hard_link_count(Pyramid), c.links);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path("same.png")));
}

// An export that takes more than a second (here its output is held by a
// lease for that long) shows no progress when standard error is a file.
TEST_F(Cli_Export, NoProgressWhenStandardErrorIsNotATerminal) {
  // A lease can be taken only on a file that exists, so the output is written before the export
  // runs.
  Write_File("held.pgm", "an old picture");
  const int folder = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A read lease is broken when another process opens the file for writing, and that process has
  // to wait until the lease is let go. Holding it for 1300 ms makes the export last longer than a
  // second.
  TLease_Holder holder(folder, "held.pgm", F_RDLCK, std::chrono::milliseconds(1300));
  close(folder);
  if (!holder.Held) GTEST_SKIP() << "no lease can be taken here (fcntl F_SETLEASE)";
  const Cli_Result result = Run({"export", Pyramid, "7", Path("held.pgm")});
  // This result shows that the export really ran into the lease. Without it, a run that was over
  // at once would print no progress either, and the test would prove nothing.
  EXPECT_EQ(holder.Wait(), 0) << "the lease was not broken and let go";
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Out, Lines(Loading_Log(Pyramid, 7)) + "File Saved (" + Path("held.pgm") + ")\n");
}

TEST_F(Cli_Export, VerifyPassesAConvertedPyramidAndFindsAFlippedByte) {
  // A damaged coarse cell is named itself; one of the finest layer, which
  // has no children, as its parent.
  const auto damaged = [&](TCell_Place Place) {
    std::string bytes = Read_Text(Pyramid);
    Damage_Cell(reinterpret_cast<std::uint8_t*>(bytes.data()), Place);
    return bytes;
  };
  // Reads the damaged file back and lets the helper put the cell into words, so the expected text
  // carries the values that the file really holds.
  const auto named = [&](const std::string& File, TCell_Place Place) {
    const std::string bytes = Read_Text(File);
    return Name_Cell(reinterpret_cast<const std::uint8_t*>(bytes.data()), Place).Text();
  };
  const std::string coarse = Write_File("coarse.PYR", damaged({3, 5, 2}));
  const std::string finest = Write_File("finest.PYR", damaged({7, 127, 64}));
  const std::string coarse_bad = named(coarse, {3, 5, 2});
  // Four cells of one layer share a parent in the layer above, found by halving both positions:
  // 127 and 64 in layer 7 lead to 63 and 32 in layer 6.
  const std::string finest_bad = named(finest, {6, 63, 32});

  const Cli_Result good = Run({"verify", Pyramid});
  EXPECT_EQ(good.Status, 0);
  EXPECT_EQ(good.Out, Lines(Loading_Log(Pyramid, 7)) + Pyramid + ": OK\n");
  EXPECT_EQ(good.Err, "");

  const std::string short_file = Write_File("short.PYR", "\x01\x02");
  // A good pyramid stands between the two damaged ones and an unreadable size comes last, so the
  // run has to go on after each failure, and one good file does not bring the exit status back to
  // 0.
  const Cli_Result all = Run({"verify", coarse, Pyramid, finest, short_file});
  EXPECT_EQ(all.Status, 1);
  // A bad cell is told on both streams, on standard output after the log of its file and on
  // standard error with the program's name in front. The short file never loads, so it has only
  // the two report lines here and no verdict of its own.
  EXPECT_EQ(all.Out, Lines(Loading_Log(coarse, 7)) + coarse + ": " + coarse_bad + "\n" +
                         Lines(Loading_Log(Pyramid, 7)) + Pyramid + ": OK\n" +
                         Lines(Loading_Log(finest, 7)) + finest + ": " + finest_bad + "\n" +
                         Lines({"ERROR", "Invalid Pyramid File Size (2 bytes)"}));
  EXPECT_EQ(all.Err, "orvane-cli: " + coarse + ": " + coarse_bad + "\n" + "orvane-cli: " + finest +
                         ": " + finest_bad + "\n" + "orvane-cli: " + short_file +
                         ": Invalid Pyramid File Size (2 bytes)\n");
}

}  // namespace
