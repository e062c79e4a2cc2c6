#pragma once
// A pyramid as a Deep Zoom image: NAME.dzi, the descriptor any deep-zoom
// viewer reads; NAME_files, the tiles, layer k as the level k in tiles of
// 256 x 256 cells (a layer of side below 256 is one tile of its side);
// NAME.html, a page that shows them from the disk; and beside them the folder
// openseadragon, the viewer the page uses. All of them are written into a
// temporary folder first and take their names only once every one is whole.

#include <cstdint>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "ProgressReport.h"

enum class TTile_Format { Png, Jpeg };

struct TTile_Settings {
  TTile_Format Format;
  int Quality;  // JPEG's, 1 to 100
};

// Writes layers 0 to L of the pyramid whose cells start at Pyramid as the
// Deep Zoom image Output, a name that ends in ".dzi". Returns the names
// given, relative to Output's folder, in the order they took them. The first
// failure raises and leaves the old files as they were; so does a signal that
// asks to stop (StopSignals.h), as "Stopped by a signal". The progress is told
// of each tile.
std::vector<std::string> Write_Deep_Zoom(const TCell* Pyramid, std::int32_t L,
                                         const std::string& Output, const TTile_Settings& Settings,
                                         const TProgress_Report& Progress = {});
