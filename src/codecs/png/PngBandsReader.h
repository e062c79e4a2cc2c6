#pragma once
// A PNG in bands as the PNG writer makes it (PngBands.h), read with its bands
// inflated side by side on the workers and unfiltered in order on the calling
// thread. Any other PNG, and one whose data is not as its bands chunk says,
// is left to libpng, which names what is wrong with it.

#include <cstdio>

#include "PictureReaders.h"

// Reads File, a regular file from its start, into the reading's cells when
// it is a PNG in bands and its bands are what the chunk says (each chunk's
// CRC, each band's length and filters, the stream's checksum): true.
// Otherwise false, File at its start again (a stream untouched), maybe some
// cells written.
bool Read_Png_In_Bands(std::FILE* File, const TPicture_Reading& Reading);
