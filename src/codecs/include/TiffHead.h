#pragma once
// The head of a pyramidal TIFF in the cloud-optimised layout: the header, the
// layout notes that readers such as GDAL look for, then every directory and
// its tables, written by libtiff into memory before any tile is known. The
// tiles' places and sizes go into the tables once the tiles are made.

#include <cstdint>
#include <vector>

#include "TileCoder.h"

// One image of the file: a layer of side Side in tiles of Tile_Side.
struct TTiff_Image {
  std::int32_t Side;
  bool Reduced;    // a reduced-resolution image of the first
  bool Predictor;  // deflate with the horizontal predictor
};

class TTiff_Head {
public:
  // The images in the order of their directories, the full resolution first.
  TTiff_Head(const std::vector<TTiff_Image>& Images, TTiff_Compression Compression,
             const std::vector<unsigned char>& Jpeg_Tables, bool Big);

  // The file's bytes before the first tile.
  const std::vector<unsigned char>& Bytes() const { return Head; }
  // Records where tile Tile (row by row) of image Image lies and how long it is.
  void Set_Tile(int Image, std::int64_t Tile, std::uint64_t Offset, std::uint64_t Count);

private:
  struct TTable {
    std::uint64_t At;  // where its values lie in the head
    int Width;         // bytes per value
  };
  void Write_Directories(const std::vector<TTiff_Image>& Images, TTiff_Compression Compression,
                         const std::vector<unsigned char>& Jpeg_Tables);
  void Find_Tables(int Images);
  void Put(TTable Table, std::int64_t Index, std::uint64_t Value);

  bool Big;
  std::vector<unsigned char> Head;
  std::vector<TTable> Offsets;
  std::vector<TTable> Counts;
};

// The tiles of a side's image in each direction.
constexpr std::int32_t Tiles_Across(std::int32_t Side) {
  return (Side + Tile_Side - 1) / Tile_Side;
}
