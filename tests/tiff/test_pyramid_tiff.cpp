// Pyramids written as pyramidal TIFF files and read back by the tools that
// people open them with: GDAL (its listing, its reading of every image and
// its check of the cloud-optimised layout) and libvips; and the same bytes
// whatever the count of workers and the kernel path.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "IoErrors.h"
#include "KernelPaths.h"
#include "PyramidBuild.h"
#include "PyramidReference.h"
#include "PyramidTiff.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "Workers.h"

namespace {

// The pyramid of layer L whose cell (x, y) is Cell(x, y, a pseudo-random word).
template <typename TCell_Of>
std::vector<TCell> Pyramid_Of(std::int32_t L, TCell_Of Cell) {
  const std::int32_t side = std::int32_t{1} << L;
  std::vector<TCell> raster(std::size_t(side) * side);
  std::uint32_t seed = 11;
  for (std::int32_t y = 0; y < side; ++y)
    for (std::int32_t x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      raster[std::size_t(y) * side + x] = Cell(x, y, seed);
    }
  std::vector<TCell> pyramid(std::size_t(Layer_Geometry(L).Pyramid_Cells));
  Compute_Coarser_Layers(pyramid.data(), Insert_Layer_With_Means(raster.data(), pyramid.data(), L));
  return pyramid;
}

// Smooth shading with a little noise: the predictor pays on it, and every
// tile differs from the others.
std::vector<TCell> Shaded_Pyramid(std::int32_t L) {
  return Pyramid_Of(L, [](std::int32_t x, std::int32_t y, std::uint32_t Random) {
    const double value = 128 + 90 * std::sin(x / 97.0 + y / 61.0) + int(Random >> 29) - 4;
    return TCell(std::clamp(value, 0.0, 255.0));
  });
}

// Layer k of the pyramid in rows from the top.
std::string Layer_Rows(const std::vector<TCell>& Pyramid, std::int32_t k) {
  const std::uint32_t side = 1u << k;
  std::string rows(std::size_t(side) * side, '\0');
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x)
      rows[std::size_t(y) * side + x] = char(Pyramid[std::size_t(Reference_Index(k, x, y))]);
  return rows;
}

