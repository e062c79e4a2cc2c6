#include "SaveFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FileIdentity.h"
#include "FileLayer.h"
#include "FolderChecks.h"
#include "SignalPolicy.h"
#include "StopSignals.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

// The temporary folder is the user's alone: nothing written is seen before
// it is committed, whatever the modes it takes then.
constexpr mode_t Temporary_Mode = 0700;

// Removes Path, relative to the folder Top, with everything inside it,
// holding one descriptor at a time, so that even a program out of
// descriptors (which may be why the save failed) can remove what it made
// once it has let go of its own. Best effort: what cannot be removed stays.
void Remove_Tree(int Top, const std::string& Path) {
  if (unlinkat(Top, Path.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  if (unlinkat(Top, Path.c_str(), AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) return;
  std::vector<std::string> names;
  const int fd = openat(Top, Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) Remove_Tree(Top, Path + "/" + name);
  unlinkat(Top, Path.c_str(), AT_REMOVEDIR);
}

// The two names swap what they stand for; where the file system cannot swap
// (EINVAL), the old one moves aside and the new one takes its place.
bool Exchange(int From, int To, const char* Name) {
  if (renameat2(From, Name, To, Name, RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL) return false;
  const std::string aside = std::string(Name) + ".old";
  if (renameat(To, Name, From, aside.c_str()) != 0) return false;
  if (renameat(From, Name, To, Name) == 0 && renameat(From, aside.c_str(), From, Name) == 0)
    return true;
  const int error = errno;
  renameat(From, aside.c_str(), To, Name);
  errno = error;
  return false;
}

// Whether Name in the folder is the temporary folder of a save into it:
// a fresh name, a folder, this user's, of the mode such a folder is made with.
bool Is_Temporary_Folder(int Folder_Fd, const char* Name) {
  struct stat entry {};
  return Is_Temporary_Name(Name) && fstatat(Folder_Fd, Name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(entry.st_mode) && entry.st_uid == geteuid() &&
         (entry.st_mode & 07777) == Temporary_Mode;
}

// Removes the temporary folders that saves into the folder left when they
// were killed (SIGKILL, a power loss). With the folder's lock held no save
// into it is under way, so none of them is in use. A file save's temporary
// file is a file, never a folder: it is left to its save.
void Remove_Leftovers(int Folder_Fd) {
  const int fd = fcntl(Folder_Fd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    if (Resource_Error(errno)) Raise_Errno();
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = readdir(dir))
    if (Is_Temporary_Folder(Folder_Fd, entry->d_name)) leftovers.emplace_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : leftovers) Remove_Tree(Folder_Fd, name);
}

// One save at a time into a folder: a second waits for the first to end, so
// that two commits never mix. The kernel lets go of the lock however the
// program ends, and no lock file is left. Where the file system has no
// locks at all there is nothing to wait for.
void Lock_Folder(int Folder_Fd) {
  while (flock(Folder_Fd, LOCK_EX) != 0) {
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return;
    if (errno != EINTR || TStop_Signals::Stop_Asked()) Raise_Errno();
  }
}

}  // namespace

TSave_Folder::TSave_Folder(const std::string& Folder) : Folder_Fd(-1), Temporary_Fd(-1) {
  Ready_Signals_For_Saving();
  // Opened for reading, which its lock needs.
  Folder_Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder_Fd < 0) Raise_Errno();
  try {
    Make_Temporary();
  } catch (...) {
    Remove();
    throw;
  }
}

void TSave_Folder::Make_Temporary() {
  // Found before anything is made: such a folder would keep the temporary
  // folder's name for ever.
  if (!Names_May_Go(Folder_Fd))
    Raise_Io_Error_Because(Access_Denied, "append-only or immutable folder");
  Lock_Folder(Folder_Fd);
  Remove_Leftovers(Folder_Fd);
  if (!With_Fresh_Name(Temporary, [&](const std::string& name) {
        return mkdirat(Folder_Fd, name.c_str(), Temporary_Mode) == 0;
      }))
    Raise_Errno();
  Temporary_Fd = openat(Folder_Fd, Temporary.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Temporary_Fd < 0) Raise_Errno();
}

TSave_Folder::~TSave_Folder() { Remove(); }

// A replaced file or folder keeps its mode, and its owner where this program
// may give it: a private image stays private. A file that replaces a folder,
// or a folder a file, keeps its own.
void TSave_Folder::Take_Old_Mode(const std::string& Name) const {
  struct stat old {};
  struct stat now {};
  if (fstatat(Folder_Fd, Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      fstatat(Temporary_Fd, Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      (old.st_mode & S_IFMT) != (now.st_mode & S_IFMT) || S_ISLNK(now.st_mode))
    return;
  if (!Take_Mode_And_Owner(Temporary_Fd, Name.c_str(), old)) Raise_Errno();
}

void TSave_Folder::Remove() noexcept {
  if (Temporary_Fd >= 0) close(Temporary_Fd);
  if (!Temporary.empty()) Remove_Tree(Folder_Fd, Temporary);
  if (Folder_Fd >= 0) close(Folder_Fd);
  Temporary_Fd = Folder_Fd = -1;
  Temporary.clear();
}

void TSave_Folder::Make_Folder(const std::string& Name) const {
  if (mkdirat(Temporary_Fd, Name.c_str(), 0777) != 0) Raise_Errno();
}

void TSave_Folder::Write_File(const std::string& Name, const void* Bytes,
                              std::int64_t Count) const {
  const int fd =
      openat(Temporary_Fd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) Raise_Errno();
  const auto* bytes = static_cast<const char*>(Bytes);
  const int code = Transfer_All(Count, Disk_Full, [&](std::int64_t done, std::size_t n) {
    return write(fd, bytes + done, n);
  });
  if (code != 0) {
    const int reason = errno;
    close(fd);
    Raise_Io_Error(code, reason);
  }
  Close_Checked(fd);
}

void TSave_Folder::Commit(const std::vector<std::string>& Names) {
  for (const std::string& name : Names) Take_Old_Mode(name);
  const TSignals_Held held;
  // How far it got: each name placed, and whether an old one was swapped out.
  std::vector<std::pair<const std::string*, bool>> done;
  for (const std::string& name : Names) {
    const char* n = name.c_str();
    int error = renameat2(Temporary_Fd, n, Folder_Fd, n, RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (error == EINVAL) {
      // No such flag on this file system: a plain rename where nothing has
      // the name; else the swap below, which a failure further on can undo,
      // where a rename over the old file would have lost it.
      struct stat held {};
      const bool taken = fstatat(Folder_Fd, n, &held, AT_SYMLINK_NOFOLLOW) == 0;
      error = taken ? EEXIST : renameat(Temporary_Fd, n, Folder_Fd, n) == 0 ? 0 : errno;
    }
    if (error == 0) {
      done.emplace_back(&name, false);
      continue;
    }
    if (error == EEXIST && Exchange(Temporary_Fd, Folder_Fd, n)) {
      done.emplace_back(&name, true);
      continue;
    }
    if (error == EEXIST) error = errno;  // why the swap failed
    for (auto step = done.rbegin(); step != done.rend(); ++step) {
      const char* back = step->first->c_str();
      if (step->second)
        Exchange(Temporary_Fd, Folder_Fd, back);
      else
        renameat(Folder_Fd, back, Temporary_Fd, back);
    }
    errno = error;
    Raise_Errno();
  }
}
