#pragma once
// A pyramid as a Deep Zoom image: NAME.dzi, the descriptor any deep-zoom
// viewer reads; NAME_files, the tiles, layer k as the level k in tiles of
// 256 x 256 cells (a layer of side below 256 is one tile of its side);
// NAME.html, a page that shows them from the disk; and beside them the folder
// openseadragon, the viewer the page uses. All of them are written into a
// temporary folder first and take their names only once every one is whole.
//
// It replaces only what it made. An existing NAME_files is replaced only when
// it holds nothing but a Deep Zoom image's levels and tiles (numbered level
// folders of COLUMN_ROW.png or .jpg files); an existing openseadragon folder
// is brought up to date file by file, and files in it that are not
// OpenSeadragon's are left as they are. It refuses, before anything is
// changed, an output whose names would take its own input (the same file, or
// the input inside NAME_files), a NAME.dzi or NAME.html that is a folder, and
// anything else in the way.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"
#include "ProgressReport.h"

enum class TTile_Format { Png, Jpeg };

struct TTile_Settings {
  TTile_Format Format;
  int Quality;  // JPEG's, 1 to 100
};

// An output refused because it would take what is not the image's own; the
// text says what is in the way. Nothing has been changed.
class EOutput_Refused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes layers 0 to L of the pyramid whose cells start at Pyramid, read from
// the file Input, as the Deep Zoom image Output, a name that ends in ".dzi".
// Returns the image's names, relative to Output's folder: NAME_files,
// NAME.dzi, openseadragon, NAME.html. The first failure raises and leaves the
// old image as it was; so does a signal that asks to stop (StopSignals.h), as
// "Stopped by a signal". The progress is told of each tile.
std::vector<std::string> Write_Deep_Zoom(const TCell* Pyramid, std::int32_t L,
                                         const std::string& Input, const std::string& Output,
                                         const TTile_Settings& Settings,
                                         const TProgress_Report& Progress = {});
