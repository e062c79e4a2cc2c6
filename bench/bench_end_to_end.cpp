// Conversion and loading end to end, file in, file out, each run interleaved
// with its I/O floor; the counters carry the medians and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "DefinePyramidUnit.h"
#include "FileNames.h"
#include "IoFloor.h"
#include "LoggedCommands.h"

namespace {

// One warm-up round, then one timed round per iteration: the floor first, then
// the command. Round returns the two times, or nothing when the command failed.
template <typename Round>
void Interleaved(benchmark::State& state, Round round) {
  if (!round()) return state.SkipWithError("the command failed");
  std::vector<double> runs, floors;
  for (auto _ : state) {
    const auto times = round();
    if (!times) return state.SkipWithError("the command failed");
    floors.push_back(times->first);
    runs.push_back(times->second);
    state.SetIterationTime(times->second);
  }
  state.counters["median_ms"] = Median(runs) * 1e3;
  state.counters["floor_ms"] = Median(floors) * 1e3;
  state.counters["ratio"] = Median(runs) / Median(floors);
}

using TTimes = std::optional<std::pair<double, double>>;

void Conversion(benchmark::State& state, std::int32_t L) {
  if (const std::string why = Missing_Room_For(L); !why.empty())
    return state.SkipWithError(why.c_str());
  const std::string& layer = Synthetic_Layer_File(L);
  const std::string pyramid = Change_File_Ext(layer, ".PYR");
  const std::string floor_file = Bench_Folder() + "floor.PYR";
  TLogged_Commands commands;
  Interleaved(state, [&]() -> TTimes {
    // Both write to names that do not exist yet, as the floor is defined.
    std::remove(pyramid.c_str());
    std::remove(floor_file.c_str());
    double floor = 0;
    {
      TFloor_Buffers held;  // released after the timing, as the command's buffers are
      floor = Seconds_Of([&] { Conversion_Floor(layer, L, floor_file, held); });
    }
    const double run = Seconds_Of([&] { commands.Generate_Pyramid(layer); });
    if (!commands.View_Visible) return std::nullopt;
    commands.Free_Pyramid();
    return std::pair{floor, run};
  });
}

void Loading(benchmark::State& state, std::int32_t L) {
  if (const std::string why = Missing_Room_For(L); !why.empty())
    return state.SkipWithError(why.c_str());
  const std::string pyramid = Change_File_Ext(Synthetic_Layer_File(L), ".PYR");
  TLogged_Commands commands;
  commands.Generate_Pyramid(Synthetic_Layer_File(L));
  commands.Free_Pyramid();
  Interleaved(state, [&]() -> TTimes {
    double floor = 0;
    {
      TFloor_Buffers held;
      floor = Seconds_Of([&] { Loading_Floor(pyramid, held); });
    }
    const double run = Seconds_Of([&] { commands.Load_Pyramid(pyramid); });
    if (!commands.View_Visible) return std::nullopt;
    commands.Free_Pyramid();
    return std::pair{floor, run};
  });
}

struct TSize {
  std::int32_t L;
  int Runs;
};
constexpr TSize Sizes[] = {{12, 40}, {13, 25}, {14, 15}, {15, 5}};

const bool Registered = [] {
  for (const auto& [kind, body] :
       {std::pair{"Conversion/", &Conversion}, std::pair{"Loading/", &Loading}})
    for (const TSize& size : Sizes)
      benchmark::RegisterBenchmark((kind + std::string(Layer_Extensions[size.L])).c_str(), body,
                                   size.L)
          ->Iterations(size.Runs)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
