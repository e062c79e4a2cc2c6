// The plugin as GDAL loads it from the build's folder: which files it
// claims, what a pyramid looks like through it, its reads of every layer, a
// file that changes under it, and CreateCopy's pyramids and refusals.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FolderContents.h"
#include "PyramidReference.h"
#include "TempFolder.h"

namespace {

// Every error GDAL reports while this lives, instead of printing it.
class TGdal_Errors {
public:
  // GDAL keeps its error handlers on a stack and hands this object's address back to Collect, so
  // the pushes and pops must pair up: a nested collector has to die before the outer one.
  TGdal_Errors() { CPLPushErrorHandlerEx(Collect, this); }
  ~TGdal_Errors() { CPLPopErrorHandler(); }
  // A copy would pop a handler it had not pushed, and a moved object would leave GDAL holding a
  // stale address.
  TGdal_Errors(const TGdal_Errors&) = delete;
  TGdal_Errors& operator=(const TGdal_Errors&) = delete;
  std::vector<std::string> Messages;
  std::vector<std::string> Warnings;

private:
  static void Collect(CPLErr Class, CPLErrorNum, const char* Message) {
    auto* errors = static_cast<TGdal_Errors*>(CPLGetErrorHandlerUserData());
    // CE_Failure and the graver CE_Fatal go to Messages, CE_Warning to Warnings; debug messages
    // are dropped, so they cannot upset the tests that compare the whole list.
    if (Class >= CE_Failure) errors->Messages.push_back(Message);
    if (Class == CE_Warning) errors->Warnings.push_back(Message);
  }
};

// unique_ptr skips the deleter for null, so a refused open or copy can be held in a TDataset and
// compared with nullptr.
struct TDataset_Closer {
  void operator()(GDALDataset* Dataset) const { GDALClose(Dataset); }
};
using TDataset = std::unique_ptr<GDALDataset, TDataset_Closer>;

// Without Named GDAL tries its drivers in turn and the file must be recognised; with it the Orvane
// driver alone is asked, through a list that must end in a null pointer. The result is null when
// the open fails.
TDataset Open(const std::string& Name, bool Named = false) {
  const char* const drivers[] = {"Orvane", nullptr};
  return TDataset(GDALDataset::Open(Name.c_str(), GDAL_OF_RASTER | GDAL_OF_VERBOSE_ERROR,
                                    Named ? drivers : nullptr));
}

// The start of the layer after L is the number of cells in layers 0 to L, one byte each: for L = 2
// that is 1 + 4 + 16 = 21.
std::int64_t Pyramid_Size(std::int32_t L) { return Reference_Layer_Start(L + 1); }

// An old file is cut to nothing first, and the temporary stream closes at the end of the
// statement, so the bytes are in the file before the caller goes on.
void Write_Bytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary) << Bytes;
}

// A file of Size bytes that takes no room on the disk.
void Make_Sparse(const std::filesystem::path& File, std::int64_t Size) {
  // resize_file needs a file that exists, so an empty one is made first. The braces matter: with
  // parentheses the line would declare a variable named File.
  std::ofstream{File};
  std::filesystem::resize_file(File, std::uintmax_t(Size));
}

// Gives the short name of the driver that claims the file, or an empty string when none does.
std::string Driver_Of(const std::filesystem::path& File) {
  GDALDriverH driver = GDALIdentifyDriver(File.c_str(), nullptr);
  return driver == nullptr ? "" : GDALGetDriverShortName(driver);
}

// Cells of a whole image of a band, rows from the top.
std::string Read_Image(GDALRasterBand* Band) {
  // The width serves as the height too, so the image must be square. A failed read is noted as a
  // test failure and the zeroed cells are still returned, since ASSERT cannot be used in a
  // function that returns a value.
  const int side = Band->GetXSize();
  std::string cells(std::size_t(side) * side, '\0');
  EXPECT_EQ(
      Band->RasterIO(GF_Read, 0, 0, side, side, cells.data(), side, side, GDT_Byte, 0, 0, nullptr),
      CE_None);
  return cells;
}

