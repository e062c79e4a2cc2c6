#pragma once
// The names of a folder save's targets as they stand now, as a caller that
// checked them would hand them to the commit (SaveFolder.h).

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SaveFolder.h"

inline std::vector<TChecked_Name> Checked_Now(const std::filesystem::path& Folder,
                                              const std::vector<std::string>& Names) {
  std::vector<TChecked_Name> checked;
  for (const std::string& name : Names) {
    struct stat st {};
    if (lstat((Folder / name).c_str(), &st) == 0)
      checked.push_back({name, true, st.st_dev, st.st_ino});
    else
      checked.push_back({name});
  }
  return checked;
}
