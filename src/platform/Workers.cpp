/*
 * Settles how many threads a pass gets and runs its work on them, with the calling thread as
 * worker 0. Workers_For lowers the count for small inputs, and Slice_Of cuts a range of bytes into
 * one share per worker.
 */
#include "Workers.h"

#include "WorkerCountForTests.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The count that measured fastest for a ".16K" conversion on a 16-core
// machine (docs/performance.md): more threads wait on each other's page
// faults and cache entries.
constexpr int Measured_Best_For_Memory = 8;

// Less than this per worker is done faster by fewer of them.
constexpr std::int64_t Min_Bytes_Per_Worker = std::int64_t{4} << 20;

std::atomic<int> Chosen_Count{0};

int Usable_Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void Set_Worker_Count_For_Tests(int Count) { Chosen_Count = std::max(0, Count); }

int Worker_Count(TPass_Bound Bound) {
  if (const int chosen = Chosen_Count; chosen > 0) return chosen;
  const int cores = Usable_Cores();
  return Bound == TPass_Bound::Memory ? std::min(Measured_Best_For_Memory, cores) : cores;
}

int Workers_For(std::int64_t Bytes) {
  // Rounded down: 10 MiB is worth 2 workers, anything under 8 MiB just 1.
  const std::int64_t worth = std::max<std::int64_t>(1, Bytes / Min_Bytes_Per_Worker);
  return static_cast<int>(std::min<std::int64_t>(Worker_Count(TPass_Bound::Memory), worth));
}

void Run_On_Workers(int Count, const std::function<void(int)>& Work) {
  std::vector<std::thread> threads;
  std::vector<int> left_over;
  threads.reserve(static_cast<std::size_t>(std::max(0, Count - 1)));
  for (int i = 1; i < Count; ++i) {
    try {
      threads.emplace_back(Work, i);
    } catch (const std::system_error&) {
      // The calling thread does this share after its own, so each index still runs once.
      left_over.push_back(i);
    }
  }
  if (Count > 0) Work(0);
  for (const int i : left_over) Work(i);
  for (auto& thread : threads) thread.join();
}

// Inner boundaries are rounded down so that Origin plus the boundary is a multiple of Align;
// neighbours compute the same one, leaving no gap or overlap. 100 bytes for 3 workers with Align
// 16 and Origin 4 split at 28 and 60, and the last slice takes the remainder.
TSlice Slice_Of(std::int64_t Bytes, int Count, int Index, std::int64_t Align, std::int64_t Origin) {
  const auto boundary = [&](int k) {
    if (k <= 0) return std::int64_t{0};
    if (k >= Count) return Bytes;
    const std::int64_t even = Origin + Bytes / Count * k;
    return std::clamp(even / Align * Align - Origin, std::int64_t{0}, Bytes);
  };
  return {boundary(Index), boundary(Index + 1)};
}
