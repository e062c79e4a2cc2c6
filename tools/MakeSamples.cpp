// Writes sample layer files into a folder, for trying the program out:
// chart.256, a 256 x 256 test chart, and picture.2K, a 2048 x 2048 picture.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using TShade = std::function<std::uint8_t(int x, int y)>;

// Bands from the top: a gray ramp, sixteen gray steps, checkerboards from
// 16-cell down to 1-cell squares, and a zone plate of rings.
std::uint8_t Chart(int x, int y) {
  if (y < 64) return static_cast<std::uint8_t>(x);
  if (y < 112) return static_cast<std::uint8_t>(x / 16 * 17);
  if (y < 160) {
    const int square = 16 >> (x / 52 > 4 ? 4 : x / 52);
    return ((x / square + y / square) % 2) ? 255 : 0;
  }
  const double dx = x - 127.5, dy = y - 207.5;
  return static_cast<std::uint8_t>(127.5 + 127.5 * std::cos((dx * dx + dy * dy) / 180.0));
}

// The Mandelbrot set in gray: black inside, lighter the faster a point escapes.
std::uint8_t Picture(int x, int y) {
  constexpr int Side = 2048;
  constexpr int Limit = 96;
  const double cr = -2.2 + 3.0 * x / Side, ci = -1.5 + 3.0 * y / Side;
  double zr = 0, zi = 0;
  int n = 0;
  while (n < Limit && zr * zr + zi * zi <= 4.0) {
    const double t = zr * zr - zi * zi + cr;
    zi = 2 * zr * zi + ci;
    zr = t;
    ++n;
  }
  return n == Limit ? 0 : static_cast<std::uint8_t>(255 - 255 * std::sqrt(double(n) / Limit));
}

bool Write_Layer(const std::string& Name, int Side, const TShade& Shade) {
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(Side) * Side);
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) cells[static_cast<std::size_t>(y) * Side + x] = Shade(x, y);
  std::ofstream file(Name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(cells.data()),
             static_cast<std::streamsize>(cells.size()));
  file.close();
  if (!file) std::fprintf(stderr, "orvane-samples: cannot write %s\n", Name.c_str());
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane-samples FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const bool written = Write_Layer(folder + "chart.256", 256, Chart) &&
                       Write_Layer(folder + "picture.2K", 2048, Picture);
  return written ? 0 : 1;
}
