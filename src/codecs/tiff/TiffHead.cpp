#include "TiffHead.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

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

// libtiff's file: a growing block of memory.
struct TMemory_File {
  std::vector<unsigned char>& Bytes;
  std::uint64_t At = 0;
};

tsize_t Read(thandle_t File, tdata_t Buffer, tsize_t Size) {
  auto& file = *static_cast<TMemory_File*>(File);
  const auto n = static_cast<tsize_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(Size),
                              file.Bytes.size() > file.At ? file.Bytes.size() - file.At : 0));
  std::memcpy(Buffer, file.Bytes.data() + file.At, static_cast<std::size_t>(n));
  file.At += static_cast<std::uint64_t>(n);
  return n;
}

tsize_t Write(thandle_t File, tdata_t Buffer, tsize_t Size) {
  auto& file = *static_cast<TMemory_File*>(File);
  const std::uint64_t end = file.At + static_cast<std::uint64_t>(Size);
  if (end > file.Bytes.size()) file.Bytes.resize(end);
  std::memcpy(file.Bytes.data() + file.At, Buffer, static_cast<std::size_t>(Size));
  file.At = end;
  return Size;
}

toff_t Seek(thandle_t File, toff_t Offset, int Whence) {
  auto& file = *static_cast<TMemory_File*>(File);
  if (Whence == SEEK_SET) file.At = Offset;
  if (Whence == SEEK_CUR) file.At += Offset;
  if (Whence == SEEK_END) file.At = file.Bytes.size() + Offset;
  return file.At;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t File) { return static_cast<TMemory_File*>(File)->Bytes.size(); }
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

// The head is made in memory from tags this file sets: libtiff has nothing
// to say of it that the failure raised does not, and prints nothing.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

[[noreturn]] void Fail(const char* What) {
  throw std::runtime_error(std::string("libtiff could not ") + What);
}

std::uint64_t Load(const std::vector<unsigned char>& Bytes, std::uint64_t At, int Width) {
  std::uint64_t value = 0;
  for (int i = Width - 1; i >= 0; --i) value = value << 8 | Bytes.at(At + i);
  return value;
}

void Set_Fields(TIFF* Tiff, const TTiff_Image& Image, TTiff_Compression Compression,
                const std::vector<unsigned char>& Jpeg_Tables) {
  const auto side = static_cast<std::uint32_t>(Image.Side);
  bool set = true;
  if (Image.Reduced) set &= TIFFSetField(Tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_IMAGEWIDTH, side) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_IMAGELENGTH, side) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_BITSPERSAMPLE, 8) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_SAMPLESPERPIXEL, 1) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_TILEWIDTH, std::uint32_t{Tile_Side}) == 1;
  set &= TIFFSetField(Tiff, TIFFTAG_TILELENGTH, std::uint32_t{Tile_Side}) == 1;
  switch (Compression) {
    case TTiff_Compression::None:
      set &= TIFFSetField(Tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1;
      break;
    case TTiff_Compression::Deflate:
      set &= TIFFSetField(Tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) == 1;
      set &= TIFFSetField(Tiff, TIFFTAG_PREDICTOR,
                          Image.Predictor ? PREDICTOR_HORIZONTAL : PREDICTOR_NONE) == 1;
      break;
    case TTiff_Compression::Jpeg:
      set &= TIFFSetField(Tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG) == 1;
      set &= TIFFSetField(Tiff, TIFFTAG_JPEGTABLES, static_cast<std::uint32_t>(Jpeg_Tables.size()),
                          Jpeg_Tables.data()) == 1;
      break;
  }
  if (!set) Fail("set a tag");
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
  TMemory_File file{Head};
  const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  TIFF* tiff = TIFFClientOpenExt("head", Big ? "w8l" : "wl", &file, Read, Write, Seek, Close, Size,
                                 Map, Unmap, options.get());
  if (tiff == nullptr) Fail("start the file");
  const std::unique_ptr<TIFF, void (*)(TIFF*)> closing(tiff, TIFFClose);
  // The notes right after the header; libtiff puts the first directory after them.
  Head.insert(Head.end(), Layout_Notes, Layout_Notes + sizeof Layout_Notes - 1);
  // Every directory first, with room for its tables held back; then the tables.
  for (const TTiff_Image& image : Images) {
    Set_Fields(tiff, image, Compression, Jpeg_Tables);
    if (TIFFDeferStrileArrayWriting(tiff) != 1 || TIFFWriteCheck(tiff, 1, "head") != 1 ||
        TIFFWriteDirectory(tiff) != 1)
      Fail("write a directory");
  }
  for (tdir_t i = 0; i < static_cast<tdir_t>(Images.size()); ++i)
    if (TIFFSetDirectory(tiff, i) != 1 || TIFFForceStrileArrayWriting(tiff) != 1)
      Fail("write a directory's tables");
}

void TTiff_Head::Find_Tables(int Images) {
  const int word = Big ? 8 : 4;  // an offset, and the room for a value in an entry
  const int entry = Big ? 20 : 12;
  std::uint64_t at = Load(Head, Big ? 8 : 4, word);
  for (int i = 0; i < Images; ++i) {
    const std::uint64_t entries = Load(Head, at, Big ? 8 : 2);
    const std::uint64_t first = at + (Big ? 8 : 2);
    TTable offsets{0, 0};
    TTable counts{0, 0};
    for (std::uint64_t e = 0; e < entries; ++e) {
      const std::uint64_t p = first + e * entry;
      const auto tag = Load(Head, p, 2);
      if (tag != TIFFTAG_TILEOFFSETS && tag != TIFFTAG_TILEBYTECOUNTS) continue;
      const auto type = Load(Head, p + 2, 2);
      const int width = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 8;
      const std::uint64_t count = Load(Head, p + 4, Big ? 8 : 4);
      const std::uint64_t values = p + 4 + word;
      const TTable table{count * width <= std::uint64_t(word) ? values : Load(Head, values, word),
                         width};
      (tag == TIFFTAG_TILEOFFSETS ? offsets : counts) = table;
    }
    if (offsets.Width == 0 || counts.Width == 0) Fail("give a directory its tables");
    Offsets.push_back(offsets);
    Counts.push_back(counts);
    at = Load(Head, first + entries * entry, word);
  }
}

void TTiff_Head::Set_Tile(int Image, std::int64_t Tile, std::uint64_t Offset, std::uint64_t Count) {
  Put(Offsets[static_cast<std::size_t>(Image)], Tile, Offset);
  Put(Counts[static_cast<std::size_t>(Image)], Tile, Count);
}

void TTiff_Head::Put(TTable Table, std::int64_t Index, std::uint64_t Value) {
  const std::uint64_t at = Table.At + static_cast<std::uint64_t>(Index) * Table.Width;
  for (int i = 0; i < Table.Width; ++i)
    Head.at(at + i) = static_cast<unsigned char>(Value >> 8 * i);
}
