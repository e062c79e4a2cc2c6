// Pictures of each kind damaged at random (a fixed seed, so every run reads
// the same files): bytes changed, the file cut short, a stretch repeated.
// Each is read or refused with a reason; none crashes, reads or writes out
// of bounds or leaks (under the sanitizers) or raises anything else.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PictureBytes.h"
#include "PictureMakers.h"
#include "PictureRead.h"
#include "PictureReaders.h"
#include "TempFolder.h"

namespace {

struct TMutated_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&)> Make;
};
void PrintTo(const TMutated_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TMutated_Case Mutated_Cases[] = {
    {"Png_Gray_8", [](auto& f) { Write_Png(f, Pattern(32, 32, 1, 8)); }},
    {"Png_Rgb_16_Interlaced", [](auto& f) { Write_Png(f, Pattern(32, 32, 3, 16), true); }},
    {"Jpeg_Colour", [](auto& f) { Write_Jpeg(f, Smooth(32, 3)); }},
    {"Ppm_16", [](auto& f) { Write_Pnm(f, Pattern(32, 32, 3, 16), 65535); }},
    {"Tiff_Tiled_Rgb_16", [](auto& f) { Write_Tiff(f, Pattern(32, 32, 3, 16), 16); }},
    {"Tiff_Stripped_Gray_8", [](auto& f) { Write_Tiff(f, Pattern(32, 32, 1, 8), 0); }},
    {"Webp_Colour", [](auto& f) { Write_Webp(f, Pattern(32, 32, 3, 8)); }},
    {"Bmp_Colour", [](auto& f) { Write_Bmp(f, Pattern(32, 32, 3, 8), false); }},
};

constexpr int Mutations = 150;

std::string Damaged(std::string Bytes, std::mt19937_64& Random) {
  const auto at = [&](std::size_t Size) { return std::size_t(Random() % Size); };
  switch (Random() % 3) {
    case 0:
      for (int n = 1 + int(Random() % 4); n > 0; --n) Bytes[at(Bytes.size())] = char(Random());
      break;
    case 1:
      Bytes.resize(at(Bytes.size()));
      break;
    default: {
      const std::size_t from = at(Bytes.size());
      const std::size_t count = std::min<std::size_t>(at(64) + 1, Bytes.size() - from);
      Bytes.insert(at(Bytes.size()), Bytes.substr(from, count));
    }
  }
  return Bytes;
}

class Picture_Mutated : public testing::TestWithParam<TMutated_Case> {};

TEST_P(Picture_Mutated, IsReadOrRefusedWithAReason) {
  const TMutated_Case& c = GetParam();
  const TTemp_Folder folder("orvane-picture-mutations");
  c.Make(folder / "picture");
  const std::string picture = File_Bytes(folder / "picture");
  std::mt19937_64 random(20270104);
  for (int i = 0; i < Mutations; ++i) {
    Write_Bytes(folder / "damaged", Damaged(picture, random));
    try {
      Read(folder / "damaged");
    } catch (const EPicture_Unreadable&) {
    } catch (const std::exception& error) {
      ADD_FAILURE() << "mutation " << i << ": " << error.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Picture_Mutated, testing::ValuesIn(Mutated_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

}  // namespace
