#pragma once
// A pyramid written as a tiled pyramidal TIFF that GIS and imaging tools open
// as it is: one layer at full resolution and every coarser layer as a
// reduced-resolution image of it, 8-bit gray, in 256 x 256 tiles, in the
// cloud-optimised layout (every directory at the head, then the tiles from
// the coarsest image to the full resolution, each image's row by row), so
// that a reader over HTTP gets any layer in a few range reads.

#include <cstdint>
#include <string>

#include "DefinePyramidUnit.h"
#include "ProgressReport.h"
#include "TiffCompression.h"

struct TTiff_Settings {
  TTiff_Compression Compression = TTiff_Compression::Deflate;
  int Quality = 90;  // JPEG's, 1 to 100
};

// Whether Name asks for a TIFF: it ends in .tif or .tiff, in any case.
bool Is_Tiff_Name(const std::string& Name);

// Writes layer Layer of Pyramid (the whole flat array) and every coarser
// layer to Output, a BigTIFF only where a classic TIFF could not hold it.
// Progress is told of the cells written. The tiles are made on the workers (Workers.h) and are the
// same bytes whatever their count; Output is replaced only once the file is whole, and any failure
// raises and leaves it as it was.
void Export_Pyramid_Tiff(const TCell* Pyramid, std::int32_t Layer, const std::string& Output,
                         const TTiff_Settings& Settings, const TProgress_Report& Progress = {});
