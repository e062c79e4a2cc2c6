#pragma once
// The save that the Deep Zoom image and the pyramid page have in common:
// their own names written into a temporary folder, the folders of files that
// pages share (openseadragon, pyramid-page) made whole there where they are
// new, else brought up to date file by file, and the page's name taken last.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OwnOutputs.h"
#include "SaveFolder.h"
#include "ViewerFiles.h"

struct TShared_Save {
  std::filesystem::path Folder;        // where the names go, for the calls that reach it
  std::filesystem::path Shown_Folder;  // the same, as messages name it
  std::vector<const TViewer_Files*> Shared;
  // Raises EOutput_Refused (DeepZoom.h) for what is in the way of the own
  // names, and notes what it found at each: before anything is made, and
  // again once all is written, for what was put there meanwhile. The commit
  // replaces only what the second one found.
  std::function<void(TChecked_Names&)> Check;
  std::function<void(const TSave_Folder&)> Write;  // the own names, the page among them
  std::vector<std::string> First;  // own names that take theirs before the shared folders
  std::string Page;                // the name taken last
};

// Returns the names saved, relative to the folder: First, the shared
// folders, the page. The first failure raises and leaves the old names as
// they were; so does a signal that asks to stop (StopSignals.h).
std::vector<std::string> Save_With_Shared_Folders(const TShared_Save& Save);
