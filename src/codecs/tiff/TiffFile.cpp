/*
 * Opens a TIFF with libtiff in one of three ways: on a copy of a file's descriptor, on a growing
 * block of memory, or on a shared descriptor read at a place of its own. For the last two, libtiff
 * calls the functions here with a pointer to the object's own Memory or Reading, and in all three
 * it writes its first error into First_Error. These members must therefore stay where they are
 * until the handle is closed.
 */
#include "TiffFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "IoErrors.h"
#include "Readers.h"

namespace {

// Later messages are dropped, as the first one is nearest to the cause. Returning 1 tells libtiff
// that the message is dealt with, so its global handler, which would print it, is not called.
int Keep_Error(TIFF*, void* Kept, const char*, const char* Format, va_list Arguments) {
  auto& kept = *static_cast<std::string*>(Kept);
  if (kept.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, Format, Arguments);
    kept = text;
  }
  return 1;
}
int Drop_Warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The most libtiff may take at once for a picture it reads: the places of
// 4 million strips or tiles, or a strip's or tile's bytes.
constexpr tmsize_t Largest_Block = tmsize_t{64} << 20;

using TOptions = std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)>;

// Holds a pointer to First_Error, not a copy, so the string must outlive the handle opened with
// these options.
TOptions Options(std::string& First_Error) {
  TOptions options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Keep_Error, &First_Error);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Drop_Warning, nullptr);
  return options;
}

TTiff_Memory& Memory_Of(thandle_t File) { return *static_cast<TTiff_Memory*>(File); }

tsize_t Read(thandle_t File, tdata_t Buffer, tsize_t Size) {
  TTiff_Memory& file = Memory_Of(File);
  const std::vector<unsigned char>& bytes = *file.Bytes;
  // Gives what is left when less than Size remains, and nothing from a place past the end: of 10
  // bytes, 4 asked for at 8 give 2.
  const auto n = static_cast<tsize_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(Size), bytes.size() > file.At ? bytes.size() - file.At : 0));
  std::memcpy(Buffer, bytes.data() + file.At, static_cast<std::size_t>(n));
  file.At += static_cast<std::uint64_t>(n);
  return n;
}

tsize_t Write(thandle_t File, tdata_t Buffer, tsize_t Size) {
  TTiff_Memory& file = Memory_Of(File);
  std::vector<unsigned char>& bytes = *file.Bytes;
  const std::uint64_t end = file.At + static_cast<std::uint64_t>(Size);
  // A seek may have gone past the end; the bytes between are then filled with zeros. Growing can
  // move the block, so its address is taken only afterwards.
  if (end > bytes.size()) bytes.resize(end);
  std::memcpy(bytes.data() + file.At, Buffer, static_cast<std::size_t>(Size));
  file.At = end;
  return Size;
}

// Offset is unsigned, but a step back still works, as the sum wraps round: -4 from 100 gives 96.
toff_t Seek(thandle_t File, toff_t Offset, int Whence) {
  TTiff_Memory& file = Memory_Of(File);
  if (Whence == SEEK_SET) file.At = Offset;
  if (Whence == SEEK_CUR) file.At += Offset;
  if (Whence == SEEK_END) file.At = file.Bytes->size() + Offset;
  return file.At;
}

// Nothing is closed here: the vector and the descriptor belong to whoever passed them in.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t File) { return Memory_Of(File).Bytes->size(); }
// Zero says that the file cannot be mapped, so libtiff reads through the read function instead.
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

TTiff_Reading& Reading_Of(thandle_t File) { return *static_cast<TTiff_Reading*>(File); }

// pread leaves the descriptor's shared offset alone, so only this reader's At moves. Short reads
// are continued until Size bytes or the file's end; an error after some bytes gives those bytes,
// and -1 is returned only when there are none.
tsize_t Read_At(thandle_t File, tdata_t Buffer, tsize_t Size) {
  TTiff_Reading& file = Reading_Of(File);
  tsize_t done = 0;
  while (done < Size) {
    const ssize_t n = pread(file.Fd, static_cast<char*>(Buffer) + done,
                            static_cast<std::size_t>(Size - done), static_cast<off_t>(file.At));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += n;
    file.At += static_cast<std::uint64_t>(n);
  }
  return done;
}

tsize_t No_Write(thandle_t, tdata_t, tsize_t) { return -1; }

toff_t Size_Of_File(thandle_t File) {
  struct stat about {};
  return fstat(Reading_Of(File).Fd, &about) == 0 ? static_cast<toff_t>(about.st_size) : 0;
}

toff_t Seek_In_File(thandle_t File, toff_t Offset, int Whence) {
  TTiff_Reading& file = Reading_Of(File);
  if (Whence == SEEK_SET) file.At = Offset;
  if (Whence == SEEK_CUR) file.At += Offset;
  if (Whence == SEEK_END) file.At = Size_Of_File(File) + Offset;
  return file.At;
}

}  // namespace

TTiff_File::TTiff_File(std::FILE* File) {
  const TOptions options = Options(First_Error);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), Largest_Block);
  // libtiff closes the descriptor it is given, once it has opened the file.
  const int fd = dup(fileno(File));
  if (fd < 0) Raise_Errno();
  // Read, not mapped: a mapped file takes as much memory as it is long.
  Handle = TIFFFdOpenExt(fd, "picture", "rm", options.get());
  // On failure libtiff has not taken over the copy, so it is closed here; otherwise TIFFClose does
  // it.
  if (Handle == nullptr) close(fd);
}

TTiff_File::TTiff_File(std::vector<unsigned char>& Bytes, bool Big) {
  const TOptions options = Options(First_Error);
  Memory.Bytes = &Bytes;
  Handle = TIFFClientOpenExt("head", Big ? "w8l" : "wl", &Memory, Read, Write, Seek, Close, Size,
                             Map, Unmap, options.get());
}

TTiff_File::TTiff_File(int Fd) {
  const TOptions options = Options(First_Error);
  Reading.Fd = Fd;
  Handle = TIFFClientOpenExt("picture", "r", &Reading, Read_At, No_Write, Seek_In_File, Close,
                             Size_Of_File, Map, Unmap, options.get());
}

TTiff_File::~TTiff_File() {
  if (Handle != nullptr) TIFFClose(Handle);
}

void TTiff_File::Raise_Unreadable() const {
  Unreadable("TIFF: " + (First_Error.empty() ? std::string("damaged") : First_Error));
}
