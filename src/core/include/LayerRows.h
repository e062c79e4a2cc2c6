#pragma once
// One layer's rows in raster order, taken out of its Z-order cells: what a
// picture export writes, a band of rows at a time, so that no second buffer
// of the layer's size is needed.

#include <cstdint>

#include "DefinePyramidUnit.h"

// The band height that extraction handles fastest on a ".16K" layer
// (docs/performance.md): bands of 16 to 256 rows that are a power of two tall
// and start at a multiple of their height go square by square.
constexpr std::int32_t Band_Rows = 32;

// Copies rows First_Row .. First_Row + Row_Count - 1 of a layer of side 2^k,
// whose cells start at Layer in Z-order, into Rows: Row_Count rows of 2^k
// cells each, the top one first.
void Extract_Layer_Rows(const TCell* Layer, std::int32_t k, std::int32_t First_Row,
                        std::int32_t Row_Count, TCell* Rows);

// A tile is 256 x 256 cells, as large as layer 8: in a layer of side 256 or
// more, each tile is one aligned Z-order square, so tile Number (its place
// in Z-order among the layer's tiles) is the run of Tile_Cells cells that
// starts Number runs into the layer.
constexpr std::int32_t Tile_Layer = 8;
constexpr std::int32_t Tile_Side = std::int32_t{1} << Tile_Layer;
constexpr std::int64_t Tile_Cells = std::int64_t{Tile_Side} * Tile_Side;

// Copies the rows of tile Number of layer k of Pyramid (the whole flat
// array) into Rows. A layer under one tile is its one tile (Number 0), of
// its own side.
void Extract_Tile_Rows(const TCell* Pyramid, std::int32_t k, std::int64_t Number, TCell* Rows);