// The pyramid of a layer in rows, worked out in rows: each coarser cell the
// rounded mean of the four below it, then every layer put in Z-order.
std::string Reference_Pyramid(const std::string& Rows, std::int32_t L) {
  // layers[k] holds layer k in rows, with a side of 2^k cells.
  std::vector<std::string> layers(std::size_t(L) + 1);
  layers[std::size_t(L)] = Rows;
  // Goes from fine to coarse because each layer is made from the already rounded cells of the one
  // below it, not from the finest layer directly.
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const std::size_t side = std::size_t{1} << k;
    const std::string& finer = layers[std::size_t(k) + 1];
    std::string& layer = layers[std::size_t(k)];
    layer.resize(side * side);
    for (std::size_t y = 0; y < side; ++y)
      for (std::size_t x = 0; x < side; ++x) {
        // Reads one of the four children of (x, y) from the finer layer, whose rows are 2 * side
        // long. The step through uint8_t keeps a cell of 200 from becoming -56 where char is
        // signed.
        auto at = [&](std::size_t dx, std::size_t dy) {
          return unsigned(std::uint8_t(finer[(2 * y + dy) * 2 * side + 2 * x + dx]));
        };
        // Adding 2 before the division rounds halves up: children 1, 1, 0, 0 give (2 + 2) / 4 = 1,
        // while 1, 0, 0, 0 give 3 / 4 = 0.
        layer[y * side + x] = char((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
      }
  }
  // The coarsest layer comes first in the file; Reference_Index gives the place of cell (x, y) of
  // layer k counted from the start of the whole pyramid.
  std::string pyramid(std::size_t(Pyramid_Size(L)), '\0');
  for (std::int32_t k = 0; k <= L; ++k) {
    const std::uint32_t side = std::uint32_t{1} << k;
    for (std::uint32_t y = 0; y < side; ++y)
      for (std::uint32_t x = 0; x < side; ++x)
        pyramid[std::size_t(Reference_Index(k, x, y))] = layers[std::size_t(k)][y * side + x];
  }
  return pyramid;
}

// A raster in memory of Width x Height cells of Type in Bands bands.
TDataset Memory_Raster(int Width, int Height, int Bands, GDALDataType Type,
                       const std::string& Cells = "") {
  // Cells, when given, must hold Width * Height bytes and go into the first band alone. Other
  // bands keep the zeros the MEM driver starts with.
  GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
  TDataset raster(memory->Create("", Width, Height, Bands, Type, nullptr));
  if (!Cells.empty()) {
    EXPECT_EQ(raster->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, Width, Height,
                                                 const_cast<char*>(Cells.data()), Width, Height,
                                                 GDT_Byte, 0, 0, nullptr),
              CE_None);
  }
  return raster;
}

// FALSE asks for a copy that need not be exact, so a source with more bands than a pyramid can
// hold is not refused for that. The result is null when the copy fails.
TDataset Create_Copy(const std::string& Name, GDALDataset* Source,
                     GDALProgressFunc Progress = nullptr, void* Progress_Data = nullptr) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("Orvane");
  return TDataset(
      driver->CreateCopy(Name.c_str(), Source, FALSE, nullptr, Progress, Progress_Data));
}

// gtest builds the fixture anew for each test, so files left by one test are not met by the next.
class Gdal_Driver : public testing::Test {
protected:
  TTemp_Folder Folder{"orvane-gdal"};
};

TEST_F(Gdal_Driver, ClaimsEveryPyramidSizeUnderItsNameInAnyCase) {
  for (std::int32_t L = 0; L <= 15; ++L)
    for (const char* name : {"a.PYR", "b.pyr", "c.Pyr"}) {
      const auto file = Folder / (std::to_string(L) + name);
      // At L = 15 the size is 1431655765 bytes, too much to write out for each name; the driver
      // has to judge by name and size, as the cells are all zero.
      Make_Sparse(file, Pyramid_Size(L));
      EXPECT_EQ(Driver_Of(file), "Orvane") << file;
      std::filesystem::remove(file);
    }
}

TEST_F(Gdal_Driver, LeavesOtherSizesAndNamesToOtherDrivers) {
  // The sizes sit beside real ones: 22 is one more than 21 (layers 0 to 2), and 5592404 and
  // 5592406 lie on both sides of 5592405 (layers 0 to 11). The last three files have a pyramid's
  // size but not its extension.
  const struct {
    const char* Name;
    std::int64_t Size;
  } cases[] = {
      {"empty.PYR", 0},          {"two.PYR", 2},
      {"one_more.PYR", 22},      {"one_less.PYR", 5592404},
      {"one_over.PYR", 5592406}, {"other.bin", 5592405},
      {"later.PYR.bak", 21},     {"noDotPYR", 21},
  };
  for (const auto& c : cases) {
    Make_Sparse(Folder / c.Name, c.Size);
    EXPECT_NE(Driver_Of(Folder / c.Name), "Orvane") << c.Name;
    // Keeps GDAL's complaint about the unrecognised file out of the test's output.
    TGdal_Errors errors;
    EXPECT_EQ(Open((Folder / c.Name).string()), nullptr) << c.Name;
  }
}

