#pragma once
// The one policy of every save for the signals that would end the program:
// which they are, which are left alone, and how they are held back.

#include <signal.h>

// Whether the default action of Signal ends the program: the standard signals
// that do and every real-time one. SIGKILL is not among them, since no handler
// can catch it (a killed program leaves what it had named).
bool Ends_Program(int Signal);

// Whether Signal reports a fault of the program's own (a bad address, an
// illegal instruction), after which its handler cannot let the work go on.
bool Is_Fault_Signal(int Signal);

// Whether Signal is left to its default action: neither ignored nor handled.
bool Left_To_Default(int Signal);

// Adds to Set every signal that ends a program by default.
void Add_Ending_Signals(sigset_t& Set);

// Readies the signals for a save, by every saver before it writes: the
// file-size signal is ignored where it is left to its default, so that past
// RLIMIT_FSIZE a write fails with EFBIG, which is "Disk full", rather than
// the program ending without a word. A program that handles it keeps its
// handler.
void Ready_Signals_For_Saving();

// Whether a save may catch Signal, to clean up before the program ends as it
// would have: a signal that ends it by default and is left to that default.
// One that the program ignores (nohup's SIGHUP, a background job's SIGINT) or
// handles itself is left as it is; so is the file-size signal, once ready.
bool Caught_While_Saving(int Signal);

// Holds back, while in scope, the signals that end a program by default, so
// that making or removing a name and recording it happen as one step.
class TSignals_Held {
public:
  TSignals_Held();
  ~TSignals_Held();
  TSignals_Held(const TSignals_Held&) = delete;
  TSignals_Held& operator=(const TSignals_Held&) = delete;

private:
  sigset_t Previous;
};
