#pragma once
// A window of a layer's cells as they are, read block by block straight into
// the caller's buffer: each block one read of its run, turned into rows, its
// part of the window copied out. The blocks are spread over the workers
// where the file allows readers of their own (a local file), so that the
// turning into rows, which costs about as much as the read, goes on several
// cores at once.

#include <cstdint>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PyramidSource.h"

// Where the cells go: rows Line_Space bytes apart, a cell a byte.
struct TWindow {
  int X, Y, Width, Height;
  TCell* Data;
  std::int64_t Line_Space;
};

class TWindow_Reader {
public:
  // Blocks of layer K, of Block_Side cells a side (256, or the layer's side
  // below that).
  TWindow_Reader(std::int32_t K, int Block_Side);

  // Block (Block_X, Block_Y) in rows into Image, through reader 0 of Source;
  // false with the reason reported.
  bool Read_Block(TPyramid_Source& Source, int Block_X, int Block_Y, TCell* Image);
  // The blocks of rows First_Block_Row .. Last_Block_Row that Window covers,
  // their parts copied into it; false with the reason reported (on the
  // calling thread, as GDAL's error handlers are its).
  bool Read_Window(TPyramid_Source& Source, const TWindow& Window, int First_Block_Row,
                   int Last_Block_Row);

private:
  struct TBuffers {
    std::vector<TCell> Run, Rows;  // a block's cells as the file holds them, and in rows
  };
  bool Read_Block_As(TPyramid_Source& Source, int Reader, int Block_X, int Block_Y, TCell* Image,
                     std::uint64_t& Failed_At);
  void Copy_Block(const TWindow& Window, int Block_X, int Block_Y, const TCell* Rows) const;

  const std::int32_t K;
  const int Side;
  std::vector<TBuffers> Buffers;  // one for each worker, made on first use
};
