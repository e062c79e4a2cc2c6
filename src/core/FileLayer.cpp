#include "FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Errors.h"
#include "ParallelIo.h"
#include "Transfers.h"
#include "Workers.h"

int Io_Code_From_Errno(int Errno) {
  switch (Errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case ENXIO:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return 1000 + Errno;
  }
}

std::string Io_Error_Text(int Code) {
  switch (Code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(Code);
  }
}

void Raise_Io_Error(int Code) { throw EInOutError(Code, Io_Error_Text(Code)); }

void Raise_Errno() { Raise_Io_Error(Io_Code_From_Errno(errno)); }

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

void TSave_File::Write(const void* Buffer, std::int64_t Count) {
  // The bytes go at the file's current end. Reserving their room first makes
  // a full disk fail before any byte is written, makes the write itself
  // faster, and lets a large write fill a mapping of the file on several
  // workers without ever finding a page short of room. Not every file system
  // can reserve; those get the plain write.
  const auto* bytes = static_cast<const char*>(Buffer);
  const off_t offset = lseek(Fd, 0, SEEK_CUR);
  bool reserved = false;
  if (Count > 0 && offset >= 0) {
    reserved = fallocate(Fd, 0, offset, Count) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS) Raise_Errno();
  }
  if (reserved && Write_Through_Mappings(Fd, bytes, offset, Count)) {
    if (lseek(Fd, offset + Count, SEEK_SET) < 0) Raise_Errno();
    return;
  }
  Transfer_Or_Raise(Count, Disk_Full,
                    [&](std::int64_t done, std::size_t n) { return write(Fd, bytes + done, n); });
}
