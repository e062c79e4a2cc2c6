#pragma once
// What a folder holds, for tests of commands that write several files as
// one: its names, and every file under it with its bytes.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "CliRun.h"

// Every file under Folder, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> Files_Under(const std::filesystem::path& Folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder))
    files[std::filesystem::relative(entry.path(), Folder).string()] =
        entry.is_regular_file() ? Read_Text(entry.path()) : "<folder>";
  return files;
}

// The names in a folder, hidden ones included.
inline std::set<std::string> Names_In(const std::filesystem::path& Folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder))
    names.insert(entry.path().filename());
  return names;
}
