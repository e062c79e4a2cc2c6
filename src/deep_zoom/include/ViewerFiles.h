#pragma once
// The files that pages written by the companion bring along: OpenSeadragon
// (its script, pictures and licence), and the pyramid viewer page. The build
// puts them beside the program; an installed program finds them in its data
// folder.

#include <string>

#include "SaveFolder.h"

// The viewer's folder name beside a page, as the pages refer to it.
inline constexpr const char* Viewer_Folder = "openseadragon";

// Copies Name, a file or a folder found beside the program in its build
// folder or in the data folder of an installed program, to Name in Folder.
// Raises when it is found in neither.
void Copy_Shared_Files(const TSave_Folder& Folder, const std::string& Name);

// Copies the viewer to Viewer_Folder in Folder.
void Copy_Viewer(const TSave_Folder& Folder);
