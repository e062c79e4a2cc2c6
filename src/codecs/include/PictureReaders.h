#pragma once
// Pictures in as 8-bit gray cells: PNG, JPEG, binary PGM and PPM, TIFF (in
// strips or tiles), WebP and uncompressed BMP, gray or colour, 8 or 16 bits a
// sample, decoded whole into one buffer of the picture's size, rows from the
// top, turned upright as a JPEG's EXIF block or a TIFF's Orientation says.
// The format is told by the file's first bytes; "-" is standard input.
//
// Colour becomes gray by the Rec. 601 luma weights on the stored values,
// 0.299 R + 0.587 G + 0.114 B, rounded once at the end; samples of more than
// 8 bits are scaled to 8 bits, v * 255 / maximum, rounded (in the same
// rounding as the luma). A colour JPEG stores its luma already: that is taken;
// a CMYK one's colour is the rest of light of each ink and of black. Where the
// picture has alpha (a PNG's, with its transparent palette entries or colour,
// a WebP's, a 32-bit BMP's, a TIFF's extra sample), that gray is then laid
// over the background.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "DefinePyramidUnit.h"

// A file that is no picture these readers take, or a damaged one: the text
// says why ("truncated PNG", "TIFF with 2 samples per pixel", "empty file").
class EPicture_Unreadable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TPicture_Reading {
  // What the transparent parts of a picture are laid over.
  TCell Background = 0;
  // Told the picture's size once its header is read, before any cell is
  // decoded: returns where its Width x Height cells go, row after row from
  // the top, or raises to refuse the picture.
  std::function<TCell*(std::int64_t Width, std::int64_t Height)> Sized;
  // Told, now and then, how many of the picture's rows are decoded.
  std::function<void(std::int64_t Done, std::int64_t Rows)> Progress;
};

// Reads the picture in File whole. A file that cannot be opened or read
// raises the file layer's EInOutError (IoErrors.h); a damaged one
// EPicture_Unreadable; what Sized raises goes on. The cells handed out by
// Sized are all written only when this returns.
void Read_Gray_Picture(const std::string& File, const TPicture_Reading& Reading);
