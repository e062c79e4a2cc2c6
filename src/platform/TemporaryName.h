#pragma once
// The short name a temporary file carries in its target's folder, and what
// keeps a signal that ends the program from leaving that name behind.

#include <signal.h>

#include <cerrno>
#include <string>

// Whether the default action of Signal ends the program: the standard signals
// that do and every real-time one. SIGKILL is not among them, since no handler
// can catch it (a killed program leaves what it had named).
bool Ends_Program(int Signal);

// Whether Signal reports a fault of the program's own (a bad address, an
// illegal instruction), after which its handler cannot let the work go on.
bool Is_Fault_Signal(int Signal);

// Whether Signal is left to its default action: neither ignored nor handled.
bool Left_To_Default(int Signal);

// A fresh name of fixed length, so that it fits in every folder that can hold
// the target, however long the target's own name.
std::string Fresh_Temporary_Name();

// Tries fresh names until Make gives one (true), fails other than on a
// name already taken (false, errno set), or too many are taken.
template <typename Make>
bool With_Fresh_Name(std::string& Name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Name = Fresh_Temporary_Name();
    if (make(Name)) return true;
    if (errno != EEXIST) break;
  }
  Name.clear();
  return false;
}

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
