/*
 * Opens a picture file, recognises its format by its first bytes, whatever its extension, and
 * passes the open file to the reader for that format. The size check here turns a picture's width
 * and height into a layer side, or raises with the nearest sides that would fit.
 */
#include "PictureReaders.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "IoErrors.h"
#include "Readers.h"

namespace {

constexpr std::int64_t Largest_Side = std::int64_t{1} << Max_Layer_Number;

std::string Size_Text(std::int64_t Side) {
  return std::to_string(Side) + " x " + std::to_string(Side);
}

// The layer sides next to Side: the largest not above it and the smallest
// not below it, within 1 to 32768.
std::string Nearest_Sides(std::int64_t Side) {
  // For 300, below stops at 256 and both 256 and 512 are named; for 40000 it stops at 32768, named
  // alone.
  std::int64_t below = 1;
  while (below * 2 <= Side && below < Largest_Side) below *= 2;
  if (below >= Side || below == Largest_Side) return Size_Text(below);
  return Size_Text(below) + " or " + Size_Text(below * 2);
}

// Length is passed because the TIFF signatures contain zero bytes, at which a string comparison
// would stop.
bool Starts_With(const unsigned char* Bytes, std::size_t Count, const char* Magic,
                 std::size_t Length) {
  return Count >= Length && std::memcmp(Bytes, Magic, Length) == 0;
}

}  // namespace

std::int32_t Layer_Side_Of(std::int64_t Width, std::int64_t Height) {
  // A power of two shares no bit with its predecessor: 256 & 255 is 0, 300 & 299 is not. Zero
  // would pass that test, hence Width > 0.
  const bool power_of_two = Width > 0 && (Width & (Width - 1)) == 0;
  if (Width == Height && power_of_two && Width <= Largest_Side) return std::int32_t(Width);
  throw EPicture_Size("the picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
                      ", but a layer is square with a power-of-two side from 1 to 32768; the "
                      "nearest: " +
                      Nearest_Sides(std::max(Width, Height)));
}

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
  // Checked before the count, or a failed read would be reported as an empty file.
  if (std::ferror(file.get())) Naming_File(File, [] { Raise_Errno(); });
  if (count == 0) Unreadable("empty file (0 bytes)");
  // The reader has to see the signature too, so it starts again at byte 0.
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
