#include "TemporaryName.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstring>

#include "SignalPolicy.h"

namespace {

constexpr std::string_view Prefix = ".orvane-";
constexpr std::size_t Name_Length = 14;  // the prefix and six letters
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

std::string Fresh_Temporary_Name() {
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    // Only the uniqueness matters, and a taken name is tried again.
    static unsigned counter = 0;
    const unsigned seed = unsigned(getpid()) * 2654435761u + counter++;
    std::memcpy(random, &seed, 4);
  }
  std::string name(Prefix);
  for (const unsigned char r : random) name += Letters[r % (sizeof Letters - 1)];
  return name;
}

void Record_Temporary(int Folder_Fd, const std::string& Name) {
  std::strncpy(Recorded_Name, Name.c_str(), Name_Length);
  Recorded_Name[Name_Length] = '\0';
  Recorded_Folder = Folder_Fd;
  for (int s = 1; s < NSIG; ++s) {
    Installed[s] = Caught_While_Saving(s);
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

bool Is_Temporary_Name(std::string_view Name) {
  return Name.size() == Name_Length && Name.starts_with(Prefix) &&
         Name.find_first_not_of(Letters, Prefix.size()) == std::string_view::npos;
}
