#pragma once
// The two texts of a Deep Zoom image besides its tiles: the descriptor that
// any deep-zoom viewer reads, and a page that shows the tiles through
// OpenSeadragon straight from the disk.

#include <cstdint>
#include <string>

// The Deep Zoom descriptor of a square picture of side Side whose tiles, 256
// cells wide without overlap, are files with the extension Format ("png").
std::string Deep_Zoom_Descriptor(std::int32_t Side, const std::string& Format);

// A page showing the tiles in the folder Base + "_files" beside it, with
// OpenSeadragon from the folder "openseadragon" beside it. The descriptor is
// written into the page: a page opened from the disk may load pictures beside
// it but not read a file by script. Zoomed in past the finest layer, cells
// are drawn as sharp squares. A line below tells the layer on screen and the
// cell under the pointer, with its gray where the browser lets the page read
// its tiles (from a web server, not from the disk).
std::string Deep_Zoom_Page(const std::string& Base, std::int32_t Side, const std::string& Format);
