#include "PyramidTiff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "FileNames.h"
#include "LayerRows.h"
#include "OrderedPieces.h"
#include "SaveFile.h"
#include "TiffHead.h"
#include "TileCoder.h"
#include "WorkerPieces.h"
#include "Workers.h"

namespace {

// Tiles of one row that one worker makes at a time and one write takes:
// 1 MiB of cells, so that the calls cost nothing beside the bytes.
constexpr std::int32_t Tiles_Per_Piece = 16;
// Pieces under way per worker, so that none waits while the file is written.
constexpr int Pieces_Per_Worker = 2;
// Tiles of a layer whose deflate is tried with and without the predictor.
constexpr std::int64_t Predictor_Samples = 16;
// Around each tile: its length before it, its last four bytes after it.
constexpr std::int64_t Tile_Frame = 8;
constexpr std::uint64_t Classic_Limit = 0xFFFFFFFFu;
// libdeflate's levels, for the full resolution and for the coarser layers,
// measured on a ".16K" pyramid of shading with sensor noise (bench/
// compare_tiff.sh with FLOOR_LEVELS, docs/performance.md): 5 and 4 take 0.85
// times the compression time of 6 for every layer and leave the file 0.4 %
// above the smaller of GDAL's and libvips' (6: 0.2 %); 4 for the full
// resolution lost 0.7 %, levels 7 and 8 on the coarser layers saved 0.27 %
// for 1.5 times the time.
constexpr int Deflate_Levels[] = {5, 4};

// Tiles Column .. Column + Count - 1 of tile row Row of layer K.
struct TPiece {
  std::int32_t K;
  std::int32_t Row;
  std::int32_t Column;
  std::int32_t Count;
};

// What one worker makes a piece with: reused from piece to piece.
struct TSlot {
  std::unique_ptr<TTile_Coder> Coders[std::size(Deflate_Levels)];  // one for each level
  std::vector<TCell> Rows = std::vector<TCell>(Tile_Cells);
  std::vector<TCell> Small;  // a layer under one tile, in raster order
  std::vector<unsigned char> Bytes;
  std::array<std::int64_t, Tiles_Per_Piece> Sizes{};
  std::int64_t Used = 0;
};

// A classic TIFF's offsets end at 4 GiB: the file is made again as a BigTIFF.
struct TClassic_Full {};

class TTiff_Writer {
public:
  TTiff_Writer(const TCell* Pyramid, std::int32_t L, const TTiff_Settings& Settings)
      : Pyramid(Pyramid), L(L), Settings(Settings) {
    for (std::int32_t k = 0; k <= L; ++k) {
      const std::int32_t across = Tiles_Across(Layer_Geometry(k).Side);
      for (std::int32_t r = 0; r < across; ++r)
        for (std::int32_t c = 0; c < across; c += Tiles_Per_Piece)
          Pieces.push_back({k, r, c, std::min(Tiles_Per_Piece, across - c)});
      Total_Cells += std::int64_t{across} * across * Tile_Cells;
    }
    Predictors.assign(static_cast<std::size_t>(L + 1), false);
    if (Settings.Compression == TTiff_Compression::Deflate) Choose_Predictors();
  }

  void Write(const std::string& Output, bool Big, const TProgress_Report& Progress) {
    TTiff_Head head(Images(), Settings.Compression, New_Coder(0)->Jpeg_Tables(), Big);
    TSave_File file(Output);
    file.Write(head.Bytes().data(), static_cast<std::int64_t>(head.Bytes().size()));
    auto at = static_cast<std::uint64_t>(head.Bytes().size());
    std::int64_t done = 0;

    const int count = static_cast<int>(Pieces.size());
    const int workers = std::clamp(Worker_Count(TPass_Bound::Compression), 1, count);
    const int slot_count = workers * Pieces_Per_Worker;
    std::vector<TSlot> slots(static_cast<std::size_t>(slot_count));
    Make_And_Use_In_Order(
        count, workers, slot_count, 1,
        [&](int piece, int slot) { Make(Pieces[std::size_t(piece)], slots[std::size_t(slot)]); },
        [&](int first, int) {
          const TPiece& piece = Pieces[std::size_t(first)];
          const TSlot& slot = slots[std::size_t(first % slot_count)];
          if (!Big && at + std::uint64_t(slot.Used) > Classic_Limit) throw TClassic_Full();
          const std::int32_t across = Tiles_Across(Layer_Geometry(piece.K).Side);
          for (std::int32_t i = 0; i < piece.Count; ++i) {
            const std::int64_t size = slot.Sizes[std::size_t(i)];
            head.Set_Tile(L - piece.K, std::int64_t{piece.Row} * across + piece.Column + i, at + 4,
                          std::uint64_t(size));
            at += std::uint64_t(size + Tile_Frame);
          }
          file.Write(slot.Bytes.data(), slot.Used);
          done += piece.Count * Tile_Cells;
          if (Progress) Progress(done, Total_Cells);
        });
    file.Write_Over(head.Bytes().data(), static_cast<std::int64_t>(head.Bytes().size()), 0);
    file.Commit();
  }

private:
  std::unique_ptr<TTile_Coder> New_Coder(std::size_t Level) const {
    return std::make_unique<TTile_Coder>(Settings.Compression, Settings.Quality,
                                         Deflate_Levels[Level]);
  }

