/*
 * Holds the sizes, offsets and byte counts that a TIFF directory claims against the picture and
 * the file's length, without decoding any strip or tile. Tiles pass the size checks first, because
 * the loop over the pieces needs their decoded size and the compression's ratio. Strips leave both
 * at 0, so for them the loop checks only the place in the file.
 */
#include "TiffLayout.h"

#include <string>

#include "Readers.h"
#include "TiffFile.h"

namespace {

std::string Size_Text(std::uint64_t Width, std::uint64_t Height) {
  return std::to_string(Width) + " x " + std::to_string(Height);
}

// TIFF wants tile sides in multiples of 16, so a picture 100 wide may come in a tile 112 wide: 115
// / 16 is 7, times 16.
std::uint64_t Rounded_Up_16(std::int64_t Side) { return (std::uint64_t(Side) + 15) / 16 * 16; }

// The most a byte of the compression decodes to, or 0 where no bound is known
// (JPEG, ZSTD, ...): deflate's longest match, PackBits' run of 128 in two
// bytes, LZW's strings of at most 4096 bytes, in codes of 9 to 12 bits.
std::uint64_t Most_Per_Byte(std::uint16_t Compression) {
  switch (Compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 1032;
    case COMPRESSION_LZW:
      return 4096;
    default:
      return 0;
  }
}

}  // namespace

void Check_Tiff_Layout(TIFF* Tiff, std::uint64_t File_Size, std::int64_t Width,
                       std::int64_t Height) {
  const bool tiled = TIFFIsTiled(Tiff) != 0;
  const char* const part = tiled ? "tile " : "strip ";
  std::uint64_t tile_bytes = 0;
  std::uint64_t most_per_byte = 0;
  if (tiled) {
    // A missing tag leaves its variable untouched, so the zeros set here turn it into a refusal
    // below.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(Tiff, TIFFTAG_TILEWIDTH, &width);
    TIFFGetField(Tiff, TIFFTAG_TILELENGTH, &height);
    if (width == 0 || height == 0) Unreadable("TIFF: tiles without a size");
    if (width > Rounded_Up_16(Width) || height > Rounded_Up_16(Height))
      Unreadable("TIFF: tiles of " + Size_Text(width, height) + " for a picture of " +
                 Size_Text(std::uint64_t(Width), std::uint64_t(Height)));
    tile_bytes = TIFFTileSize64(Tiff);
    // libtiff gives 0 for a size it cannot work out, so 0 is refused together with sizes that are
    // too large.
    if (tile_bytes == 0 || tile_bytes > Largest_Tile)
      Unreadable("TIFF: tiles of " + Size_Text(width, height) + " take " +
                 std::to_string(tile_bytes >> 20) + " MiB each, more than the " +
                 std::to_string(Largest_Tile >> 20) + " MiB decoded at once");
    most_per_byte = Most_Per_Byte(Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_COMPRESSION));
  }
  const std::uint32_t count = tiled ? TIFFNumberOfTiles(Tiff) : TIFFNumberOfStrips(Tiff);
  for (std::uint32_t i = 0; i < count; ++i) {
    int failed = 0;
    const std::uint64_t offset = TIFFGetStrileOffsetWithErr(Tiff, i, &failed);
    const std::uint64_t bytes = failed != 0 ? 0 : TIFFGetStrileByteCountWithErr(Tiff, i, &failed);
    if (failed != 0) Unreadable("TIFF: the place of " + (part + std::to_string(i)) + " is damaged");
    // Subtracting after the first test avoids offset + bytes, which could wrap around in 64 bits.
    // In a file of 1000 bytes, offset 900 leaves room for 100.
    if (offset > File_Size || bytes > File_Size - offset)
      Unreadable("TIFF: " + (part + std::to_string(i)) + " lies beyond the end of the file");
    // A deflated tile of 65536 bytes needs at least 64 stored: 63 * 1032 is 65016, too few. A
    // ratio of 0 skips the test.
    if (most_per_byte != 0 && bytes * most_per_byte < tile_bytes)
      Unreadable("TIFF: " + (part + std::to_string(i)) + " stores " + std::to_string(bytes) +
                 " bytes, too few for its " + std::to_string(tile_bytes) + " bytes of picture");
  }
}
