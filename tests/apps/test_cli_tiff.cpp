// orvane-cli's pyramidal TIFF export and its import of pictures, run as a
// user runs them.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CliRun.h"

namespace {

class Cli_Tiff : public Cli {
protected:
  // A 512 x 512 layer of noise, converted: four tiles at full resolution.
  void SetUp() override {
    Cli::SetUp();
    Layer = Noise(512 * 512, 27);
    ASSERT_EQ(Run({"convert", Write_File("noise.512", Layer)}).Status, 0);
    Pyramid = Path("noise.PYR");
  }

  // A gray PNG of the cells given, Side on a side.
  std::string Write_Png(const std::string& Name, const std::string& Cells, std::uint32_t Side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = Side;
    image.format = PNG_FORMAT_GRAY;
    EXPECT_TRUE(png_image_write_to_file(&image, Path(Name).c_str(), 0, Cells.data(), 0, nullptr));
    return Path(Name);
  }

  std::string Layer, Pyramid;
};

// The images of a TIFF as libtiff lists them: each one's side and compression.
struct TImages {
  std::vector<std::uint32_t> Sides;
  std::vector<std::uint16_t> Compressions;
};
TImages Images_Of(const std::string& File) {
  TImages images;
  TIFF* tiff = TIFFOpen(File.c_str(), "r");
  if (tiff == nullptr) return images;
  do {
    std::uint32_t width = 0;
    std::uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    images.Sides.push_back(width);
    images.Compressions.push_back(compression);
  } while (TIFFReadDirectory(tiff) == 1);
  TIFFClose(tiff);
  return images;
}

// Every ending in any case and every compression give the layer and each
// coarser one, finest first, in the compression asked for; the finest comes
// back through import as the layer file was.
TEST_F(Cli_Tiff, ExportWritesEveryLayerAndImportReadsTheFinestBack) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::uint16_t compression;
  } cases[] = {{"out.tif", {}, COMPRESSION_ADOBE_DEFLATE},
               {"OUT.TIFF", {"--compression", "none"}, COMPRESSION_NONE},
               {"out.Tif", {"--compression", "deflate"}, COMPRESSION_ADOBE_DEFLATE},
               {"q.tiff", {"--compression", "jpeg", "--quality", "75"}, COMPRESSION_JPEG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"export", Pyramid, "9", Path(c.name)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Cli_Result result = Run(arguments);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    EXPECT_EQ(result.Out.substr(result.Out.find("File Saved")),
              "File Saved (" + Path(c.name) + ")\n");
    const TImages images = Images_Of(Path(c.name));
    EXPECT_EQ(images.Sides, (std::vector<std::uint32_t>{512, 256, 128, 64, 32, 16, 8, 4, 2, 1}));
    EXPECT_EQ(images.Compressions, std::vector<std::uint16_t>(10, c.compression));
    if (c.options.size() > 2) continue;  // JPEG: not the same cells
    const Cli_Result back = Run({"import", Path(c.name), Path("back.512")});
    EXPECT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(back.Out, "File Saved (" + Path("back.512") + ")\n");
    EXPECT_TRUE(Read_Text(Path("back.512")) == Layer);
  }
}

TEST_F(Cli_Tiff, ExportUsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> options;
    std::string output, problem;
  } cases[] = {
      {{"--compression", "lzw"}, "a.tif", "--compression must be deflate, none or jpeg, not 'lzw'"},
      {{"--compression"}, "a.tif", "--compression needs a value"},
      {{"--compression", "jpeg", "--quality", "0"},
       "a.tif",
       "--quality must be a number from 1 to 100, not '0'"},
      {{"--quality", "80"}, "a.tif", "--quality is for --compression jpeg"},
      {{"--compression", "none"},
       "a.png",
       "--compression and --quality are for a .tif or .tiff OUTPUT, not '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"export", Pyramid, "9", Path(c.output)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Cli_Result result = Run(arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err.rfind("orvane-cli: " + c.problem, 0), 0u) << result.Err;
    EXPECT_FALSE(std::filesystem::exists(Path(c.output)));
  }
}

TEST_F(Cli_Tiff, ImportWritesThePicturesCellsAsTheLayerFile) {
  const std::string png = Write_Png("in.png", Layer, 512);
  const Cli_Result result = Run({"import", png, Path("IN.512")});
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, "File Saved (" + Path("IN.512") + ")\n");
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(Read_Text(Path("IN.512")) == Layer);
  // The layer file converts as any other.
  EXPECT_EQ(Run({"convert", Path("IN.512")}).Status, 0);
  EXPECT_TRUE(Read_Text(Path("IN.PYR")) == Read_Text(Pyramid));
}

