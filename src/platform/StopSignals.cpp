#include "StopSignals.h"

#include <signal.h>

#include <iterator>

#include "TemporaryName.h"

namespace {

volatile sig_atomic_t Asked_By = 0;  // the first signal that asked, or 0
bool Caught[std::size(Ending_Signals)];

void Ask_To_Stop(int Signal) {
  if (Asked_By == 0) Asked_By = Signal;
}

}  // namespace

TStop_Signals::TStop_Signals() {
  Asked_By = 0;
  for (std::size_t i = 0; i < std::size(Ending_Signals); ++i) {
    // One that the program ignores or handles itself is left as it is: a
    // background job of a shell, say, ignores SIGINT.
    Caught[i] = Left_To_Default(Ending_Signals[i]);
    if (!Caught[i]) continue;
    struct sigaction ask {};
    ask.sa_handler = Ask_To_Stop;
    sigemptyset(&ask.sa_mask);
    // No SA_RESTART: a read or write waiting on a slow device returns, and
    // the work sees the request sooner.
    sigaction(Ending_Signals[i], &ask, nullptr);
  }
}

TStop_Signals::~TStop_Signals() {
  for (std::size_t i = 0; i < std::size(Ending_Signals); ++i)
    if (Caught[i]) signal(Ending_Signals[i], SIG_DFL);
  if (Asked_By != 0) raise(Asked_By);
}

bool TStop_Signals::Stop_Asked() { return Asked_By != 0; }
