#pragma once
// How the tiles of a tiled TIFF are compressed.

enum class TTiff_Compression { Deflate, None, Jpeg };
