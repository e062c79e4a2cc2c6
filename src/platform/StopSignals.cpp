#include "StopSignals.h"

#include <signal.h>

#include <atomic>
#include <stdexcept>

#include "SignalPolicy.h"

namespace {

// The first signal that asked, or 0: stored by a handler, read by the
// workers, so an atomic that needs no lock (a lock could be held by the very
// thread the handler interrupts).
std::atomic<int> Asked_By{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool Caught[NSIG];

void Ask_To_Stop(int Signal) {
  int none = 0;
  Asked_By.compare_exchange_strong(none, Signal);
}

}  // namespace

TStop_Signals::TStop_Signals() {
  Asked_By = 0;
  Ready_Signals_For_Saving();
  for (int s = 1; s < NSIG; ++s) {
    // A fault cannot wait for the work to see a flag: the faulting step
    // would only run again.
    Caught[s] = Caught_While_Saving(s) && !Is_Fault_Signal(s);
    if (!Caught[s]) continue;
    struct sigaction ask {};
    ask.sa_handler = Ask_To_Stop;
    sigemptyset(&ask.sa_mask);
    // No SA_RESTART: a read or write waiting on a slow device returns, and
    // the work sees the request sooner.
    sigaction(s, &ask, nullptr);
  }
}

TStop_Signals::~TStop_Signals() {
  for (int s = 1; s < NSIG; ++s)
    if (Caught[s]) signal(s, SIG_DFL);
  if (Asked_By != 0) raise(Asked_By);
}

bool TStop_Signals::Stop_Asked() { return Asked_By != 0; }

void TStop_Signals::Stop_If_Asked() {
  if (Stop_Asked()) throw std::runtime_error("Stopped by a signal");
}
