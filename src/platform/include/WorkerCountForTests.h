#pragma once
// For the tests and benchmarks that run the same work on several counts of
// workers; the programs always take the default.

// Sets the count Worker_Count() (Workers.h) gives: 0, the default, is the
// count that measured fastest here, but never more than the cores this
// process may run on; 1 is the single-thread path.
void Set_Worker_Count_For_Tests(int Count);
