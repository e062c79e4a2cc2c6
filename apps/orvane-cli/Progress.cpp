/*
 * Rewrites a percentage in place as the work calls Update, directly or through the function that
 * Report returns. A figure goes out only when it differs from the last one and a second has passed
 * since construction.
 */
#include "Progress.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include "StandardOutput.h"

namespace {

constexpr double Delay_Seconds = 1.0;

}  // namespace

// Start calls the member Clock, as the parameter of that name has been moved from by then.
TProgress::TProgress(std::FILE* Stream, std::string Label, bool Shown, TClock Clock)
    : Stream(Stream),
      Label(std::move(Label)),
      Shown(Shown),
      Clock(std::move(Clock)),
      Start(this->Clock()) {}

TProgress::~TProgress() {
  // Percent leaves -1 only when a figure is printed.
  if (Percent >= 0) {
    std::fputc('\n', Stream);
    std::fflush(Stream);
  }
}

void TProgress::Update(std::int64_t Done, std::int64_t Total) {
  if (!Shown || Total <= 0) return;
  // Rounds down: 2 of 3 gives 66.
  const int percent = static_cast<int>(Done * 100 / Total);
  if (percent == Percent || Clock() - Start < Delay_Seconds) return;
  Percent = percent;
  // A carriage return puts each figure over the last one.
  std::fprintf(Stream, "\r%s: %3d%%", Label.c_str(), percent);
  std::fflush(Stream);
}

TProgress_Report TProgress::Report() {
  return [this](std::int64_t Done, std::int64_t Total) { Update(Done, Total); };
}

bool TProgress::Wanted() { return isatty(STDERR_FILENO) == 1 && Log_On(); }

double TProgress::Monotonic_Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
