// The workers a pass gets by what holds it back (Workers.h): a compression
// pass takes every core of the CPU set the thread may run on, as taskset
// gives it; a memory pass no more than the count that measured fastest; and
// the tests' count stands for both.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <vector>

#include "WorkerCountForTests.h"
#include "Workers.h"

namespace {

constexpr int Measured_Best_For_Memory = 8;

// Runs the case on a CPU set of the thread's own, and gives the thread back
// the set it had.
class Worker_Count_On_Cpus : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
    ASSERT_EQ(sched_getaffinity(0, sizeof Original, &Original), 0);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &Original)) Cpus.push_back(cpu);
  }
  void TearDown() override {
    EXPECT_EQ(sched_setaffinity(0, sizeof Original, &Original), 0);
    Set_Worker_Count_For_Tests(0);
  }

  // Keeps the thread to the first Count of its CPUs (taskset -c 0,1 for 2
  // where those are its first).
  void Run_On_First(int Count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < Count; ++i) CPU_SET(Cpus[std::size_t(i)], &set);
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
  }

  cpu_set_t Original;
  std::vector<int> Cpus;
};

TEST_P(Worker_Count_On_Cpus, CompressionTakesEveryCoreAndMemoryItsMeasuredBest) {
  const int cores = GetParam();
  if (int(Cpus.size()) < cores)
    GTEST_SKIP() << "this process may run on " << Cpus.size() << " CPUs";
  Run_On_First(cores);
  EXPECT_EQ(Worker_Count(TPass_Bound::Compression), cores);
  EXPECT_EQ(Worker_Count(TPass_Bound::Memory), std::min(cores, Measured_Best_For_Memory));
  // A memory pass over a large buffer takes as many as a small one may not.
  EXPECT_EQ(Workers_For(std::int64_t{1} << 30), std::min(cores, Measured_Best_For_Memory));
}

// One core, taskset -c 0,1, and more cores than the memory passes take.
INSTANTIATE_TEST_SUITE_P(Cpu_Sets, Worker_Count_On_Cpus, testing::Values(1, 2, 12),
                         [](const testing::TestParamInfo<int>& Info) {
                           return std::to_string(Info.param) + "_cpus";
                         });

TEST(Worker_Count_For_Tests, StandsForEveryPass) {
  for (const int chosen : {1, 3, 16}) {
    Set_Worker_Count_For_Tests(chosen);
    EXPECT_EQ(Worker_Count(TPass_Bound::Compression), chosen);
    EXPECT_EQ(Worker_Count(TPass_Bound::Memory), chosen);
  }
  Set_Worker_Count_For_Tests(0);
}

}  // namespace
