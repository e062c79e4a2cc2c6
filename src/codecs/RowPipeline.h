#pragma once
// Stored rows turned into gray cells on a second thread while the decoder
// decodes the next ones: a decoder that inflates one stream on one thread
// (PNG's) keeps its thread for that alone. Rows go on in bands of a few MiB,
// two of them, one filled while the other is turned.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TRow_Pipeline {
public:
  // Turn is called with each stored row of Row_Bytes bytes, in order, on the
  // second thread (on the calling one when no thread can be started).
  TRow_Pipeline(std::size_t Row_Bytes, std::function<void(const std::uint8_t* Row)> Turn);
  // Waits for the second thread: nothing of it outlives this.
  ~TRow_Pipeline();
  TRow_Pipeline(const TRow_Pipeline&) = delete;
  TRow_Pipeline& operator=(const TRow_Pipeline&) = delete;

  // Where the decoder puts the next stored row.
  std::uint8_t* Next_Row();
  // Turns the rows still held and waits for them; raises what Turn raised.
  void Finish();

private:
  void Hand_On();
  void Turn_Rows(int Band, std::size_t Rows);
  void Turn_Bands();

  const std::size_t Row_Bytes;
  const std::size_t Band_Rows;
  const std::function<void(const std::uint8_t*)> Turn;
  std::vector<std::uint8_t> Bands[2];
  int Filling = 0;         // the band the decoder fills
  std::size_t Filled = 0;  // its rows so far
  std::mutex Lock;
  std::condition_variable Changed;
  std::size_t Handed = 0;  // rows of band Handed_Band to turn; 0 when it is free
  int Handed_Band = 0;
  bool Ending = false;
  std::exception_ptr Failure;
  std::thread Second;
};
