#include "TemporaryName.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The standard signals whose default action ends the program: all but those
// that are ignored (SIGCHLD, SIGURG, SIGWINCH), that stop or continue it, and
// SIGKILL, which cannot be caught (a killed program leaves what it had named).
constexpr int Standard_Ending_Signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                           SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                           SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                           SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};

void Add_Ending_Signals(sigset_t& Set) {
  for (int s = 1; s < NSIG; ++s)
    if (Ends_Program(s)) sigaddset(&Set, s);
}

constexpr std::size_t Name_Length = 14;  // ".orvane-" and six characters

// What the handler needs, set only while the signals are held.
volatile sig_atomic_t Recorded_Folder = -1;
char Recorded_Name[Name_Length + 1];
bool Installed[NSIG];

void Remove_Then_End(int Signal) {
  if (Recorded_Folder >= 0) unlinkat(Recorded_Folder, Recorded_Name, 0);
  // The handler was reset to the default action on entry: the signal raised
  // again ends the program once the handler returns, with the exit status and
  // core dump that it would have had.
  raise(Signal);
}

}  // namespace

bool Ends_Program(int Signal) {
  return std::find(std::begin(Standard_Ending_Signals), std::end(Standard_Ending_Signals),
                   Signal) != std::end(Standard_Ending_Signals) ||
         (Signal >= SIGRTMIN && Signal <= SIGRTMAX);
}

bool Is_Fault_Signal(int Signal) {
  return Signal == SIGSEGV || Signal == SIGBUS || Signal == SIGILL || Signal == SIGFPE;
}

std::string Fresh_Temporary_Name() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    // Only the uniqueness matters, and a taken name is tried again.
    static unsigned counter = 0;
    const unsigned seed = unsigned(getpid()) * 2654435761u + counter++;
    std::memcpy(random, &seed, 4);
  }
  std::string name = ".orvane-";
  for (const unsigned char r : random) name += Letters[r % (sizeof Letters - 1)];
  return name;
}

bool Left_To_Default(int Signal) {
  struct sigaction current {};
  return sigaction(Signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
         !(current.sa_flags & SA_SIGINFO);
}

TSignals_Held::TSignals_Held() {
  sigset_t held;
  sigemptyset(&held);
  Add_Ending_Signals(held);
  pthread_sigmask(SIG_BLOCK, &held, &Previous);
}

TSignals_Held::~TSignals_Held() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }

void Record_Temporary(int Folder_Fd, const std::string& Name) {
  std::strncpy(Recorded_Name, Name.c_str(), Name_Length);
  Recorded_Name[Name_Length] = '\0';
  Recorded_Folder = Folder_Fd;
  // Only signals left to their default action: one that the program ignores
  // or handles itself does not end it here either.
  for (int s = 1; s < NSIG; ++s) {
    Installed[s] = Ends_Program(s) && Left_To_Default(s);
    if (!Installed[s]) continue;
    struct sigaction removal {};
    removal.sa_handler = Remove_Then_End;
    removal.sa_flags = SA_RESETHAND;
    sigemptyset(&removal.sa_mask);
    Add_Ending_Signals(removal.sa_mask);
    sigaction(s, &removal, nullptr);
  }
}

void Forget_Temporary() {
  Recorded_Folder = -1;
  for (int s = 1; s < NSIG; ++s) {
    if (!Installed[s]) continue;
    signal(s, SIG_DFL);
    Installed[s] = false;
  }
}
