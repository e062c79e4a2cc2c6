#pragma once
// Pictures in as one layer: PNG, JPEG, binary PGM and PPM, and TIFF (in
// strips or tiles), gray or colour, 8 or 16 bits a sample, decoded to 8-bit
// gray rows from the top. The format is told by the file's first bytes.
//
// Colour becomes gray by the Rec. 601 luma weights on the stored values,
// 0.299 R + 0.587 G + 0.114 B, rounded once at the end; samples of more than
// 8 bits are scaled to 8 bits, v * 255 / maximum, rounded (in the same
// rounding as the luma). A colour JPEG stores its luma already: that is taken.
// Alpha in a PNG is left out; a palette PNG is read through its palette.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "DefinePyramidUnit.h"

// A picture that is no layer: not square, or a side that is not a power of
// two from 1 to 32768. The text names its size and the nearest layer sides.
class EPicture_Size : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file that is no picture these readers take, or a damaged one: the text
// says why ("truncated PNG", "TIFF with 2 samples per pixel", "empty file").
class EPicture_Unreadable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TPicture_Reading {
  // Told the picture's side once it is known to be a layer's, before any row.
  std::function<void(std::int32_t Side)> Sized;
  // Takes the next Count rows of Side cells, from the top.
  std::function<void(const TCell* Rows, std::int32_t Count)> Rows;
};

// Reads the picture in File. A file that cannot be opened or read raises
// the file layer's EInOutError (IoErrors.h); what Sized and Rows raise goes on.
void Read_Gray_Picture(const std::string& File, const TPicture_Reading& Reading);

// The check of the size alone: raises EPicture_Size unless Width x Height is
// a layer's; returns the side.
std::int32_t Layer_Side_Of(std::int64_t Width, std::int64_t Height);
