#include "SaveFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileLayer.h"
#include "SignalPolicy.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

// Removes the file or folder Name in Parent, with everything inside it.
// Best effort: whatever cannot be removed stays.
void Remove_Tree(int Parent, const char* Name) {
  if (unlinkat(Parent, Name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int fd = openat(Parent, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (DIR* dir = fdopendir(fd)) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") Remove_Tree(fd, entry->d_name);
    }
    closedir(dir);
  } else {
    close(fd);
  }
  unlinkat(Parent, Name, AT_REMOVEDIR);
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

}  // namespace

TSave_Folder::TSave_Folder(const std::string& Folder) : Folder_Fd(-1), Temporary_Fd(-1) {
  Ready_Signals_For_Saving();
  Folder_Fd = open(Folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Folder_Fd < 0) Raise_Errno();
  const bool made = With_Fresh_Name(Temporary, [&](const std::string& name) {
    return mkdirat(Folder_Fd, name.c_str(), 0777) == 0;
  });
  if (!made ||
      (Temporary_Fd = openat(Folder_Fd, Temporary.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) {
    const int error = errno;
    Remove();
    errno = error;
    Raise_Errno();
  }
}

TSave_Folder::~TSave_Folder() { Remove(); }

void TSave_Folder::Remove() noexcept {
  if (Temporary_Fd >= 0) close(Temporary_Fd);
  if (!Temporary.empty()) Remove_Tree(Folder_Fd, Temporary.c_str());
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
  const TSignals_Held held;
  // How far it got: each name placed, and whether an old one was swapped out.
  std::vector<std::pair<const std::string*, bool>> done;
  for (const std::string& name : Names) {
    const char* n = name.c_str();
    if (renameat2(Temporary_Fd, n, Folder_Fd, n, RENAME_NOREPLACE) == 0) {
      done.emplace_back(&name, false);
      continue;
    }
    // No such flag on this file system: a rename replaces a file, or places
    // a folder where there is none.
    if (errno == EINVAL && renameat(Temporary_Fd, n, Folder_Fd, n) == 0) {
      done.emplace_back(&name, false);
      continue;
    }
    if ((errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR || errno == ENOTDIR) &&
        Exchange(Temporary_Fd, Folder_Fd, n)) {
      done.emplace_back(&name, true);
      continue;
    }
    const int error = errno;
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
