#pragma once
// The orientation a camera wrote into a picture's EXIF block (a JPEG's APP1
// segment): how the stored picture is turned to be shown, 1 to 8.

#include <cstddef>
#include <cstdint>

// The Orientation of IFD0 in an APP1 segment's Size bytes ("Exif\0\0" and a
// TIFF structure), or 1 (as stored) when there is none or it is damaged.
int Exif_Orientation(const std::uint8_t* Segment, std::size_t Size);
