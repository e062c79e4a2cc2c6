// What a file is besides its bytes, given to the new file that replaces it.
#include "FileIdentity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

// The names of the extended attributes of Fd; none where the file system has none.
bool List_Attributes(int Fd, std::vector<std::string>& Names) {
  Names.clear();
  std::vector<char> list;
  for (;;) {
    const ssize_t size = flistxattr(Fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    if (size == 0) return true;
    list.resize(std::size_t(size));
    const ssize_t n = flistxattr(Fd, list.data(), list.size());
    if (n >= 0) {
      list.resize(std::size_t(n));
      break;
    }
    if (errno != ERANGE) return false;  // ERANGE: the list grew meanwhile
  }
  for (auto at = list.begin(); at != list.end();) {
    const auto end = std::find(at, list.end(), '\0');
    Names.emplace_back(at, end);
    at = end == list.end() ? end : end + 1;
  }
  return true;
}

bool Copy_Attribute(int From, int To, const std::string& Name) {
  std::vector<char> value;
  for (;;) {
    const ssize_t size = fgetxattr(From, Name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.resize(std::size_t(size));
    const ssize_t n = fgetxattr(From, Name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(std::size_t(n));
      break;
    }
    if (errno != ERANGE) return false;
  }
  return fsetxattr(To, Name.c_str(), value.data(), value.size(), 0) == 0;
}

// Gives the new file the old one's extended attributes, its access list among
// them, and no others (a folder's default access list, say). A file
// capability is not kept: writing a file drops it too.
bool Copy_Attributes(int From, int To) {
  std::vector<std::string> old_names, new_names;
  if (!List_Attributes(From, old_names) || !List_Attributes(To, new_names)) return false;
  for (const std::string& name : new_names)
    if (std::find(old_names.begin(), old_names.end(), name) == old_names.end() &&
        fremovexattr(To, name.c_str()) != 0)
      return false;
  for (const std::string& name : old_names)
    if (name != "security.capability" && !Copy_Attribute(From, To, name)) return false;
  return true;
}

// The inode flags that chattr lets a file's owner set and that a plain
// overwrite keeps. Append-only and immutable are not among them: a file
// that has them cannot be opened for writing at all.
constexpr int Owner_Flags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                            FS_NOATIME_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL | FS_NOCOW_FL |
                            FS_NOCOMP_FL | FS_DAX_FL | FS_PROJINHERIT_FL;

// Gives the new file, while it is still empty, the old one's owner flags and
// no others (those it took from its folder, say); true also where the file
// system has no flags.
bool Copy_Inode_Flags(int From, int To) {
  int old_flags = 0, new_flags = 0;
  if (ioctl(From, FS_IOC_GETFLAGS, &old_flags) != 0) old_flags = 0;
  if (ioctl(To, FS_IOC_GETFLAGS, &new_flags) != 0) return (old_flags & Owner_Flags) == 0;
  const int wanted = (new_flags & ~Owner_Flags) | (old_flags & Owner_Flags);
  return wanted == new_flags || ioctl(To, FS_IOC_SETFLAGS, &wanted) == 0;
}

}  // namespace

// Gives the new file what the old file is besides its bytes. The permission
// bits only: a set-user-ID, set-group-ID or sticky bit copied onto a file
// that this program wrote would hand its rights to whoever runs the file.
bool Take_Identity(int From, int To, const struct stat& Old) {
  struct stat now {};
  if (fstat(To, &now) != 0) return false;
  if ((now.st_uid != Old.st_uid || now.st_gid != Old.st_gid) &&
      fchown(To, Old.st_uid, Old.st_gid) != 0)
    return false;
  return fchmod(To, Old.st_mode & 0777) == 0 && Copy_Inode_Flags(From, To) &&
         Copy_Attributes(From, To);
}

bool Take_Mode_And_Owner(int Fd, const struct stat& Old) {
  // Not every user may give an entry away; one may still give it a group of
  // theirs, and where neither is allowed it stays the user's.
  if (fchown(Fd, Old.st_uid, Old.st_gid) != 0 &&
      (errno != EPERM || (fchown(Fd, uid_t(-1), Old.st_gid) != 0 && errno != EPERM)))
    return false;
  struct stat now {};
  if (fstat(Fd, &now) != 0) return false;
  // Another user's mode (a page left writable by all in a shared folder)
  // never goes to an entry of this user's, which keeps what the umask gave it.
  if (now.st_uid != Old.st_uid) return true;
  return fchmod(Fd, Old.st_mode & 0777) == 0;
}
