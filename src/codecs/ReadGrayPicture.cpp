/*
 * Picks a reader by the file's first bytes; the first signature that matches decides, and no match
 * raises EPicture_Unreadable. The TIFF and BMP readers seek, so they take Any_Order, which copies
 * a stream to a temporary file first.
 */
#include "PictureReaders.h"

#include <cstring>

#include "PictureInput.h"
#include "Readers.h"

namespace {

bool Starts_With(const unsigned char* Bytes, std::size_t Count, const char* Magic,
                 std::size_t Length, std::size_t At = 0) {
  // Length is passed because the TIFF signatures contain zero bytes. The count test keeps a short
  // file from matching: WEBP at 8 needs all 12 head bytes.
  return Count >= At + Length && std::memcmp(Bytes + At, Magic, Length) == 0;
}

}  // namespace

void Read_Gray_Picture(const std::string& File, const TPicture_Reading& Reading) {
  // Owns the FILE the readers are given and closes it, also when one raises.
  TPicture_Input input(File);
  const unsigned char* magic = input.Head();
  const std::size_t count = input.Head_Count();
  if (count == 0) Unreadable("empty file (0 bytes)");
  if (Starts_With(magic, count, "\x89PNG\r\n\x1a\n", 8))
    Read_Png(input.In_Order(), Reading);
  else if (Starts_With(magic, count, "\xFF\xD8\xFF", 3))
    Read_Jpeg(input.In_Order(), Reading);
  else if (count >= 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '7')
    Read_Pnm(input.In_Order(), Reading);
  else if (Starts_With(magic, count, "II*\0", 4) || Starts_With(magic, count, "MM\0*", 4) ||
           Starts_With(magic, count, "II+\0", 4) || Starts_With(magic, count, "MM\0+", 4))
    Read_Tiff(input.Any_Order(), Reading);
  else if (Starts_With(magic, count, "RIFF", 4) && Starts_With(magic, count, "WEBP", 4, 8))
    Read_Webp(input.In_Order(), Reading);
  else if (Starts_With(magic, count, "BM", 2))
    Read_Bmp(input.Any_Order(), Reading);
  else
    Unreadable("not a picture that is read here (PNG, JPEG, binary PGM/PPM, TIFF, WebP or BMP)");
}
