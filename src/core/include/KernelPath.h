#pragma once
// The instruction sets the passes and the rows out of Z-order are written
// for. Portable is plain C++; the others are built for x86-64 and run where
// the processor has them.

#include <string_view>
#include <vector>

enum class TKernel_Path { Portable, Sse2, Ssse3 };

// The paths this build runs on this processor, slowest first.
std::vector<TKernel_Path> Available_Kernel_Paths();
// The path the passes and the rows take: the last available one.
TKernel_Path Kernel_Path();
std::string_view Kernel_Path_Name(TKernel_Path Path);
