// How TSave_File opens, writes and replaces its target.
#include "SaveFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "Descriptor.h"
#include "FileIdentity.h"
#include "FileLayer.h"
#include "FileNames.h"
#include "FolderChecks.h"
#include "FreeNames.h"
#include "ParallelIo.h"
#include "SameFile.h"
#include "SignalPolicy.h"
#include "TemporaryName.h"
#include "Transfers.h"

namespace {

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

// Whether Fd is a file mounted over its name (a bind mount, a container's
// volume): a rename cannot replace it.
bool Mounted_Over_Its_Name(int Fd, int Folder_Fd) {
  struct statx file {};
  struct statx folder {};
  if (statx(Fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &file) == 0 &&
      statx(Folder_Fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &folder) == 0) {
    if (file.stx_mask & folder.stx_mask & STATX_MNT_ID) return file.stx_mnt_id != folder.stx_mnt_id;
    if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
      return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  struct stat file_stat {};
  struct stat folder_stat {};
  return fstat(Fd, &file_stat) == 0 && fstat(Folder_Fd, &folder_stat) == 0 &&
         file_stat.st_dev != folder_stat.st_dev;
}

// The path of an open file as the kernel knows it, or "" when it cannot tell
// (no /proc, or a path longer than PATH_MAX).
std::string Path_Of_Open_File(int Fd) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(Descriptor_Path(Fd).c_str(), buffer, PATH_MAX);
  return n > 0 && n < PATH_MAX ? std::string(buffer, std::size_t(n)) : std::string();
}

// A refusal by the folder, as opposed to a fault such as a full disk: the
// save then writes in place, as a plain overwrite would.
bool Refused(int Errno) { return Errno == EACCES || Errno == EPERM || Errno == EROFS; }

// A rename refused by the folder or by what is mounted where.
bool Rename_Refused(int Errno) { return Refused(Errno) || Errno == EBUSY || Errno == EXDEV; }

// Whether the kernel would let this program rename over the target: in a
// sticky folder only the owner of the file or of the folder may, or root.
bool May_Rename_Over(int Folder_Fd, const struct stat& Old) {
  struct stat folder {};
  if (fstat(Folder_Fd, &folder) != 0) return false;
  const uid_t me = geteuid();
  return !(folder.st_mode & S_ISVTX) || Old.st_uid == me || folder.st_uid == me || me == 0;
}

// Makes To hold exactly the bytes of From.
void Copy_Over(int From, int To) {
  if (ftruncate(To, 0) != 0) Raise_Errno();
  std::vector<char> buffer(std::size_t{1} << 20);
  for (off_t at = 0;;) {
    const ssize_t n = pread(From, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Raise_Errno();
    if (n == 0) return;
    Transfer_Or_Raise(n, Disk_Full, [&](std::int64_t done, std::size_t k) {
      return pwrite(To, buffer.data() + done, k, at + done);
    });
    at += n;
  }
}

}  // namespace

TSave_File::TSave_File(const std::string& Name) : Fd(-1), Target_Fd(-1), Folder_Fd(-1), Name(Name) {
  Ready_Signals_For_Saving();
  try {
    Naming_File(Name, [&] { Open(Name); });
  } catch (...) {
    Abandon();
    throw;
  }
}

void TSave_File::Open(const std::string& Name) {
  // Write only, which is all that a plain overwrite needs.
  TDescriptor target{Open_Regular_File(Name, O_WRONLY)};
  if (target.Fd >= 0) {
    struct stat old {};
    if (fstat(target.Fd, &old) != 0) Raise_Errno();
    // Replaced, the old file is closed here and held on by Target_Fd alone.
    if (old.st_nlink == 1 && Replace_By_Rename(target.Fd, old, Name)) return;
    // In place, as the plain overwrite: the file stays the file it is.
    Fd = target.Release();
    if (ftruncate(Fd, 0) != 0) Raise_Errno();
    return;
  }
  if (errno != ENOENT) Raise_Errno();  // a loop of links, a file not to be written

  struct stat entry {};
  const bool dangling_link = lstat(Name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  if (!dangling_link) {
    Folder_Fd = Open_Folder(Name);
    if (Folder_Fd < 0) Raise_Errno();
    Base = Base_Of(Name);
    if (Names_May_Go(Folder_Fd) && Create_Temporary(0666)) return;
    close(Folder_Fd);
    Folder_Fd = -1;
  }
  // A dangling link makes the file it names, and the link stays a link; a
  // folder that refuses a temporary file, or would keep its name, gets the
  // new file directly.
  Fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (Fd < 0) Raise_Errno();
}

// Sets up the replacement of the opened Target by a temporary file in its
// real folder; false (with nothing left behind) when a rename would change
// what the file is, so that it must be written in place.
bool TSave_File::Replace_By_Rename(int Target, const struct stat& Old, const std::string& Path) {
  // The folder and name of the file that was opened: those of Path unless it
  // is a link, else those the kernel reports. Either must still be that file.
  // It is kept by a path handle, which does not open it: a file system that
  // keeps an open file renamed over under a hidden name (FUSE, NFS) would
  // otherwise leave one beside the new file.
  for (const std::string& candidate : {Path, Path_Of_Open_File(Target)}) {
    if (candidate.empty()) continue;
    TDescriptor folder{Open_Folder(candidate)};
    TDescriptor named{folder.Fd < 0 ? -1
                                    : openat(folder.Fd, Base_Of(candidate).c_str(),
                                             O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    if (named.Fd < 0 && Resource_Error(errno)) Raise_Errno();
    struct stat held {};
    if (named.Fd >= 0 && fstat(named.Fd, &held) == 0 && Same_File(held, Old)) {
      Folder_Fd = folder.Release();
      Target_Fd = named.Release();
      Base = Base_Of(candidate);
      break;
    }
  }
  if (Folder_Fd >= 0 && May_Rename_Over(Folder_Fd, Old) && Names_May_Go(Folder_Fd) &&
      !Mounted_Over_Its_Name(Target, Folder_Fd) && Create_Temporary(0600)) {
    if (Take_Identity(Target, Fd, Old)) return true;
    if (Resource_Error(errno)) Raise_Errno();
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
  const std::string self = Descriptor_Path(Fd);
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

// After a refused rename: the temporary file loses its name, and its bytes
// go over the target in place, as a plain overwrite would have written them.
void TSave_File::Write_In_Place_Instead() {
  TDescriptor written{openat(Folder_Fd, Temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (written.Fd < 0) Raise_Errno();
  {
    const TSignals_Held held;
    if (unlinkat(Folder_Fd, Temporary.c_str(), 0) == 0) {
      Forget_Temporary();
      Temporary.clear();
    }
  }
  // The old file opened again, for writing, and only if its name still
  // holds it; a new file made now under its own name, where the folder allows it.
  const bool replacing = Target_Fd >= 0;
  TDescriptor target{openat(
      Folder_Fd, Base.c_str(),
      O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (replacing ? 0 : O_CREAT | O_EXCL), 0666)};
  if (target.Fd < 0) Raise_Errno();
  if (replacing) {
    struct stat held {};
    struct stat named {};
    if (fstat(Target_Fd, &held) != 0 || fstat(target.Fd, &named) != 0) Raise_Errno();
    if (!Same_File(held, named)) Raise_Replaced();
  }
  Copy_Over(written.Fd, target.Fd);
  Close_Checked(target.Release());
}

TSave_File::~TSave_File() { Abandon(); }

void TSave_File::Commit() {
  Naming_File(Name, [&] { Replace_Target(); });
}

void TSave_File::Replace_Target() {
  try {
    if (Folder_Fd >= 0 && Temporary.empty()) Name_Temporary();
    const int fd = Fd;
    Fd = -1;
    Close_Checked(fd);
    if (Folder_Fd >= 0) {
      bool renamed = false;
      int error = 0;
      {
        const TSignals_Held held;
        renamed = renameat(Folder_Fd, Temporary.c_str(), Folder_Fd, Base.c_str()) == 0;
        error = errno;
        if (renamed) {
          Forget_Temporary();
          Temporary.clear();
        }
      }
      if (!renamed && !Rename_Refused(error)) Raise_Io_Error(Io_Code_From_Errno(error), error);
      if (!renamed) Write_In_Place_Instead();
    }
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();  // releases the folder and the old file; nothing else is left
}

void TSave_File::Abandon() noexcept {
  if (Fd >= 0) close(Fd);
  Fd = -1;
  if (Target_Fd >= 0) close(Target_Fd);
  Target_Fd = -1;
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
  Naming_File(Name, [&] { Write_At_End(static_cast<const char*>(Buffer), Count); });
}

void TSave_File::Write_Over(const void* Buffer, std::int64_t Count, std::int64_t Offset) {
  Naming_File(Name, [&] {
    const auto* bytes = static_cast<const char*>(Buffer);
    Transfer_Or_Raise(Count, Disk_Full, [&](std::int64_t done, std::size_t n) {
      return pwrite(Fd, bytes + done, n, Offset + done);
    });
  });
}

void TSave_File::Write_At_End(const char* bytes, std::int64_t Count) {
  // The bytes go at the file's current end. Reserving their room first makes
  // a full disk fail before any byte is written and makes the write itself
  // faster; not every file system can reserve, and those get the plain write.
  // In place the reservation leaves the size alone, so that a write cut short
  // leaves a short file, never one of the whole size with its end unwritten.
  const bool in_place = Folder_Fd < 0;
  const off_t offset = lseek(Fd, 0, SEEK_CUR);
  bool reserved = false;
  if (Count > 0 && offset >= 0) {
    reserved = fallocate(Fd, in_place ? FALLOC_FL_KEEP_SIZE : 0, offset, Count) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS) Raise_Errno();
  }
  // A large write may fill a mapping of the file on several workers, never
  // finding a page short of room, but only while the file has no name: a file
  // that another process can reach could be truncated under the mapping,
  // which would end this program with SIGBUS.
  const bool unnamed = !in_place && Temporary.empty();
  if (unnamed && reserved && Write_Through_Mappings(Fd, bytes, offset, Count)) {
    if (lseek(Fd, offset + Count, SEEK_SET) < 0) Raise_Errno();
    return;
  }
  Transfer_Or_Raise(Count, Disk_Full,
                    [&](std::int64_t done, std::size_t n) { return write(Fd, bytes + done, n); });
}
