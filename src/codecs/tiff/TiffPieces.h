#pragma once
// A TIFF's strips or tiles decoded on the workers (Workers.h), each worker
// reading the file through a libtiff handle of its own over the descriptor,
// the calling thread taking the rows in order: the decoding, not the reading,
// is what a compressed TIFF costs.

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// Hands the stored rows (Width cells of Pixel bytes each, as libtiff decodes
// them) of the image open as Tiff from the file open as Fd to Row, from the
// top; Set_Up is run on each worker's handle first (a colour mode, say).
// False, having read nothing, where the workers would not pay or cannot share
// the file: a single piece, or a descriptor that is not a regular file's.
// A piece that libtiff cannot decode raises EPicture_Unreadable.
bool Read_Tiff_Pieces(TIFF* Tiff, int Fd, std::int64_t Width, std::int64_t Height,
                      std::size_t Pixel, const std::function<void(TIFF*)>& Set_Up,
                      const std::function<void(const unsigned char* Row)>& Row);
