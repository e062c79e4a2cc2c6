#pragma once
// The files that pages bring along: OpenSeadragon, which they show the tiles
// with (its script, pictures and licence), and the pyramid page's own; found
// beside the program in its build folder or in the data folder of an
// installed program, and put beside the page.

#include <filesystem>
#include <string>
#include <vector>

#include "SaveFolder.h"

// The viewer's folder name beside the page, as the page refers to it.
inline constexpr const char* Viewer_Folder = "openseadragon";

// Where Name, a file or folder that the build puts beside the program, is:
// there, else in the data folder of the installed program. Raises when it is
// in neither place.
std::filesystem::path Shared_Files(const std::string& Name);

class TViewer_Files {
public:
  // Finds the folder Name, the viewer's unless another is named; raises
  // when it is in neither place.
  explicit TViewer_Files(const std::string& Name = Viewer_Folder);

  struct TEntry {
    std::string Name;  // relative to the viewer's folder
    bool Folder;
  };
  // Its files and folders, each folder before what it holds.
  const std::vector<TEntry>& Entries() const { return Listed; }
  // The folder's name beside the page.
  const std::string& Name() const { return Folder_Name; }

  // A new viewer folder of Name in the save folder.
  void Copy_Into(const TSave_Folder& Folder, const std::string& Name) const;
  // The existing folder Name in the save's folder brought up to date file by
  // file through descriptors (FilesBeneath.h), each file replaced whole unless
  // it holds the same bytes already; what else it holds is left as it is.
  // Errors name the files below Shown, the folder as messages name it.
  void Bring_Up_To_Date(const TSave_Folder& Folder, const std::filesystem::path& Shown) const;

private:
  std::string Folder_Name;
  std::filesystem::path From;
  std::vector<TEntry> Listed;
};
