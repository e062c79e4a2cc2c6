#pragma once
// What a Deep Zoom image or a page may replace: only what it made. Each check
// notes what it found at the names that the save may replace, so that the
// commit replaces only that (SaveFolder.h).

#include <map>
#include <string>

#include "DeepZoomNames.h"
#include "SaveFolder.h"
#include "ViewerFiles.h"

// What the checks found, by name in the output's folder.
using TChecked_Names = std::map<std::string, TChecked_Name>;

// Raises EOutput_Refused (DeepZoom.h) when writing the image Names of the
// pyramid file Input would take what is not the image's own: NAME.dzi or
// NAME.html a folder or Input itself, a viewer file that is Input, Input
// inside NAME_files, a NAME_files that holds anything but the levels and
// tiles of a Deep Zoom image. The openseadragon folder's own rule is
// Shared_Folder_There's.
void Check_Own_Outputs(const std::string& Input, const TDeep_Zoom_Names& Names,
                       const TViewer_Files& Viewer, TChecked_Names& Checked);

// The rules that the pyramid page's files follow too. Whether the folder
// Shared.Name() of files shared by pages (openseadragon) is there in Folder,
// to be brought up to date; raises EOutput_Refused, naming it below
// Shown_Folder, when what has its name is no plain folder, or when what has
// the name of one of its files or folders is a link, a file with another hard
// link or anything but a plain file or folder: those are never written through.
bool Shared_Folder_There(const std::string& Folder, const std::string& Shown_Folder,
                         const TViewer_Files& Shared, TChecked_Names& Checked);
// Raises EOutput_Refused, naming it as Shown, when the page or text file
// Name in Folder is a folder (or a link to one).
void Check_Text(const std::string& Folder, const std::string& Shown, const std::string& Name,
                TChecked_Names& Checked);
