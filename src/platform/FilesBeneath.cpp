/*
 * Looks up, creates and saves entries named by a path relative to an open top folder, without
 * following symbolic links or leaving that folder. The three operations on an entry first open its
 * parent through Open_Folder_Beneath, then use only the last name with that descriptor, so the
 * path is not walked again between steps. A save writes a temporary file in the same folder and
 * renames it into place, raising when the name no longer holds what was checked.
 */
#include "FilesBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "Descriptor.h"
#include "FileIdentity.h"
#include "FileLayer.h"
#include "FreeNames.h"
#include "SameFile.h"
#include "SignalPolicy.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

// For "a/b/c" this gives "a/b", and Name_Part gives "c". A bare "c" has an empty folder part,
// which Open_Folder_Beneath takes as Top itself.
std::string Folder_Part(const std::string& Relative) {
  const std::size_t slash = Relative.rfind('/');
  return slash == std::string::npos ? std::string() : Relative.substr(0, slash);
}

std::string Name_Part(const std::string& Relative) {
  const std::size_t slash = Relative.rfind('/');
  return slash == std::string::npos ? Relative : Relative.substr(slash + 1);
}

// Level by level, where the kernel has no openat2.
int Open_Levels(int Top, const std::string& Relative) {
  // A duplicate, as the loop closes each level it leaves and Top belongs to the caller.
  int at = fcntl(Top, F_DUPFD_CLOEXEC, 0);
  std::string_view rest = Relative;
  while (at >= 0 && !rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string level(rest.substr(0, slash));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // An empty level comes from a leading or doubled slash, as in "/a" or "a//b".
    if (level.empty() || level == "." || level == "..") {
      close(at);
      errno = EXDEV;  // never above Top
      return -1;
    }
    const int below = openat(at, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // close may change errno, and callers tell ENOENT from other failures.
    const int error = errno;
    close(at);
    errno = error;
    at = below;
  }
  return at;
}

// Whether the plain file Name in Folder holds exactly Bytes.
bool Holds_Bytes(int Folder, const std::string& Name, const std::string& Bytes) {
  // O_NONBLOCK keeps the open from waiting for a writer when the name holds a FIFO.
  const TDescriptor file{
      openat(Folder, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat status {};
  if (file.Fd < 0 || fstat(file.Fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size != off_t(Bytes.size()))
    return false;
  std::string held(Bytes.size(), '\0');
  const int code =
      Transfer_All(std::int64_t(held.size()), Disk_Full, [&](std::int64_t done, std::size_t n) {
        return pread(file.Fd, held.data() + done, n, done);
      });
  return code == 0 && held == Bytes;
}

}  // namespace

int Open_Folder_Beneath(int Top, const std::string& Relative) {
  // openat2 fails with ENOENT on an empty path, so Top is duplicated instead.
  if (Relative.empty()) return fcntl(Top, F_DUPFD_CLOEXEC, 0);
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = syscall(SYS_openat2, Top, Relative.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return int(fd);
  return Open_Levels(Top, Relative);  // an older kernel, or a filter that refuses the call
}

bool Status_Beneath(int Top, const std::string& Relative, struct stat& Status) {
  const TDescriptor folder{Open_Folder_Beneath(Top, Folder_Part(Relative))};
  // A missing parent means the entry is missing too, which is an answer rather than an error.
  if (folder.Fd < 0 && errno == ENOENT) return false;
  if (folder.Fd < 0) Raise_Errno();
  if (fstatat(folder.Fd, Name_Part(Relative).c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0)
    return true;
  if (errno != ENOENT) Raise_Errno();
  return false;
}

void Make_Folder_Beneath(int Top, const std::string& Relative) {
  const TDescriptor folder{Open_Folder_Beneath(Top, Folder_Part(Relative))};
  if (folder.Fd < 0) Raise_Errno();
  struct stat status {};
  if (mkdirat(folder.Fd, Name_Part(Relative).c_str(), 0777) == 0) return;
  // A folder already there counts as success. A link to a folder does not, since the status is
  // taken of the link itself.
  if (errno != EEXIST) Raise_Errno();
  if (fstatat(folder.Fd, Name_Part(Relative).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    Raise_Errno();
  if (!S_ISDIR(status.st_mode)) Raise_Replaced();
}

void Save_File_Beneath(int Top, const std::string& Relative, const std::string& Bytes) {
  const TDescriptor folder{Open_Folder_Beneath(Top, Folder_Part(Relative))};
  if (folder.Fd < 0) Raise_Errno();
  const std::string name = Name_Part(Relative);
  struct stat old {};
  const bool there = fstatat(folder.Fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!there && errno != ENOENT) Raise_Errno();
  // With a second hard link, a rename would change only this name and leave the other on the old
  // contents.
  if (there && (!S_ISREG(old.st_mode) || old.st_nlink != 1)) Raise_Replaced();
  // Equal contents leave the file untouched, with its inode and modification time.
  if (there && Holds_Bytes(folder.Fd, name, Bytes)) return;

  std::string temporary;
  TDescriptor file{-1};
  {
    // Spans both creating the file and recording its name, so no signal held here comes in
    // between.
    const TSignals_Held held;
    if (!With_Fresh_Name(temporary, [&](const std::string& fresh) {
          file.Fd = openat(folder.Fd, fresh.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
          return file.Fd >= 0;
        }))
      Raise_Errno();
    Record_Temporary(folder.Fd, temporary);
  }
  // Whether the temporary name still holds a file of this save's: the new
  // one, or the old one swapped out.
  bool named = true;
  const auto forget = [&] {
    const TSignals_Held held;
    if (named) unlinkat(folder.Fd, temporary.c_str(), 0);
    Forget_Temporary();
  };
  try {
    Transfer_Or_Raise(std::int64_t(Bytes.size()), Disk_Full, [&](std::int64_t done, std::size_t n) {
      return write(file.Fd, Bytes.data() + done, n);
    });
    if (there && !Take_Mode_And_Owner(file.Fd, old)) Raise_Errno();
    // Closed before any rename, so that an error reported only on closing still leaves the old
    // file in place.
    Close_Checked(file.Release());
    const TSignals_Held held;
    const char* t = temporary.c_str();
    if (!there) {
      Rename_To_Free_Name(folder.Fd, t, folder.Fd, name.c_str());
      // The temporary name is no longer this save's, so forget must not unlink whatever may appear
      // there.
      named = false;
    } else if (renameat2(folder.Fd, t, folder.Fd, name.c_str(), RENAME_EXCHANGE) == 0) {
      // What came out under the temporary name must be the file checked.
      struct stat out {};
      if (fstatat(folder.Fd, t, &out, AT_SYMLINK_NOFOLLOW) != 0 || !Same_File(out, old)) {
        // Swapping again returns the other entry to its name and leaves the new file under the
        // temporary one, for forget to remove.
        renameat2(folder.Fd, t, folder.Fd, name.c_str(), RENAME_EXCHANGE);
        Raise_Replaced();
      }
    } else {
      // EINVAL means the file system cannot exchange names, so the check comes just before a plain
      // rename instead.
      if (errno != EINVAL) Raise_Errno();
      struct stat now {};
      if (fstatat(folder.Fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !Same_File(now, old))
        Raise_Replaced();
      if (renameat(folder.Fd, t, folder.Fd, name.c_str()) != 0) Raise_Errno();
      named = false;
    }
  } catch (...) {
    forget();
    throw;
  }
  forget();  // the old file, or nothing where the new one took a free name
}
