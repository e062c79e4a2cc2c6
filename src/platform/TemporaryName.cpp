#include "TemporaryName.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace {

constexpr std::size_t Name_Length = 14;  // ".orvane-" and six characters

// What the handler needs, set only while the signals are held.
volatile sig_atomic_t Recorded_Folder = -1;
char Recorded_Name[Name_Length + 1];
bool Installed[std::size(Ending_Signals)];

void Remove_Then_End(int Signal) {
  if (Recorded_Folder >= 0) unlinkat(Recorded_Folder, Recorded_Name, 0);
  // The handler was reset to the default action on entry: the signal raised
  // again ends the program once the handler returns.
  raise(Signal);
}

}  // namespace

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
  for (const int s : Ending_Signals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &Previous);
}

TSignals_Held::~TSignals_Held() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }

void Record_Temporary(int Folder_Fd, const std::string& Name) {
  std::strncpy(Recorded_Name, Name.c_str(), Name_Length);
  Recorded_Name[Name_Length] = '\0';
  Recorded_Folder = Folder_Fd;
  // Only signals left to their default action: one that the program ignores
  // or handles itself does not end it here either.
  for (std::size_t i = 0; i < std::size(Ending_Signals); ++i) {
    Installed[i] = Left_To_Default(Ending_Signals[i]);
    if (!Installed[i]) continue;
    struct sigaction removal {};
    removal.sa_handler = Remove_Then_End;
    removal.sa_flags = SA_RESETHAND;
    sigemptyset(&removal.sa_mask);
    for (const int s : Ending_Signals) sigaddset(&removal.sa_mask, s);
    sigaction(Ending_Signals[i], &removal, nullptr);
  }
}

void Forget_Temporary() {
  Recorded_Folder = -1;
  for (std::size_t i = 0; i < std::size(Ending_Signals); ++i) {
    if (!Installed[i]) continue;
    signal(Ending_Signals[i], SIG_DFL);
    Installed[i] = false;
  }
}
