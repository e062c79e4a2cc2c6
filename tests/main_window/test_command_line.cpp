// The desktop program's command line, as parsed once Qt has taken its own
// options out.
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

using TAction = TCommand_Line::TAction;

TEST(Command_Line, AtMostOneFileAndOnlyHelpAndVersionAsOptions) {
  const struct {
    std::vector<std::string> arguments;
    TAction action;
    std::string file, problem;
  } cases[] = {
      {{}, TAction::Start, "", ""},
      {{"face.256"}, TAction::Start, "face.256", ""},
      {{"--help"}, TAction::Help, "", ""},
      {{"-h"}, TAction::Help, "", ""},
      {{"--version"}, TAction::Version, "", ""},
      // Help wins wherever it stands, even after a problem.
      {{"a.PYR", "b.PYR", "--help"}, TAction::Help, "", ""},
      {{"--bogus", "--version"}, TAction::Version, "", ""},
      {{"--bogus"}, TAction::Usage_Error, "", "unknown option '--bogus'"},
      {{"-x", "face.256"}, TAction::Usage_Error, "", "unknown option '-x'"},
      {{"a.PYR", "b.PYR"}, TAction::Usage_Error, "", "only one FILE can be opened"},
      {{""}, TAction::Usage_Error, "", "FILE must not be empty"},
      // After "--" every word is a file, options' names too; "-" is a file.
      {{"--", "--help"}, TAction::Start, "--help", ""},
      {{"--", "-x"}, TAction::Start, "-x", ""},
      {{"-"}, TAction::Start, "-", ""},
      // Only the exact spellings are options: no abbreviation, "=" or run of letters.
      {{"--hel"}, TAction::Usage_Error, "", "unknown option '--hel'"},
      {{"--vers", "a.PYR"}, TAction::Usage_Error, "", "unknown option '--vers'"},
      {{"--help=1"}, TAction::Usage_Error, "", "unknown option '--help=1'"},
      {{"-hh"}, TAction::Usage_Error, "", "unknown option '-hh'"},
      {{"a.PYR", "-x", "--version"}, TAction::Version, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const TCommand_Line line = Parse_Command_Line(c.arguments);
    EXPECT_EQ(line.Action, c.action);
    EXPECT_EQ(line.File, c.file);
    EXPECT_EQ(line.Problem, c.problem);
  }
}

}  // namespace
