#include "DeepZoomTiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "LayerRows.h"
#include "PictureWriter.h"
#include "WorkerPieces.h"
#include "Workers.h"

namespace {

// A tile's bytes gathered in memory, then written as one file.
class TMemory_Sink final : public TPicture_Sink {
public:
  // Appends, so a picture may arrive in any number of pieces; the owner clears Encoded between
  // pictures.
  void Write(const void* Bytes, std::int64_t Count) override {
    const auto* bytes = static_cast<const char*>(Bytes);
    Encoded.insert(Encoded.end(), bytes, bytes + Count);
  }
  std::vector<char> Encoded;
};

// Tile Index of all the pyramid's tiles, counted from layer 0's.
struct TTile {
  std::int32_t Layer;
  std::uint32_t Number;  // in Z-order of the tiles within the layer
};

// Takes off the tile counts of the coarser layers one by one. Layers 0 to 8 hold one tile each and
// layer 9 holds four, so index 11 is tile 2 of layer 9 and index 13 is tile 0 of layer 10. Index
// must be below Tiles_Of_Pyramid(L), or the result lies past layer L.
TTile Tile_At(std::int64_t Index) {
  std::int32_t k = 0;
  while (Index >= Tiles_Of_Layer(k)) Index -= Tiles_Of_Layer(k++);
  return {k, static_cast<std::uint32_t>(Index)};
}

}  // namespace

std::string Tile_Extension(TTile_Format Format) {
  return Format == TTile_Format::Png ? "png" : "jpg";
}

// Past Tile_Layer each layer doubles the tiles both ways: layer 10 has 1 << 4 = 16, four by four.
std::int64_t Tiles_Of_Layer(std::int32_t k) {
  return k <= Tile_Layer ? 1 : std::int64_t{1} << (2 * (k - Tile_Layer));
}

std::int64_t Tiles_Of_Pyramid(std::int32_t L) {
  std::int64_t tiles = 0;
  for (std::int32_t k = 0; k <= L; ++k) tiles += Tiles_Of_Layer(k);
  return tiles;
}

void Write_Tiles(const TCell* Pyramid, std::int32_t L, const TTile_Settings& Settings,
                 const TSave_Folder& Folder, const std::string& Files,
                 const TProgress_Report& Progress) {
  Folder.Make_Folder(Files);
  for (std::int32_t k = 0; k <= L; ++k) Folder.Make_Folder(Files + "/" + std::to_string(k));
  const std::int64_t total = Tiles_Of_Pyramid(L);
  const std::string extension = Tile_Extension(Settings.Format).insert(0, 1, '.');

  // The tiles are taken one at a time by whichever worker is free; the
  // first failure stops them all, and so does a signal.
  struct TTile_Maker {
    std::vector<TCell> Rows = std::vector<TCell>(Tile_Cells);
    TMemory_Sink Sink;
  };
  const int workers =
      static_cast<int>(std::min<std::int64_t>(Worker_Count(TPass_Bound::Compression), total));
  std::vector<TTile_Maker> makers(static_cast<std::size_t>(workers));
  std::atomic<std::int64_t> done{0};
  Make_Pieces(total, workers, [&](std::int64_t i, int worker) {
    TTile_Maker& maker = makers[static_cast<std::size_t>(worker)];
    const TTile tile = Tile_At(i);
    const std::int32_t k = std::min(tile.Layer, Tile_Layer);
    const std::int32_t side = std::int32_t{1} << k;
    Extract_Tile_Rows(Pyramid, tile.Layer, tile.Number, maker.Rows.data());
    maker.Sink.Encoded.clear();
    const auto writer = Settings.Format == TTile_Format::Png
                            ? Png_Writer(maker.Sink, side)
                            : Jpeg_Writer(maker.Sink, side, Settings.Quality);
    Write_Whole_Picture(*writer, maker.Rows.data(), side);
    std::uint16_t column = 0, row = 0;
    ZOrder_Cell(tile.Number, column, row);
    Folder.Write_File(Files + "/" + std::to_string(tile.Layer) + "/" + std::to_string(column) +
                          "_" + std::to_string(row) + extension,
                      maker.Sink.Encoded.data(),
                      static_cast<std::int64_t>(maker.Sink.Encoded.size()));
    ++done;
    // The progress line belongs to the calling thread.
    if (worker == 0 && Progress) Progress(done, total);
  });
  if (Progress) Progress(done, total);
}
