/*
 * Turns the argument words into one decision (start, help, version or usage error) and holds the
 * texts that go with the last three. The parser goes through the split words once, and its result
 * carries either a file or the first problem, not both.
 */
#include "CommandLine.h"

#include "OptionWords.h"

const char* const Orvane_Usage = "Usage: orvane [FILE]\n";

TCommand_Line Parse_Command_Line(const std::vector<std::string>& Arguments) {
  using TAction = TCommand_Line::TAction;
  using TKind = TOption_Word::TKind;
  // Compared with word.Option, so the order has to stay that of the entries in names.
  enum { Help, Version };
  static const std::vector<TOption_Name> names = {{"help", 'h', false}, {"version", 0, false}};
  // The first problem in the order of the words, unless help or version follow it.
  TCommand_Line line;
  for (const TOption_Word& word : Read_Option_Words(Arguments, names)) {
    if (word.Kind == TKind::Option)
      return {word.Option == Help ? TAction::Help : TAction::Version, {}, {}};
    // After an error the loop only looks for help or version: "--bad --help" gives Help, while "a
    // b --bad" still reports the second FILE.
    if (line.Action == TAction::Usage_Error) continue;
    // An empty File means none was given, so an empty word is refused rather than stored.
    if (word.Kind == TKind::Other)
      line = {TAction::Usage_Error, {}, "unknown option '" + word.Text + "'"};
    else if (!line.File.empty())
      line = {TAction::Usage_Error, {}, "only one FILE can be opened"};
    else if (word.Text.empty())
      line = {TAction::Usage_Error, {}, "FILE must not be empty"};
    else
      line.File = word.Text;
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
