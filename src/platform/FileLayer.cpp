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

// The file's type and mode bits; 0, no type at all, when it cannot be told.
mode_t Mode_Of(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? st.st_mode : 0;
}

}  // namespace

TRead_File::TRead_File(const std::string& Name) {
  // Non-blocking, so that opening a pipe returns at once and can be refused.
  Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) Raise_Errno();
  if (const mode_t mode = Mode_Of(Fd); !S_ISREG(mode)) {
    close(Fd);
    Fd = -1;
    // A folder has a reason the system can name; a pipe or a device has none.
    Raise_Io_Error(Access_Denied, S_ISDIR(mode) ? EISDIR : 0);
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
