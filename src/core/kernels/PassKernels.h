#pragma once
// The passes' kernels, written once over a path's operations on chunks of 16
// cells and instantiated in each path's file:
//   TChunk                  16 cells
//   Load, Store             a chunk from and to memory
//   Stream, End_Streaming   a store past the cache, and the fence after them
//   Each_Chunk              the 16 chunks of one block in Z-order
//   Means                   the 16 rounded means of four chunks of children

#include <cstdint>

#include "DefinePyramidUnit.h"
#include "Kernels.h"
#include "ZOrderSteps.h"

inline void Average_Cells(const TCell* children, TCell* parents, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i, children += 4)
    parents[i] =
        static_cast<TCell>((children[0] + children[1] + children[2] + children[3] + 2) >> 2);
}

// Visits the square's blocks in row-band order with each block's rows and
// its number in the layer.
template <typename Visit>
void Each_Block(const TCell* layer, std::int32_t side, TSquare square, Visit visit) {
  std::uint32_t by_part = ZOrder_Index(0, static_cast<std::uint16_t>(square.By));
  for (std::int32_t by = square.By; by < square.By + square.Blocks;
       ++by, by_part = Next(by_part, Y_Bits)) {
    const TCell* band = layer + std::int64_t{by} * Block_Side * side;
    std::uint32_t bx_part = ZOrder_Index(static_cast<std::uint16_t>(square.Bx), 0);
    for (std::int32_t bx = square.Bx; bx < square.Bx + square.Blocks;
         ++bx, bx_part = Next(bx_part, X_Bits))
      visit(band + bx * Block_Side, std::int64_t{bx_part | by_part});
  }
}

// A finest layer this large does not stay in the last-level cache anyway:
// streaming its lines past the cache spares reading each before writing it.
constexpr std::int64_t Streaming_Cells = std::int64_t{64} << 20;

inline bool Streamable(const TCell* at, std::int32_t cells) {
  return cells >= Streaming_Cells && reinterpret_cast<std::uintptr_t>(at) % 64 == 0;
}

template <typename Path>
void Insert_With_Means(const TCell* layer, TCell* pyramid, std::int32_t L, TSquare square) {
  using TChunk = typename Path::TChunk;
  const TLayer_Geometry finest = Layer_Geometry(L);
  TCell* cells = pyramid + finest.Start;
  TCell* parents = pyramid + Layer_Geometry(L - 1).Start;
  TCell* grandparents = pyramid + Layer_Geometry(L - 2).Start;
  // With the finest layer on a cache line, so are the two above it.
  const bool streaming = Streamable(cells, finest.Cells);
  Each_Block(layer, finest.Side, square, [&](const TCell* rows, std::int64_t number) {
    TChunk z[16];
    TCell* out = cells + number * 256;
    Path::Each_Chunk(rows, finest.Side, [&](int c, TChunk chunk) {
      z[c] = chunk;
      streaming ? Path::Stream(out + 16 * c, chunk) : Path::Store(out + 16 * c, chunk);
    });
    const TChunk means[4] = {Path::Means(z), Path::Means(z + 4), Path::Means(z + 8),
                             Path::Means(z + 12)};
    for (int c = 0; c < 4; ++c)
      streaming ? Path::Stream(parents + number * 64 + 16 * c, means[c])
                : Path::Store(parents + number * 64 + 16 * c, means[c]);
    Path::Store(grandparents + number * 16, Path::Means(means));
  });
  if (streaming) Path::End_Streaming();
}

template <typename Path>
void Average_Run(const TCell* children, TCell* parents, std::int64_t count) {
  using TChunk = typename Path::TChunk;
  std::int64_t i = 0;
  for (; i + 16 <= count; i += 16, children += 64) {
    const TChunk c[4] = {Path::Load(children), Path::Load(children + 16), Path::Load(children + 32),
                         Path::Load(children + 48)};
    Path::Store(parents + i, Path::Means(c));
  }
  Average_Cells(children, parents + i, count - i);
}
