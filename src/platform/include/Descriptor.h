#pragma once
// A descriptor closed at the end of its scope unless released.

#include <unistd.h>

#include <utility>

class TDescriptor {
public:
  explicit TDescriptor(int Fd) : Fd(Fd) {}
  ~TDescriptor() {
    if (Fd >= 0) close(Fd);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;

  // Closes the one held and holds New_Fd.
  void Reset(int New_Fd) {
    if (Fd >= 0) close(Fd);
    Fd = New_Fd;
  }
  int Release() { return std::exchange(Fd, -1); }

  int Fd;
};
