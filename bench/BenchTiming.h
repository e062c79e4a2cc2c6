/*
 * Times work on the steady clock, which changes to the system time do not disturb, and reduces
 * samples to their median.
 */
#pragma once
// Wall-clock seconds of one call, and the median of a run's samples.

#include <algorithm>
#include <chrono>
#include <vector>

template <typename Work>
double Seconds_Of(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  if (samples.size() % 2 != 0) return *middle;
  // The other middle value is the largest of the lower part: 4, 1, 3, 2 gives (3 + 2) / 2 = 2.5.
  return (*middle + *std::max_element(samples.begin(), middle)) / 2;
}
