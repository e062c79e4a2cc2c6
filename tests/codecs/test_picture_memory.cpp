// Pictures that claim more than they hold, and pictures whose decoding takes
// more than the cells they give, read in a child under a limit of address
// space: each is read, or refused for its reason, within 64 MiB beyond the
// picture's cells; none ends because memory ran out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "ChildProcess.h"
#include "PictureBytes.h"
#include "PictureReaders.h"
#include "Sanitizers.h"
#include "TempFolder.h"

namespace {

constexpr std::int64_t MiB = std::int64_t{1} << 20;
constexpr std::int64_t Allowance = 64 * MiB;

// Read without allocating, as it is read where the heap may give nothing.
std::int64_t Address_Space() {
  char text[64] = {};
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (read(fd, text, sizeof text - 1) < 0) text[0] = '\0';
    close(fd);
  }
  return std::strtoll(text, nullptr, 10) * sysconf(_SC_PAGESIZE);
}

// A shaded RGB PNG of 16 bits a sample written a row at a time, so that the
// test holds no more than a row of it.
void Write_Large_Png(const std::filesystem::path& File, std::uint32_t Side, bool Interlaced) {
  std::FILE* out = std::fopen(File.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, Side, Side, 16, PNG_COLOR_TYPE_RGB,
               Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  std::vector<png_byte> row(std::size_t(Side) * 6);
  for (int pass = 0; pass < passes; ++pass)
    for (std::uint32_t y = 0; y < Side; ++y) {
      for (std::uint32_t x = 0; x < Side; ++x)
        for (int s = 0; s < 3; ++s) {
          const std::uint32_t v = (x * 13 + y * 7 + std::uint32_t(s) * 1000) & 0xFFFF;
          row[(x * 3 + s) * 2] = png_byte(v >> 8);
          row[(x * 3 + s) * 2 + 1] = png_byte(v);
        }
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// A progressive JPEG of three full-size components (4:4:4), written a row at
// a time.
std::string Progressive_Jpeg(std::uint32_t Side) {
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = Side;
  info.image_height = Side;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(std::size_t(Side) * 3);
  for (std::uint32_t y = 0; y < Side; ++y) {
    for (std::uint32_t x = 0; x < Side * 3; ++x) row[x] = static_cast<unsigned char>(x / 3 + y);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return jpeg;
}

// The JPEG with the size in its frame header replaced.
std::string Claiming(std::string Jpeg, std::uint16_t Side) {
  const std::size_t frame = Jpeg.find("\xFF\xC2");
  Jpeg[frame + 5] = char(Side >> 8);
  Jpeg[frame + 6] = char(Side);
  Jpeg[frame + 7] = char(Side >> 8);
  Jpeg[frame + 8] = char(Side);
  return Jpeg;
}

// A 16-bit RGB TIFF of tiles one picture high, deflated, written by libtiff.
void Write_Column_Tiled_Tiff(const std::filesystem::path& File, std::uint32_t Side) {
  TIFF* tiff = TIFFOpen(File.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, Side);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, Side);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(3));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(16));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(16));
  TIFFSetField(tiff, TIFFTAG_TILELENGTH, Side);
  std::vector<unsigned char> tile(std::size_t(TIFFTileSize(tiff)));
  for (std::uint32_t t = 0; t < TIFFNumberOfTiles(tiff); ++t) {
    for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<unsigned char>(i / 97 + t);
    TIFFWriteEncodedTile(tiff, t, tile.data(), tmsize_t(tile.size()));
  }
  TIFFClose(tiff);
}

constexpr std::uint16_t Short = 3, Long = 4;

// A one-sample-a-pixel, deflated, tiled TIFF's directory.
std::vector<TTiff_Entry> Tiled(std::uint32_t Side, std::uint32_t Tile_Width,
                               std::uint32_t Tile_Height, int Samples, int Bits,
                               std::uint32_t Tiles, std::uint32_t Offset, std::uint32_t Count) {
  const std::uint32_t samples = std::uint32_t(Samples);
  std::vector<TTiff_Entry> entries;
  auto entry = [&](std::uint16_t Tag, std::uint16_t Type, std::vector<std::uint32_t> Values) {
    entries.push_back(TTiff_Entry{Tag, Type, std::move(Values)});
  };
  entry(256, Long, {Side});
  entry(257, Long, {Side});
  entry(258, Short, std::vector<std::uint32_t>(samples, std::uint32_t(Bits)));
  entry(259, Short, {8});
  entry(262, Short, {samples == 3 ? 2u : 1u});
  entry(277, Short, {samples});
  entry(284, Short, {1});
  entry(322, Long, {Tile_Width});
  entry(323, Long, {Tile_Height});
  entry(324, Long, std::vector<std::uint32_t>(Tiles, Offset));
  entry(325, Long, std::vector<std::uint32_t>(Tiles, Count));
  return entries;
}

