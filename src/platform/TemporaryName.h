#pragma once
// The short name a temporary file carries in its target's folder, and what
// keeps a signal that ends the program from leaving that name behind.

#include <signal.h>

#include <array>
#include <string>

// The signals whose default action ends the program and that a handler can
// catch (SIGKILL cannot be; a killed program leaves what it had named).
inline constexpr std::array Ending_Signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE,
                                              SIGALRM, SIGUSR1, SIGUSR2,   SIGXCPU, SIGVTALRM,
                                              SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};

// Whether Signal is left to its default action: neither ignored nor handled.
bool Left_To_Default(int Signal);

// A fresh name of fixed length, so that it fits in every folder that can hold
// the target, however long the target's own name.
std::string Fresh_Temporary_Name();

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

// While a name is recorded, a signal that would end the program removes it
// first. One name at a time: saves follow one another.
void Record_Temporary(int Folder_Fd, const std::string& Name);
void Forget_Temporary();
