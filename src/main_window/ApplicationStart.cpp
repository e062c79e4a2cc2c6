#include "ApplicationStart.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// What Qt reported while the application was being made: its platform
// plugin says why it cannot reach the display in a warning before the fatal
// message that would abort the program.
std::string First_Report;

void Report_Start_Failure(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  const std::string text = Message.toStdString();
  if (First_Report.empty()) First_Report = text.substr(0, text.find('\n'));
  if (Type != QtFatalMsg) return;
  const bool no_display =
      std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
  std::fprintf(stderr, "orvane: cannot open a window: %s%s\n",
               no_display ? "no display (DISPLAY is not set)" : First_Report.c_str(),
               no_display ? "; run it under xvfb-run, or use orvane-cli" : "");
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

TApplication_Start::TApplication_Start(int argc, char** argv) {
  char** end = argv + argc;
  char** stop =
      std::find_if(argv + 1, end, [](const char* Word) { return std::string_view(Word) == "--"; });
  Qt_Argv.assign(argv, stop);
  Qt_Argc = static_cast<int>(Qt_Argv.size());
  Qt_Argv.push_back(nullptr);
  const QtMessageHandler previous = qInstallMessageHandler(Report_Start_Failure);
  Guarded = std::make_unique<TGuarded_Application>(Qt_Argc, Qt_Argv.data());
  qInstallMessageHandler(previous);
  First_Report.clear();
  Own_Words.assign(Qt_Argv.begin() + 1, Qt_Argv.begin() + Qt_Argc);
  Own_Words.insert(Own_Words.end(), stop, end);
}

TApplication_Start::~TApplication_Start() = default;
