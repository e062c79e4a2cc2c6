/*
 * Searches the first directory of the TIFF structure in an EXIF segment for the orientation,
 * reading numbers in the byte order the structure declares and giving 1 wherever a check fails.
 */
#include "ExifOrientation.h"

#include <cstring>

namespace {

constexpr std::uint16_t Orientation_Tag = 0x0112;
constexpr std::uint16_t Short_Type = 3;

class TTiff_Bytes {
public:
  TTiff_Bytes(const std::uint8_t* Bytes, std::size_t Size, bool Big)
      : Bytes(Bytes), Size(Size), Big(Big) {}
  // U16 and U32 check nothing themselves. Subtracting keeps a huge At from wrapping: with Size 20,
  // 12 bytes at 12 fail because 12 > 8.
  bool Holds(std::size_t At, std::size_t Count) const { return At <= Size && Count <= Size - At; }
  std::uint32_t U16(std::size_t At) const {
    return Big ? std::uint32_t(Bytes[At]) << 8 | Bytes[At + 1]
               : std::uint32_t(Bytes[At + 1]) << 8 | Bytes[At];
  }
  std::uint32_t U32(std::size_t At) const {
    return Big ? U16(At) << 16 | U16(At + 2) : U16(At + 2) << 16 | U16(At);
  }

private:
  const std::uint8_t* Bytes;
  std::size_t Size;
  bool Big;
};

}  // namespace

int Exif_Orientation(const std::uint8_t* Segment, std::size_t Size) {
  // 6 bytes of prefix and 8 of TIFF header: the fixed reads up to U32(4) stay inside.
  if (Size < 14 || std::memcmp(Segment, "Exif\0\0", 6) != 0) return 1;
  const std::uint8_t* tiff = Segment + 6;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
  const TTiff_Bytes bytes(tiff, Size - 6, big);
  if (bytes.U16(2) != 42) return 1;
  const std::size_t directory = bytes.U32(4);
  if (!bytes.Holds(directory, 2)) return 1;
  const std::uint32_t entries = bytes.U16(directory);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{12} * i;
    if (!bytes.Holds(entry, 12)) return 1;
    if (bytes.U16(entry) != Orientation_Tag) continue;
    // A short lies in the first two bytes of the 4-byte value field in either byte order.
    const std::uint32_t value = bytes.U16(entry + 8);
    const bool valid = bytes.U16(entry + 2) == Short_Type && bytes.U32(entry + 4) >= 1;
    return valid && value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}
