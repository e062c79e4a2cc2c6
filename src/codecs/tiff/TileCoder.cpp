#include "TileCoder.h"

#include <libdeflate.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "jpeg/JpegLibrary.h"

namespace {

// TIFF's horizontal predictor for 8-bit cells: each cell less its left
// neighbour, modulo 256, from the right end of each row.
void Difference_Rows(TCell* Rows) {
  for (std::int32_t y = 0; y < Tile_Side; ++y) {
    TCell* row = Rows + std::int64_t{y} * Tile_Side;
    for (std::int32_t x = Tile_Side - 1; x > 0; --x) row[x] = TCell(row[x] - row[x - 1]);
  }
}

// A tile's stream into the room the caller gives, which the tile's bound
// makes enough.
class TTile_Room final : public TJpeg_Output {
public:
  TTile_Room(unsigned char* Bytes, std::size_t Size) : Room{Bytes, Size} {}

  TBlock First() override { return Room; }
  TBlock Next(TBlock) override { throw std::runtime_error("JPEG: a tile longer than its bound"); }
  void Last(TBlock, std::size_t Filled) override { Length = Filled; }

  const TBlock Room;
  std::size_t Length = 0;
};

// The tables' stream, which has no bound: a block that doubles when full.
class TGrowing_Output final : public TJpeg_Output {
public:
  TBlock First() override { return {Bytes.data(), Bytes.size()}; }
  TBlock Next(TBlock) override {
    const std::size_t used = Bytes.size();
    Bytes.resize(used * 2);
    return {Bytes.data() + used, used};
  }
  void Last(TBlock Block, std::size_t Filled) override {
    Bytes.resize(static_cast<std::size_t>(Block.Bytes - Bytes.data()) + Filled);
  }

  std::vector<unsigned char> Bytes = std::vector<unsigned char>(1024);
};

}  // namespace

TTile_Coder::TTile_Coder(TTiff_Compression Compression, int Quality, int Deflate_Level)
    : Compression(Compression) {
  if (Compression == TTiff_Compression::Deflate) {
    Deflater = libdeflate_alloc_compressor(Deflate_Level);
    if (Deflater == nullptr) throw std::bad_alloc();
  }
  if (Compression == TTiff_Compression::Jpeg)
    Jpeg = std::make_unique<TJpeg_Compressor>(
        Tile_Side, Quality, TJpeg_Style{.Optimised_Huffman = true, .Jfif = false});
}

TTile_Coder::~TTile_Coder() {
  if (Deflater != nullptr) libdeflate_free_compressor(Deflater);
}

std::int64_t TTile_Coder::Bound() const {
  switch (Compression) {
    case TTiff_Compression::Deflate:
      return static_cast<std::int64_t>(libdeflate_zlib_compress_bound(Deflater, Tile_Cells));
    case TTiff_Compression::Jpeg:
      // Above what a baseline stream of 8-bit cells can take: every
      // coefficient with the longest code and bits (26 bits), every byte
      // of them stuffed, and the markers.
      return Tile_Cells * 7 + 4096;
    case TTiff_Compression::None:
      break;
  }
  return Tile_Cells;
}

std::int64_t TTile_Coder::Code(TCell* Rows, bool Predictor, unsigned char* Out) {
  switch (Compression) {
    case TTiff_Compression::None:
      std::memcpy(Out, Rows, Tile_Cells);
      return Tile_Cells;
    case TTiff_Compression::Deflate: {
      if (Predictor) Difference_Rows(Rows);
      const std::size_t n = libdeflate_zlib_compress(Deflater, Rows, Tile_Cells, Out,
                                                     static_cast<std::size_t>(Bound()));
      if (n == 0) throw std::runtime_error("libdeflate could not compress a tile");
      return static_cast<std::int64_t>(n);
    }
    case TTiff_Compression::Jpeg:
      break;
  }
  TTile_Room room(Out, static_cast<std::size_t>(Bound()));
  // The tables are the JPEGTables tag's, once for the whole file.
  Jpeg->Start(room, false);
  Jpeg->Write_Rows(Rows, Tile_Side);
  Jpeg->Finish();
  return static_cast<std::int64_t>(room.Length);
}

std::vector<unsigned char> TTile_Coder::Jpeg_Tables() {
  if (!Jpeg) return {};
  TGrowing_Output tables;
  Jpeg->Write_Tables(tables);
  return std::move(tables.Bytes);
}