TEST_F(Gdal_Driver, NamedItRefusesAWrongSizeInLoadsWordsAndTakesAnyNameOfAPyramidsSize) {
  // Naming the driver skips the search among the others, so a wrong size must now give the
  // driver's own error, and exactly one of them.
  for (const std::int64_t size : {0, 2, 22, 1000, 5592404}) {
    const auto file = Folder / ("wrong" + std::to_string(size) + ".PYR");
    Make_Sparse(file, size);
    TGdal_Errors errors;
    EXPECT_EQ(Open(file.string(), true), nullptr);
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"Invalid Pyramid File Size (" +
                                                        std::to_string(size) + " bytes)"});
  }
  // The same kind of name is passed over when no driver is named. 21 bytes are 1 + 4 + 16 cells,
  // so the finest layer, and with it the raster, is 4 cells wide.
  Write_Bytes(Folder / "ramp.bin", Noise(21, 1));
  const TDataset other_name = Open((Folder / "ramp.bin").string(), true);
  ASSERT_NE(other_name, nullptr);
  EXPECT_EQ(other_name->GetRasterXSize(), 4);
  // A cell written would leave the coarser layers stale: no update.
  Write_Bytes(Folder / "ramp.PYR", Noise(21, 1));
  TGdal_Errors errors;
  // GDAL_OF_VERBOSE_ERROR is left out here, so GDAL adds no message of its own and the list holds
  // the driver's refusal alone.
  EXPECT_EQ(GDALDataset::Open((Folder / "ramp.PYR").c_str(), GDAL_OF_RASTER | GDAL_OF_UPDATE),
            nullptr);
  EXPECT_EQ(errors.Messages, std::vector<std::string>{
                                 "The Orvane driver opens pyramid files for reading only: make a "
                                 "new one with gdal_translate -of Orvane"});
}

TEST_F(Gdal_Driver, ShowsAPyramidAsOneGrayBandWithEveryCoarserLayerAnOverview) {
  const auto file = Folder / "x.PYR";
  Make_Sparse(file, Pyramid_Size(11));
  const TDataset pyramid = Open(file.string());
  ASSERT_NE(pyramid, nullptr);
  EXPECT_STREQ(pyramid->GetDriver()->GetDescription(), "Orvane");
  EXPECT_EQ(pyramid->GetRasterXSize(), 2048);
  EXPECT_EQ(pyramid->GetRasterYSize(), 2048);
  ASSERT_EQ(pyramid->GetRasterCount(), 1);
  double transform[6];
  {
    // The missing geotransform is expected, so whatever GDAL reports about it is collected instead
    // of printed.
    TGdal_Errors errors;
    EXPECT_EQ(pyramid->GetGeoTransform(transform), CE_Failure) << "pixel coordinates only";
  }
  GDALRasterBand* band = pyramid->GetRasterBand(1);
  EXPECT_EQ(band->GetRasterDataType(), GDT_Byte);
  EXPECT_EQ(band->GetColorInterpretation(), GCI_GrayIndex);
  ASSERT_EQ(band->GetOverviewCount(), 11);
  // Index -1 stands for the band itself, so one loop covers the sides from 2048 (i = -1) down to
  // 2048 >> 11 = 1 (i = 10).
  for (int i = -1; i < 11; ++i) {
    GDALRasterBand* image = i < 0 ? band : band->GetOverview(i);
    const int side = 2048 >> (i + 1);
    EXPECT_EQ(image->GetXSize(), side);
    EXPECT_EQ(image->GetYSize(), side);
    int block_x = 0, block_y = 0;
    image->GetBlockSize(&block_x, &block_y);
    // Blocks are 256 x 256 until the layer is smaller than that; then the whole layer is one
    // block, as for i = 3 with side 128.
    EXPECT_EQ(block_x, side < 256 ? side : 256) << "side " << side;
    EXPECT_EQ(block_y, block_x);
    if (i >= 0) {
      EXPECT_EQ(image->GetOverviewCount(), 0);
    }
  }
  // Indices just past both ends must give null rather than some other layer.
  EXPECT_EQ(band->GetOverview(11), nullptr);
  EXPECT_EQ(band->GetOverview(-1), nullptr);
}

