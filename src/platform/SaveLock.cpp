/*
 * Makes saves by one user into the same folder take turns, through an flock on a file in a
 * directory private to that user. Lock_Saves_Into returns the locked descriptor, and the lock
 * lasts until the caller closes it. It returns -1 where no lock can be had, and raises on errors
 * such as those Resource_Error picks out.
 */
#include "SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "FolderChecks.h"
#include "IoErrors.h"
#include "StopSignals.h"

namespace {

// The folder Path, if it is this user's alone.
int Private_Folder(const std::string& Path) {
  const int fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && Resource_Error(errno)) Raise_Errno();
  struct stat status {};
  // Judged on the open descriptor, so the folder checked is the one returned. Mode 0700 passes;
  // 0750 leaves 050 and is turned down.
  if (fd >= 0 && fstat(fd, &status) == 0 && status.st_uid == geteuid() &&
      (status.st_mode & 077) == 0)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Where this user's locks go; -1 where there is no such folder.
int Lock_Folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    if (const int fd = Private_Folder(runtime); fd >= 0) return fd;
  const std::string user = std::to_string(geteuid());
  if (const int fd = Private_Folder("/run/user/" + user); fd >= 0) return fd;
  const std::string own = "/tmp/orvane-" + user;
  // EEXIST is usual after the first save; Private_Folder then decides whether what stands there is
  // acceptable.
  if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST && Resource_Error(errno)) Raise_Errno();
  return Private_Folder(own);
}

bool No_Locks(int Errno) { return Errno == ENOLCK || Errno == EOPNOTSUPP || Errno == EINVAL; }

}  // namespace

int Lock_Saves_Into(int Folder_Fd, const std::string& Shown) {
  struct stat folder {};
  if (fstat(Folder_Fd, &folder) != 0) Raise_Errno();
  const int locks = Lock_Folder();
  if (locks < 0) return -1;
  // Device and inode make different paths to one folder share a lock.
  const std::string name = "orvane-save-" + std::to_string(folder.st_dev) + "-" +
                           std::to_string(folder.st_ino) + ".lock";
  const int fd = openat(locks, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int error = errno;
  close(locks);
  if (fd < 0) {
    if (Resource_Error(error)) Raise_Io_Error(Io_Code_From_Errno(error), error);
    return -1;
  }
  // Tried without blocking first, so the message appears only when there is a wait.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  if (errno == EWOULDBLOCK) {
    std::fprintf(stderr, "%s: waiting for another save into %s\n", program_invocation_short_name,
                 Shown.c_str());
    // A signal that does not ask to stop only interrupts the wait.
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR && !TStop_Signals::Stop_Asked()) continue;
      // Saved because close may change errno.
      const int reason = errno;
      close(fd);
      TStop_Signals::Stop_If_Asked();
      errno = reason;
      if (No_Locks(reason)) return -1;
      Raise_Errno();
    }
    return fd;
  }
  const int reason = errno;
  close(fd);
  if (No_Locks(reason)) return -1;
  errno = reason;
  Raise_Errno();
}