const std::string Few_Zeros = Deflated(std::string(20, '\0'));

struct TMemory_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&)> Make;
  // The cells the picture gives when it is read; 0 for one that is refused.
  std::int64_t Cells;
  // A part of the refusal's reason; null when the picture is read whole.
  const char* Reason;
};
void PrintTo(const TMemory_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TMemory_Case Memory_Cases[] = {
    {"Png_Interlaced_Rgb_16_Claiming_32768",
     [](auto& f) {
       Write_Bytes(f, Png_Bytes(Png_Header(32768, 32768, 16, PNG_COLOR_TYPE_RGB, true),
                                Png_Chunk("IDAT", Few_Zeros)));
     },
     0, "Not enough image data"},
    {"Png_Interlaced_Rgb_16_4096", [](auto& f) { Write_Large_Png(f, 4096, true); }, 4096 * 4096,
     nullptr},
    {"Png_Text_Chunk_Claiming_2_GiB",
     [](auto& f) {
       std::string text;
       Put_Big_32(text, 0x7FFFFFF0u);
       Write_Bytes(f, Png_Bytes(Png_Header(256, 256, 8, PNG_COLOR_TYPE_GRAY, false),
                                text + "tEXtComment", false));
     },
     0, "truncated PNG"},
    {"Tiff_One_Tile_32768",
     [](auto& f) {
       Write_Bytes(
           f, Tiff_Bytes(Tiled(32768, 32768, 32768, 1, 8, 1, 8, std::uint32_t(Few_Zeros.size())),
                         Few_Zeros));
     },
     0, "TIFF: tiles of 32768 x 32768"},
    {"Tiff_256_Claiming_Tiles_Of_65536",
     [](auto& f) {
       Write_Bytes(f,
                   Tiff_Bytes(Tiled(256, 65536, 65536, 1, 8, 1, 8, std::uint32_t(Few_Zeros.size())),
                              Few_Zeros));
     },
     0, "TIFF: tiles of 65536 x 65536 for a picture of 256 x 256"},
    {"Tiff_Rgb_16_Column_Tiles_Of_Few_Bytes",
     [](auto& f) {
       Write_Bytes(
           f, Tiff_Bytes(Tiled(32768, 16, 32768, 3, 16, 2048, 8, std::uint32_t(Few_Zeros.size())),
                         Few_Zeros));
     },
     0, "too few for"},
    {"Tiff_Rgb_16_Column_Tiles_4096", [](auto& f) { Write_Column_Tiled_Tiff(f, 4096); },
     4096 * 4096, nullptr},
    {"Tiff_Tile_Beyond_The_End",
     [](auto& f) {
       Write_Bytes(f, Tiff_Bytes(Tiled(32768, 256, 256, 1, 8, 16384, 1 << 30, 4096), ""));
     },
     0, "beyond the end of the file"},
    {"Jpeg_Progressive_444_4096", [](auto& f) { Write_Bytes(f, Progressive_Jpeg(4096)); },
     4096 * 4096, "needs more than"},
    {"Jpeg_Progressive_444_2048", [](auto& f) { Write_Bytes(f, Progressive_Jpeg(2048)); },
     2048 * 2048, nullptr},
    {"Jpeg_Progressive_444_Claiming_32768",
     [](auto& f) { Write_Bytes(f, Claiming(Progressive_Jpeg(16), 32768)); }, 0, "needs more than"},
};

class Picture_Memory : public testing::TestWithParam<TMemory_Case> {};

// The child's exit status for each outcome.
enum : int {
  Read_As_Expected = 0,
  Read_Not_Refused = 2,
  Cells_Missing = 3,
  Memory_Ran_Out = 4,
  Other_Reason = 5
};

// Lets the address space grow by Growth beyond what it holds now.
void Limit_Growth(std::int64_t Growth) {
  const rlimit limit{rlim_t(Address_Space() + Growth), RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
}

// Takes what the test process had freed before the fork and the heap still
// holds, which the readers could use without the address space growing: with
// no growth allowed, blocks are asked for until none is given. Blocks of
// 128 KiB and more then come from mappings of their own, which the limit sees.
void Soak_Up_Free_Heap() {
  mallopt(M_MMAP_THRESHOLD, 128 << 10);
  Limit_Growth(0);
  for (std::size_t size = std::size_t{1} << 30; size >= 4096;) {
    // Kept, so that the compiler cannot leave the call out.
    void* volatile block = std::malloc(size);
    if (block == nullptr) size /= 2;
  }
}

// Reads File with Allowance for the readers beyond what they are given: the
// picture's cells, made apart (and untouched until they are written). The
// outcome; Cells, how many cells the picture has.
int Read_Within(const std::string& File, std::int64_t Allowance, const char* Reason,
                std::int64_t& Cells) {
  Soak_Up_Free_Heap();
  Limit_Growth(Allowance);
  std::unique_ptr<TCell[]> cells;
  try {
    Read_Gray_Picture(File, {.Background = 0,
                             .Sized =
                                 [&](std::int64_t Width, std::int64_t Height) {
                                   const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                                   setrlimit(RLIMIT_AS, &none);
                                   cells.reset(new TCell[std::size_t(Width * Height)]);
                                   Cells = Width * Height;
                                   Limit_Growth(Allowance);
                                   return cells.get();
                                 },
                             .Progress = {}});
  } catch (const std::bad_alloc&) {
    return Memory_Ran_Out;
  } catch (const EPicture_Unreadable& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return Reason != nullptr && std::strstr(error.what(), Reason) != nullptr ? Read_As_Expected
                                                                             : Other_Reason;
  }
  return Reason != nullptr ? Read_Not_Refused : Read_As_Expected;
}

TEST_P(Picture_Memory, IsReadOrRefusedWithin64MiBBeyondItsCells) {
  if (Sanitized)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space for itself: a limit "
                    "on it says nothing about the readers";
  const TMemory_Case& c = GetParam();
  const TTemp_Folder folder("orvane-picture-memory");
  c.Make(folder / "picture");
  const std::string file = (folder / "picture").string();
  const int status = Run_In_Child([&] {
    std::int64_t cells = 0;
    const int outcome = Read_Within(file, Allowance, c.Reason, cells);
    return outcome == Read_As_Expected && c.Reason == nullptr && cells != c.Cells
               ? int(Cells_Missing)
               : outcome;
  });
  EXPECT_EQ(status, Read_As_Expected)
      << "2: read though it should be refused, 3: cells missing, 4: memory ran out, 5: refused "
         "for another reason";
}

INSTANTIATE_TEST_SUITE_P(Claims, Picture_Memory, testing::ValuesIn(Memory_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

// When memory runs out inside a decoding library, the reading raises
// std::bad_alloc, as an allocation of its own would, not a damaged picture.
struct TShort_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&)> Make;
};
void PrintTo(const TShort_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TShort_Case Short_Cases[] = {
    // 24 MiB of coefficients, more than the limit leaves.
    {"Jpeg_Progressive", [](auto& f) { Write_Bytes(f, Progressive_Jpeg(2048)); }},
    // Rows of 8 MiB, which libpng holds two of.
    {"Png_Row_Of_A_Million_Cells",
     [](auto& f) {
       Write_Bytes(f, Png_Bytes(Png_Header(1 << 20, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, false),
                                Png_Chunk("IDAT", Deflated(std::string((8 << 20) + 1, '\0')))));
     }},
};

class Picture_Memory_Short : public testing::TestWithParam<TShort_Case> {};

TEST_P(Picture_Memory_Short, ALibrarysFailedAllocationIsBadAlloc) {
  if (Sanitized)
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space for itself: a limit "
                    "on it says nothing about the readers";
  const TTemp_Folder folder("orvane-picture-memory");
  GetParam().Make(folder / "picture");
  const std::string file = (folder / "picture").string();
  const int status = Run_In_Child([&] {
    std::int64_t cells = 0;
    return Read_Within(file, 8 * MiB, nullptr, cells);
  });
  EXPECT_EQ(status, Memory_Ran_Out) << "0: read, 5: refused as a damaged picture";
}

INSTANTIATE_TEST_SUITE_P(Libraries, Picture_Memory_Short, testing::ValuesIn(Short_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

}  // namespace
