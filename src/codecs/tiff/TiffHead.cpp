/*
 * Makes the start of a tiled, 8-bit gray TIFF in memory: the header, the layout notes, a directory
 * for each image and the tables of tile offsets and byte counts. libtiff writes all but the notes;
 * the finished bytes are then walked to find where each table lies. After that Set_Tile writes a
 * tile's place and length straight into those bytes, without libtiff and without changing their
 * length.
 */
#include "TiffHead.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "TiffFile.h"

namespace {

// What GDAL writes after the header of a cloud-optimised file and checks in
// it: the directories come first, the tiles of each image row by row, each
// tile with its length before it and its last four bytes again after it.
constexpr char Layout_Notes[] =
    "GDAL_STRUCTURAL_METADATA_SIZE=000140 bytes\n"
    "LAYOUT=IFDS_BEFORE_DATA\n"
    "BLOCK_ORDER=ROW_MAJOR\n"
    "BLOCK_LEADER=SIZE_AS_UINT4\n"
    "BLOCK_TRAILER=LAST_4_BYTES_REPEATED\n"
    "KNOWN_INCOMPATIBLE_EDITION=NO\n"
    " ";

[[noreturn]] void Fail(const std::string& What) {
  throw std::runtime_error("libtiff could not " + What);
}

// libtiff's reason, when it gave one, after what it could not do.
[[noreturn]] void Fail(const TTiff_File& File, const std::string& What) {
  Fail(What + (File.Reason().empty() ? "" : ": " + File.Reason()));
}

// The values pass through C variable arguments, where nothing converts them to the type libtiff
// expects for the tag. The caller must pass the right one, which is why sizes and counts are made
// 32-bit unsigned first.
template <typename... TValues>
void Set(const TTiff_File& File, ttag_t Tag, TValues... Values) {
  if (TIFFSetField(File.Tiff(), Tag, Values...) == 1) return;
  const TIFFField* field = TIFFFieldWithTag(File.Tiff(), Tag);
  Fail(File, std::string("set the tag ") + (field != nullptr ? TIFFFieldName(field) : "?"));
}

// Reads a little-endian number of Width bytes, starting with its last and highest byte: 0x10 0x01
// gives 1, then 1 * 256 + 16 = 272. A place outside Bytes throws std::out_of_range.
std::uint64_t Load(const std::vector<unsigned char>& Bytes, std::uint64_t At, int Width) {
  std::uint64_t value = 0;
  for (int i = Width - 1; i >= 0; --i) value = value << 8 | Bytes.at(At + i);
  return value;
}

void Set_Fields(const TTiff_File& File, const TTiff_Image& Image, TTiff_Compression Compression,
                const std::vector<unsigned char>& Jpeg_Tables) {
  const auto side = static_cast<std::uint32_t>(Image.Side);
  if (Image.Reduced) Set(File, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  Set(File, TIFFTAG_IMAGEWIDTH, side);
  Set(File, TIFFTAG_IMAGELENGTH, side);
  Set(File, TIFFTAG_BITSPERSAMPLE, 8);
  Set(File, TIFFTAG_SAMPLESPERPIXEL, 1);
  Set(File, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  Set(File, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  Set(File, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  Set(File, TIFFTAG_TILEWIDTH, std::uint32_t{Tile_Side});
  Set(File, TIFFTAG_TILELENGTH, std::uint32_t{Tile_Side});
  // The compression is set before the predictor or the JPEG tables: libtiff knows those tags only
  // once the codec they belong to is chosen.
  switch (Compression) {
    case TTiff_Compression::None:
      Set(File, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
      break;
    case TTiff_Compression::Deflate:
      Set(File, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
      Set(File, TIFFTAG_PREDICTOR, Image.Predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE);
      break;
    case TTiff_Compression::Jpeg:
      Set(File, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
      Set(File, TIFFTAG_JPEGTABLES, static_cast<std::uint32_t>(Jpeg_Tables.size()),
          Jpeg_Tables.data());
      break;
  }
}

}  // namespace

TTiff_Head::TTiff_Head(const std::vector<TTiff_Image>& Images, TTiff_Compression Compression,
                       const std::vector<unsigned char>& Jpeg_Tables, bool Big)
    : Big(Big) {
  Write_Directories(Images, Compression, Jpeg_Tables);
  Find_Tables(static_cast<int>(Images.size()));
}

void TTiff_Head::Write_Directories(const std::vector<TTiff_Image>& Images,
                                   TTiff_Compression Compression,
                                   const std::vector<unsigned char>& Jpeg_Tables) {
  // The file is closed when this method returns, so libtiff has finished with Head before
  // Find_Tables reads it.
  const TTiff_File file(Head, Big);
  TIFF* const tiff = file.Tiff();
  if (tiff == nullptr) Fail(file, "start the file");
  // The notes right after the header; libtiff puts the first directory after them.
  Head.insert(Head.end(), Layout_Notes, Layout_Notes + sizeof Layout_Notes - 1);
  // Every directory first, with room for its tables held back; then the tables.
  for (const TTiff_Image& image : Images) {
    Set_Fields(file, image, Compression, Jpeg_Tables);
    // No tile is ever written through libtiff, so TIFFWriteCheck is what makes it set up the tile
    // arrays; its 1 stands for tiles.
    if (TIFFDeferStrileArrayWriting(tiff) != 1 || TIFFWriteCheck(tiff, 1, "head") != 1 ||
        TIFFWriteDirectory(tiff) != 1)
      Fail(file, "write a directory");
  }
  for (tdir_t i = 0; i < static_cast<tdir_t>(Images.size()); ++i)
    if (TIFFSetDirectory(tiff, i) != 1 || TIFFForceStrileArrayWriting(tiff) != 1)
      Fail(file, "write a directory's tables");
}

void TTiff_Head::Find_Tables(int Images) {
  const int word = Big ? 8 : 4;  // an offset, and the room for a value in an entry
  // Tag and type take 2 bytes each, then come the count and the value: 2 + 2 + 4 + 4 = 12, or 2 +
  // 2 + 8 + 8 = 20 in a BigTIFF.
  const int entry = Big ? 20 : 12;
  // The header holds the first directory's offset, at byte 4, or at byte 8 in a BigTIFF.
  std::uint64_t at = Load(Head, Big ? 8 : 4, word);
  for (int i = 0; i < Images; ++i) {
    const std::uint64_t entries = Load(Head, at, Big ? 8 : 2);
    const std::uint64_t first = at + (Big ? 8 : 2);
    // A width of 0 marks a table not found yet.
    TTable offsets{0, 0};
    TTable counts{0, 0};
    for (std::uint64_t e = 0; e < entries; ++e) {
      const std::uint64_t p = first + e * entry;
      const auto tag = Load(Head, p, 2);
      if (tag != TIFFTAG_TILEOFFSETS && tag != TIFFTAG_TILEBYTECOUNTS) continue;
      const auto type = Load(Head, p + 2, 2);
      // The width is taken from the entry, not assumed, as the two tables may be stored in
      // different types.
      const int width = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 8;
      const std::uint64_t count = Load(Head, p + 4, Big ? 8 : 4);
      const std::uint64_t values = p + 4 + word;
      // Values that fit in the entry stand in it; otherwise it holds their offset. In a classic
      // file one 4-byte value stands in the entry, while four of them, 16 bytes, lie elsewhere.
      const TTable table{count * width <= std::uint64_t(word) ? values : Load(Head, values, word),
                         width};
      (tag == TIFFTAG_TILEOFFSETS ? offsets : counts) = table;
    }
    if (offsets.Width == 0 || counts.Width == 0) Fail("give a directory its tables");
    Offsets.push_back(offsets);
    Counts.push_back(counts);
    // The next directory's offset follows the last entry: with 15 entries of 12 bytes from 202 on,
    // it is at 202 + 180 = 382.
    at = Load(Head, first + entries * entry, word);
  }
}

// Image counts in the order of the list given to the constructor, as the directories were written
// and found in that order.
void TTiff_Head::Set_Tile(int Image, std::int64_t Tile, std::uint64_t Offset, std::uint64_t Count) {
  Put(Offsets[static_cast<std::size_t>(Image)], Tile, Offset);
  Put(Counts[static_cast<std::size_t>(Image)], Tile, Count);
}

// Writes Value low byte first over what stands there. Only the table's width is kept, so Value
// must fit in it. With a table at 500 and a width of 4, index 3 goes to byte 512, and 0x1234
// becomes 34 12 00 00.
void TTiff_Head::Put(TTable Table, std::int64_t Index, std::uint64_t Value) {
  const std::uint64_t at = Table.At + static_cast<std::uint64_t>(Index) * Table.Width;
  for (int i = 0; i < Table.Width; ++i)
    Head.at(at + i) = static_cast<unsigned char>(Value >> 8 * i);
}
