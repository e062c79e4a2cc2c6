#pragma once
// The pyramid viewer page (src/pyramid_page) written into a folder of the
// user's by the rules of the Deep Zoom image: the page pyramid.html, its
// scripts in pyramid-page and OpenSeadragon in openseadragon. The page is
// written into a temporary folder first and takes its name only once all it
// loads is there. The two folders, which the user's own pages may share, are
// made whole the same way when they are new; when they are there they are
// brought up to date file by file, and what else they hold is left as it is.
// Nothing else in the folder is touched.

#include <string>
#include <vector>

// Writes the page into Folder, which must exist. Returns the names written,
// relative to Folder, the page last. The first failure raises and leaves the
// old page as it was; so does a signal that asks to stop (StopSignals.h), as
// "Stopped by a signal". A folder in the page's place, or a file in the
// place of either folder, is refused before anything is changed, with
// EOutput_Refused (DeepZoom.h).
std::vector<std::string> Write_Pyramid_Page(const std::string& Folder);
