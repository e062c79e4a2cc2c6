#include "PictureInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileLayer.h"
#include "IoErrors.h"
#include "PictureReaders.h"

namespace {

// A stream longer than this is no picture that is read here: an endless
// writer must not fill the temporary folder.
constexpr std::uint64_t Longest_Stream = std::uint64_t{8} << 30;

// A file of no name, in the temporary folder or else in memory.
int Unnamed_File() {
  const char* folder = std::getenv("TMPDIR");
  int fd = open(folder != nullptr && *folder != '\0' ? folder : "/tmp",
                O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) fd = memfd_create("orvane-picture", MFD_CLOEXEC);
  if (fd < 0) Raise_Errno();
  return fd;
}

void Write_All(int Fd, const unsigned char* Bytes, std::size_t Size) {
  while (Size > 0) {
    const ssize_t put = write(Fd, Bytes, Size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) Raise_Errno();
    Bytes += put;
    Size -= std::size_t(put);
  }
}

}  // namespace

TPicture_Input::TPicture_Input(const std::string& Name) : Name(Name) {
  try {
    Naming_File(Name, [&] { Open(); });
  } catch (...) {
    if (Fd >= 0) close(Fd);
    throw;
  }
}

void TPicture_Input::Open() {
  if (Name == "-") {
    Fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    // Non-blocking, so that a FIFO without a writer does not stall the open.
    Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // A lease on the file: opened as a plain open would, waiting for it.
    if (Fd < 0 && errno == EWOULDBLOCK) Fd = Open_Regular_File(Name, O_RDONLY);
    if (Fd < 0 && errno == ENXIO) Raise_Io_Error_Because(Access_Denied, "not a regular file");
  }
  if (Fd < 0) Raise_Errno();
  struct stat st {};
  if (fstat(Fd, &st) != 0) Raise_Errno();
  if (S_ISDIR(st.st_mode)) Raise_Io_Error(Access_Denied, EISDIR);
  Stream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
  if (!Stream && !S_ISREG(st.st_mode)) Raise_Io_Error_Because(Access_Denied, "not a regular file");
  if (Name == "-") {
    // Standard input's flags are shared with whoever gave it: left as they
    // are. A file read partly before is read on from where it stands.
    Stream = Stream || lseek(Fd, 0, SEEK_CUR) != 0;
  } else if (fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    Raise_Errno();
  }
  while (Count < Head_Size) {
    const std::size_t got = Read_Stream(Head_Bytes + Count, Head_Size - Count);
    if (got == 0) break;
    Count += got;
  }
}

// A stream's file replays it and leaves its descriptor open.
TPicture_Input::~TPicture_Input() {
  if (File != nullptr) std::fclose(File);
  if ((File == nullptr || Stream) && Fd >= 0) close(Fd);
}

std::size_t TPicture_Input::Read_Stream(void* Buffer, std::size_t Size) {
  for (;;) {
    const ssize_t got = read(Fd, Buffer, Size);
    if (got >= 0) return std::size_t(got);
    if (errno != EINTR) Raise_Errno();
  }
}

ssize_t TPicture_Input::Replay(void* Cookie, char* Buffer, std::size_t Size) {
  auto& input = *static_cast<TPicture_Input*>(Cookie);
  if (input.Replayed < input.Count) {
    const std::size_t n = std::min(Size, input.Count - input.Replayed);
    std::memcpy(Buffer, input.Head_Bytes + input.Replayed, n);
    input.Replayed += n;
    return ssize_t(n);
  }
  ssize_t got = 0;
  do got = read(input.Fd, Buffer, Size);
  while (got < 0 && errno == EINTR);
  return got;
}

std::FILE* TPicture_Input::In_Order() {
  if (!Stream) return Any_Order();
  Naming_File(Name, [&] {
    File = fopencookie(this, "rb", cookie_io_functions_t{Replay, nullptr, nullptr, nullptr});
    if (File == nullptr) Raise_Errno();
  });
  return File;
}

std::FILE* TPicture_Input::Any_Order() {
  Naming_File(Name, [&] {
    if (Stream) Copy_Stream();
    File = fdopen(Fd, "rb");
    if (File == nullptr) Raise_Errno();
    std::rewind(File);
  });
  return File;
}

void TPicture_Input::Copy_Stream() {
  const int copy = Unnamed_File();
  try {
    Write_All(copy, Head_Bytes, Count);
    std::uint64_t total = Count;
    std::vector<unsigned char> buffer(std::size_t{1} << 16);
    for (std::size_t got; (got = Read_Stream(buffer.data(), buffer.size())) != 0;) {
      total += got;
      if (total > Longest_Stream)
        throw EPicture_Unreadable("a picture from a stream of more than 8 GiB");
      Write_All(copy, buffer.data(), got);
    }
  } catch (...) {
    close(copy);
    throw;
  }
  close(Fd);
  Fd = copy;
  Stream = false;
}
