#pragma once
// Where a picture writer puts the bytes it encodes: a file, or memory.

#include <cstdint>

class TPicture_Sink {
public:
  virtual void Write(const void* Bytes, std::int64_t Count) = 0;

protected:
  ~TPicture_Sink() = default;
};
