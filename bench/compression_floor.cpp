// The compression floors as whole processes, for bench/compare_tiff.sh and
// bench/compare.sh to time beside the commands they are the floor of:
//
//   compression_floor tiff-deflate LAYER L OUT [LEVELS]
//   compression_floor tiff-jpeg LAYER L OUT [QUALITY [plain|optimised]]
//   compression_floor tiles-png LAYER L FOLDER
//   compression_floor png-inflate PNG
//   compression_floor png-import PNG OUT
//   compression_floor tiff-strips TIFF OUT
//
// LEVELS: deflate's levels, the finest layer's first and the last one for
// the rest (5,4 unless given).

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "FloorJobs.h"

namespace {

std::vector<int> Levels(const std::string& Text) {
  std::vector<int> levels;
  std::stringstream words(Text);
  for (std::string word; std::getline(words, word, ',');) levels.push_back(std::stoi(word));
  return levels;
}

int Usage() {
  std::fputs("compression_floor: see the head of bench/compression_floor.cpp for its commands\n",
             stderr);
  return 2;
}

}  // namespace

int main(int Count, char** Words) {
  const std::vector<std::string> w(Words + 1, Words + Count);
  try {
    if (w.size() >= 4 && w[0] == "tiff-deflate")
      floors::Tiff_Deflate(w[1], std::stoi(w[2]), Levels(w.size() > 4 ? w[4] : "5,4"), w[3]);
    else if (w.size() >= 4 && w[0] == "tiff-jpeg")
      floors::Tiff_Jpeg(w[1], std::stoi(w[2]), w.size() > 4 ? std::stoi(w[4]) : 90,
                        w.size() <= 5 || w[5] != "plain", w[3]);
    else if (w.size() == 4 && w[0] == "tiles-png")
      floors::Tiles_Png(w[1], std::stoi(w[2]), w[3]);
    else if (w.size() == 2 && w[0] == "png-inflate")
      floors::Png_Inflate(w[1]);
    else if (w.size() == 3 && w[0] == "png-import")
      floors::Png_Import(w[1], w[2]);
    else if (w.size() == 3 && w[0] == "tiff-strips")
      floors::Tiff_Strip_Import(w[1], w[2]);
    else
      return Usage();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "compression_floor: %s\n", failure.what());
    return 1;
  }
  return 0;
}
