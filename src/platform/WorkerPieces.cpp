/*
 * Hands out piece numbers from a shared counter, so that a quick worker takes more of them, and
 * throws the first exception again on the calling thread.
 */
#include "WorkerPieces.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "StopSignals.h"
#include "Workers.h"

void Make_Pieces(std::int64_t Count, int Workers,
                 const std::function<void(std::int64_t Piece, int Worker)>& Make) {
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const int workers = static_cast<int>(std::min<std::int64_t>(std::max(Workers, 1), Count));
  Run_On_Workers(workers, [&](int worker) {
    try {
      // The checks come before the counter moves, so a piece once taken is passed to Make.
      for (std::int64_t piece; !failed && !TStop_Signals::Stop_Asked() && (piece = next++) < Count;)
        Make(piece, worker);
    } catch (...) {
      const std::lock_guard hold(failure_lock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  });
  if (failure) std::rethrow_exception(failure);
  // With every piece taken, a late stop request raises nothing here.
  if (next < Count) TStop_Signals::Stop_If_Asked();
}
