// Pieces taken by whichever worker is free (WorkerPieces.h): each made once,
// on a worker the call may name; the first failure and a stop request both end
// the call with an error, and only once every worker is done.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "StopSignals.h"
#include "WorkerPieces.h"

namespace {

struct TPieces_Case {
  std::int64_t Count;
  int Workers;
};
// Named by what it holds, not by its bytes, so that the tests' names stay.
void PrintTo(const TPieces_Case& C, std::ostream* Out) {
  *Out << C.Count << " pieces on " << C.Workers << " workers";
}

class Worker_Pieces : public testing::TestWithParam<TPieces_Case> {};

TEST_P(Worker_Pieces, EachPieceIsMadeOnceOnAWorkerOfTheCall) {
  const auto [count, workers] = GetParam();
  std::vector<std::atomic<int>> made(static_cast<std::size_t>(count));
  std::atomic<bool> worker_out_of_range{false};
  Make_Pieces(count, workers, [&](std::int64_t piece, int worker) {
    if (worker < 0 || worker >= std::max(workers, 1) || worker >= count) worker_out_of_range = true;
    ++made[static_cast<std::size_t>(piece)];
  });
  EXPECT_FALSE(worker_out_of_range);
  for (std::int64_t piece = 0; piece < count; ++piece)
    EXPECT_EQ(made[static_cast<std::size_t>(piece)], 1) << "piece " << piece;
}

// No piece, fewer pieces than workers, a count of 0 workers taken as one,
// and many small pieces over more workers than cores.
INSTANTIATE_TEST_SUITE_P(Counts, Worker_Pieces,
                         testing::Values(TPieces_Case{0, 4}, TPieces_Case{1, 1}, TPieces_Case{3, 8},
                                         TPieces_Case{5, 0}, TPieces_Case{1000, 3},
                                         TPieces_Case{20000, 16}));

// One worker takes the pieces in order: the failing piece is the last made,
// and its error, not a later one, is the call's.
TEST(Worker_Pieces_Failure, TheFirstFailureEndsTheWorkAndIsThrownAgain) {
  std::vector<std::int64_t> made;
  try {
    Make_Pieces(10, 1, [&](std::int64_t piece, int) {
      made.push_back(piece);
      if (piece >= 4) throw std::runtime_error("piece " + std::to_string(piece));
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "piece 4");
  }
  EXPECT_EQ(made, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

// On several workers the call returns only once the others have left their
// pieces, so nothing still runs on the caller's buffers.
TEST(Worker_Pieces_Failure, TheErrorComesOnceEveryWorkerIsDone) {
  std::atomic<int> running{0};
  EXPECT_THROW(Make_Pieces(400, 8,
                           [&](std::int64_t piece, int) {
                             ++running;
                             if (piece == 40) {
                               --running;
                               throw std::runtime_error("failed");
                             }
                             usleep(200);
                             --running;
                           }),
               std::runtime_error);
  EXPECT_EQ(running, 0);
}

// A signal that asks to stop (here during piece 2, on the one worker) leaves
// the pieces after it unmade and ends the call with "Stopped by a signal".
// In a child, which that signal ends once the stop request is gone.
TEST(Worker_Pieces_Stop, ASignalStopsTheWorkBetweenPieces) {
  constexpr int Wrong_Error = 2, No_Error = 3, Went_On = 4;
  const int status = Run_In_Child([]() -> int {
    const TStop_Signals stop;
    std::int64_t made = 0;
    int result = No_Error;
    try {
      Make_Pieces(10, 1, [&](std::int64_t piece, int) {
        ++made;
        if (piece == 2) raise(SIGTERM);
      });
    } catch (const std::runtime_error& error) {
      result = std::string(error.what()) != "Stopped by a signal" ? Wrong_Error
               : made != 3                                        ? Went_On
                                                                  : 0;
    }
    _exit(result);  // before the stop request ends the child by the signal
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