  // The slot's coder for layer K, made on first use.
  TTile_Coder& Coder(TSlot& Slot, std::int32_t K) const {
    const std::size_t level = K == L ? 0 : 1;
    std::unique_ptr<TTile_Coder>& coder = Slot.Coders[level];
    if (!coder) coder = New_Coder(level);
    return *coder;
  }

  std::vector<TTiff_Image> Images() const {
    std::vector<TTiff_Image> images;
    for (std::int32_t k = L; k >= 0; --k)
      images.push_back({Layer_Geometry(k).Side, k < L, Predictors[std::size_t(k)]});
    return images;
  }

  // The rows of tile Index (in Z-order) of layer K; a layer under one tile
  // is its one tile, its last column and row repeated to fill it.
  void Tile_Rows(std::int32_t K, std::int64_t Index, TSlot& Slot) const {
    const TLayer_Geometry layer = Layer_Geometry(K);
    if (layer.Side >= Tile_Side) return Extract_Tile_Rows(Pyramid, K, Index, Slot.Rows.data());
    Slot.Small.resize(std::size_t(layer.Cells));
    Extract_Tile_Rows(Pyramid, K, 0, Slot.Small.data());
    for (std::int32_t y = 0; y < Tile_Side; ++y) {
      const TCell* from =
          Slot.Small.data() + std::int64_t{std::min(y, layer.Side - 1)} * layer.Side;
      TCell* row = Slot.Rows.data() + std::int64_t{y} * Tile_Side;
      std::memcpy(row, from, std::size_t(layer.Side));
      std::memset(row + layer.Side, from[layer.Side - 1], std::size_t(Tile_Side - layer.Side));
    }
  }

  void Make(const TPiece& Piece, TSlot& Slot) const {
    TTile_Coder& coder = Coder(Slot, Piece.K);
    Slot.Used = 0;
    for (std::int32_t i = 0; i < Piece.Count; ++i) {
      const auto index = ZOrder_Index(std::uint16_t(Piece.Column + i), std::uint16_t(Piece.Row));
      Tile_Rows(Piece.K, index, Slot);
      // Room for the most a tile can take; the slot keeps what it grew to.
      const auto room = std::size_t(Slot.Used + coder.Bound() + Tile_Frame);
      if (Slot.Bytes.size() < room) Slot.Bytes.resize(room);
      unsigned char* start = Slot.Bytes.data() + Slot.Used;
      const std::int64_t size =
          coder.Code(Slot.Rows.data(), Predictors[std::size_t(Piece.K)], start + 4);
      for (int b = 0; b < 4; ++b) start[b] = static_cast<unsigned char>(size >> 8 * b);
      std::memcpy(start + 4 + size, start + size, 4);
      Slot.Sizes[std::size_t(i)] = size;
      Slot.Used += size + Tile_Frame;
    }
  }

  // The predictor is one choice per image: taken for a layer where it
  // makes a few of its tiles, spread over it, smaller together.
  void Choose_Predictors() {
    struct TTrial {
      std::int32_t K;
      std::int64_t Index;
      std::int64_t Plain = 0;
      std::int64_t Differenced = 0;
    };
    std::vector<TTrial> trials;
    for (std::int32_t k = 0; k <= L; ++k) {
      const std::int64_t tiles = std::max<std::int64_t>(1, Layer_Geometry(k).Cells / Tile_Cells);
      const std::int64_t samples = std::min(tiles, Predictor_Samples);
      for (std::int64_t j = 0; j < samples; ++j) trials.push_back({k, j * tiles / samples});
    }
    const auto count = static_cast<std::int64_t>(trials.size());
    const int workers =
        static_cast<int>(std::min<std::int64_t>(Worker_Count(TPass_Bound::Compression), count));
    std::vector<TSlot> slots(static_cast<std::size_t>(workers));
    Make_Pieces(count, workers, [&](std::int64_t piece, int worker) {
      TTrial& trial = trials[std::size_t(piece)];
      TSlot& own = slots[std::size_t(worker)];
      TTile_Coder& coder = Coder(own, trial.K);
      own.Bytes.resize(std::size_t(coder.Bound()));
      Tile_Rows(trial.K, trial.Index, own);
      trial.Plain = coder.Code(own.Rows.data(), false, own.Bytes.data());
      trial.Differenced = coder.Code(own.Rows.data(), true, own.Bytes.data());
    });
    std::vector<std::int64_t> balance(std::size_t(L + 1), 0);
    for (const TTrial& trial : trials)
      balance[std::size_t(trial.K)] += trial.Plain - trial.Differenced;
    for (std::int32_t k = 0; k <= L; ++k) Predictors[std::size_t(k)] = balance[std::size_t(k)] > 0;
  }

  const TCell* Pyramid;
  std::int32_t L;
  TTiff_Settings Settings;
  std::vector<TPiece> Pieces;
  std::vector<bool> Predictors;
  std::int64_t Total_Cells = 0;
};

}  // namespace

bool Is_Tiff_Name(const std::string& Name) {
  return Ends_With_Any_Case(Name, ".tif") || Ends_With_Any_Case(Name, ".tiff");
}

void Export_Pyramid_Tiff(const TCell* Pyramid, std::int32_t Layer, const std::string& Output,
                         const TTiff_Settings& Settings, const TProgress_Report& Progress) {
  TTiff_Writer writer(Pyramid, Layer, Settings);
  try {
    writer.Write(Output, false, Progress);
  } catch (const TClassic_Full&) {
    writer.Write(Output, true, Progress);
  }
}