TEST_F(Gdal_Driver, ReadsEveryLayerAsTheFilesZOrderCells) {
  const std::int32_t L = 10;
  // Noise rather than a true pyramid: the layers do not follow from one another, so cells taken
  // from the wrong layer, or averaged anew, would show.
  const std::string bytes = Noise(std::size_t(Pyramid_Size(L)), 7);
  Write_Bytes(Folder / "noise.PYR", bytes);
  const TDataset pyramid = Open((Folder / "noise.PYR").string());
  ASSERT_NE(pyramid, nullptr);
  GDALRasterBand* band = pyramid->GetRasterBand(1);
  for (std::int32_t k = L; k >= 0; --k) {
    // Overview 0 is the layer just below the finest: with L = 10, k = 9 is overview 0 and k = 0 is
    // overview 9.
    GDALRasterBand* image = k == L ? band : band->GetOverview(L - 1 - k);
    EXPECT_EQ(Read_Image(image), Raster_Layer(bytes, k)) << "layer " << k;
  }
  // A window across blocks, and one block by itself: tile (c, r) is the run
  // at the tile's Z-order place.
  const std::string finest = Raster_Layer(bytes, L);
  // Columns 100 to 399 and rows 200 to 276 cross the block border at 256 both ways, so the window
  // is pieced together from four blocks.
  std::string window(300 * 77, '\0');
  ASSERT_EQ(
      band->RasterIO(GF_Read, 100, 200, 300, 77, window.data(), 300, 77, GDT_Byte, 0, 0, nullptr),
      CE_None);
  for (int y = 0; y < 77; ++y)
    EXPECT_EQ(window.substr(std::size_t(y) * 300, 300),
              finest.substr(std::size_t(200 + y) * 1024 + 100, 300));
  // Reads GDAL makes through the blocks: another type, a lower resolution.
  std::vector<std::uint16_t> wide(std::size_t(300) * 77);
  ASSERT_EQ(
      band->RasterIO(GF_Read, 100, 200, 300, 77, wide.data(), 300, 77, GDT_UInt16, 0, 0, nullptr),
      CE_None);
  for (int y = 0; y < 77; ++y)
    for (int x = 0; x < 300; ++x)
      ASSERT_EQ(wide[std::size_t(y) * 300 + x],
                std::uint8_t(finest[std::size_t(200 + y) * 1024 + 100 + x]));
  // At half the resolution GDAL takes the overview: the rounded means.
  std::string halved(512 * 512, '\0');
  ASSERT_EQ(
      band->RasterIO(GF_Read, 0, 0, 1024, 1024, halved.data(), 512, 512, GDT_Byte, 0, 0, nullptr),
      CE_None);
  // The file's coarser layer is noise and no mean of the finest, so equality shows that the stored
  // overview was read and nothing was resampled.
  EXPECT_EQ(halved, Raster_Layer(bytes, L - 1));
  std::string block(65536, '\0');
  // Block column 3, row 1. In the file a block is one run of 65536 cells, its number the Morton
  // code of (3, 1), with the cells inside the run in Morton order again.
  ASSERT_EQ(band->ReadBlock(3, 1, block.data()), CE_None);
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x)
      ASSERT_EQ(block[y * 256 + x],
                bytes[std::size_t(Reference_Layer_Start(L) + 65536 * Reference_Morton(3, 1) +
                                  Reference_Morton(x, y))]);
}

TEST_F(Gdal_Driver, AFileThatChangesSizeAfterOpeningGivesOneErrorAndNoCells) {
  // 349525 bytes. Cut to 174762, the file still holds layers 0 to 8 whole (87381 bytes), yet reads
  // of the overviews must fail too: the size decides, not whether the wanted bytes are there.
  const std::int64_t size = Pyramid_Size(9);
  const struct {
    const char* Change;
    std::int64_t New_Size;
  } cases[] = {{"cut short", size / 2}, {"emptied", 0}, {"one byte longer", size + 1}};
  for (const auto& c : cases) {
    const auto file = Folder / "changing.PYR";
    Write_Bytes(file, Noise(std::size_t(size), 3));
    // Opened while the file still has its right size; the change below happens behind the open
    // dataset.
    const TDataset pyramid = Open(file.string());
    ASSERT_NE(pyramid, nullptr);
    std::filesystem::resize_file(file, std::uintmax_t(c.New_Size));
    for (int overview = -1; overview < 2; ++overview) {
      GDALRasterBand* band = pyramid->GetRasterBand(1);
      if (overview >= 0) band = band->GetOverview(overview);
      std::string cells(std::size_t(band->GetXSize()) * band->GetYSize(), '\0');
      // A new collector for each read, so that every image has to report the error itself and not
      // rely on an earlier one.
      TGdal_Errors errors;
      EXPECT_EQ(band->RasterIO(GF_Read, 0, 0, band->GetXSize(), band->GetYSize(), cells.data(),
                               band->GetXSize(), band->GetYSize(), GDT_Byte, 0, 0, nullptr),
                CE_Failure)
          << c.Change;
      // GDAL repeats the driver's reason once, naming the block.
      ASSERT_FALSE(errors.Messages.empty()) << c.Change;
      const std::string reason = file.string() +
                                 ": the pyramid file changed size since it was opened (" +
                                 std::to_string(size) + " bytes then, " +
                                 std::to_string(c.New_Size) + " now): open it again";
      EXPECT_EQ(errors.Messages.front(), reason) << c.Change;
      for (const std::string& message : errors.Messages)
        EXPECT_NE(message.find(reason), std::string::npos) << message;
      EXPECT_LE(errors.Messages.size(), 2u) << c.Change;
    }
  }
}

