#include "SaveFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "FileIdentity.h"
#include "FileLayer.h"
#include "FolderChecks.h"
#include "FolderTree.h"
#include "FreeNames.h"
#include "RunMarker.h"
#include "SameFile.h"
#include "SaveLock.h"
#include "SignalPolicy.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

// The temporary folder is the user's alone: nothing written is seen before
// it is committed, whatever the modes it takes then. In a set-group-ID
// folder it takes that bit as well.
constexpr mode_t Temporary_Mode = 0700;

// Inside the temporary folder, where an old entry waits while its name is
// given to the new one, on a file system whose rename cannot swap two names.
// A save killed in that moment leaves the old entry there alone, and the
// save that removes what it left gives the entry its name back.
constexpr const char* Aside = ".orvane-aside";

bool Holds(int Folder, const char* Name, const TChecked_Name& Checked) {
  struct stat now {};
  return fstatat(Folder, Name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == Checked.Device &&
         now.st_ino == Checked.Inode;
}

// Whether the entry of status Entry has the form of a save's temporary
// folder: a folder of this user's, of the mode such a folder is made with.
bool Looks_Temporary(const struct stat& Entry) {
  const mode_t mode = Entry.st_mode & 07777;
  return S_ISDIR(Entry.st_mode) && Entry.st_uid == geteuid() &&
         (mode == Temporary_Mode || mode == (Temporary_Mode | S_ISGID));
}

// Gives the entries that a killed save had moved aside their names back,
// where nothing has taken them since.
void Restore_Asides(int Leftover, int Folder_Fd) {
  const int aside = openat(Leftover, Aside, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = aside < 0 ? nullptr : fdopendir(aside);
  if (dir == nullptr) {
    if (aside >= 0) close(aside);
    return;
  }
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    struct stat taken {};
    if (std::string_view(name) == "." || std::string_view(name) == ".." ||
        fstatat(Folder_Fd, name, &taken, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
      continue;
    if (renameat2(aside, name, Folder_Fd, name, RENAME_NOREPLACE) != 0 && errno == EINVAL)
      renameat(aside, name, Folder_Fd, name);  // the lock is held: no save takes the name meanwhile
  }
  closedir(dir);
}

// Removes the temporary folders that saves into the folder left when they
// were killed (SIGKILL, a power loss): only a folder marked by a run that is
// gone. A folder that merely looks like one (a name, an owner, a mode) is
// left, as is a file save's temporary file.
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
  while (const dirent* entry = readdir(dir)) {
    struct stat status {};
    if (Is_Temporary_Name(entry->d_name) &&
        fstatat(Folder_Fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        Looks_Temporary(status))
      leftovers.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : leftovers) {
    const int leftover =
        openat(Folder_Fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (leftover < 0 || fstat(leftover, &status) != 0 || !Looks_Temporary(status) ||
        Run_State_Of(leftover) != TRun_State::Gone) {
      if (leftover >= 0) close(leftover);
      continue;
    }
    Restore_Asides(leftover, Folder_Fd);
    Empty_Folder(leftover);
    const TChecked_Name emptied{name, true, status.st_dev, status.st_ino};
    if (Holds(Folder_Fd, name.c_str(), emptied)) unlinkat(Folder_Fd, name.c_str(), AT_REMOVEDIR);
  }
}

// The two names swap what they stand for; where the file system cannot swap
// (EINVAL), the old entry waits aside while the new one takes its name.
// False, with errno set, when that fails (and what was moved is back).
bool Swap(int Temporary_Fd, int Folder_Fd, const char* Name) {
  if (renameat2(Temporary_Fd, Name, Folder_Fd, Name, RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL) return false;
  if (mkdirat(Temporary_Fd, Aside, 0700) != 0 && errno != EEXIST) return false;
  const int aside = openat(Temporary_Fd, Aside, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (aside < 0) return false;
  bool swapped = false;
  if (renameat(Folder_Fd, Name, aside, Name) == 0) {
    swapped = renameat(Temporary_Fd, Name, Folder_Fd, Name) == 0;
    const int error = errno;
    if (swapped)
      renameat(aside, Name, Temporary_Fd, Name);
    else
      renameat(aside, Name, Folder_Fd, Name);
    errno = error;
  }
  const int error = errno;
  close(aside);
  errno = error;
  return swapped;
}

}  // namespace

TSave_Folder::TSave_Folder(const std::string& Folder)
    : Folder_Fd(-1), Temporary_Fd(-1), Lock_Fd(-1) {
  Ready_Signals_For_Saving();
  Folder_Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder_Fd < 0) Raise_Errno();
  try {
    Make_Temporary(Folder);
  } catch (...) {
    Remove();
    throw;
  }
}

void TSave_Folder::Make_Temporary(const std::string& Shown) {
  // Found before anything is made: such a folder would keep the temporary
  // folder's name for ever.
  if (!Names_May_Go(Folder_Fd))
    Raise_Io_Error_Because(Access_Denied, "append-only or immutable folder");
  Lock_Fd = Lock_Saves_Into(Folder_Fd, Shown);
  // Without the lock another save of this user's may be under way; its
  // folder is marked as running, but what it is doing cannot be known.
  if (Lock_Fd >= 0) Remove_Leftovers(Folder_Fd);
  if (!With_Fresh_Name(Temporary, [&](const std::string& name) {
        return mkdirat(Folder_Fd, name.c_str(), Temporary_Mode) == 0;
      }))
    Raise_Errno();
  Temporary_Fd =
      openat(Folder_Fd, Temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Temporary_Fd < 0) Raise_Errno();
  struct stat made {};
  if (fstat(Temporary_Fd, &made) != 0) Raise_Errno();
  // What the name holds must be the folder just made: this user's, empty.
  if (!Looks_Temporary(made) || made.st_nlink != 2) Raise_Replaced();
  const std::string marker = This_Run_Marker();
  Write_File(Run_Marker_Name, marker.data(), std::int64_t(marker.size()));
}

TSave_Folder::~TSave_Folder() { Remove(); }

// A replaced file or folder keeps its mode and group where the user owns it
// (FileIdentity.h). A file that replaces a folder, or a folder a file, keeps
// its own.
void TSave_Folder::Take_Old_Mode(const TChecked_Name& Name) const {
  if (!Name.There) return;
  struct stat old {};
  if (fstatat(Folder_Fd, Name.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) Raise_Errno();
  if (old.st_dev != Name.Device || old.st_ino != Name.Inode) Raise_Replaced();
  struct stat now {};
  if (fstatat(Temporary_Fd, Name.Name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) Raise_Errno();
  if ((old.st_mode & S_IFMT) != (now.st_mode & S_IFMT) ||
      !(S_ISREG(now.st_mode) || S_ISDIR(now.st_mode)))
    return;
  const int fd =
      openat(Temporary_Fd, Name.Name.c_str(),
             (S_ISDIR(now.st_mode) ? O_DIRECTORY : O_NONBLOCK) | O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Raise_Errno();
  const bool taken = Take_Mode_And_Owner(fd, old);
  const int error = errno;
  close(fd);
  errno = error;
  if (!taken) Raise_Errno();
}

void TSave_Folder::Remove() noexcept {
  // Let go first, which frees a descriptor for the removal; the folder stays
  // marked as this run's until it is gone, so no other save removes it.
  if (Lock_Fd >= 0) close(Lock_Fd);
  Lock_Fd = -1;
  if (Temporary_Fd >= 0) {
    struct stat made {};
    const bool known = fstat(Temporary_Fd, &made) == 0;
    Empty_Folder(Temporary_Fd);
    // By its name only if the name still holds it: another user with the
    // right to rename in the folder may have put something else there.
    if (known && Holds(Folder_Fd, Temporary.c_str(), {Temporary, true, made.st_dev, made.st_ino}))
      unlinkat(Folder_Fd, Temporary.c_str(), AT_REMOVEDIR);
  } else if (!Temporary.empty()) {
    // Made but never opened (out of descriptors): empty, unless it is no
    // longer the folder made, which then stays.
    unlinkat(Folder_Fd, Temporary.c_str(), AT_REMOVEDIR);
  }
  if (Folder_Fd >= 0) close(Folder_Fd);
  Temporary_Fd = Folder_Fd = -1;
  Temporary.clear();
}

void TSave_Folder::Make_Folder(const std::string& Name) const {
  if (mkdirat(Temporary_Fd, Name.c_str(), 0777) != 0) Raise_Errno();
}

void TSave_Folder::Write_File(const std::string& Name, const void* Bytes,
                              std::int64_t Count) const {
  const int fd = openat(Temporary_Fd, Name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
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

// Gives Name its target's name: taken where it was free when checked, else
// swapped with the entry checked there, which must be what came out.
void TSave_Folder::Place(const TChecked_Name& Name, bool& Swapped) {
  const char* n = Name.Name.c_str();
  Swapped = false;
  if (!Name.There) {
    Rename_To_Free_Name(Temporary_Fd, n, Folder_Fd, n);
    return;
  }
  if (!Swap(Temporary_Fd, Folder_Fd, n)) Raise_Errno();
  Swapped = true;
  if (Holds(Temporary_Fd, n, Name)) return;
  // Another entry had been put in its place: it goes back, untouched.
  Swap(Temporary_Fd, Folder_Fd, n);
  Swapped = false;
  Raise_Replaced();
}

void TSave_Folder::Commit(const std::vector<TChecked_Name>& Names) {
  for (const TChecked_Name& name : Names) Take_Old_Mode(name);
  const TSignals_Held held;
  // How far it got: each name placed, and whether an old one was swapped out.
  std::vector<std::pair<const char*, bool>> done;
  for (const TChecked_Name& name : Names) {
    bool swapped = false;
    try {
      Place(name, swapped);
    } catch (...) {
      for (auto step = done.rbegin(); step != done.rend(); ++step)
        if (step->second)
          Swap(Temporary_Fd, Folder_Fd, step->first);
        else
          renameat(Folder_Fd, step->first, Temporary_Fd, step->first);
      throw;
    }
    done.emplace_back(name.Name.c_str(), swapped);
  }
}
