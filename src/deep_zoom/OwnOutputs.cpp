#include "OwnOutputs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "DeepZoom.h"
#include "IoErrors.h"
#include "SameFile.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& Why) { throw EOutput_Refused(Why); }

bool Is_Number(std::string_view Text) {
  return !Text.empty() && (Text.size() == 1 || Text[0] != '0') &&
         std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// COLUMN_ROW.png or COLUMN_ROW.jpg, as the tiles are named.
bool Is_Tile_Name(std::string_view Name) {
  const std::size_t dot = Name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = Name.substr(dot + 1), stem = Name.substr(0, dot);
  const std::size_t bar = stem.find('_');
  return (extension == "png" || extension == "jpg") && bar != std::string_view::npos &&
         Is_Number(stem.substr(0, bar)) && Is_Number(stem.substr(bar + 1));
}

// The names in the folder Name in Parent, sorted, so that the one a refusal
// names is the same on every run; Fd is left open on the folder.
std::vector<std::string> Names_In(int Parent, const std::string& Name, const std::string& Shown,
                                  int& Fd) {
  return Naming_File(Shown, [&] {
    Fd = openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) Raise_Errno();
    const int listed = dup(Fd);
    DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
    if (dir == nullptr) {
      if (listed >= 0) close(listed);
      Raise_Errno();
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> hold(dir, closedir);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      errno = 0;
    }
    if (errno != 0) Raise_Errno();
    std::sort(names.begin(), names.end());
    return names;
  });
}

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

// The first thing in the existing folder Files that is no level folder or
// tile of a Deep Zoom image, relative to Files; empty when there is none.
std::string First_Stranger(const TDeep_Zoom_Names& Names) {
  TFd files;
  for (const std::string& level :
       Names_In(AT_FDCWD, Names.Path(Names.Files), Names.Shown(Names.Files), files.Fd)) {
    struct stat st {};
    if (fstatat(files.Fd, level.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        !Is_Number(level))
      return level;
    TFd tiles;
    for (const std::string& tile :
         Names_In(files.Fd, level, Names.Shown(Names.Files + "/" + level), tiles.Fd))
      if (fstatat(tiles.Fd, tile.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          !Is_Tile_Name(tile))
        return level + "/" + tile;
  }
  return {};
}

// Whether the file Input lies somewhere inside the folder of status Folder.
bool Inside(const std::string& Input, const struct stat& Folder) {
  char* real = realpath(Input.c_str(), nullptr);
  if (real == nullptr) return false;
  fs::path at(real);
  std::free(real);
  for (struct stat st{}; at.has_relative_path(); at = at.parent_path())
    if (stat(at.parent_path().c_str(), &st) == 0 && Same_File(st, Folder)) return true;
  return false;
}

void Check_Not_Input(const std::string& Input, const std::string& Path, const std::string& Shown) {
  if (Same_File(Input, Path)) Refuse("'" + Input + "' and '" + Shown + "' are the same file");
}

void Check_Texts(const std::string& Input, const TDeep_Zoom_Names& Names) {
  for (const std::string& name : {Names.Descriptor, Names.Page}) {
    Refuse_Folder_At(Names.Path(name), Names.Shown(name));
    Check_Not_Input(Input, Names.Path(name), Names.Shown(name));
  }
}

void Check_Tiles_Folder(const std::string& Input, const TDeep_Zoom_Names& Names) {
  struct stat st {};
  if (lstat(Names.Path(Names.Files).c_str(), &st) != 0) return;
  const std::string shown = Names.Shown(Names.Files);
  if (!S_ISDIR(st.st_mode))
    Refuse(shown + " is no folder of a Deep Zoom image's levels: not replaced");
  if (Inside(Input, st)) Refuse("'" + Input + "' is inside " + shown + ", which would be replaced");
  if (const std::string stranger = First_Stranger(Names); !stranger.empty())
    Refuse(shown + " holds " + stranger +
           ", which is no level or tile of a Deep Zoom image: not replaced");
}

void Check_Viewer(const std::string& Input, const TDeep_Zoom_Names& Names,
                  const TViewer_Files& Viewer) {
  const std::string folder = Names.Path(Viewer.Name());
  for (const TViewer_Files::TEntry& entry : Viewer.Entries())
    if (!entry.Folder)
      Check_Not_Input(Input, folder + "/" + entry.Name,
                      Names.Shown(Viewer.Name() + "/" + entry.Name));
}

}  // namespace

bool Shared_Folder_There(const std::string& Path, const std::string& Shown) {
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) Refuse(Shown + " is no folder: not replaced");
  return true;
}

void Refuse_Folder_At(const std::string& Path, const std::string& Shown) {
  struct stat st {};
  if (stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Refuse(Shown + ": Is a directory");
}

void Check_Own_Outputs(const std::string& Input, const TDeep_Zoom_Names& Names,
                       const TViewer_Files& Viewer) {
  Check_Texts(Input, Names);
  Check_Tiles_Folder(Input, Names);
  Check_Viewer(Input, Names, Viewer);
}