TEST_F(Gdal_Driver, CreateCopyBuildsTheRoundedMeanPyramidOfTheFirstBand) {
  // Layer 8 is exactly one 256 x 256 block and layer 9 is four; layer 0 is a single cell with
  // nothing to average.
  for (const std::int32_t L : {0, 1, 3, 4, 8, 9, 11}) {
    const int side = 1 << L;
    const std::string rows = Noise(std::size_t(side) * side, std::uint32_t(L) + 20);
    // The second band stays zero, so a copy that took it or mixed it in would differ from the
    // reference.
    const TDataset source = Memory_Raster(side, side, 2, GDT_Byte, rows);
    const auto file = Folder / "copy.PYR";
    const TDataset copy = Create_Copy(file.string(), source.get());
    ASSERT_NE(copy, nullptr) << "layer " << L;
    EXPECT_EQ(copy->GetRasterXSize(), side);
    // Read while the copy is still open: the file has to be complete when CreateCopy returns, not
    // only after the dataset is closed.
    EXPECT_EQ(Read_Text(file), Reference_Pyramid(rows, L)) << "layer " << L;
    EXPECT_EQ(Read_Image(copy->GetRasterBand(1)), rows);
  }
}

TEST_F(Gdal_Driver, CreateCopyWritesThroughGdalsVirtualFiles) {
  const std::string rows = Noise(64 * 64, 4);
  const TDataset source = Memory_Raster(64, 64, 1, GDT_Byte, rows);
  const std::string name = "/vsimem/orvane-copy.PYR";
  {
    // The inner scope closes the dataset before its memory file is taken away below.
    const TDataset copy = Create_Copy(name, source.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Read_Image(copy->GetRasterBand(1)), rows);
  }
  vsi_l_offset size = 0;
  // TRUE unlinks the virtual file and passes its buffer to the caller, hence the CPLFree at the
  // end.
  GByte* bytes = VSIGetMemFileBuffer(name.c_str(), &size, TRUE);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), Reference_Pyramid(rows, 6));
  CPLFree(bytes);
}

TEST_F(Gdal_Driver, CreateCopyRefusesWhatIsNoLayerAndLeavesTheOldFile) {
  const struct {
    int Width, Height, Bands;
    GDALDataType Type;
    const char* Words;
  } cases[] = {
      {3, 3, 1, GDT_Byte, "The raster is 3 x 3, but a pyramid's finest layer is square"},
      {4, 2, 1, GDT_Byte, "The raster is 4 x 2, but"},
      {2, 4, 1, GDT_Byte, "The raster is 2 x 4, but"},
      {4, 4, 1, GDT_UInt16, "The raster's first band holds UInt16 samples"},
      {4, 4, 3, GDT_Float32, "The raster's first band holds Float32 samples"},
      {4, 4, 0, GDT_Byte, "The raster has no band to make a pyramid of"},
  };
  // GDAL itself deletes an old file that a driver of its recognises before
  // any CreateCopy starts: an old file of no format of GDAL's is left to the
  // driver.
  const auto file = Folder / "old.PYR";
  // 13 bytes is no pyramid's size (those nearby are 5 and 21), so the driver does not recognise
  // the file.
  const std::string old = "not a pyramid";
  for (const auto& c : cases) {
    Write_Bytes(file, old);
    const TDataset source = Memory_Raster(c.Width, c.Height, c.Bands, c.Type);
    TGdal_Errors errors;
    EXPECT_EQ(Create_Copy(file.string(), source.get()), nullptr) << c.Words;
    ASSERT_EQ(errors.Messages.size(), 1u) << c.Words;
    EXPECT_NE(errors.Messages[0].find(c.Words), std::string::npos) << errors.Messages[0];
    // The advice to fit the picture first makes sense only where there is a band to fit.
    if (c.Bands > 0) {
      EXPECT_NE(errors.Messages[0].find("orvane-cli import --fit"), std::string::npos)
          << errors.Messages[0];
    }
    EXPECT_EQ(Read_Text(file), old) << c.Words;
    // Besides the old file nothing may remain, so a half-written new file left behind would fail
    // here.
    EXPECT_EQ(Names_In(Folder.Path), std::set<std::string>{"old.PYR"}) << c.Words;
  }
}

