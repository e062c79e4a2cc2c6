#pragma once
// What a Deep Zoom image may replace: only what it made.

#include <string>

#include "DeepZoomNames.h"
#include "ViewerFiles.h"

// Raises EOutput_Refused (DeepZoom.h) when writing the image Names of the
// pyramid file Input would take what is not the image's own: NAME.dzi or
// NAME.html a folder or Input itself, a viewer file that is Input, Input
// inside NAME_files, a NAME_files that holds anything but the levels and
// tiles of a Deep Zoom image. The openseadragon folder's own rule is
// Shared_Folder_There's.
void Check_Own_Outputs(const std::string& Input, const TDeep_Zoom_Names& Names,
                       const TViewer_Files& Viewer);

// The rules that the pyramid page's files follow too. Whether the folder
// Path of files shared by pages (openseadragon) is there, to be brought up to
// date; raises EOutput_Refused, naming it as Shown, when what has its name is
// no folder.
bool Shared_Folder_There(const std::string& Path, const std::string& Shown);
// Raises EOutput_Refused, naming it as Shown, when the page or text file
// Path is a folder.
void Refuse_Folder_At(const std::string& Path, const std::string& Shown);
