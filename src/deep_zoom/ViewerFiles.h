#pragma once
// OpenSeadragon, which the page shows the tiles with: its script, pictures
// and licence, copied beside the page.

#include <string>

#include "SaveFolder.h"

// The viewer's folder name beside the page, as the page refers to it.
inline constexpr const char* Viewer_Folder = "openseadragon";

// Copies the viewer, found beside the program in its build folder or in the
// data folder of an installed program, to Viewer_Folder in Folder. Raises
// when it is found in neither.
void Copy_Viewer(const TSave_Folder& Folder);