// GDAL deletes an old output through the driver that recognises it before
// any CreateCopy starts, so the driver keeps an old pyramid: a copy that
// fails leaves it and its side file, one that succeeds replaces both.
TEST_F(Gdal_Driver, CreateCopyOverAnOldPyramidKeepsItUntilTheNewOneIsWhole) {
  const struct {
    int Side;
    GDALDataType Type;
    const char* Error;  // none for a copy that succeeds
  } cases[] = {
      {3, GDT_Byte, "The raster is 3 x 3, but"},
      {8, GDT_UInt16, "The raster's first band holds UInt16 samples"},
      {8, GDT_Byte, nullptr},
  };
  const auto file = Folder / "old.PYR";
  const auto side_file = Folder / "old.PYR.aux.xml";
  const std::string old = Noise(std::size_t(Pyramid_Size(2)), 9);
  // Same length and seed as the source of the case that succeeds, 8 x 8 cells with seed 10, so
  // these are the rows its pyramid must be built from.
  const std::string rows = Noise(64, 10);
  for (const auto& c : cases) {
    // Both files are written again for each case, so no case depends on what the one before left.
    Write_Bytes(file, old);
    Write_Bytes(side_file,
                "<PAMDataset><Metadata><MDI key=\"of\">old</MDI></Metadata></PAMDataset>");
    // Without this the test would prove nothing: GDAL's delete before the copy goes through the
    // Orvane driver only if that driver recognises the old file.
    ASSERT_EQ(Driver_Of(file), "Orvane");
    const TDataset source =
        Memory_Raster(c.Side, c.Side, 1, c.Type,
                      c.Type == GDT_Byte ? Noise(std::size_t(c.Side) * c.Side, 10) : "");
    TGdal_Errors errors;
    const TDataset copy = Create_Copy(file.string(), source.get());
    if (c.Error != nullptr) {
      EXPECT_EQ(copy, nullptr) << c.Error;
      ASSERT_EQ(errors.Messages.size(), 1u) << c.Error;
      // Position 0: the message must begin with these words, not merely contain them.
      EXPECT_EQ(errors.Messages[0].find(c.Error), 0u) << errors.Messages[0];
      EXPECT_EQ(Read_Text(file), old) << c.Error;
      EXPECT_EQ(Names_In(Folder.Path), (std::set<std::string>{"old.PYR", "old.PYR.aux.xml"}))
          << c.Error;
    } else {
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(errors.Messages, std::vector<std::string>{});
      EXPECT_EQ(Read_Text(file), Reference_Pyramid(rows, 3));
      // The old side file described the old cells; had it survived, its metadata item would appear
      // on the new dataset.
      EXPECT_EQ(copy->GetMetadataItem("of"), nullptr);
      EXPECT_EQ(Names_In(Folder.Path), std::set<std::string>{"old.PYR"});
    }
  }
}

// gdalmanage delete and GDAL's Python ask the same hook as the delete before
// a copy: the pyramid is kept, and the call fails with a warning that says so.
TEST_F(Gdal_Driver, DeletingAPyramidThroughGdalKeepsItAndSaysSo) {
  const auto file = Folder / "kept.PYR";
  const std::string bytes = Noise(std::size_t(Pyramid_Size(1)), 11);
  Write_Bytes(file, bytes);
  // The order counts. The first call, without a driver name, gets the warning; the second, for the
  // same file, must fail without repeating it.
  for (const bool named : {false, true}) {
    TGdal_Errors errors;
    EXPECT_EQ(GDALDeleteDataset(named ? GDALGetDriverByName("Orvane") : nullptr, file.c_str()),
              CE_Failure);
    // The refusal shows in the return value and a warning, not as an error.
    EXPECT_EQ(errors.Messages, std::vector<std::string>{});
    // Told once for a name, as gdal_translate asks twice for each copy.
    if (!named) {
      ASSERT_EQ(errors.Warnings.size(), 1u);
      EXPECT_EQ(errors.Warnings[0], file.string() +
                                        ": kept, as the Orvane driver deletes no pyramid file: "
                                        "gdal_translate -of Orvane replaces it only once the new "
                                        "one is whole, and rm removes it");
    } else {
      EXPECT_EQ(errors.Warnings, std::vector<std::string>{});
    }
    EXPECT_EQ(Read_Text(file), bytes);
  }
}

