#pragma once
// An 8-bit gray picture written row by row from the top, in one of the two
// formats an export offers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DefinePyramidUnit.h"
#include "PictureFile.h"

class TPicture_Writer {
public:
  virtual ~TPicture_Writer() = default;
  // The next Count rows of Side cells each.
  virtual void Write_Rows(const TCell* Rows, std::int32_t Count) = 0;
  // Ends the picture once every row has been written.
  virtual void Finish() = 0;
};

enum class TPicture_Format { Pgm, Png };

// The format that an output name asks for: ".pgm" or ".png" at its end, in
// any case (".PNG", ".Pgm").
std::optional<TPicture_Format> Format_From_Name(const std::string& Name);

// The settings of the PNG encoder. The chosen ones were measured on gray
// pictures of several kinds (bench/bench_export.cpp, docs/performance.md).
struct TPng_Settings {
  int Filters;   // PNG_FILTER_* flags; more than one lets libpng choose per row
  int Level;     // zlib's compression level, 0 to 9
  int Strategy;  // zlib's Z_DEFAULT_STRATEGY, Z_RLE, Z_HUFFMAN_ONLY ...
};
extern const TPng_Settings Chosen_Png_Settings;

// Binary PGM ("P5", maximum 255).
std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_File& File, std::int32_t Side);
// PNG through libpng: gray, 8 bits, not interlaced.
std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& File, std::int32_t Side,
                                            const TPng_Settings& Settings = Chosen_Png_Settings);
// Baseline JPEG through libjpeg: one gray component, Quality 1 to 100.
std::unique_ptr<TPicture_Writer> Jpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality);
