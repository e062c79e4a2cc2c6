#pragma once
// The PNG encoder's settings that the export's one choice was measured
// against: any set of PNG's row filters and zlib's level and strategy.

#include <memory>

#include "PictureWriter.h"

// PNG's row filters as flags; with more than one the writer takes, for each
// band, the one that leaves the smallest differences (libpng's rule, a band
// at a time rather than a row).
enum TPng_Filter : int {
  Png_Filter_None = 1,
  Png_Filter_Sub = 2,
  Png_Filter_Up = 4,
  Png_Filter_Average = 8,
  Png_Filter_Paeth = 16,
  Png_All_Filters = 31,
};

struct TPng_Settings {
  int Filters;   // TPng_Filter flags
  int Level;     // zlib's compression level, 0 to 9
  int Strategy;  // zlib's Z_DEFAULT_STRATEGY, Z_RLE, Z_HUFFMAN_ONLY ...
};

std::unique_ptr<TPicture_Writer> Png_Filter_Writer(TPicture_Sink& Sink, std::int32_t Side,
                                                   const TPng_Settings& Settings);