// Records the progress told and stops the copy or read once it passes Stop_At.
struct TProgress_Record {
  // Progress runs up to 1, so the default of 2 lets the work finish.
  double Stop_At = 2;
  std::vector<double> Told;
  // Static because GDAL wants a plain function pointer; the record comes back through Data. The
  // value is stored before the test, so Told also holds the one that caused the stop, and 0 tells
  // GDAL to end.
  static int Tell(double Done, const char*, void* Data) {
    auto* record = static_cast<TProgress_Record*>(Data);
    record->Told.push_back(Done);
    return Done <= record->Stop_At;
  }
};

TEST_F(Gdal_Driver, CreateCopyTellsItsProgressAndAStopLeavesTheOldFile) {
  const int side = 2048;
  const TDataset source =
      Memory_Raster(side, side, 1, GDT_Byte, Noise(std::size_t(side) * side, 5));
  const auto file = Folder / "old.PYR";
  const std::string old = "not a pyramid";
  TProgress_Record whole;
  // The returned dataset is a temporary and is closed at the end of this statement, before the
  // file is overwritten below.
  ASSERT_NE(Create_Copy(file.string(), source.get(), TProgress_Record::Tell, &whole), nullptr);
  ASSERT_GE(whole.Told.size(), 3u);
  // is_sorted allows equal neighbours: progress may stand still but not go back.
  EXPECT_TRUE(std::is_sorted(whole.Told.begin(), whole.Told.end()));
  EXPECT_EQ(whole.Told.back(), 1.0);
  // Stopped while reading, and while saving.
  for (const double stop_at : {0.1, 0.9}) {
    // The complete copy above left a pyramid here, so the old text has to be put back before each
    // stopped copy.
    Write_Bytes(file, old);
    TProgress_Record stopped{stop_at, {}};
    TGdal_Errors errors;
    EXPECT_EQ(Create_Copy(file.string(), source.get(), TProgress_Record::Tell, &stopped), nullptr);
    EXPECT_EQ(errors.Messages, std::vector<std::string>{"User terminated CreateCopy()"});
    EXPECT_EQ(Read_Text(file), old) << "stopped past " << stop_at;
    EXPECT_EQ(Names_In(Folder.Path), std::set<std::string>{"old.PYR"});
  }
}

TEST_F(Gdal_Driver, CreateCopyIntoAMissingFolderNamesTheFile) {
  const TDataset source = Memory_Raster(2, 2, 1, GDT_Byte, Noise(4, 1));
  const std::string file = (Folder / "missing" / "x.PYR").string();
  TGdal_Errors errors;
  EXPECT_EQ(Create_Copy(file, source.get()), nullptr);
  ASSERT_EQ(errors.Messages.size(), 1u);
  // rfind from position 0 can match only at the start, so the message must open with the file's
  // full name.
  EXPECT_EQ(errors.Messages[0].rfind(file + ": File not found", 0), 0u) << errors.Messages[0];
}

