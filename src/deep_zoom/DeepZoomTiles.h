#pragma once
// A pyramid's layers as Deep Zoom tiles: layer k is the Deep Zoom level k, in
// tiles of 256 x 256 cells named COLUMN_ROW in the folder k; a layer of side
// below 256 is one tile of its side. An aligned 256 x 256 tile of a layer is
// one run of 65536 cells of the pyramid, in Z-order: each tile is taken
// straight from its run, turned into rows and encoded on the workers.

#include <cstdint>
#include <string>

#include "DeepZoom.h"
#include "SaveFolder.h"

// "png" or "jpg": the tiles' extension, also the descriptor's format.
std::string Tile_Extension(TTile_Format Format);

// The number of tiles of layer k, and of all layers 0 to L.
std::int64_t Tiles_Of_Layer(std::int32_t k);
std::int64_t Tiles_Of_Pyramid(std::int32_t L);

// Writes the tiles of layers 0 to L of the pyramid whose cells start at
// Pyramid into the folder Files of Folder, which it makes with a folder for
// each layer. The first failure raises; the progress is told of each tile.
// Stops early, without raising, when a signal asks to stop (StopSignals.h).
void Write_Tiles(const TCell* Pyramid, std::int32_t L, const TTile_Settings& Settings,
                 const TSave_Folder& Folder, const std::string& Files,
                 const TProgress_Report& Progress);
