#include "FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileNames.h"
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

// Anything but a regular file is refused as access denied: a folder with the
// reason the system names, a pipe or a device with the file layer's own.
void Refuse_Unless_Regular(int fd) {
  const mode_t mode = Mode_Of(fd);
  if (S_ISREG(mode)) return;
  close(fd);
  if (S_ISDIR(mode)) Raise_Io_Error(Access_Denied, EISDIR);
  Raise_Io_Error_Because(Access_Denied, "not a regular file");
}

// Only a lease makes a non-blocking open of a file fail at once (EWOULDBLOCK).
// The file is then taken by a handle that opens nothing and so cannot block,
// checked, and opened through that handle as a plain open, which breaks the
// lease and waits. Without /proc it stays refused.
int Open_After_Lease_Break(const std::string& Name, int Flags) {
  const int handle = open(Name.c_str(), O_PATH | O_CLOEXEC);
  if (handle < 0) return -1;
  Refuse_Unless_Regular(handle);
  const int fd = open(Descriptor_Path(handle).c_str(), Flags);
  const int error = fd < 0 && errno == ENOENT ? EWOULDBLOCK : errno;
  close(handle);
  errno = error;
  return fd;
}

}  // namespace

int Open_Regular_File(const std::string& Name, int Flags) {
  Flags |= O_CLOEXEC | O_NOCTTY;
  // Non-blocking, so that opening a pipe returns at once and can be refused.
  int fd = open(Name.c_str(), Flags | O_NONBLOCK);
  if (fd < 0 && errno == EWOULDBLOCK) fd = Open_After_Lease_Break(Name, Flags);
  // Only a pipe without a reader, a socket or a device without its driver.
  if (fd < 0 && errno == ENXIO) Raise_Io_Error_Because(Access_Denied, "not a regular file");
  if (fd < 0) return -1;
  Refuse_Unless_Regular(fd);
  // From here on the file is used as a plain open would have left it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

TRead_File::TRead_File(const std::string& Name) : Name(Name), Fd(-1) {
  Naming_File(Name, [&] {
    Fd = Open_Regular_File(Name, O_RDONLY);
    if (Fd < 0) Raise_Errno();
  });
}

TRead_File::~TRead_File() {
  if (Fd >= 0) close(Fd);
}

std::int64_t TRead_File::Size() const {
  return Naming_File(Name, [&] {
    struct stat st {};
    if (fstat(Fd, &st) != 0) Raise_Errno();
    return static_cast<std::int64_t>(st.st_size);
  });
}

void TRead_File::Read(void* Buffer, std::int64_t Count) {
  auto* bytes = static_cast<char*>(Buffer);
  Naming_File(Name, [&] {
    // A large read goes faster as several readers of disjoint slices.
    if (Workers_For(Count) > 1) return Read_In_Slices(Fd, bytes, Count);
    Transfer_Or_Raise(Count, Read_Beyond_End,
                      [&](std::int64_t done, std::size_t n) { return read(Fd, bytes + done, n); });
  });
}

void TRead_File::Close() {
  const int fd = Fd;
  Fd = -1;
  Naming_File(Name, [&] { Close_Checked(fd); });
}

std::string Read_Whole_File(const std::string& Name) {
  TRead_File file(Name);
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  file.Close();
  return bytes;
}
