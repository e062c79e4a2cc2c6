#pragma once
// What the file layer's transfers share, on the calling thread or on
// workers: the loop that carries one transfer to its end.

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "IoErrors.h"

// Linux moves at most about 2 GiB per call; larger transfers loop here, and
// so do calls that a signal cut short.
constexpr std::int64_t Max_Chunk = 0x7ffff000;

// Moves Count bytes through calls Transfer(done, n) that move up to n bytes
// after the first done. 0 when all arrived, else the file layer's code: that
// of errno when a call failed, Short_Code when one moved nothing (errno then 0).
template <typename Transfer>
int Transfer_All(std::int64_t Count, int Short_Code, Transfer transfer) {
  std::int64_t done = 0;
  while (done < Count) {
    const ssize_t n = transfer(done, static_cast<std::size_t>(std::min(Count - done, Max_Chunk)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Io_Code_From_Errno(errno);
    }
    if (n == 0) {
      errno = 0;
      return Short_Code;
    }
    done += n;
  }
  return 0;
}

// The same on the calling thread: a failure raises its EInOutError, with the
// system's reason when a call failed.
template <typename Transfer>
void Transfer_Or_Raise(std::int64_t Count, int Short_Code, Transfer transfer) {
  if (const int code = Transfer_All(Count, Short_Code, transfer)) Raise_Io_Error(code, errno);
}
