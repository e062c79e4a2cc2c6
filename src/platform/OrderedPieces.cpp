/*
 * Makes numbered pieces on several threads while the calling thread uses them strictly in order.
 * Pieces share a fixed number of slots, so making runs at most Slots pieces ahead of use. One
 * mutex guards the progress counters and one condition variable announces each change to them; the
 * work itself runs unlocked. The first exception stops all threads and is raised again once they
 * have returned.
 */
#include "OrderedPieces.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "Workers.h"

namespace {

class TOrder {
public:
  // Run must not exceed Slots: a run is used only when all of it is made, and no slot comes free
  // before that.
  TOrder(int Count, int Slots, int Run)
      : Count(Count), Slots(Slots), Run(Run), Made(static_cast<std::size_t>(Count)) {}

  // A worker other than the calling thread: makes pieces while there are any.
  void Make_Pieces(const std::function<void(int, int)>& Make) {
    std::unique_lock lock(Mutex);
    for (;;) {
      Changed.wait(lock, [&] { return Stopped || Next_Made == Count || Free_Slot(); });
      if (Stopped || Next_Made == Count) return;
      Make_Next(lock, Make);
    }
  }

  // The calling thread: uses the pieces in order, and makes one itself while
  // the next run to use is not ready.
  void Use_Pieces(const std::function<void(int, int)>& Make,
                  const std::function<void(int, int)>& Use) {
    std::unique_lock lock(Mutex);
    while (!Stopped && Used < Count) {
      const int run = std::min(Run, Count - Used);
      if (std::all_of(Made.begin() + Used, Made.begin() + Used + run, [](bool m) { return m; })) {
        const int first = Used;
        lock.unlock();
        if (!Step(Use, first, run)) return;
        lock.lock();
        // Moved on only after Use has returned, since this hands the run's slots back to the
        // makers.
        Used += run;
        Changed.notify_all();
      } else if (Next_Made < Count && Free_Slot()) {
        Make_Next(lock, Make);
      } else {
        Changed.wait(lock);
      }
    }
  }

  void Raise_Failure() const {
    if (Failure) std::rethrow_exception(Failure);
  }

private:
  // Unused pieces never share a slot. With 4 slots and 2 pieces used, piece 5 may go into slot 1,
  // but piece 6 must wait, as slot 2 still holds piece 2.
  bool Free_Slot() const { return Next_Made < Used + Slots; }

  void Make_Next(std::unique_lock<std::mutex>& lock, const std::function<void(int, int)>& Make) {
    // Claimed under the lock, so that no two threads make the same piece.
    const int piece = Next_Made++;
    lock.unlock();
    const bool made = Step(Make, piece, piece % Slots);
    lock.lock();
    if (made) Made[static_cast<std::size_t>(piece)] = true;
    Changed.notify_all();
  }

  // Runs Work outside the lock; a failure stops every thread.
  bool Step(const std::function<void(int, int)>& Work, int A, int B) {
    // Called with Mutex released, as the handler takes it.
    try {
      Work(A, B);
      return true;
    } catch (...) {
      const std::lock_guard lock(Mutex);
      if (!Failure) Failure = std::current_exception();
      Stopped = true;
      Changed.notify_all();
      return false;
    }
  }

  const int Count;
  const int Slots;
  const int Run;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<bool> Made;
  int Next_Made = 0;
  int Used = 0;
  bool Stopped = false;
  std::exception_ptr Failure;
};

}  // namespace

void Make_And_Use_In_Order(int Count, int Workers, int Slots, int Run,
                           const std::function<void(int Piece, int Slot)>& Make,
                           const std::function<void(int First, int Count)>& Use) {
  TOrder order(Count, Slots, Run);
  Run_On_Workers(Workers, [&](int worker) {
    if (worker == 0)
      order.Use_Pieces(Make, Use);
    else
      order.Make_Pieces(Make);
  });
  order.Raise_Failure();
}
