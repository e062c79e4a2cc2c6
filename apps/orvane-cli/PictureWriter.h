#pragma once
// An 8-bit gray picture written in bands of rows from the top, in one of the
// two formats an export offers. The bands are encoded on any worker, several
// at once, and written to the file in order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PictureFile.h"

// One band of rows and what a writer made of it.
struct TBand {
  // The band's Count rows of Side cells each from row First, and the row
  // above them when the writer asks for it and there is one, else null.
  const TCell* Rows = nullptr;
  const TCell* Above = nullptr;
  std::int32_t First = 0;
  std::int32_t Count = 0;
  bool Last = false;
  std::vector<unsigned char> Bytes;
  // PNG: the checksum of the band's part of the compressed data, and that
  // part's length before compression.
  std::uint32_t Adler = 1;
  std::int64_t Adler_Length = 0;
};

class TPicture_Writer {
public:
  virtual ~TPicture_Writer() = default;
  // How many cells a band should hold at least; 0 for no more than the rows
  // come out of Z-order at a time.
  virtual std::int64_t Band_Cells() const = 0;
  // How many cells one write to the file should take at least, from the
  // rows of consecutive bands that follow one another in memory.
  virtual std::int64_t Write_Cells() const = 0;
  // Whether a band needs the row above it.
  virtual bool Wants_Row_Above() const = 0;
  // Makes the file's bytes of Band; may run on several workers at once.
  virtual void Encode(TBand& Band) const = 0;
  // Writes Count consecutive bands, the bands in order from the top; when
  // Write_Cells asks for more than one band, their rows follow one another.
  virtual void Write(const TBand* Bands, int Count) = 0;
  // Ends the picture once every band has been written.
  virtual void Finish() = 0;
};

// Writes a whole picture of Side rows held in memory, as one band.
void Write_Whole_Picture(TPicture_Writer& Writer, const TCell* Rows, std::int32_t Side);

enum class TPicture_Format { Pgm, Png };

// The format that an output name asks for: ".pgm" or ".png" at its end, in
// any case (".PNG", ".Pgm").
std::optional<TPicture_Format> Format_From_Name(const std::string& Name);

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

// The settings of the PNG encoder. The chosen ones were measured on gray
// pictures of several kinds (bench/bench_export.cpp, docs/performance.md).
struct TPng_Settings {
  int Filters;   // TPng_Filter flags
  int Level;     // zlib's compression level, 0 to 9
  int Strategy;  // zlib's Z_DEFAULT_STRATEGY, Z_RLE, Z_HUFFMAN_ONLY ...
};
extern const TPng_Settings Chosen_Png_Settings;

// Binary PGM ("P5", maximum 255).
std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_File& File, std::int32_t Side);
// PNG: gray, 8 bits, not interlaced; each band deflated on its own and the
// bands joined into one zlib stream.
std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& File, std::int32_t Side,
                                            const TPng_Settings& Settings = Chosen_Png_Settings);
// Baseline JPEG through libjpeg: one gray component, Quality 1 to 100. Its
// bands are compressed as they are written, in order, on the calling thread.
std::unique_ptr<TPicture_Writer> Jpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality);
