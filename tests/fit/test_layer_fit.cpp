// Pictures of every shape made into layers: padded cell for cell, halved as
// the pyramid halves, scaled as libvips scales, the background exactly
// outside, the odd cell of a margin or a cut on the right and at the bottom.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "LayerFit.h"
#include "TempFolder.h"
#include "WorkerCountForTests.h"

namespace {

struct TGray {
  std::int64_t Width = 0, Height = 0;
  std::vector<TCell> Cells;
  TCell At(std::int64_t X, std::int64_t Y) const { return Cells[std::size_t(Y * Width + X)]; }
};

// Smooth shading with edges and a little noise: what photographs hold.
TGray Photo_Like(std::int64_t Width, std::int64_t Height, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  TGray p{Width, Height, {}};
  for (std::int64_t y = 0; y < Height; ++y)
    for (std::int64_t x = 0; x < Width; ++x) {
      double v = 120 + 90 * std::sin(double(x) / 23.0) * std::cos(double(y) / 17.0);
      if ((x / 40 + y / 30) % 3 == 0) v -= 60;  // edges
      v += double(random() % 9) - 4;
      p.Cells.push_back(TCell(std::clamp(v, 0.0, 255.0)));
    }
  return p;
}

TGray Noise(std::int64_t Width, std::int64_t Height, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  TGray p{Width, Height, {}};
  for (std::int64_t i = 0; i < Width * Height; ++i) p.Cells.push_back(TCell(random()));
  return p;
}

std::vector<TCell> Fitted(const TGray& P, TFit Fit, std::int32_t Side, TCell Background,
                          TPlacement* Placement = nullptr) {
  const TPlacement placement = Place_Picture(Fit, P.Width, P.Height, Side, ".layer");
  if (Placement != nullptr) *Placement = placement;
  std::vector<TCell> layer(std::size_t(Side) * Side, 0x5A);
  Fit_Picture(P.Cells.data(), P.Width, P.Height, placement, Background, layer.data(), Side);
  return layer;
}

// The centring rule itself: the smaller half of an odd margin left and on
// top; of an odd cut, the smaller half cut on the left and on top.
std::int64_t Rule_Offset(std::int64_t Length, std::int64_t Side) {
  const std::int64_t margin = Side - Length;
  return margin >= 0 ? margin / 2 : -((-margin) / 2);
}

// Pad: every cell the picture's own at its centred place, the background
// exactly elsewhere; on one worker as on several.
struct TPad_Case {
  std::int64_t Width, Height;
  std::int32_t Side;
  int Workers;
};
void PrintTo(const TPad_Case& C, std::ostream* Out) {
  *Out << C.Width << " x " << C.Height << " on " << C.Side << ", " << C.Workers << " workers";
}
class Fit_Pad : public testing::TestWithParam<TPad_Case> {
protected:
  void TearDown() override { Set_Worker_Count_For_Tests(0); }
};

TEST_P(Fit_Pad, PlacesTheCellsThemselvesCentred) {
  const TPad_Case& c = GetParam();
  Set_Worker_Count_For_Tests(c.Workers);
  const TGray p = Noise(c.Width, c.Height, 5);
  const std::vector<TCell> layer = Fitted(p, TFit::Pad, c.Side, 201);
  const std::int64_t left = Rule_Offset(c.Width, c.Side), top = Rule_Offset(c.Height, c.Side);
  std::int64_t wrong = 0;
  for (std::int64_t y = 0; y < c.Side; ++y)
    for (std::int64_t x = 0; x < c.Side; ++x) {
      const bool inside = x >= left && x < left + c.Width && y >= top && y < top + c.Height;
      const TCell expected = inside ? p.At(x - left, y - top) : TCell(201);
      wrong += layer[std::size_t(y * c.Side + x)] != expected;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Fit_Pad,
                         testing::Values(TPad_Case{3, 2, 8, 1},         // odd margin across
                                         TPad_Case{2, 5, 8, 1},         // odd margin down
                                         TPad_Case{1, 1, 1, 1},         // the whole layer
                                         TPad_Case{600, 400, 1024, 8},  // bands on workers
                                         TPad_Case{1024, 3, 1024, 8}));

// A picture twice the layer's side is halved as the pyramid halves: each
// cell the rounded mean of its four, (a + b + c + d + 2) div 4.
TEST(Fit_Contain, HalvingIsThePyramidsMean) {
  for (const std::int32_t side : {1, 64, 512}) {
    SCOPED_TRACE(side);
    const TGray p = Noise(2 * side, 2 * side, 11);
    const std::vector<TCell> layer = Fitted(p, TFit::Contain, side, 0);
    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < side; ++y)
      for (std::int64_t x = 0; x < side; ++x) {
        const int sum = p.At(2 * x, 2 * y) + p.At(2 * x + 1, 2 * y) + p.At(2 * x, 2 * y + 1) +
                        p.At(2 * x + 1, 2 * y + 1);
        wrong += layer[std::size_t(y * side + x)] != (sum + 2) / 4;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Where contain and cover put the picture, and its scaled size: aspect kept,
// the long side (contain) or the short one (cover) the layer's.
struct TPlace_Case {
  TFit Fit;
  std::int64_t Width, Height;
  std::int32_t Side;
};
// Named by what it holds, not by its bytes, so that the tests' names stay.
void PrintTo(const TPlace_Case& C, std::ostream* Out) {
  *Out << (C.Fit == TFit::Contain ? "contain " : "cover ") << C.Width << " x " << C.Height << " in "
       << C.Side;
}
class Fit_Placement : public testing::TestWithParam<TPlace_Case> {};

TEST_P(Fit_Placement, KeepsTheAspectAndCentres) {
  const TPlace_Case& c = GetParam();
  const TPlacement p = Place_Picture(c.Fit, c.Width, c.Height, c.Side, ".layer");
  const bool wide = c.Width >= c.Height;
  const bool along_width = wide == (c.Fit == TFit::Contain);
  EXPECT_EQ(along_width ? p.Width : p.Height, c.Side);
  // The other side within half a cell of the picture's aspect.
  const double other = along_width ? double(c.Height) * c.Side / double(c.Width)
                                   : double(c.Width) * c.Side / double(c.Height);
  EXPECT_LE(std::abs(double(along_width ? p.Height : p.Width) - std::max(1.0, other)), 0.5);
  EXPECT_EQ(p.Left, Rule_Offset(p.Width, c.Side));
  EXPECT_EQ(p.Top, Rule_Offset(p.Height, c.Side));
}

INSTANTIATE_TEST_SUITE_P(Shapes, Fit_Placement,
                         testing::Values(TPlace_Case{TFit::Contain, 600, 400, 512},
                                         TPlace_Case{TFit::Contain, 400, 601, 512},
                                         TPlace_Case{TFit::Contain, 30000, 2, 256},
                                         TPlace_Case{TFit::Cover, 600, 400, 512},
                                         TPlace_Case{TFit::Cover, 401, 600, 512},
                                         TPlace_Case{TFit::Cover, 9, 10, 2},
                                         TPlace_Case{TFit::Contain, 100, 60, 256},
                                         TPlace_Case{TFit::Cover, 3, 1000, 64}));

// The scalers the layers are held against: libvips' resize (when shrinking,
// a box mean and lanczos3), and ImageMagick's resize with the Catmull-Rom
// cubic, which centres cells as the layers do when enlarging (libvips 8.14
// shifts an enlarged picture by a fraction of a cell).
enum class TReference { Vips, Magick_Catrom };

// The cells Reference makes of P scaled to Width x Height, or none when it
// fails.
std::vector<TCell> Reference_Scaled(TReference Reference, const TGray& P, std::int64_t Width,
                                    std::int64_t Height) {
  const TTemp_Folder folder("orvane-fit");
  const std::string in = (folder / "in.raw").string(), v = (folder / "in.v").string(),
                    out = (folder / "out.v").string(), raw = (folder / "out.raw").string();
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(P.Cells.data()), std::streamsize(P.Cells.size()));
  const std::string size = std::to_string(P.Width) + "x" + std::to_string(P.Height);
  const std::string scaled = std::to_string(Width) + "x" + std::to_string(Height);
  std::string command;
  if (Reference == TReference::Magick_Catrom) {
    command = "convert -size " + size + " -depth 8 'gray:" + in + "' -filter Catrom -resize '" +
              scaled + "!' -depth 8 'gray:" + raw + "'";
  } else {
    // The scales a hair above the sizes' own, so that libvips' rounding down lands on them.
    char scales[64];
    std::snprintf(scales, sizeof scales, "%.12f --vscale %.12f",
                  (double(Width) + 1e-6) / double(P.Width),
                  (double(Height) + 1e-6) / double(P.Height));
    command = "vips rawload '" + in + "' '" + v + "' " + std::to_string(P.Width) + " " +
              std::to_string(P.Height) + " 1 && vips resize '" + v + "' '" + out + "' " + scales +
              " && vips rawsave '" + out + "' '" + raw + "' && test \"$(vipsheader -f width '" +
              out + "')x$(vipsheader -f height '" + out + "')\" = " + scaled;
  }
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream file(raw, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Contain and cover against another library's scaling: within a small mean
// difference where both hold picture, the background exactly where only the
// layer is.
struct TScale_Case {
  TFit Fit;
  std::int64_t Width, Height;
  std::int32_t Side;
  TReference Reference;
  double Mean_Difference;  // at most
};
void PrintTo(const TScale_Case& C, std::ostream* Out) {
  *Out << (C.Fit == TFit::Contain ? "contain " : "cover ") << C.Width << " x " << C.Height << " on "
       << C.Side;
}
class Fit_Scaled : public testing::TestWithParam<TScale_Case> {};

TEST_P(Fit_Scaled, IsAnotherLibrarysScalingWithinAFewLevels) {
  const TScale_Case& c = GetParam();
  const char* tool = c.Reference == TReference::Vips ? "vips" : "convert";
  if (std::system((std::string(tool) + " --version >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << tool << " is not installed (libvips-tools, imagemagick)";
  const TGray p = Photo_Like(c.Width, c.Height, 3);
  TPlacement place{};
  const std::vector<TCell> layer = Fitted(p, c.Fit, c.Side, 7, &place);
  const std::vector<TCell> reference = Reference_Scaled(c.Reference, p, place.Width, place.Height);
  ASSERT_EQ(reference.size(), std::size_t(place.Width * place.Height));
  double difference = 0;
  std::int64_t compared = 0, background_wrong = 0;
  for (std::int64_t y = 0; y < c.Side; ++y)
    for (std::int64_t x = 0; x < c.Side; ++x) {
      const std::int64_t sx = x - place.Left, sy = y - place.Top;
      const TCell cell = layer[std::size_t(y * c.Side + x)];
      if (sx < 0 || sy < 0 || sx >= place.Width || sy >= place.Height) {
        background_wrong += cell != 7;
        continue;
      }
      difference += std::abs(int(cell) - int(reference[std::size_t(sy * place.Width + sx)]));
      ++compared;
    }
  EXPECT_EQ(background_wrong, 0);
  ASSERT_GT(compared, 0);
  EXPECT_LT(difference / double(compared), c.Mean_Difference);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Fit_Scaled,
    testing::Values(
        // shrunk, margins top and bottom
        TScale_Case{TFit::Contain, 600, 400, 512, TReference::Vips, 1.5},
        // shrunk 3.9 times, odd margins
        TScale_Case{TFit::Contain, 333, 1000, 256, TReference::Vips, 1.5},
        // shrunk one way, cut the other
        TScale_Case{TFit::Cover, 1200, 801, 512, TReference::Vips, 1.5},
        // enlarged
        TScale_Case{TFit::Contain, 100, 60, 256, TReference::Magick_Catrom, 0.75},
        // enlarged a little and cut
        TScale_Case{TFit::Cover, 600, 401, 512, TReference::Magick_Catrom, 0.75},
        // enlarged and cut
        TScale_Case{TFit::Cover, 90, 130, 256, TReference::Magick_Catrom, 0.75}));

// Sizes that are no layer's, or not the layer's, are refused for exact,
// naming the size and the layer sides beside it.
struct TSize_Case {
  std::int64_t Width, Height;
  std::int32_t Side;
  const char* Named;
};
void PrintTo(const TSize_Case& Case, std::ostream* Out) {
  *Out << Case.Width << " x " << Case.Height;
}
class Picture_Size : public testing::TestWithParam<TSize_Case> {};

TEST_P(Picture_Size, IsRefusedNamingTheNearestSides) {
  const TSize_Case& c = GetParam();
  try {
    Place_Picture(TFit::Exact, c.Width, c.Height, c.Side, ".layer");
    ADD_FAILURE() << "no error";
  } catch (const EPicture_Size& error) {
    EXPECT_NE(std::string(error.what()).find(c.Named), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Picture_Size,
    testing::Values(TSize_Case{100, 100, 64,
                               "100 x 100, but a layer is square with a power-of-two "
                               "side from 1 to 32768; the nearest: 64 x 64 or 128 x 128"},
                    TSize_Case{64, 32, 64, "64 x 32"}, TSize_Case{3, 3, 4, "2 x 2 or 4 x 4"},
                    TSize_Case{40000, 1, 4, "nearest: 32768 x 32768"},
                    TSize_Case{512, 512, 1024,
                               "512 x 512, but .layer holds a layer of 1024 x 1024"}));

// The size check alone, for the sides no test picture is made of.
TEST(Picture_Size_Check, TakesEveryLayerSideAndNothingElse) {
  for (std::int32_t k = 0; k <= Max_Layer_Number; ++k)
    EXPECT_EQ(Layer_Side_Of(std::int64_t{1} << k, std::int64_t{1} << k), 1 << k);
  EXPECT_THROW(Layer_Side_Of(65536, 65536), EPicture_Size);
  EXPECT_THROW(Layer_Side_Of(0, 0), EPicture_Size);
  EXPECT_THROW(Layer_Side_Of(-4, -4), EPicture_Size);
}

// Pad takes no picture larger than the layer either way, and says what would.
TEST(Fit_Pad_Refusal, NamesContainAndCover) {
  for (const auto& [width, height] : {std::pair{257, 10}, std::pair{10, 257}}) {
    try {
      Place_Picture(TFit::Pad, width, height, 256, ".256");
      ADD_FAILURE() << "no error";
    } catch (const EPicture_Size& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find("--fit contain"), std::string::npos) << text;
      EXPECT_NE(text.find("--fit cover"), std::string::npos) << text;
    }
  }
}

}  // namespace
