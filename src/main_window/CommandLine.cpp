#include "CommandLine.h"

const char* const Orvane_Usage = "Usage: orvane [FILE]\n";

TCommand_Line Parse_Command_Line(const std::vector<std::string>& Arguments) {
  using TAction = TCommand_Line::TAction;
  bool options_end = false;
  for (const std::string& argument : Arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return {TAction::Help, {}, {}};
    if (argument == "--version") return {TAction::Version, {}, {}};
  }
  TCommand_Line line;
  for (const std::string& argument : Arguments) {
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return {TAction::Usage_Error, {}, "unknown option '" + argument + "'"};
    } else if (!line.File.empty()) {
      return {TAction::Usage_Error, {}, "only one FILE can be opened"};
    } else if (argument.empty()) {
      return {TAction::Usage_Error, {}, "FILE must not be empty"};
    } else {
      line.File = argument;
    }
  }
  return line;
}

std::string Orvane_Help() {
  return std::string(Orvane_Usage) +
         "\n"
         "Build averaging image pyramids of square 8-bit gray layer files and view\n"
         "their layers, in a window.\n"
         "\n"
         "With FILE, the window opens it at start-up as its File menu would: a file\n"
         "whose extension names a layer (.001, .002, ... .256, .512, .1K ... .32K)\n"
         "is converted into its .PYR pyramid file beside it, as Open Layer... does;\n"
         "any other file is loaded as a pyramid file, as Open Pyramid... does.\n"
         "\n"
         "Options:\n"
         "  -h, --help     print this help and exit\n"
         "      --version  print the version and exit\n"
         "\n"
         "The window also takes Qt's own options, such as -platform NAME.\n";
}

std::string Orvane_Version(const std::string& Version) { return "orvane " + Version + "\n"; }
