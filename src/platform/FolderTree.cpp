#include "FolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "SameFile.h"

namespace {

// A name that can go at once: a file, a link, an empty folder. EISDIR (and
// EPERM, which some file systems give for a folder) means a folder.
enum class TRemoved { Gone, Folder, Stays };
TRemoved Try_Remove(int Parent, const char* Name) {
  if (unlinkat(Parent, Name, 0) == 0) return TRemoved::Gone;
  if (errno != EISDIR && errno != EPERM) return TRemoved::Stays;
  if (unlinkat(Parent, Name, AT_REMOVEDIR) == 0) return TRemoved::Gone;
  return errno == ENOTEMPTY || errno == EEXIST ? TRemoved::Folder : TRemoved::Stays;
}

// The names in the folder, each read once: removing them one by one does
// not read the folder again from its start.
std::vector<std::string> Names_Of(DIR* Folder) {
  std::vector<std::string> names;
  while (const dirent* entry = readdir(Folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace

// Depth first, one folder open at a time: going down by a name without
// following a link, coming up by "..", which must be the folder it came
// from. The names still to remove are kept per level, not held open.
void Empty_Folder(int Folder) noexcept {
  struct TLevel {
    struct stat Status;
    std::string Name;                // this folder's name in the one above
    std::vector<std::string> Names;  // still to remove, the last first
  };
  std::vector<TLevel> levels;
  DIR* dir = fdopendir(Folder);
  if (dir == nullptr) {
    close(Folder);
    return;
  }
  try {
    levels.push_back({{}, {}, Names_Of(dir)});
    if (fstat(dirfd(dir), &levels.back().Status) != 0) levels.clear();
    while (!levels.empty()) {
      const int at = dirfd(dir);
      if (!levels.back().Names.empty()) {
        const std::string name = std::move(levels.back().Names.back());
        levels.back().Names.pop_back();
        if (Try_Remove(at, name.c_str()) != TRemoved::Folder) continue;
        const int below = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status {};
        DIR* down = below < 0 || fstat(below, &status) != 0 ? nullptr : fdopendir(below);
        if (down == nullptr) {
          if (below >= 0) close(below);
          continue;  // what cannot be reached stays
        }
        closedir(dir);
        dir = down;
        levels.push_back({status, name, Names_Of(dir)});
        continue;
      }
      // This folder is as empty as it gets: up, and remove it there.
      if (levels.size() == 1) break;
      const int above = openat(at, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const std::string done = levels.back().Name;
      levels.pop_back();
      struct stat status {};
      DIR* up = above < 0 || fstat(above, &status) != 0 || !Same_File(status, levels.back().Status)
                    ? nullptr
                    : fdopendir(above);
      if (up == nullptr) {
        // Moved away meanwhile: what is left there is no longer reached from here.
        if (above >= 0) close(above);
        break;
      }
      closedir(dir);
      dir = up;
      unlinkat(dirfd(dir), done.c_str(), AT_REMOVEDIR);
    }
  } catch (...) {
    // Out of memory for the names: what is left stays.
  }
  closedir(dir);
}

void Remove_Entry(int Parent, const char* Name) noexcept {
  if (Try_Remove(Parent, Name) != TRemoved::Folder) return;
  const int folder = openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status {};
  if (folder < 0 || fstat(folder, &status) != 0) {
    if (folder >= 0) close(folder);
    return;
  }
  Empty_Folder(folder);
  // Only if the name still holds the folder that was emptied.
  struct stat now {};
  if (fstatat(Parent, Name, &now, AT_SYMLINK_NOFOLLOW) == 0 && Same_File(now, status))
    unlinkat(Parent, Name, AT_REMOVEDIR);
}
