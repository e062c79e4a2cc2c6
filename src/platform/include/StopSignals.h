#pragma once
// A signal that would end the program, turned into a request to stop: while
// this lives, each signal that ends a program by default (and is left to that
// default) only sets a flag, which long work reads between its steps so that
// it can remove what it made. Once this is destroyed, after that cleaning,
// the signal ends the program as it would have. The policy is that of every
// save: an ignored signal stays ignored, and the file-size signal is ignored
// so that a write past the limit is "Disk full".

class TStop_Signals {
public:
  TStop_Signals();
  ~TStop_Signals();
  TStop_Signals(const TStop_Signals&) = delete;
  TStop_Signals& operator=(const TStop_Signals&) = delete;

  // Whether a signal asked to stop; any thread may ask.
  static bool Stop_Asked();
  // Raises "Stopped by a signal" when one asked to stop, for work that stops
  // between its steps.
  static void Stop_If_Asked();
};
