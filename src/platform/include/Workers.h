#pragma once
// Worker threads for the heap, the file layer and the passes over a pyramid:
// one call's work split over several threads, all of them joined before the
// call returns. Nothing waits
// between calls, and no thread outlives the call that started it.

#include <cstdint>
#include <functional>

// What holds a pass back, which tells how many workers pay.
enum class TPass_Bound {
  // Memory traffic (the conversion, the load): past the count that measured
  // fastest here, more threads wait on each other's page faults and cache
  // lines.
  Memory,
  // Computing over data that stays in each worker's caches (compression):
  // every core pays.
  Compression,
};

// How many threads a pass so bound may use, the calling thread included:
// never more than the cores this process may run on (its CPU set, as taskset
// or a container gives it), and for memory no more than the count that
// measured fastest.
int Worker_Count(TPass_Bound Bound);

// The number of workers worth starting for Bytes bytes of memory-bound work:
// each gets at least a few MiB, so that starting a thread never costs more
// than it saves.
int Workers_For(std::int64_t Bytes);

// Runs Work(0) .. Work(Count - 1) at once, Work(0) on the calling thread, and
// returns when all are done. A thread that cannot be started leaves its part
// to the calling thread. Work must not throw.
void Run_On_Workers(int Count, const std::function<void(int)>& Work);

// Part Index of Count about equal parts of Bytes bytes, as [Begin, End), with
// every inner boundary at a multiple of Align counted from Origin bytes
// before the first, so that no two workers share a page.
struct TSlice {
  std::int64_t Begin;
  std::int64_t End;
};
TSlice Slice_Of(std::int64_t Bytes, int Count, int Index, std::int64_t Align,
                std::int64_t Origin = 0);
