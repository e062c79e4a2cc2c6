#pragma once
// Synthetic layer files for the benchmarks, made once per run in a private
// temporary folder that is removed at exit.

#include <cstdint>
#include <string>

// The folder's path, with a trailing slash.
const std::string& Bench_Folder();

// A layer file of layer L with pseudo-random gray levels, made on first use.
const std::string& Synthetic_Layer_File(std::int32_t L);

// Why a conversion of layer L cannot run here (memory or disk too small), or empty.
std::string Missing_Room_For(std::int32_t L);
