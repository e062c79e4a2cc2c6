// How many workers the heap and the file layer should use: a conversion and
// its floor with 1, 2, 4 and 8 workers and with every core this process may
// use, interleaved round by round; a counter per count holds its median.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "ConversionRounds.h"
#include "DefinePyramidUnit.h"

namespace {

std::vector<int> Counts() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  std::vector<int> counts;
  for (const int n : {1, 2, 4, 8})
    if (n < cores) counts.push_back(n);
  counts.push_back(cores);
  return counts;
}

void Workers(benchmark::State& state, std::int32_t L) {
  if (const std::string why = Missing_Room_For(L); !why.empty())
    return state.SkipWithError(why.c_str());
  TConversion_Rounds rounds(L);
  std::map<int, std::vector<double>> runs, floors;
  bool warm = false;
  for (auto _ : state) {
    double total = 0;
    for (const int count : Counts()) {
      const double floor = rounds.Floor_Seconds(count);
      const std::optional<double> run = rounds.Run_Seconds(count);
      if (!run) return state.SkipWithError("the command failed");
      // The first round only warms up.
      if (warm) {
        runs[count].push_back(*run);
        floors[count].push_back(floor);
      }
      total += *run;
    }
    warm = true;
    state.SetIterationTime(total);
  }
  for (const auto& [count, samples] : runs) {
    state.counters["run_" + std::to_string(count) + "w_ms"] = Median(samples) * 1e3;
    state.counters["floor_" + std::to_string(count) + "w_ms"] = Median(floors[count]) * 1e3;
  }
}

const bool Registered = [] {
  for (const std::int32_t L : {14, 15})
    benchmark::RegisterBenchmark(("Workers/" + std::string(Layer_Extensions[L])).c_str(), Workers,
                                 L)
        ->Iterations(L == 14 ? 12 : 5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
