#pragma once
// Tests of the passes and of the rows run once per kernel path this processor
// has, some also once per worker count, and leave the defaults selected.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "KernelPathForTests.h"
#include "WorkerCountForTests.h"

// The path by its name in the test names and messages.
inline void PrintTo(TKernel_Path Path, std::ostream* Out) { *Out << Kernel_Path_Name(Path); }

// Counts that put a boundary between workers in many places: one worker (the
// single-thread path), an odd count, and more workers than cores.
inline constexpr int Test_Worker_Counts[] = {1, 2, 3, 8, 16};

class On_Kernel_Path : public testing::TestWithParam<TKernel_Path> {
protected:
  void SetUp() override { Select_Kernel_Path_For_Tests(GetParam()); }
  void TearDown() override { Select_Kernel_Path_For_Tests(Default); }

  const TKernel_Path Default = Kernel_Path();
};

class On_Kernel_Path_And_Workers : public testing::TestWithParam<std::tuple<TKernel_Path, int>> {
protected:
  void SetUp() override {
    Select_Kernel_Path_For_Tests(std::get<0>(GetParam()));
    Set_Worker_Count_For_Tests(std::get<1>(GetParam()));
  }
  void TearDown() override {
    Select_Kernel_Path_For_Tests(Default);
    Set_Worker_Count_For_Tests(0);
  }

  const TKernel_Path Default = Kernel_Path();
};

#define INSTANTIATE_ON_KERNEL_PATHS(Suite)                                                   \
  INSTANTIATE_TEST_SUITE_P(Kernel_Paths, Suite, testing::ValuesIn(Available_Kernel_Paths()), \
                           [](const testing::TestParamInfo<TKernel_Path>& path) {            \
                             return std::string(Kernel_Path_Name(path.param));               \
                           })

#define INSTANTIATE_ON_KERNEL_PATHS_AND_WORKERS(Suite)                                            \
  INSTANTIATE_TEST_SUITE_P(Kernel_Paths_And_Workers, Suite,                                       \
                           testing::Combine(testing::ValuesIn(Available_Kernel_Paths()),          \
                                            testing::ValuesIn(Test_Worker_Counts)),               \
                           [](const testing::TestParamInfo<std::tuple<TKernel_Path, int>>& run) { \
                             return std::string(Kernel_Path_Name(std::get<0>(run.param))) + "_" + \
                                    std::to_string(std::get<1>(run.param)) + "_workers";          \
                           })
