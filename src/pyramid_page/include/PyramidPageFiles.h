#pragma once
// The pyramid viewer page written into a folder of the user's: the page, its
// scripts, and OpenSeadragon beside them. They are written into a temporary
// folder first and take their names only once every one is whole; nothing
// else in the folder is touched.

#include <string>
#include <vector>

// Writes the page into Folder, which must exist. Returns the names given,
// relative to Folder, in the order they took them, the page last. The first
// failure raises and leaves the old files as they were; so does a signal that
// asks to stop (StopSignals.h), as "Stopped by a signal".
std::vector<std::string> Write_Pyramid_Page(const std::string& Folder);