std::string Read(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a command prints on its standard output, and its exit status.
struct TRun {
  int Status;
  std::string Output;
};
TRun Shell(const std::string& Command) {
  TRun run{-1, {}};
  FILE* pipe = popen((Command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.Output.append(buffer, n);
  run.Status = pclose(pipe);
  return run;
}

std::string Quoted(const std::filesystem::path& Path) {
  std::string quoted = "'";
  quoted += Path.string();
  quoted += "'";
  return quoted;
}
// GDAL's own Python, not whichever python3 comes first on PATH.
constexpr const char* Python = "/usr/bin/python3";

bool Have(const std::string& Command) { return Shell(Command).Status == 0; }

void Export(const std::vector<TCell>& Pyramid, std::int32_t L, const std::filesystem::path& File,
            TTiff_Compression Compression, int Quality = 90) {
  Export_Pyramid_Tiff(Pyramid.data(), L, File.string(), {Compression, Quality});
}

// The mean and the largest difference of two layers of equal size.
struct TDifference {
  double Mean = 0;
  int Largest = 0;
};
TDifference Difference(const std::string& A, const std::string& B) {
  TDifference d;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const int e = std::abs(int(TCell(A[i])) - int(TCell(B[i])));
    d.Mean += e;
    d.Largest = std::max(d.Largest, e);
  }
  d.Mean /= double(A.size());
  return d;
}

struct TCase {
  const char* Name;
  std::int32_t L;
  TTiff_Compression Compression;
};
void PrintTo(const TCase& Case, std::ostream* Out) { *Out << Case.Name; }

class Tiff_Read_By_Gdal : public testing::TestWithParam<TCase> {};

// GDAL lists every coarser layer as an overview, in 256 x 256 tiles, finds
// the layout cloud-optimised, and reads every image as the layer's cells:
// exactly where the compression loses nothing, closely for JPEG.
TEST_P(Tiff_Read_By_Gdal, ListsAndReadsEveryLayer) {
  if (!Have(std::string(Python) + " -c 'from osgeo import gdal'"))
    GTEST_SKIP() << "GDAL's Python is not installed (apt-get install python3-gdal)";
  const TCase& c = GetParam();
  const std::vector<TCell> pyramid = Shaded_Pyramid(c.L);
  const TTemp_Folder folder("orvane-tiff");
  Export(pyramid, c.L, folder / "out.tif", c.Compression);

  const TRun check =
      Shell(std::string(Python) + " -m osgeo_utils.samples.validate_cloud_optimized_geotiff " +
            Quoted(folder / "out.tif"));
  EXPECT_EQ(check.Status, 0) << check.Output;
  EXPECT_NE(check.Output.find("is a valid cloud optimized GeoTIFF"), std::string::npos)
      << check.Output;

  const TRun info = Shell("gdalinfo " + Quoted(folder / "out.tif"));
  ASSERT_EQ(info.Status, 0) << info.Output;
  std::string overviews = "Overviews:";
  for (std::int32_t k = c.L - 1; k >= 0; --k)
    overviews +=
        (k == c.L - 1 ? " " : ", ") + std::to_string(1 << k) + "x" + std::to_string(1 << k);
  if (c.L > 0) {
    EXPECT_NE(info.Output.find(overviews), std::string::npos) << info.Output;
  }
  EXPECT_NE(info.Output.find("Block=256x256 Type=Byte, ColorInterp=Gray"), std::string::npos)
      << info.Output;

  const TRun read = Shell(std::string(Python) + " " + ORVANE_READ_WITH_GDAL + " " +
                          Quoted(folder / "out.tif") + " " + Quoted(folder / "image"));
  ASSERT_EQ(read.Status, 0) << read.Output;
  std::string sizes;
  for (std::int32_t k = c.L; k >= 0; --k)
    sizes += std::to_string(1 << k) + " " + std::to_string(1 << k) + " 256 256\n";
  EXPECT_EQ(read.Output, sizes);
  for (std::int32_t k = c.L; k >= 0; --k) {
    const std::string cells = Read(folder / ("image" + std::to_string(c.L - k) + ".raw"));
    const std::string layer = Layer_Rows(pyramid, k);
    ASSERT_EQ(cells.size(), layer.size()) << "layer " << k;
    if (c.Compression == TTiff_Compression::Jpeg) {
      const TDifference d = Difference(cells, layer);
      // The smallest layers are single blocks of sharp steps, which JPEG rings around.
      EXPECT_LT(d.Mean, k >= 5 ? 3.0 : 8.0) << "layer " << k;
      EXPECT_LT(d.Largest, 64) << "layer " << k;
    } else {
      EXPECT_TRUE(cells == layer) << "layer " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tiff_Read_By_Gdal,
    testing::Values(TCase{"Deflate_2048", 11, TTiff_Compression::Deflate},
                    TCase{"None_2048", 11, TTiff_Compression::None},
                    TCase{"Jpeg_2048", 11, TTiff_Compression::Jpeg},
                    // Pieces of sixteen tiles and a row of more than one piece.
                    TCase{"Deflate_8192", 13, TTiff_Compression::Deflate},
                    // One tile at full resolution; one padded tile; one cell.
                    TCase{"Deflate_256", 8, TTiff_Compression::Deflate},
                    TCase{"Jpeg_128", 7, TTiff_Compression::Jpeg},
                    TCase{"None_1", 0, TTiff_Compression::None}),
    [](const testing::TestParamInfo<TCase>& c) { return std::string(c.param.Name); });

// libvips opens every image of the file as a page of its own.
TEST(Tiff_Read_By_Libvips, ReadsEveryLayer) {
  if (!Have("vips --version")) GTEST_SKIP() << "libvips' vips is not installed (libvips-tools)";
  constexpr std::int32_t L = 10;
  const std::vector<TCell> pyramid = Shaded_Pyramid(L);
  const TTemp_Folder folder("orvane-tiff");
  Export(pyramid, L, folder / "out.tif", TTiff_Compression::Deflate);
  for (std::int32_t k = L; k >= 0; --k) {
    const auto raw = folder / ("page" + std::to_string(k) + ".raw");
    const TRun save = Shell("vips rawsave " + Quoted(folder / "out.tif") +
                            "[page=" + std::to_string(L - k) + "] " + Quoted(raw));
    ASSERT_EQ(save.Status, 0) << save.Output;
    EXPECT_TRUE(Read(raw) == Layer_Rows(pyramid, k)) << "layer " << k;
  }
}

// The predictor is taken for an image where it makes the tiles smaller: on
// shading, whose neighbours are close, and not on cells of two levels at
// random, whose differences take three values.
TEST(Tiff_Predictor, IsTakenWhereItMakesTheFileSmaller) {
  constexpr std::int32_t L = 10;
  const struct {
    const char* name;
    std::vector<TCell> pyramid;
    std::uint16_t predictor;
  } cases[] = {
      {"shading", Shaded_Pyramid(L), PREDICTOR_HORIZONTAL},
      {"two levels",
       Pyramid_Of(
           L, [](std::int32_t, std::int32_t, std::uint32_t Random) { return TCell(Random >> 31); }),
       PREDICTOR_NONE},
  };
  const TTemp_Folder folder("orvane-tiff");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Export(c.pyramid, L, folder / "out.tif", TTiff_Compression::Deflate);
    TIFF* tiff = TIFFOpen((folder / "out.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t predictor = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(tiff);
    EXPECT_EQ(predictor, c.predictor);
  }
}

// The markers of a JPEG stream up to its scan, as two hex digits each.
std::vector<std::string> Markers(const unsigned char* Bytes, std::size_t Size) {
  std::vector<std::string> markers;
  for (std::size_t at = 0; at + 2 <= Size && Bytes[at] == 0xFF;) {
    const unsigned marker = Bytes[at + 1];
    char name[3];
    std::snprintf(name, sizeof name, "%02X", marker);
    markers.push_back(name);
    if (marker == 0xD8) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA || at + 4 > Size) break;
    at += 2 + (std::size_t(Bytes[at + 2]) << 8 | Bytes[at + 3]);
  }
  return markers;
}

// As GDAL writes a JPEG TIFF: the tables tag holds the one quantisation
// table, and each tile its own Huffman tables, made for it, and no JFIF marker.
TEST(Tiff_Jpeg, TilesCarryHuffmanTablesOfTheirOwn) {
  constexpr std::int32_t L = 9;
  const TTemp_Folder folder("orvane-tiff");
  Export(Shaded_Pyramid(L), L, folder / "out.tif", TTiff_Compression::Jpeg);
  TIFF* tiff = TIFFOpen((folder / "out.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint32_t count = 0;
  const unsigned char* tables = nullptr;
  ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_JPEGTABLES, &count, &tables), 1);
  EXPECT_EQ(Markers(tables, count), (std::vector<std::string>{"D8", "DB", "D9"}));
  std::vector<unsigned char> tile(std::size_t(TIFFTileSize(tiff)) * 2);
  for (std::uint32_t t = 0; t < TIFFNumberOfTiles(tiff); ++t) {
    const tmsize_t size = TIFFReadRawTile(tiff, t, tile.data(), tmsize_t(tile.size()));
    ASSERT_GT(size, 0);
    EXPECT_EQ(Markers(tile.data(), std::size_t(size)),
              (std::vector<std::string>{"D8", "C0", "C4", "C4", "DA"}))
        << "tile " << t;
  }
  TIFFClose(tiff);
}

// The progress grows to all the cells of the tiles written, the padded ones
// of the small layers included, in steps of whole tiles.
TEST(Tiff_Progress, CountsEveryTileOnce) {
  constexpr std::int32_t L = 10;
  const std::vector<TCell> pyramid = Shaded_Pyramid(L);
  const TTemp_Folder folder("orvane-tiff");
  std::vector<std::int64_t> done;
  std::int64_t total = 0;
  Export_Pyramid_Tiff(pyramid.data(), L, (folder / "out.tif").string(), {},
                      [&](std::int64_t Done, std::int64_t Total) {
                        done.push_back(Done);
                        total = Total;
                      });
  // Layers 0 to 8 one tile each, layer 9 four, layer 10 sixteen.
  EXPECT_EQ(total, (9 + 4 + 16) * 65536);
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back(), total);
  for (std::size_t i = 1; i < done.size(); ++i) EXPECT_GT(done[i], done[i - 1]);
  for (std::int64_t d : done) EXPECT_EQ(d % 65536, 0);
}

// A disk that fills up on the way leaves the old file as it was and nothing
// beside it; so does a folder that does not exist.
TEST(Tiff_Failure, LeavesTheOldFile) {
  const TTemp_Folder folder("orvane-tiff");
  const auto disk = folder / "disk";
  std::filesystem::create_directory(disk);
  const TSmall_Disk small_disk(disk.string(), "256k");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  std::ofstream(disk / "old.tif") << "an old file";
  const std::vector<TCell> pyramid = Shaded_Pyramid(10);
  try {
    Export_Pyramid_Tiff(pyramid.data(), 10, (disk / "old.tif").string(),
                        {TTiff_Compression::None, 90});
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, Disk_Full);
    EXPECT_EQ(error.File_Name, (disk / "old.tif").string());
  }
  EXPECT_EQ(Read(disk / "old.tif"), "an old file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 1);
  EXPECT_THROW(Export_Pyramid_Tiff(pyramid.data(), 10, (folder / "none" / "x.tif").string(), {}),
               EInOutError);
}

// The file is the same bytes on one worker and on many, on every kernel path.
class Tiff_Bytes : public On_Kernel_Path_And_Workers {};

TEST_P(Tiff_Bytes, AreTheSameOnEveryPathAndCount) {
  constexpr std::int32_t L = 11;
  static const std::vector<TCell> pyramid = Shaded_Pyramid(L);
  for (const TTiff_Compression compression :
       {TTiff_Compression::Deflate, TTiff_Compression::Jpeg}) {
    SCOPED_TRACE(int(compression));
    const TTemp_Folder folder("orvane-tiff");
    // The reference: the plain path on one thread.
    static std::map<TTiff_Compression, std::string> references;
    if (references.count(compression) == 0) {
      Select_Kernel_Path_For_Tests(TKernel_Path::Portable);
      Set_Worker_Count_For_Tests(1);
      Export(pyramid, L, folder / "reference.tif", compression);
      references[compression] = Read(folder / "reference.tif");
      Select_Kernel_Path_For_Tests(std::get<0>(GetParam()));
      Set_Worker_Count_For_Tests(std::get<1>(GetParam()));
    }
    Export(pyramid, L, folder / "out.tif", compression);
    EXPECT_TRUE(Read(folder / "out.tif") == references[compression]);
  }
}

INSTANTIATE_ON_KERNEL_PATHS_AND_WORKERS(Tiff_Bytes);

}  // namespace