// A picture that does not fit the layer asked for fails in one line, with the
// layer file it would make where it makes one; damaged pictures fail, named;
// only words that cannot be read are usage errors. In each case an old layer
// file stays as it was and nothing else is left, also one with a second hard
// link, which the save writes in place.
TEST_F(Cli_Tiff, ImportFailuresLeaveTheOldLayerFile) {
  const std::string png = Write_Png("in.png", Layer, 512);
  const std::string odd = Write_Png("odd.png", Layer.substr(0, 300 * 300), 300);
  std::string cut = Read_Text(png);
  cut.resize(cut.size() / 2);
  const std::string truncated = Write_File("cut.png", cut);
  const std::string empty = Write_File("empty.png", "");
  const struct {
    std::string picture, output;
    int status;
    std::string err;
    bool linked = false;
    std::vector<std::string> options = {};
  } cases[] = {
      {png, "old.1K", 1,
       "orvane-cli: " + png + ": the picture is 512 x 512, but .1K holds a layer of 1024 x 1024\n" +
           "orvane-cli: a 512 x 512 picture makes a .512 layer file: orvane-cli import " + png +
           " " + Path("old.512") + "\n"},
      {odd, "old.256", 1,
       "orvane-cli: " + odd +
           ": the picture is 300 x 300, but a layer is square with a power-of-two side from 1 to "
           "32768; the nearest: 256 x 256 or 512 x 512\n" +
           "orvane-cli: --fit contain scales it to fit the layer: orvane-cli import " + odd + " " +
           Path("old.256") + " --fit contain\n"},
      {truncated, "old.512", 1,
       "orvane-cli: " + truncated + ": truncated PNG: the file ends before the picture\n"},
      {truncated, "old.512", 1,
       "orvane-cli: " + truncated + ": truncated PNG: the file ends before the picture\n", true},
      {empty, "old.512", 1, "orvane-cli: " + empty + ": empty file (0 bytes)\n"},
      {Path("none.png"), "old.512", 1, "orvane-cli: " + Path("none.png") + ": File not found"},
      {png, "old.PYR", 2, "orvane-cli: LAYER_FILE must end in a layer file's extension"},
      {odd,
       "old.256",
       1,
       "orvane-cli: " + odd +
           ": the picture is 300 x 300, larger than the 256 x 256 of .256: --fit contain scales "
           "it to fit, --fit cover to cover the layer\n",
       false,
       {"--fit", "pad"}},
      {png,
       "old.512",
       2,
       "orvane-cli: --fit must be exact, pad, contain or cover, not 'fill'\n",
       false,
       {"--fit", "fill"}},
      {png, "old.512", 2, "orvane-cli: --fit needs a value\n", false, {"--fit"}},
      {png,
       "old.512",
       2,
       "orvane-cli: --background must be a number from 0 to 255, not '256'\n",
       false,
       {"--background", "256"}},
      {png,
       "old.512",
       2,
       "orvane-cli: --background must be a number from 0 to 255, not '-1'\n",
       false,
       {"--fit", "pad", "--background", "-1"}},
      {png,
       "old.512",
       2,
       "orvane-cli: --background must be a number from 0 to 255, not 'white'\n",
       false,
       {"--background", "white"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture + " " + c.output);
    const std::string old = Write_File(c.output, "an old layer");
    const std::string link = Path("link-" + c.output);
    std::filesystem::remove(link);
    if (c.linked) std::filesystem::create_hard_link(old, link);
    const auto before = std::distance(std::filesystem::directory_iterator(Folder), {});
    std::vector<std::string> arguments = {"import", c.picture, old};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Cli_Result result = Run(arguments);
    EXPECT_EQ(result.Status, c.status);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err.rfind(c.err, 0), 0u) << result.Err;
    if (c.status == 1 && c.err.ends_with("\n")) {
      EXPECT_EQ(result.Err, c.err);
    }
    EXPECT_EQ(Read_Text(old), "an old layer");
    if (c.linked) {
      EXPECT_EQ(Read_Text(link), "an old layer");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), before);
  }
}

