#pragma once
// A progress line for long work: shown only on a terminal, and only once the
// work has taken longer than a second, so that short runs and output sent to
// a file or a pipe stay free of it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "ProgressReport.h"

class TProgress {
public:
  using TClock = std::function<double()>;  // seconds, from any start

  // Label names the work; the line goes to Stream when Shown.
  TProgress(std::FILE* Stream, std::string Label, bool Shown, TClock Clock = Monotonic_Seconds);
  // Ends the line, if one was shown.
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void Update(std::int64_t Done, std::int64_t Total);
  // This line as the report that long work is given; it lives no longer.
  TProgress_Report Report();

  static double Monotonic_Seconds();
  // Whether a command's progress is shown: on a terminal, unless --quiet.
  static bool Wanted();

private:
  std::FILE* Stream;
  std::string Label;
  bool Shown;
  TClock Clock;
  double Start;
  int Percent = -1;  // the last one shown
};
