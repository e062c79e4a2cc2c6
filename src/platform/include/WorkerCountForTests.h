#pragma once
// For the tests and benchmarks that run the same work on several counts of
// workers; the programs always take the default.

// Sets the count Worker_Count (Workers.h) gives for every pass, however
// bound: 0, the default, is the pass's own count; 1 is the single-thread
// path.
void Set_Worker_Count_For_Tests(int Count);
