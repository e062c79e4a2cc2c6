/*
 * Turns blocks stored in Z-order into rows, either one whole block for GDAL's cache or all the
 * blocks a window touches. Both roads go through Read_Block_As, which reads a run and reorders it;
 * for a window, Copy_Block then cuts out the part wanted. A window's blocks are shared among
 * workers, each with its own buffers and source handle, and a failed read travels back as an
 * exception to be reported once.
 */
#include "WindowReads.h"

#include <cpl_error.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "LayerRows.h"
#include "WorkerPieces.h"
#include "Workers.h"

namespace {

// Fewer blocks than this for each worker are read faster by fewer workers:
// starting and joining a thread costs 30 to 50 us here, as much as reading
// five to ten blocks on one.
constexpr std::int64_t Min_Blocks_Per_Worker = 16;

// Not a std::exception, so Read_Window can catch it apart and report the offset it carries.
struct TFailed_Read {
  std::uint64_t Offset;
};

}  // namespace

TWindow_Reader::TWindow_Reader(std::int32_t K, int Block_Side) : K(K), Side(Block_Side) {}

// The caller must have sized the reader's Run to a whole block, as its size gives both the offset
// and the length of the read.
bool TWindow_Reader::Read_Block_As(TPyramid_Source& Source, int Reader, int Block_X, int Block_Y,
                                   TCell* Image, std::uint64_t& Failed_At) {
  TBuffers& buffers = Buffers[static_cast<std::size_t>(Reader)];
  // Tile (c, r) is the run at the tile's place in Z-order among the layer's
  // tiles, c in the even bits.
  const std::uint64_t number =
      ZOrder_Index(static_cast<std::uint16_t>(Block_X), static_cast<std::uint16_t>(Block_Y));
  // Tile (3, 1) has number 5 + 2 = 7, so with tiles of 65536 cells its run starts 458752 bytes
  // after the layer's start.
  const std::uint64_t offset = Layer_Geometry(K).Start + number * buffers.Run.size();
  if (!Source.Read_Quietly(Reader, offset, buffers.Run.size(), buffers.Run.data())) {
    Failed_At = offset;
    return false;
  }
  // A tile is laid out like a whole layer of its side, so it is extracted as layer Tile_Layer; a
  // smaller layer is extracted as itself.
  Extract_Layer_Rows(buffers.Run.data(), K < Tile_Layer ? K : Tile_Layer, 0, Side, Image);
  return true;
}

bool TWindow_Reader::Read_Block(TPyramid_Source& Source, int Block_X, int Block_Y, TCell* Image) {
  if (Buffers.empty()) Buffers.resize(1);
  TBuffers& buffers = Buffers[0];
  buffers.Run.resize(std::size_t(Side) * Side);
  std::uint64_t failed_at = 0;
  if (Read_Block_As(Source, 0, Block_X, Block_Y, Image, failed_at)) return true;
  Source.Report_Failed_Read(failed_at, buffers.Run.size());
  return false;
}

// Copies the overlap of block and window. With Side 256, X 200 and Width 100, block 0 gives its
// columns 200 to 255 and block 1 its columns 0 to 43, which land from window column 56 on.
void TWindow_Reader::Copy_Block(const TWindow& Window, int Block_X, int Block_Y,
                                const TCell* Rows) const {
  const int top = std::max(Window.Y, Block_Y * Side);
  const int bottom = std::min(Window.Y + Window.Height, (Block_Y + 1) * Side);
  const int left = std::max(Window.X, Block_X * Side);
  const int right = std::min(Window.X + Window.Width, (Block_X + 1) * Side);
  for (int y = top; y < bottom; ++y)
    std::memcpy(Window.Data + (y - Window.Y) * Window.Line_Space + (left - Window.X),
                Rows + std::size_t(y - Block_Y * Side) * Side + (left - Block_X * Side),
                std::size_t(right - left));
}

bool TWindow_Reader::Read_Window(TPyramid_Source& Source, const TWindow& Window,
                                 int First_Block_Row, int Last_Block_Row) {
  const int first_x = Window.X / Side, last_x = (Window.X + Window.Width - 1) / Side;
  const int across = last_x - first_x + 1;
  const std::int64_t blocks = std::int64_t{across} * (Last_Block_Row - First_Block_Row + 1);
  // 64 blocks ask for 4 workers at most, and fewer than 32 blocks for one.
  const int wanted = static_cast<int>(std::clamp<std::int64_t>(blocks / Min_Blocks_Per_Worker, 1,
                                                               Worker_Count(TPass_Bound::Memory)));
  const int workers = Source.Readers(wanted);
  // Done before any worker starts, as each keeps a reference into the list while it reads.
  if (static_cast<int>(Buffers.size()) < workers) Buffers.resize(std::size_t(workers));
  const auto read = [&](std::int64_t Piece, int Worker) {
    // Pieces run along the block rows: with 4 blocks across, piece 6 is the third block of the
    // second row. No two pieces write the same cells of the window, so the copies need no lock.
    const int block_x = first_x + int(Piece % across);
    const int block_y = First_Block_Row + int(Piece / across);
    // Each worker makes its buffers, so that their first touches go on at once.
    TBuffers& buffers = Buffers[std::size_t(Worker)];
    buffers.Run.resize(std::size_t(Side) * Side);
    buffers.Rows.resize(std::size_t(Side) * Side);
    TCell* rows = buffers.Rows.data();
    std::uint64_t failed_at = 0;
    if (!Read_Block_As(Source, Worker, block_x, block_y, rows, failed_at))
      throw TFailed_Read{failed_at};
    Copy_Block(Window, block_x, block_y, rows);
  };
  // The workers' handles last for this window only.
  struct TClose {
    TPyramid_Source& Source;
    // Runs on every way out, and after the catch blocks, so a failure is reported before the extra
    // handles close.
    ~TClose() { Source.Close_Readers(); }
  } close{Source};
  try {
    if (workers == 1) {
      for (std::int64_t piece = 0; piece < blocks; ++piece) read(piece, 0);
    } else {
      Make_Pieces(blocks, workers, read);
    }
  } catch (const TFailed_Read& Failed) {
    Source.Report_Failed_Read(Failed.Offset, std::size_t(Side) * Side);
    return false;
  } catch (const std::exception& Error) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s", Error.what());
    return false;
  }
  return true;
}
