#include "PictureReaders.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "IoErrors.h"
#include "Readers.h"

namespace {

bool Starts_With(const unsigned char* Bytes, std::size_t Count, const char* Magic,
                 std::size_t Length) {
  return Count >= Length && std::memcmp(Bytes, Magic, Length) == 0;
}

}  // namespace

void Read_Gray_Picture(const std::string& File, const TPicture_Reading& Reading) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      Naming_File(File,
                  [&] {
                    std::FILE* f = std::fopen(File.c_str(), "rb");
                    if (f == nullptr) Raise_Errno();
                    return f;
                  }),
      std::fclose);
  unsigned char magic[8] = {};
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
  else
    Unreadable("not a picture that is read here (PNG, JPEG, binary PGM/PPM or TIFF)");
}
