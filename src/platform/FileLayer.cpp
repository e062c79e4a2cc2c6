#include "FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ParallelIo.h"
#include "Transfers.h"
#include "Workers.h"

void Close_Checked(int Fd) {
  // Linux releases the descriptor even when close reports an error: never retry.
  if (close(Fd) != 0 && errno != EINTR) Raise_Errno();
}

namespace {

bool Is_Regular(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TRead_File::TRead_File(const std::string& Name) {
  // Non-blocking, so that opening a pipe returns at once and can be refused.
  Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) Raise_Errno();
  if (!Is_Regular(Fd)) {
    close(Fd);
    Fd = -1;
    Raise_Io_Error(Access_Denied);
  }
}

TRead_File::~TRead_File() {
  if (Fd >= 0) close(Fd);
}

std::int64_t TRead_File::Size() const {
  struct stat st {};
  if (fstat(Fd, &st) != 0) Raise_Errno();
  return st.st_size;
}

void TRead_File::Read(void* Buffer, std::int64_t Count) {
  auto* bytes = static_cast<char*>(Buffer);
  // A large read goes faster as several readers of disjoint slices.
  if (Workers_For(Count) > 1) return Read_In_Slices(Fd, bytes, Count);
  Transfer_Or_Raise(Count, Read_Beyond_End,
                    [&](std::int64_t done, std::size_t n) { return read(Fd, bytes + done, n); });
}

void TRead_File::Close() {
  const int fd = Fd;
  Fd = -1;
  Close_Checked(fd);
}
