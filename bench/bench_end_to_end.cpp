// Conversion and loading end to end, file in, file out, each run interleaved
// with its I/O floor, done by the same workers, and with the single-thread
// floor (one worker, as on a one-core machine); the counters carry the
// medians and their ratios.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BenchFiles.h"
#include "BenchTiming.h"
#include "ConversionRounds.h"
#include "DefinePyramidUnit.h"
#include "FileNames.h"
#include "IoFloor.h"
#include "LoggedCommands.h"
#include "WorkerCountForTests.h"

namespace {

struct TRound_Times {
  double Floor_One_Worker;
  double Floor;
  double Run;
};
using TTimes = std::optional<TRound_Times>;

// One warm-up round, then one timed round per iteration: the single-thread
// floor, the floor, then the command. Round returns the three times, or
// nothing when the command failed.
template <typename Round>
void Interleaved(benchmark::State& state, Round round) {
  if (!round()) return state.SkipWithError("the command failed");
  std::vector<double> runs, floors, floors_one;
  for (auto _ : state) {
    const TTimes times = round();
    if (!times) return state.SkipWithError("the command failed");
    floors_one.push_back(times->Floor_One_Worker);
    floors.push_back(times->Floor);
    runs.push_back(times->Run);
    state.SetIterationTime(times->Run);
  }
  state.counters["median_ms"] = Median(runs) * 1e3;
  state.counters["floor_ms"] = Median(floors) * 1e3;
  state.counters["ratio"] = Median(runs) / Median(floors);
  state.counters["floor_1w_ms"] = Median(floors_one) * 1e3;
  state.counters["ratio_1w"] = Median(runs) / Median(floors_one);
}

void Conversion(benchmark::State& state, std::int32_t L) {
  if (const std::string why = Missing_Room_For(L); !why.empty())
    return state.SkipWithError(why.c_str());
  TConversion_Rounds rounds(L);
  Interleaved(state, [&]() -> TTimes {
    const double floor_one = rounds.Floor_Seconds(1);
    const double floor_all = rounds.Floor_Seconds(0);
    const std::optional<double> run = rounds.Run_Seconds(0);
    if (!run) return std::nullopt;
    return TRound_Times{floor_one, floor_all, *run};
  });
}

// The loading floor timed with Workers workers (0: the default), its buffers
// released after the timing.
double Loading_Floor_Seconds(const std::string& Pyramid, int Workers) {
  Set_Worker_Count_For_Tests(Workers);
  double seconds = 0;
  {
    TFloor_Buffers held;
    seconds = Seconds_Of([&] { Loading_Floor(Pyramid, held); });
  }
  Set_Worker_Count_For_Tests(0);
  return seconds;
}

void Loading(benchmark::State& state, std::int32_t L) {
  if (const std::string why = Missing_Room_For(L); !why.empty())
    return state.SkipWithError(why.c_str());
  const std::string pyramid = Change_File_Ext(Synthetic_Layer_File(L), ".PYR");
  TLogged_Commands commands;
  commands.Generate_Pyramid(Synthetic_Layer_File(L));
  commands.Free_Pyramid();
  Interleaved(state, [&]() -> TTimes {
    const double floor_one = Loading_Floor_Seconds(pyramid, 1);
    const double floor_all = Loading_Floor_Seconds(pyramid, 0);
    const double run = Seconds_Of([&] { commands.Load_Pyramid(pyramid); });
    if (!commands.Holds_Pyramid()) return std::nullopt;
    commands.Free_Pyramid();
    return TRound_Times{floor_one, floor_all, run};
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
