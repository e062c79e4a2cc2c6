/*
 * Decides, before a save replaces anything, whether the names it wants may be taken, and only
 * looks at the disk to do so. Each check either throws EOutput_Refused with the reason, raises the
 * system's error, or returns. Names that pass are entered in Checked, with the device and inode of
 * what is there now or with the name alone when nothing is. Check_Own_Outputs covers the image's
 * texts, its tiles folder and the clash of the input with the viewer's files; Shared_Folder_There
 * covers the shared folder itself.
 */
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
#include "Descriptor.h"
#include "FilesBeneath.h"
#include "IoErrors.h"
#include "SameFile.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& Why) { throw EOutput_Refused(Why); }

// Takes numbers as std::to_string writes them for levels and tiles: "0" and "10" pass, while ""
// and "007" do not.
bool Is_Number(std::string_view Text) {
  return !Text.empty() && (Text.size() == 1 || Text[0] != '0') &&
         std::all_of(Text.begin(), Text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// COLUMN_ROW.png or COLUMN_ROW.jpg, as the tiles are named.
bool Is_Tile_Name(std::string_view Name) {
  // In "12_3.png" the stem is "12_3" and the bar is at 2, leaving "12" and "3". "1_2_3.png" fails,
  // because the part after the first bar, "2_3", is no number.
  const std::size_t dot = Name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = Name.substr(dot + 1), stem = Name.substr(0, dot);
  const std::size_t bar = stem.find('_');
  return (extension == "png" || extension == "jpg") && bar != std::string_view::npos &&
         Is_Number(stem.substr(0, bar)) && Is_Number(stem.substr(bar + 1));
}

// The names in the open folder Fd, sorted, so that the one a refusal names
// is the same on every run.
std::vector<std::string> Names_In(int Fd, const std::string& Shown) {
  return Naming_File(Shown, [&] {
    // fdopendir takes over its descriptor and closedir closes it, so it gets a duplicate and Fd
    // stays the caller's. The two share one read position: a second listing of the same Fd would
    // start where the first ended.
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
      // readdir returns null both at the end and on an error, and only errno tells them apart. It
      // is cleared before each call, since the code in between may have set it.
      errno = 0;
    }
    if (errno != 0) Raise_Errno();
    std::sort(names.begin(), names.end());
    return names;
  });
}

// The first thing in the open folder Files (a NAME_files) that is no level
// folder or tile of a Deep Zoom image, relative to it, and why; empty when
// there is none. A tile is a plain file with one link: removing one with
// another would take a name that is not the image's alone.
std::string First_Stranger(int Files, const TDeep_Zoom_Names& Names, std::string& Why) {
  const std::string not_a_tile = "no level or tile of a Deep Zoom image";
  for (const std::string& level : Names_In(Files, Names.Shown(Names.Files))) {
    const TDescriptor tiles{
        Is_Number(level)
            ? openat(Files, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1};
    // A name that is no number, a plain file, a symbolic link and a folder that cannot be opened
    // all end here, as strangers.
    if (tiles.Fd < 0) {
      Why = not_a_tile;
      return level;
    }
    for (const std::string& tile : Names_In(tiles.Fd, Names.Shown(Names.Files + "/" + level))) {
      struct stat st {};
      Why = not_a_tile;
      // The entry itself is judged, not what a link points to. Only the form of the name counts,
      // so tiles of an image of another size or format pass as well.
      if (fstatat(tiles.Fd, tile.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          !Is_Tile_Name(tile))
        return level + "/" + tile;
      Why = "a file with another hard link";
      if (st.st_nlink != 1) return level + "/" + tile;
    }
  }
  // Why may still hold text from the last tile looked at, so the caller has to go by the empty
  // name.
  return {};
}

// Device and inode identify the very file that was looked at, which its name alone would not.
TChecked_Name Checked_As(const std::string& Name, const struct stat& Status) {
  return {Name, true, Status.st_dev, Status.st_ino};
}

// Whether the file Input lies somewhere inside the folder of status Folder.
bool Inside(const std::string& Input, const struct stat& Folder) {
  // realpath resolves the links in Input, so the walk below climbs the folders that really hold
  // the file. An input that cannot be resolved counts as not inside.
  char* real = realpath(Input.c_str(), nullptr);
  if (real == nullptr) return false;
  fs::path at(real);
  std::free(real);
  // For /a/b/c this compares /a/b, /a and / in turn, then stops because / has no relative part.
  // Folders are compared by status, not by spelling.
  for (struct stat st{}; at.has_relative_path(); at = at.parent_path())
    if (stat(at.parent_path().c_str(), &st) == 0 && Same_File(st, Folder)) return true;
  return false;
}

void Check_Not_Input(const std::string& Input, const std::string& Path, const std::string& Shown) {
  if (Same_File(Input, Path)) Refuse("'" + Input + "' and '" + Shown + "' are the same file");
}

void Check_Texts(const std::string& Input, const TDeep_Zoom_Names& Names, TChecked_Names& Checked) {
  for (const std::string& name : {Names.Descriptor, Names.Page}) {
    Check_Text(Names.Folder, Names.Shown(name), name, Checked);
    Check_Not_Input(Input, Names.Path(name), Names.Shown(name));
  }
}

void Check_Tiles_Folder(const std::string& Input, const TDeep_Zoom_Names& Names,
                        TChecked_Names& Checked) {
  const std::string shown = Names.Shown(Names.Files);
  // The folder stays open through the checks, so its status and its listing belong to the same
  // folder even if the name is moved meanwhile.
  const TDescriptor files{
      open(Names.Path(Names.Files).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat st {};
  // The name counts as free only when lstat finds nothing there either.
  if (files.Fd < 0 && errno == ENOENT && lstat(Names.Path(Names.Files).c_str(), &st) != 0) {
    Checked[Names.Files] = {Names.Files};
    return;
  }
  // ELOOP and ENOTDIR mean that something other than a real folder has the name, which is refused
  // below; other errors, such as a missing permission, are raised as they are.
  if (files.Fd < 0 && errno != ELOOP && errno != ENOTDIR) Naming_File(shown, [] { Raise_Errno(); });
  if (files.Fd < 0 || fstat(files.Fd, &st) != 0)
    Refuse(shown + " is no folder of a Deep Zoom image's levels: not replaced");
  // Replacing the folder would take the input away with it.
  if (Inside(Input, st)) Refuse("'" + Input + "' is inside " + shown + ", which would be replaced");
  std::string why;
  if (const std::string stranger = First_Stranger(files.Fd, Names, why); !stranger.empty())
    Refuse(shown + " holds " + stranger + ", which is " + why + ": not replaced");
  // What was listed is what the commit may replace.
  Checked[Names.Files] = Checked_As(Names.Files, st);
}

// Compares only the viewer's files with the input and enters nothing in Checked;
// Shared_Folder_There enters the folder.
void Check_Viewer(const std::string& Input, const TDeep_Zoom_Names& Names,
                  const TViewer_Files& Viewer) {
  const std::string folder = Names.Path(Viewer.Name());
  for (const TViewer_Files::TEntry& entry : Viewer.Entries())
    if (!entry.Folder)
      Check_Not_Input(Input, folder + "/" + entry.Name,
                      Names.Shown(Viewer.Name() + "/" + entry.Name));
}

// Why the entry of status Status may not be written through as one of a
// shared folder's (a folder when Folder), or "" when it may.
std::string Not_Plain(const struct stat& Status, bool Folder) {
  if (S_ISLNK(Status.st_mode)) return " is a symbolic link: not replaced";
  // Folders are answered before the link count is reached, since a folder commonly has more than
  // one link.
  if (Folder) return S_ISDIR(Status.st_mode) ? "" : " is no folder: not replaced";
  if (S_ISDIR(Status.st_mode)) return ": Is a directory";
  if (!S_ISREG(Status.st_mode)) return " is no plain file: not replaced";
  return Status.st_nlink == 1 ? "" : " has another hard link: not replaced";
}

}  // namespace

// Returns false, with the name entered as free, when the shared folder is not there yet, and true
// when it is there and none of its known entries stands in the way. Other files in it are not
// looked for, unlike in the tiles folder.
bool Shared_Folder_There(const std::string& Folder, const std::string& Shown_Folder,
                         const TViewer_Files& Shared, TChecked_Names& Checked) {
  const std::string& name = Shared.Name();
  const auto shown = [&](const std::string& Name) {
    return (fs::path(Shown_Folder) / Name).string();
  };
  const TDescriptor top{Naming_File(Folder, [&] {
    // The output folder may itself be reached through a link, so O_NOFOLLOW is left out here.
    const int fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Raise_Errno();
    return fd;
  })};
  struct stat st {};
  if (!Status_Beneath(top.Fd, name, st)) {
    Checked[name] = {name};
    return false;
  }
  if (const std::string why = Not_Plain(st, true); !why.empty()) Refuse(shown(name) + why);
  Checked[name] = Checked_As(name, st);
  for (const TViewer_Files::TEntry& entry : Shared.Entries()) {
    const std::string path = name + "/" + entry.Name;
    // An entry that is not there is no obstacle.
    if (!Status_Beneath(top.Fd, path, st)) continue;
    if (const std::string why = Not_Plain(st, entry.Folder); !why.empty())
      Refuse(shown(path) + why);
  }
  return true;
}

void Check_Text(const std::string& Folder, const std::string& Shown, const std::string& Name,
                TChecked_Names& Checked) {
  const std::string path = (fs::path(Folder) / Name).string();
  struct stat st {};
  // stat follows links, so a link to a folder is refused like a folder. A link to nothing fails
  // here but is found by lstat below, and is entered with the link's own inode.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Refuse(Shown + ": Is a directory");
  if (lstat(path.c_str(), &st) != 0) {
    Checked[Name] = {Name};
    return;
  }
  if (S_ISDIR(st.st_mode)) Refuse(Shown + ": Is a directory");
  Checked[Name] = Checked_As(Name, st);
}

// The first refusal ends the checks, so their order decides which one is reported, and Checked may
// then hold only part of the names.
void Check_Own_Outputs(const std::string& Input, const TDeep_Zoom_Names& Names,
                       const TViewer_Files& Viewer, TChecked_Names& Checked) {
  Check_Texts(Input, Names, Checked);
  Check_Tiles_Folder(Input, Names, Checked);
  Check_Viewer(Input, Names, Viewer);
}
