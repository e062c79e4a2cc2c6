// How TSave_File opens, writes and replaces its target.
#include "SaveFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "FileLayer.h"
#include "ParallelIo.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

// Past RLIMIT_FSIZE a write fails with EFBIG, which is "Disk full", once
// SIGXFSZ no longer ends the program without a word. A program that handles
// the signal itself keeps its handler.
void Ignore_File_Size_Signal() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
      !(current.sa_flags & SA_SIGINFO))
    signal(SIGXFSZ, SIG_IGN);
}

std::string Folder_Of(const std::string& Path) {
  const auto slash = Path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string Base_Of(const std::string& Path) {
  const auto slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

int Open_Folder(const std::string& Path) {
  return open(Folder_Of(Path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool Same_File(const struct stat& A, const struct stat& B) {
  return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// The path of an open file as the kernel knows it, or "" when it cannot tell
// (no /proc, or a path longer than PATH_MAX).
std::string Path_Of_Open_File(int Fd) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(Fd)).c_str(), buffer, PATH_MAX);
  return n > 0 && n < PATH_MAX ? std::string(buffer, std::size_t(n)) : std::string();
}

// An existing target opened for writing, without blocking on a pipe. Read and
// write where allowed, so that its bytes can also go through a shared mapping;
// write only otherwise, which is all that a plain overwrite needs.
int Open_Existing(const std::string& Name) {
  constexpr int Flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = open(Name.c_str(), O_RDWR | Flags);
  return fd >= 0 || errno != EACCES ? fd : open(Name.c_str(), O_WRONLY | Flags);
}

// A refusal by the folder, as opposed to a fault such as a full disk: the
// save then writes in place, as a plain overwrite would.
bool Refused(int Errno) { return Errno == EACCES || Errno == EPERM || Errno == EROFS; }

// Whether the kernel would let this program rename over the target: in a
// sticky folder only the owner of the file or of the folder may, or root.
bool May_Rename_Over(int Folder_Fd, const struct stat& Old) {
  struct stat folder {};
  if (fstat(Folder_Fd, &folder) != 0) return false;
  const uid_t me = geteuid();
  return !(folder.st_mode & S_ISVTX) || Old.st_uid == me || folder.st_uid == me || me == 0;
}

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

// Gives the new file what the old file is besides its bytes. The permission
// bits only: a set-user-ID, set-group-ID or sticky bit copied onto a file
// that this program wrote would hand its rights to whoever runs the file.
bool Take_Identity(int From, int To, const struct stat& Old) {
  struct stat now {};
  if (fstat(To, &now) != 0) return false;
  if ((now.st_uid != Old.st_uid || now.st_gid != Old.st_gid) &&
      fchown(To, Old.st_uid, Old.st_gid) != 0)
    return false;
  return fchmod(To, Old.st_mode & 0777) == 0 && Copy_Attributes(From, To);
}

// A descriptor closed at the end of its scope unless released.
struct TDescriptor {
  int Fd;
  ~TDescriptor() {
    if (Fd >= 0) close(Fd);
  }
  int Release() { return std::exchange(Fd, -1); }
};

// Tries fresh names until Make gives one (true), fails other than on a
// name already taken (false, errno set), or too many are taken.
template <typename Make>
bool With_Fresh_Name(std::string& Name, Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Name = Fresh_Temporary_Name();
    if (make(Name)) return true;
    if (errno != EEXIST) break;
  }
  Name.clear();
  return false;
}

}  // namespace

TSave_File::TSave_File(const std::string& Name) : Fd(-1), Folder_Fd(-1) {
  Ignore_File_Size_Signal();
  try {
    Open(Name);
  } catch (...) {
    Abandon();
    throw;
  }
}

void TSave_File::Open(const std::string& Name) {
  TDescriptor target{Open_Existing(Name)};
  if (target.Fd >= 0) {
    struct stat old {};
    if (fstat(target.Fd, &old) != 0) Raise_Errno();
    if (!S_ISREG(old.st_mode)) Raise_Io_Error(Access_Denied, S_ISDIR(old.st_mode) ? EISDIR : 0);
    if (old.st_nlink == 1 && Replace_By_Rename(target.Fd, old, Name)) return;
    // In place, as the plain overwrite: the file stays the file it is.
    Fd = target.Release();
    if (ftruncate(Fd, 0) != 0) Raise_Errno();
    return;
  }
  if (errno != ENOENT) Raise_Errno();  // a loop of links, a socket, a file not to be written

  struct stat entry {};
  const bool dangling_link = lstat(Name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  if (!dangling_link) {
    Folder_Fd = Open_Folder(Name);
    if (Folder_Fd < 0) Raise_Errno();
    Base = Base_Of(Name);
    if (Create_Temporary(0666)) return;
    close(Folder_Fd);
    Folder_Fd = -1;
  }
  // A dangling link makes the file it names, and the link stays a link; a
  // folder that refuses a temporary file gets the new file directly.
  Fd = open(Name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (Fd < 0) Raise_Errno();
}

// Sets up the replacement of the opened Target by a temporary file in its
// real folder; false (with nothing left behind) when a rename would change
// what the file is, so that it must be written in place.
bool TSave_File::Replace_By_Rename(int Target, const struct stat& Old, const std::string& Path) {
  // The folder and name of the file that was opened: those of Path unless it
  // is a link, else those the kernel reports. Either must still be that file.
  for (const std::string& candidate : {Path, Path_Of_Open_File(Target)}) {
    if (candidate.empty()) continue;
    const int folder = Open_Folder(candidate);
    if (folder < 0) continue;
    struct stat named {};
    if (fstatat(folder, Base_Of(candidate).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        Same_File(named, Old)) {
      Folder_Fd = folder;
      Base = Base_Of(candidate);
      break;
    }
    close(folder);
  }
  if (Folder_Fd >= 0 && May_Rename_Over(Folder_Fd, Old) && Create_Temporary(0600)) {
    if (Take_Identity(Target, Fd, Old)) return true;
  }
  Abandon();
  return false;
}

// Creates the temporary file in Folder_Fd: without a name where the file
// system allows it, so that a killed program leaves nothing, else under a
// short name that a signal ending the program removes. False when the folder
// refuses a new file.
bool TSave_File::Create_Temporary(int Mode) {
  Fd = openat(Folder_Fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, Mode);
  if (Fd >= 0) return true;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    if (Refused(errno)) return false;
    Raise_Errno();
  }
  const TSignals_Held held;
  if (!With_Fresh_Name(Temporary, [&](const std::string& name) {
        Fd = openat(Folder_Fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        return Fd >= 0;
      })) {
    if (Refused(errno)) return false;
    Raise_Errno();
  }
  Record_Temporary(Folder_Fd, Temporary);
  return true;
}

// Gives the unnamed temporary file its short name for the rename.
void TSave_File::Name_Temporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd);
  const TSignals_Held held;
  const bool named = With_Fresh_Name(Temporary, [&](const std::string& name) {
    if (linkat(AT_FDCWD, self.c_str(), Folder_Fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    // Without /proc, a privileged program can still name its file directly.
    return errno == ENOENT && linkat(Fd, "", Folder_Fd, name.c_str(), AT_EMPTY_PATH) == 0;
  });
  if (!named) Raise_Errno();
  Record_Temporary(Folder_Fd, Temporary);
}

TSave_File::~TSave_File() { Abandon(); }

void TSave_File::Commit() {
  try {
    if (Folder_Fd >= 0 && Temporary.empty()) Name_Temporary();
    const int fd = Fd;
    Fd = -1;
    Close_Checked(fd);
    if (Folder_Fd >= 0) {
      const TSignals_Held held;
      if (renameat(Folder_Fd, Temporary.c_str(), Folder_Fd, Base.c_str()) != 0) Raise_Errno();
      Forget_Temporary();
      Temporary.clear();
    }
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();  // releases the folder; nothing else is left
}

void TSave_File::Abandon() noexcept {
  if (Fd >= 0) close(Fd);
  Fd = -1;
  if (!Temporary.empty()) {
    const TSignals_Held held;
    unlinkat(Folder_Fd, Temporary.c_str(), 0);
    Forget_Temporary();
    Temporary.clear();
  }
  if (Folder_Fd >= 0) close(Folder_Fd);
  Folder_Fd = -1;
}

void TSave_File::Write(const void* Buffer, std::int64_t Count) {
  // The bytes go at the file's current end. Reserving their room first makes
  // a full disk fail before any byte is written, makes the write itself
  // faster, and lets a large write fill a mapping of the file on several
  // workers without ever finding a page short of room. Not every file system
  // can reserve; those get the plain write.
  const auto* bytes = static_cast<const char*>(Buffer);
  const off_t offset = lseek(Fd, 0, SEEK_CUR);
  bool reserved = false;
  if (Count > 0 && offset >= 0) {
    reserved = fallocate(Fd, 0, offset, Count) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS) Raise_Errno();
  }
  if (reserved && Write_Through_Mappings(Fd, bytes, offset, Count)) {
    if (lseek(Fd, offset + Count, SEEK_SET) < 0) Raise_Errno();
    return;
  }
  Transfer_Or_Raise(Count, Disk_Full,
                    [&](std::int64_t done, std::size_t n) { return write(Fd, bytes + done, n); });
}
