// Orvane: builds averaging pyramids of gray layer files and shows their layers.
#include <cstdio>
#include <string>
#include <vector>

#include "ApplicationStart.h"
#include "CommandLine.h"
#include "DefinePyramidUnit.h"
#include "GeneratePyramidUnit.h"
#include "OrvaneStartup.h"

namespace {

constexpr int Exit_Usage = 2;

TCommand_Line Parsed(int argc, char** argv) { return Parse_Command_Line({argv + 1, argv + argc}); }

}  // namespace

int main(int argc, char** argv) {
  // Help and version need no display, so they come before the application.
  const TCommand_Line early = Parsed(argc, argv);
  if (early.Action == TCommand_Line::TAction::Help) {
    std::fputs(Orvane_Help().c_str(), stdout);
    return 0;
  }
  if (early.Action == TCommand_Line::TAction::Version) {
    std::fputs(Orvane_Version(ORVANE_VERSION).c_str(), stdout);
    return 0;
  }

  Fill_Gray_Palette();  // before any window exists
  TApplication_Start start(argc, argv);
  // The application has taken Qt's own options (-platform and the like) out.
  const TCommand_Line line = Parse_Command_Line(start.Words());
  if (line.Action == TCommand_Line::TAction::Usage_Error) {
    std::fprintf(stderr, "orvane: %s\n%sTry 'orvane --help' for more.\n", line.Problem.c_str(),
                 Orvane_Usage);
    return Exit_Usage;
  }
  Start_Up_Application();
  // Closing the main window, the last one shown, ends the loop and the program.
  Form_Main->show();
  if (!line.File.empty()) Open_Once_Running(line.File);
  return start.Application().exec();
}
