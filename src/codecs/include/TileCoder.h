#pragma once
// One 256 x 256 tile of 8-bit gray cells compressed as a TIFF tile, by one
// coder per worker: coders keep their compressor's state between tiles.

#include <cstdint>
#include <memory>
#include <vector>

#include "LayerRows.h"
#include "TiffCompression.h"

class TJpeg_Compressor;

class TTile_Coder {
public:
  // Quality is JPEG's, Deflate_Level libdeflate's (1 to 12).
  TTile_Coder(TTiff_Compression Compression, int Quality, int Deflate_Level);
  ~TTile_Coder();
  TTile_Coder(const TTile_Coder&) = delete;
  TTile_Coder& operator=(const TTile_Coder&) = delete;

  // The most bytes a tile can take.
  std::int64_t Bound() const;
  // Compresses the tile's rows into Out (at least Bound bytes), the rows
  // first differenced across when Predictor is set; returns the length.
  // Rows may be changed.
  std::int64_t Code(TCell* Rows, bool Predictor, unsigned char* Out);

  // JPEG: the tables that every tile's stream leaves out, as the JPEGTables
  // tag holds them; empty for the other compressions.
  std::vector<unsigned char> Jpeg_Tables();

private:
  TTiff_Compression Compression;
  struct libdeflate_compressor* Deflater = nullptr;
  std::unique_ptr<TJpeg_Compressor> Jpeg;
};
