#pragma once
// A layer of 2048 x 2048 cells to export, in raster order and in Z-order,
// and what the tests read the pictures back with.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PyramidReference.h"

// Side 2048: sixteen bands, so that up to sixteen workers each take one.
constexpr std::int32_t Shaded_K = 11;
constexpr std::int32_t Shaded_Side = 1 << Shaded_K;

// Smooth shading with a little noise, in raster order, and as a pyramid
// holds it, in Z-order.
struct TShaded_Layer {
  std::string Raster;
  std::vector<std::uint8_t> ZOrder;
};

inline const TShaded_Layer& Shading() {
  static const TShaded_Layer picture = [] {
    TShaded_Layer p{std::string(std::size_t(Shaded_Side) * Shaded_Side, '\0'),
                    std::vector<std::uint8_t>(std::size_t(Shaded_Side) * Shaded_Side)};
    std::uint32_t seed = 5;
    for (std::int32_t y = 0; y < Shaded_Side; ++y)
      for (std::int32_t x = 0; x < Shaded_Side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const double value = 128 + 90 * std::sin(x / 300.0 + y / 170.0) + int(seed >> 29) - 4;
        const auto cell = std::uint8_t(std::clamp(value, 0.0, 255.0));
        p.Raster[std::size_t(y) * Shaded_Side + x] = char(cell);
        p.ZOrder[Reference_Morton(std::uint32_t(x), std::uint32_t(y))] = cell;
      }
    return p;
  }();
  return picture;
}

inline std::string Read(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string Decoded_By_Libpng(const std::filesystem::path& File) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, File.c_str()))
    return "libpng: " + std::string(image.message);
  EXPECT_EQ(image.format, PNG_FORMAT_GRAY);
  EXPECT_EQ(image.width, std::uint32_t(Shaded_Side));
  EXPECT_EQ(image.height, std::uint32_t(Shaded_Side));
  image.format = PNG_FORMAT_GRAY;
  std::string cells(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, cells.data(), 0, nullptr))
    return "libpng: " + std::string(image.message);
  return cells;
}