// A picture of any shape goes on the layer as --fit says, --background
// around it: a 200 x 100 picture, black on its left half and white on its
// right, on a 256 x 256 layer. Each expectation gives a cell, or -1 where
// the two halves meet.
TEST_F(Cli_Tiff, ImportFitsThePictureAsAsked) {
  std::string halves;
  for (int y = 0; y < 100; ++y) halves += std::string(100, '\0') + std::string(100, '\xFF');
  const std::string picture = Path("halves.png");
  {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 200;
    image.height = 100;
    image.format = PNG_FORMAT_GRAY;
    ASSERT_TRUE(png_image_write_to_file(&image, picture.c_str(), 0, halves.data(), 0, nullptr));
  }
  const struct {
    std::vector<std::string> options;
    std::function<int(int X, int Y)> cell;
  } cases[] = {
      // Unscaled, the odd margin of 156 down (78 + 78) and of 56 across (28 + 28).
      {{"--fit", "pad", "--background", "9"},
       [](int X, int Y) {
         return Y < 78 || Y >= 178 || X < 28 || X >= 228 ? 9 : X < 128 ? 0 : 255;
       }},
      // Scaled to 256 x 128, margins of 64 above and below.
      {{"--fit", "contain", "--background", "200"},
       [](int X, int Y) {
         return Y < 64 || Y >= 192 ? 200 : X == 127 || X == 128 ? -1 : X < 128 ? 0 : 255;
       }},
      // Scaled to 512 x 256, 128 cut on either side: the halves meet in the middle.
      {{"--fit", "cover", "--background", "200"},
       [](int X, int) { return X == 127 || X == 128 ? -1
                               : X < 128            ? 0
                                                    : 255; }},
      {{"--background", "3", "--fit", "cover"},
       [](int X, int) { return X == 127 || X == 128 ? -1
                               : X < 128            ? 0
                                                    : 255; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"import", picture, Path("fit.256")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Cli_Result result = Run(arguments);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, "File Saved (" + Path("fit.256") + ")\n");
    const std::string layer = Read_Text(Path("fit.256"));
    ASSERT_EQ(layer.size(), 65536u);
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const int expected = c.cell(x, y);
        wrong += expected >= 0 &&
                 static_cast<unsigned char>(layer[std::size_t(y * 256 + x)]) != expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// "-" reads the picture from standard input, a file or a pipe.
TEST_F(Cli_Tiff, ImportReadsStandardInput) {
  const std::string png = Write_Png("in.png", Layer, 512);
  for (const std::string& how : {"< '" + png + "'", "cat '" + png + "' |"}) {
    SCOPED_TRACE(how);
    std::filesystem::remove(Path("in.512"));
    const bool piped = how.front() == 'c';
    const std::string command = (piped ? how + " " : "") + "'" ORVANE_CLI "' import - '" +
                                Path("in.512") + "'" + (piped ? "" : " " + how) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(Read_Text(Path("in.512")) == Layer);
  }
}

// The transparent parts of a picture take --background: a band of no
// opacity at the top, half opacity below it, opaque further down.
TEST_F(Cli_Tiff, ImportLaysTransparentPartsOverTheBackground) {
  std::string gray_alpha;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) gray_alpha += {char(200), char(y < 2 ? 0 : y < 4 ? 128 : 255)};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 8;
  image.format = PNG_FORMAT_GA;
  const std::string png = Path("band.png");
  ASSERT_TRUE(png_image_write_to_file(&image, png.c_str(), 0, gray_alpha.data(), 0, nullptr));
  for (const int background : {0, 77, 255}) {
    SCOPED_TRACE(background);
    const Cli_Result result =
        Run({"import", png, Path("band.008"), "--background", std::to_string(background)});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string layer = Read_Text(Path("band.008"));
    ASSERT_EQ(layer.size(), 64u);
    for (int y = 0; y < 8; ++y) {
      const int half = (200 * 128 + background * 127 + 127) / 255;
      const int expected = y < 2 ? background : y < 4 ? half : 200;
      EXPECT_EQ(layer.substr(std::size_t(y) * 8, 8), std::string(8, char(expected))) << y;
    }
  }
}

// What libpng warns of and reads past (here a text chunk whose checksum is
// wrong) prints nothing: the import says only that it saved.
TEST_F(Cli_Tiff, ImportPrintsNoneOfLibpngsWarnings) {
  std::string png = Read_Text(Write_Png("in.png", Layer, 512));
  // After the signature (8 bytes) and the header chunk (25).
  png.insert(33, std::string("\0\0\0\x04tEXta\0bc\0\0\0\0", 16));
  const std::string picture = Write_File("warned.png", png);
  const Cli_Result result = Run({"import", picture, Path("warned.512")});
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(Read_Text(Path("warned.512")) == Layer);
}

// As cp refuses to: the picture would be lost under its own layer file.
TEST_F(Cli_Tiff, ImportOntoThePictureItselfIsRefused) {
  const std::string png = Write_Png("in.512", Layer, 512);
  const std::string bytes = Read_Text(png);
  const Cli_Result result = Run({"import", png, png});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "orvane-cli: '" + png + "' and '" + png + "' are the same file\n");
  EXPECT_TRUE(Read_Text(png) == bytes);
}

}  // namespace