// Windows of many blocks, which the workers read through handles of their
// own, into a caller's buffer whose rows are wider than the window: each row
// where it belongs, the bytes between them as they were; told row of blocks
// by row of blocks where the caller asks for the progress, and stopped there.
TEST_F(Gdal_Driver, WindowsOfManyBlocksReadOverTheWorkersGiveTheLayersCells) {
  const std::int32_t L = 12;
  const std::string bytes = Noise(std::size_t(Pyramid_Size(L)), 12);
  Write_Bytes(Folder / "many.PYR", bytes);
  const TDataset pyramid = Open((Folder / "many.PYR").string());
  ASSERT_NE(pyramid, nullptr);
  // Line is the length of a row in the caller's buffer, at least Width. The windows include whole
  // layers, block-aligned and unaligned ones, and a narrow strip that ends exactly at the right
  // and bottom edges (4000 + 96 = 4096, 10 + 4086 = 4096).
  const struct {
    int Overview;  // -1: the finest layer
    int X, Y, Width, Height, Line;
  } cases[] = {
      {-1, 0, 0, 4096, 4096, 4096},    {-1, 37, 300, 3000, 2500, 3100},
      {-1, 256, 512, 2048, 768, 2048}, {-1, 4000, 10, 96, 4086, 101},
      {0, 0, 0, 2048, 2048, 2048},     {0, 5, 9, 2040, 1500, 2047},
  };
  const std::uint8_t outside = 0xEE;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "overview " << c.Overview << ", window " << c.X << ", "
                                    << c.Y << ", " << c.Width << " x " << c.Height);
    GDALRasterBand* band = pyramid->GetRasterBand(1);
    if (c.Overview >= 0) band = band->GetOverview(c.Overview);
    // Overview -1 gives layer 12 and overview 0 gives layer 11.
    const std::int32_t k = L - 1 - c.Overview;
    const std::string layer = Raster_Layer(bytes, k);
    const int side = 1 << k;
    for (const bool told : {false, true}) {
      std::string cells(std::size_t(c.Line) * c.Height, char(outside));
      TProgress_Record progress;
      GDALRasterIOExtraArg extra;
      // Sets the version and defaults GDAL checks for; the progress fields are filled in only
      // after it, as it would clear them.
      INIT_RASTERIO_EXTRA_ARG(extra);
      if (told) {
        extra.pfnProgress = TProgress_Record::Tell;
        extra.pProgressData = &progress;
      }
      ASSERT_EQ(band->RasterIO(GF_Read, c.X, c.Y, c.Width, c.Height, cells.data(), c.Width,
                               c.Height, GDT_Byte, 1, c.Line, &extra),
                CE_None);
      // Mismatches are counted and checked once, which keeps a bad read from printing thousands of
      // failures.
      std::int64_t wrong = 0, touched = 0;
      for (int y = 0; y < c.Height; ++y) {
        wrong += cells.compare(std::size_t(y) * c.Line, std::size_t(c.Width), layer,
                               std::size_t(c.Y + y) * side + c.X, std::size_t(c.Width)) != 0;
        for (int x = c.Width; x < c.Line; ++x)
          touched += std::uint8_t(cells[std::size_t(y) * c.Line + x]) != outside;
      }
      EXPECT_EQ(wrong, 0) << "rows wrong";
      EXPECT_EQ(touched, 0) << "bytes between the rows written";
      if (told) {
        // Counts the block rows the window touches: for Y = 300 and Height = 2500 the last row is
        // 2799, so 2799 / 256 - 300 / 256 + 1 = 10 - 1 + 1 = 10.
        const int rows_of_blocks = (c.Y + c.Height - 1) / 256 - c.Y / 256 + 1;
        EXPECT_EQ(progress.Told.size(), std::size_t(rows_of_blocks));
        EXPECT_TRUE(std::is_sorted(progress.Told.begin(), progress.Told.end()));
        EXPECT_EQ(progress.Told.back(), 1.0);
      }
    }
  }
  // A stop told after the first row of blocks ends the read there.
  TProgress_Record stopping{0, {}};
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.pfnProgress = TProgress_Record::Tell;
  extra.pProgressData = &stopping;
  std::string cells(std::size_t(4096) * 4096, '\0');
  TGdal_Errors errors;
  EXPECT_EQ(pyramid->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 4096, 4096, cells.data(), 4096, 4096,
                                                GDT_Byte, 0, 0, &extra),
            CE_Failure);
  EXPECT_EQ(stopping.Told.size(), 1u);
  EXPECT_EQ(errors.Messages, std::vector<std::string>{"User terminated RasterIO"});
}

}  // namespace

int main(int argc, char** argv) {
  // Only the plugin built here, whatever the machine has installed.
  setenv("GDAL_DRIVER_PATH", ORVANE_GDAL_PLUGIN_DIR, 1);
  // Plugins are looked for during this call, so the driver path has to be set before it.
  GDALAllRegister();
  testing::InitGoogleTest(&argc, argv);
  // Checked before the tests run, since Create_Copy uses the driver pointer without testing it and
  // would crash if the plugin were absent.
  if (GDALGetDriverByName("Orvane") == nullptr) {
    std::fprintf(stderr, "the plugin in %s was not loaded\n", ORVANE_GDAL_PLUGIN_DIR);
    return 1;
  }
  // Kept in a variable so that GDAL can be shut down after the last test has closed its datasets
  // and before the result is returned.
  const int status = RUN_ALL_TESTS();
  GDALDestroyDriverManager();
  return status;
}
