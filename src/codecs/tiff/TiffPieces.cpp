#include "TiffPieces.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "OrderedPieces.h"
#include "TiffFile.h"
#include "Workers.h"

namespace {

// Strips of one piece: at least this many bytes decoded, so that taking a
// piece costs nothing beside decoding it.
constexpr std::int64_t Piece_Bytes = std::int64_t{1} << 20;
// Pieces under way per worker, so that none waits while the rows are taken.
constexpr int Pieces_Per_Worker = 2;
// At most this much held in pieces under way, within the import's 64 MiB
// beside the cells: pieces of large strips or wide rows of tiles are taken
// by fewer workers, or read on one thread as before.
constexpr std::int64_t Pieces_Memory = std::int64_t{32} << 20;

// What a piece is decoded into and by: kept from piece to piece.
struct TSlot {
  std::unique_ptr<TTiff_File> File;
  std::vector<unsigned char> Rows;
  std::vector<unsigned char> Tile;
};

}  // namespace

bool Read_Tiff_Pieces(TIFF* Tiff, int Fd, std::int64_t Width, std::int64_t Height,
                      std::size_t Pixel, const std::function<void(TIFF*)>& Set_Up,
                      const std::function<void(const unsigned char*)>& Row) {
  struct stat about {};
  if (fstat(Fd, &about) != 0 || !S_ISREG(about.st_mode)) return false;
  const bool tiled = TIFFIsTiled(Tiff) != 0;
  const auto row_bytes = static_cast<std::size_t>(Width) * Pixel;
  // A piece: a row of tiles, or strips of whole rows.
  std::int64_t piece_rows = 0, strips_per_piece = 0, tile_width = 0;
  if (tiled) {
    tile_width = Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_TILEWIDTH);
    piece_rows = Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_TILELENGTH);
    if (tile_width <= 0 || piece_rows <= 0 ||
        TIFFTileSize64(Tiff) < std::uint64_t(tile_width * piece_rows) * Pixel)
      return false;
  } else {
    const std::int64_t strip_rows =
        std::clamp<std::int64_t>(Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_ROWSPERSTRIP), 1, Height);
    if (TIFFScanlineSize64(Tiff) != row_bytes) return false;
    strips_per_piece =
        std::max<std::int64_t>(1, Piece_Bytes / std::max<std::int64_t>(1, strip_rows * row_bytes));
    piece_rows = strip_rows * strips_per_piece;
  }
  const std::int64_t pieces = (Height + piece_rows - 1) / piece_rows;
  const std::int64_t slot_bytes =
      piece_rows * std::int64_t(row_bytes) + (tiled ? std::int64_t(TIFFTileSize64(Tiff)) : 0);
  const int cores = Worker_Count(TPass_Bound::Compression);
  const int slot_count = static_cast<int>(
      std::min<std::int64_t>({std::int64_t{cores} * Pieces_Per_Worker,
                              Pieces_Memory / std::max<std::int64_t>(1, slot_bytes), pieces}));
  const int workers = std::min(slot_count, cores);
  if (workers < 2) return false;
  std::vector<TSlot> slots(static_cast<std::size_t>(slot_count));
  const auto rows_of = [&](std::int64_t piece) {
    return std::min(piece_rows, Height - piece * piece_rows);
  };

  Make_And_Use_In_Order(
      static_cast<int>(pieces), workers, slot_count, 1,
      [&](int piece, int slot_index) {
        TSlot& slot = slots[std::size_t(slot_index)];
        if (!slot.File) {
          slot.File = std::make_unique<TTiff_File>(Fd);
          if (slot.File->Tiff() == nullptr) slot.File->Raise_Unreadable();
          Set_Up(slot.File->Tiff());
        }
        TIFF* tiff = slot.File->Tiff();
        const std::int64_t top = piece * piece_rows, rows = rows_of(piece);
        slot.Rows.resize(std::size_t(piece_rows) * row_bytes);
        if (!tiled) {
          const std::int64_t first = top / (piece_rows / strips_per_piece);
          for (std::int64_t s = 0; s < strips_per_piece && first + s < TIFFNumberOfStrips(tiff);
               ++s) {
            unsigned char* at =
                slot.Rows.data() + std::size_t(s * (piece_rows / strips_per_piece)) * row_bytes;
            const std::size_t room = slot.Rows.size() - std::size_t(at - slot.Rows.data());
            if (TIFFReadEncodedStrip(tiff, std::uint32_t(first + s), at, tmsize_t(room)) < 0)
              slot.File->Raise_Unreadable();
          }
          return;
        }
        slot.Tile.resize(std::size_t(TIFFTileSize64(tiff)));
        const std::size_t tile_row = std::size_t(tile_width) * Pixel;
        for (std::int64_t left = 0; left < Width; left += tile_width) {
          if (TIFFReadTile(tiff, slot.Tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0) <
              0)
            slot.File->Raise_Unreadable();
          const std::size_t used = std::size_t(std::min(tile_width, Width - left)) * Pixel;
          for (std::int64_t y = 0; y < rows; ++y)
            std::memcpy(slot.Rows.data() + std::size_t(y) * row_bytes + std::size_t(left) * Pixel,
                        slot.Tile.data() + std::size_t(y) * tile_row, used);
        }
      },
      [&](int piece, int) {
        const TSlot& slot = slots[std::size_t(piece % slot_count)];
        for (std::int64_t y = 0; y < rows_of(piece); ++y)
          Row(slot.Rows.data() + std::size_t(y) * row_bytes);
      });
  return true;
}
