#pragma once
// What a TIFF's directory claims, held against what its file can hold, before
// anything is allocated for its strips or tiles: tiles no larger than the
// picture rounded up to 16, no larger than is decoded at once, each strip and
// tile within the file, and each tile's bytes enough for it at the most its
// compression can shrink. Raises EPicture_Unreadable naming what is wrong.

#include <tiffio.h>

#include <cstdint>

// The most bytes a tile decodes to: it is decoded whole before its rows are
// taken apart: 2048 x 2048 of 16-bit RGB.
constexpr std::uint64_t Largest_Tile = std::uint64_t{24} << 20;

void Check_Tiff_Layout(TIFF* Tiff, std::uint64_t File_Size, std::int64_t Width,
                       std::int64_t Height);
