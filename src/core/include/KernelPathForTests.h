#pragma once
// For the tests and benchmarks that run the passes and the rows once per
// kernel path; the programs always take the default.

#include "KernelPath.h"

// Makes the passes and the rows take Path from now on; std::invalid_argument
// when it is not available.
void Select_Kernel_Path_For_Tests(TKernel_Path Path);
