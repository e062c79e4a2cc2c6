#pragma once
// The application object of the window, made from the program's words so
// that Qt takes its own options (-platform, -reverse, ...) only from those
// before "--", and so that a machine without a display ends the program with
// one line instead of Qt's abort.

#include <memory>
#include <string>
#include <vector>

#include "GeneralErrorHandler.h"

class TApplication_Start {
public:
  // Exits with status 1 and one line on standard error when no window can be
  // opened.
  TApplication_Start(int argc, char** argv);
  TApplication_Start(const TApplication_Start&) = delete;
  TApplication_Start& operator=(const TApplication_Start&) = delete;
  ~TApplication_Start();

  TGuarded_Application& Application() { return *Guarded; }
  // The program's own words once Qt has taken its options out: those it was
  // shown, then "--" and every word after it as they were.
  const std::vector<std::string>& Words() const { return Own_Words; }

private:
  // Qt keeps the count and the array it was given for the application's life.
  int Qt_Argc = 0;
  std::vector<char*> Qt_Argv;
  std::unique_ptr<TGuarded_Application> Guarded;
  std::vector<std::string> Own_Words;
};
