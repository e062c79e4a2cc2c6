#include "PictureReaders.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "IoErrors.h"
#include "Readers.h"

namespace {

bool Starts_With(const unsigned char* Bytes, std::size_t Count, const char* Magic,
                 std::size_t Length, std::size_t At = 0) {
  return Count >= At + Length && std::memcmp(Bytes + At, Magic, Length) == 0;
}

bool Write_All(int Fd, const char* Bytes, std::size_t Count) {
  while (Count > 0) {
    const ssize_t put = write(Fd, Bytes, Count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    Bytes += put;
    Count -= std::size_t(put);
  }
  return true;
}

// Standard input as a file read from its start: itself when it is a file at
// its start, otherwise (a pipe, a terminal) all it holds copied first into a
// file in memory, as the readers look back to the start.
int Standard_Input() {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) != 0) Raise_Errno();
  if (S_ISREG(st.st_mode) && lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    const int fd = dup(STDIN_FILENO);
    if (fd < 0) Raise_Errno();
    return fd;
  }
  const int fd = memfd_create("orvane-picture", MFD_CLOEXEC);
  if (fd < 0) Raise_Errno();
  char buffer[1 << 16];
  for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || !Write_All(fd, buffer, std::size_t(got))) {
      const int saved = errno;
      close(fd);
      errno = saved;
      Raise_Errno();
    }
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::FILE* Opened(const std::string& File) {
  if (File != "-") {
    std::FILE* f = std::fopen(File.c_str(), "rb");
    if (f == nullptr) Raise_Errno();
    return f;
  }
  const int fd = Standard_Input();
  std::FILE* f = fdopen(fd, "rb");
  if (f == nullptr) {
    close(fd);
    Raise_Errno();
  }
  return f;
}

}  // namespace

void Read_Gray_Picture(const std::string& File, const TPicture_Reading& Reading) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      Naming_File(File, [&] { return Opened(File); }), std::fclose);
  unsigned char magic[12] = {};
  const std::size_t count = std::fread(magic, 1, sizeof magic, file.get());
  if (std::ferror(file.get())) Naming_File(File, [] { Raise_Errno(); });
  if (count == 0) Unreadable("empty file (0 bytes)");
  std::rewind(file.get());
  if (Starts_With(magic, count, "\x89PNG\r\n\x1a\n", 8))
    Read_Png(file.get(), Reading);
  else if (Starts_With(magic, count, "\xFF\xD8\xFF", 3))
    Read_Jpeg(file.get(), Reading);
  else if (count >= 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '7')
    Read_Pnm(file.get(), Reading);
  else if (Starts_With(magic, count, "II*\0", 4) || Starts_With(magic, count, "MM\0*", 4) ||
           Starts_With(magic, count, "II+\0", 4) || Starts_With(magic, count, "MM\0+", 4))
    Read_Tiff(file.get(), Reading);
  else if (Starts_With(magic, count, "RIFF", 4) && Starts_With(magic, count, "WEBP", 4, 8))
    Read_Webp(file.get(), Reading);
  else if (Starts_With(magic, count, "BM", 2))
    Read_Bmp(file.get(), Reading);
  else
    Unreadable("not a picture that is read here (PNG, JPEG, binary PGM/PPM, TIFF, WebP or BMP)");
}
