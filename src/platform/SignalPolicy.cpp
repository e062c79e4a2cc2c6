#include "SignalPolicy.h"

#include <algorithm>
#include <iterator>

namespace {

// The standard signals whose default action ends the program: all but those
// that are ignored (SIGCHLD, SIGURG, SIGWINCH), that stop or continue it, and
// SIGKILL, which cannot be caught (a killed program leaves what it had named).
constexpr int Standard_Ending_Signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                           SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                           SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                           SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};

}  // namespace

bool Ends_Program(int Signal) {
  return std::find(std::begin(Standard_Ending_Signals), std::end(Standard_Ending_Signals),
                   Signal) != std::end(Standard_Ending_Signals) ||
         (Signal >= SIGRTMIN && Signal <= SIGRTMAX);
}

bool Is_Fault_Signal(int Signal) {
  return Signal == SIGSEGV || Signal == SIGBUS || Signal == SIGILL || Signal == SIGFPE;
}

bool Left_To_Default(int Signal) {
  struct sigaction current {};
  return sigaction(Signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
         !(current.sa_flags & SA_SIGINFO);
}

void Add_Ending_Signals(sigset_t& Set) {
  for (int s = 1; s < NSIG; ++s)
    if (Ends_Program(s)) sigaddset(&Set, s);
}

void Ready_Signals_For_Saving() {
  if (Left_To_Default(SIGXFSZ)) signal(SIGXFSZ, SIG_IGN);
}

bool Caught_While_Saving(int Signal) {
  return Ends_Program(Signal) && Signal != SIGXFSZ && Left_To_Default(Signal);
}

TSignals_Held::TSignals_Held() {
  sigset_t held;
  sigemptyset(&held);
  Add_Ending_Signals(held);
  pthread_sigmask(SIG_BLOCK, &held, &Previous);
}

TSignals_Held::~TSignals_Held() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
