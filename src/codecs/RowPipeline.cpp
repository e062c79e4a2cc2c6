#include "RowPipeline.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr std::size_t Band_Bytes = std::size_t{2} << 20;

}  // namespace

TRow_Pipeline::TRow_Pipeline(std::size_t Row_Bytes, std::function<void(const std::uint8_t*)> Turn)
    : Row_Bytes(std::max<std::size_t>(Row_Bytes, 1)),
      Band_Rows(std::max<std::size_t>(1, Band_Bytes / this->Row_Bytes)),
      Turn(std::move(Turn)) {
  for (auto& band : Bands) band.resize(Band_Rows * this->Row_Bytes);
  try {
    Second = std::thread(&TRow_Pipeline::Turn_Bands, this);
  } catch (const std::system_error&) {
    // No second thread: each band is turned as it is handed on.
  }
}

TRow_Pipeline::~TRow_Pipeline() {
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Ending = true;
  }
  Changed.notify_all();
  if (Second.joinable()) Second.join();
}

std::uint8_t* TRow_Pipeline::Next_Row() {
  if (Filled == Band_Rows) Hand_On();
  return Bands[Filling].data() + Row_Bytes * Filled++;
}

void TRow_Pipeline::Finish() {
  if (Filled > 0) Hand_On();
  std::unique_lock<std::mutex> hold(Lock);
  Changed.wait(hold, [&] { return Handed == 0; });
  if (Failure) std::rethrow_exception(Failure);
}

// The band filled goes to the second thread once it is done with the other;
// the decoder goes on in that one.
void TRow_Pipeline::Hand_On() {
  if (!Second.joinable()) {
    Turn_Rows(Filling, Filled);
    Filled = 0;
    return;
  }
  {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return Handed == 0; });
    Handed = Filled;
    Handed_Band = Filling;
  }
  Changed.notify_all();
  Filling = 1 - Filling;
  Filled = 0;
}

// The first Rows of band Band, until one fails.
void TRow_Pipeline::Turn_Rows(int Band, std::size_t Rows) {
  for (std::size_t r = 0; r < Rows && !Failure; ++r) try {
      Turn(Bands[Band].data() + Row_Bytes * r);
    } catch (...) {
      Failure = std::current_exception();
    }
}

void TRow_Pipeline::Turn_Bands() {
  for (;;) {
    std::size_t rows = 0;
    int band = 0;
    {
      std::unique_lock<std::mutex> hold(Lock);
      Changed.wait(hold, [&] { return Handed > 0 || Ending; });
      if (Handed == 0) return;
      rows = Handed;
      band = Handed_Band;
    }
    Turn_Rows(band, rows);
    {
      const std::lock_guard<std::mutex> hold(Lock);
      Handed = 0;
    }
    Changed.notify_all();
  }
}
