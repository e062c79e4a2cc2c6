// orvane-cli: the conversion and the loading without a window, for batch work
// and for measuring. Standard output holds exactly the lines the main window's
// log would hold; each failed file also gets one line on standard error.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "LoggedCommands.h"

namespace {

constexpr int Exit_All_Done = 0;
constexpr int Exit_Some_Failed = 1;
constexpr int Exit_Usage = 2;

constexpr const char* Usage =
    "Usage: orvane-cli convert LAYER_FILE...\n"
    "       orvane-cli load PYRAMID_FILE...\n"
    "\n"
    "convert  turns each layer file into its .PYR pyramid file beside it\n"
    "load     reads each pyramid file back and checks its size\n"
    "\n"
    "Prints the log of each command on standard output; a file that fails is\n"
    "also named on standard error, and the next file is taken.\n"
    "Exit status: 0 all files done, 1 any file failed, 2 usage error.\n";

// The log of the running command is kept until the command ends: a report of
// an expected failure clears it, and only what remains is printed.
class TCli_Commands : public TLogged_Commands {
public:
  enum class TCommand { Convert, Load };

  // Runs one command on one file and prints its log; false when it failed.
  bool Run(TCommand Command, const std::string& FileName) {
    std::string failure;
    try {
      if (Command == TCommand::Convert)
        Generate_Pyramid(FileName);
      else
        Load_Pyramid(FileName);
      if (!View_Visible) failure = Reported_Message();
    } catch (const std::exception& error) {
      failure = error.what();
    }
    for (const std::string& line : Log) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (View_Visible) return true;
    std::fprintf(stderr, "orvane-cli: %s: %s\n", FileName.c_str(), failure.c_str());
    return false;
  }

private:
  // A report leaves "ERROR" and its message at the head of the log.
  std::string Reported_Message() const {
    return Log.size() >= 2 && Log[0] == "ERROR" ? Log[1] : std::string();
  }
};

int Usage_Error(const char* Problem) {
  std::fprintf(stderr, "orvane-cli: %s\n%s", Problem, Usage);
  return Exit_Usage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage_Error("missing command");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h") {
    std::printf("%s", Usage);
    return Exit_All_Done;
  }
  if (command == "--version") {
    std::printf("orvane-cli %s\n", ORVANE_VERSION);
    return Exit_All_Done;
  }
  TCli_Commands::TCommand which;
  if (command == "convert")
    which = TCli_Commands::TCommand::Convert;
  else if (command == "load")
    which = TCli_Commands::TCommand::Load;
  else
    return Usage_Error(("unknown command '" + std::string(command) + "'").c_str());
  if (argc < 3) return Usage_Error("no file given");

  TCli_Commands commands;
  bool all_done = true;
  for (int i = 2; i < argc; ++i) all_done = commands.Run(which, argv[i]) && all_done;
  return all_done ? Exit_All_Done : Exit_Some_Failed;
}
