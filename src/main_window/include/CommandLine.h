#pragma once
// The desktop program's command line, `orvane [FILE]`: the file to open at
// start-up, or the help or version to print instead of starting.

#include <string>
#include <vector>

struct TCommand_Line {
  enum class TAction { Start, Help, Version, Usage_Error };
  TAction Action = TAction::Start;
  std::string File;     // Start: the file to open at start-up; empty for none
  std::string Problem;  // Usage_Error: what is wrong
};

// --help or --version anywhere before "--" wins; otherwise at most one FILE,
// and no other option.
TCommand_Line Parse_Command_Line(const std::vector<std::string>& Arguments);

// The texts printed for --help and --version, and after a usage error.
extern const char* const Orvane_Usage;
std::string Orvane_Help();
std::string Orvane_Version(const std::string& Version);
