// How many workers the heap and the file layer should use: a conversion and
// its floor with 1, 2, 4 and 8 workers and with every core this process may
// use, interleaved round by round; a counter per count holds its median.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchCommands.h"
#include "BenchFiles.h"
#include "BenchTiming.h"
#include "FileNames.h"
#include "IoFloor.h"
#include "Workers.h"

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
  const std::string& layer = Synthetic_Layer_File(L);
  const std::string pyramid = Change_File_Ext(layer, ".PYR");
  const std::string floor_file = Bench_Folder() + "floor.PYR";
  TBench_Commands commands;
  std::map<int, std::vector<double>> runs, floors;
  bool warm = false;
  for (auto _ : state) {
    double total = 0;
    for (const int count : Counts()) {
      Set_Worker_Count(count);
      std::remove(pyramid.c_str());
      std::remove(floor_file.c_str());
      double floor = 0;
      {
        TFloor_Buffers held;
        floor = Seconds_Of([&] { Conversion_Floor(layer, L, floor_file, held); });
      }
      const double run = Seconds_Of([&] { commands.Generate_Pyramid(layer); });
      const bool done = commands.Succeeded();
      commands.Free_Pyramid();
      if (!done) {
        Set_Worker_Count(0);
        return state.SkipWithError("the command failed");
      }
      // The first round only warms up.
      if (warm) {
        runs[count].push_back(run);
        floors[count].push_back(floor);
      }
      total += run;
    }
    warm = true;
    state.SetIterationTime(total);
  }
  Set_Worker_Count(0);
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
