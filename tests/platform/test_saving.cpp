// Replacing a pyramid file, tried for real as an attacker and as a user of
// shared folders and unusual systems would: each case builds a folder,
// converts in a child process (as nobody, under lowered limits, on a file
// system without unnamed files, beside another process that holds a lease or
// truncates the file, or killed in the middle of the save) and compares the
// folder afterwards with what it held before.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "FileNames.h"
#include "LeaseHolder.h"
#include "RecordingCommands.h"
#include "Sanitizers.h"
#include "StalledCalls.h"
#include "SyscallFilters.h"

namespace {

constexpr uid_t Nobody = 65534;

// The exit status of a case's Build when the machine cannot give the case.
constexpr int Unavailable = 77;

// The inode flags the snapshot shows: those chattr shows, but the index that
// a growing folder gets by itself.
constexpr unsigned Shown_Flags = FS_FL_USER_VISIBLE & ~FS_INDEX_FL;

// What the test sees of one entry of a folder.
struct TEntry {
  std::string Kind;  // "file", "link", "folder", "socket", "fifo"
  unsigned Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
  nlink_t Links = 0;
  std::string Content;  // a file's label or size, a link's target
  std::map<std::string, std::string> Attributes;
  unsigned Flags = 0;  // the inode flags of a file or folder, as chattr sets them

  std::string Text() const {
    std::ostringstream text;
    text << Kind << " " << std::oct << Mode << std::dec << " " << Owner << ":" << Group << " "
         << Links << " " << Content;
    for (const auto& [name, value] : Attributes) text << " " << name << "=" << value.size();
    if (Flags != 0) text << " flags=" << std::hex << Flags;
    return text.str();
  }
  bool operator==(const TEntry&) const = default;
};
using TSnapshot = std::map<std::string, TEntry>;

void PrintTo(const TEntry& Entry, std::ostream* Out) { *Out << Entry.Text(); }

std::string Text(const TSnapshot& Snapshot) {
  std::string text;
  for (const auto& [name, entry] : Snapshot) text += "\n  " + name + ": " + entry.Text();
  return text;
}

const std::vector<char> Layer_002 = {10, 20, 30, 40};
const std::vector<char> Pyramid_002 = {25, 10, 20, 30, 40};
const std::vector<char> Old_Bytes = {1, 2, 3};

// What a file holds: "new", "old", "layer", or its size, for a large one
// with whether its end was never written (a hole, or room reserved only).
std::string Label(int Folder, const std::string& Name, off_t Size) {
  const int fd = openat(Folder, Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (Size > 64) {
    const bool unwritten_end = fd >= 0 && lseek(fd, Size - 1, SEEK_DATA) < 0;
    if (fd >= 0) close(fd);
    return std::to_string(Size) + " bytes" + (unwritten_end ? ", its end unwritten" : "");
  }
  std::vector<char> bytes(static_cast<std::size_t>(Size));
  if (fd < 0 || read(fd, bytes.data(), bytes.size()) != Size) bytes.assign(1, '?');
  if (fd >= 0) close(fd);
  if (bytes == Pyramid_002) return "new";
  if (bytes == Old_Bytes) return "old";
  if (bytes == Layer_002) return "layer";
  return std::to_string(Size) + " bytes";
}

std::map<std::string, std::string> Attributes(int Folder, const std::string& Name) {
  std::map<std::string, std::string> attributes;
  const int fd = openat(Folder, Name.c_str(), O_RDONLY | O_CLOEXEC);
  char names[1024];
  const ssize_t n = fd < 0 ? -1 : flistxattr(fd, names, sizeof names);
  for (ssize_t at = 0; at < n; at += ssize_t(std::strlen(names + at)) + 1) {
    char value[1024];
    const ssize_t size = fgetxattr(fd, names + at, value, sizeof value);
    attributes[names + at] = std::string(value, std::size_t(std::max<ssize_t>(size, 0)));
  }
  if (fd >= 0) close(fd);
  return attributes;
}

unsigned Inode_Flags(int Fd) {
  int flags = 0;
  return ioctl(Fd, FS_IOC_GETFLAGS, &flags) == 0 ? unsigned(flags) & Shown_Flags : 0;
}

// Every entry under Folder, hidden ones included, by its path below it.
void Take_Snapshot(int Folder, const std::string& Prefix, TSnapshot& Snapshot) {
  DIR* dir = fdopendir(dup(Folder));
  ASSERT_NE(dir, nullptr);
  rewinddir(dir);  // the duplicate shares the position of earlier reads
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    ASSERT_EQ(fstatat(Folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    TEntry entry{"", unsigned(st.st_mode & 07777), st.st_uid, st.st_gid, st.st_nlink, "", {}};
    if (S_ISREG(st.st_mode)) {
      entry.Kind = "file";
      entry.Content = Label(Folder, name, st.st_size);
      entry.Attributes = Attributes(Folder, name);
      const int fd = openat(Folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      entry.Flags = Inode_Flags(fd);
      if (fd >= 0) close(fd);
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = readlinkat(Folder, name.c_str(), target, sizeof target);
      entry = {"link", 0, st.st_uid, st.st_gid, 1, std::string(target, std::size_t(n)), {}};
    } else if (S_ISDIR(st.st_mode)) {
      entry.Kind = "folder";
      const int sub = openat(Folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      entry.Flags = Inode_Flags(sub);
      Take_Snapshot(sub, Prefix + name + "/", Snapshot);
      close(sub);
    } else {
      entry.Kind = S_ISSOCK(st.st_mode) ? "socket" : "fifo";
    }
    Snapshot[Prefix + name] = entry;
  }
  closedir(dir);
}

TSnapshot Snapshot_Of(int Folder) {
  TSnapshot snapshot;
  Take_Snapshot(Folder, "", snapshot);
  return snapshot;
}

// The steps that build a case's folder; they run as root in that folder.
void Put(const std::string& Name, const std::vector<char>& Bytes, mode_t Mode = 0644,
         uid_t Owner = 0) {
  const int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()) ||
      fchown(fd, Owner, Owner) != 0 || fchmod(fd, Mode) != 0 || close(fd) != 0)
    _exit(90);
}

void Sparse(const std::string& Name, off_t Size) {
  const int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, Size) != 0 || close(fd) != 0) _exit(91);
}

void Link(const std::string& Target, const std::string& Name, uid_t Owner = 0) {
  if (symlink(Target.c_str(), Name.c_str()) != 0 || lchown(Name.c_str(), Owner, Owner) != 0)
    _exit(92);
}

void Make_Folder(const std::string& Name, mode_t Mode, uid_t Owner = 0) {
  if (mkdir(Name.c_str(), Mode) != 0 || chown(Name.c_str(), Owner, Owner) != 0 ||
      chmod(Name.c_str(), Mode) != 0)
    _exit(93);
}

void Socket(const std::string& Name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, Name.c_str(), sizeof address.sun_path - 1);
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) _exit(94);
}

void Attribute(const std::string& File, const std::string& Name, const std::string& Value) {
  if (setxattr(File.c_str(), Name.c_str(), Value.data(), Value.size(), 0) != 0) _exit(95);
}

void Owned_By(const std::string& File, uid_t Owner, gid_t Group) {
  if (chown(File.c_str(), Owner, Group) != 0) _exit(97);
}

// chattr: the flags are added to those File has.
void Add_Inode_Flags(const std::string& File, int Flags) {
  const int fd = open(File.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  if (fd < 0 || ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) _exit(Unavailable);
  flags |= Flags;
  if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) _exit(Unavailable);
  close(fd);
}

// mount --bind Source Target, in the test's own mount namespace.
void Bind(const std::string& Source, const std::string& Target) {
  if (mount(Source.c_str(), Target.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(Unavailable);
}

// A case about a signal's handler needs it at its default action, which the
// sanitizers do not leave SIGSEGV and SIGBUS.
void Needs_Default_Action(int Signal) {
  struct sigaction current {};
  if (sigaction(Signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
    _exit(Unavailable);
}

// The steps a converting child may take first.
void Pin_To_One_Core() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(84);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) {
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      break;
    }
  if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(84);
}

// Leaves the child Spare descriptors besides standard input, output and error.
void Leave_Descriptors(int Spare) {
  const rlimit limit{rlim_t(3 + Spare), rlim_t(3 + Spare)};
  if (close_range(3, ~0u, 0) != 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(85);
}

void Fail(const std::vector<unsigned>& Calls, int Errno) {
  if (!Fail_Calls(Calls, Errno)) _exit(86);
}

// An access list giving nobody read and write: user::rw-, user:nobody:rw-,
// group::r--, mask::rw-, other::r--, in the kernel's own format.
std::string Access_List() {
  const std::uint16_t entries[][2] = {{0x01, 6}, {0x02, 6}, {0x04, 4}, {0x10, 6}, {0x20, 4}};
  std::string value("\x02\0\0\0", 4);
  for (const auto& e : entries) {
    const std::uint32_t id = e[0] == 0x02 ? Nobody : 0xffffffffu;
    value.append(reinterpret_cast<const char*>(&e[0]), 2);
    value.append(reinterpret_cast<const char*>(&e[1]), 2);
    value.append(reinterpret_cast<const char*>(&id), 4);
  }
  return value;
}

struct TOutcome {
  int Code = -1;  // 0 for no I/O error
  int Lines = -1;
};

// The kind of temporary file a save writes: one without a name (where the
// file system has them), a named one (the kernel made to refuse unnamed
// files, as NFS and FAT do), or a named one through a FUSE view of the
// folder (bindfs) rather than in the folder itself.
enum class TTemporary { Unnamed, Named, On_Fuse };

// Converts Input in the current folder: as nobody, under a file-size limit
// or on a file system without unnamed files when the case says so.
struct TSave_Case {
  const char* What;
  std::function<void()> Build;
  std::string Input;
  int Code = 0;
  int Lines = 0;
  // What the folder holds afterwards, made from what it held before.
  std::function<void(TSnapshot&)> Change = [](TSnapshot&) {};
  bool As_Nobody = false;
  rlim_t File_Size_Limit = RLIM_INFINITY;
  // The kinds of temporary file the case is run with, once each.
  std::vector<TTemporary> Temporaries = {TTemporary::Unnamed};
  // Sent while the save stalls in its first write; Code and Lines are then not looked at.
  int Signal = 0;
  int Depth = 0;  // folders of 200-byte names the case's folder lies below
  // Run in the converting child just before the conversion.
  std::function<void()> In_Child = [] {};
  bool Signal_Ignored = false;  // the child ignores Signal: the save goes on to its end
  // A file on which another process holds a lease of type Lease until it is broken.
  std::string Leased;
  int Lease = F_RDLCK;
  // A file that another process truncates and sets back to Truncated_Size
  // bytes, again and again, until the conversion has ended.
  std::string Truncated;
  off_t Truncated_Size = 0;
  // Killed while writing in place, the file may be left short, as a plain
  // overwrite leaves it: never of the whole size with its end unwritten.
  bool Left_Short = false;
  const char* Needs = "";  // what the machine lacks when Build ends as Unavailable
  TTemporary Temporary = TTemporary::Unnamed;  // the one of Temporaries this run has
};

// Each case once for each kind of temporary file it names, that kind told in its name.
std::vector<TSave_Case> Each_Temporary(const std::vector<TSave_Case>& Cases) {
  std::vector<TSave_Case> runs;
  for (const TSave_Case& c : Cases)
    for (const TTemporary kind : c.Temporaries) {
      runs.push_back(c);
      runs.back().Temporary = kind;
    }
  return runs;
}

void PrintTo(const TSave_Case& Case, std::ostream* Out) { *Out << Case.What; }

void Convert(const TSave_Case& Case, TOutcome& Outcome, const TStalled_Calls* Stall) {
  umask(022);
  if (Case.Temporary == TTemporary::Named && !Refuse_Unnamed_Files()) _exit(80);
  const rlimit limit{Case.File_Size_Limit, Case.File_Size_Limit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(81);
  // A signal that dumps core must not leave a core file in the case's folder.
  const rlimit no_core{0, 0};
  if (setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(81);
  if (Case.Signal_Ignored) signal(Case.Signal, SIG_IGN);
  if (Case.As_Nobody && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(82);
  Case.In_Child();
  if (Stall != nullptr && !Stall->Install_In_Child()) _exit(87);
  Recording_Commands commands;
  commands.Reset_Pyramid();
  int code = 0;
  try {
    commands.Generate_Pyramid(Case.Input);
  } catch (const EInOutError& e) {
    code = e.ErrorCode;
  }
  Outcome = {code, int(commands.Log.size())};
  commands.Free_Pyramid();
}

// The size of a file labelled "N bytes...", or -1.
long long Size_In(const std::string& Content) {
  return Content.find(" bytes") == std::string::npos ? -1 : std::stoll(Content);
}

// Whether After is Expected but for files shorter than there, each ending in
// bytes written: what an interrupted overwrite in place leaves.
bool Cut_Short(const TSnapshot& After, const TSnapshot& Expected) {
  if (After.size() != Expected.size()) return false;
  for (const auto& [name, entry] : After) {
    const auto wanted = Expected.find(name);
    if (wanted == Expected.end()) return false;
    TEntry same_content = entry;
    same_content.Content = wanted->second.Content;
    const bool short_and_written = entry.Content.find("unwritten") == std::string::npos &&
                                   Size_In(entry.Content) < Size_In(wanted->second.Content);
    if (!(entry == wanted->second) && !(same_content == wanted->second && short_and_written))
      return false;
  }
  return true;
}

// A FUSE view (bindfs) of Source at Point while this lives: a file system
// without unnamed files, as NFS, FAT and sshfs are. No view for an empty Source.
struct TFuse_View {
  TFuse_View(const std::string& Source, std::string At) : Point(std::move(At)) {
    if (Source.empty() || mkdir(Point.c_str(), 0755) != 0) return;
    const std::string command = "bindfs '" + Source + "' '" + Point + "' 2>/dev/null";
    Mounted = std::system(command.c_str()) == 0;
  }
  ~TFuse_View() {
    if (Mounted) umount(Point.c_str());
    rmdir(Point.c_str());
  }
  TFuse_View(const TFuse_View&) = delete;
  TFuse_View& operator=(const TFuse_View&) = delete;

  // A file removed while it is open (a killed program's temporary file) is
  // kept by FUSE as .fuse_hidden* in the Source folder, here Folder, until
  // its handles are released, which comes a moment after the program ended.
  static void Wait_For_Releases(int Folder) {
    const std::string path = Descriptor_Path(Folder);
    const auto hidden_left = [&] {
      std::error_code ignored;
      for (const auto& e : std::filesystem::directory_iterator(path, ignored))
        if (e.path().filename().string().rfind(".fuse_hidden", 0) == 0) return true;
      return false;
    };
    for (int i = 0; i < 1000 && hidden_left(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  const std::string Point;
  bool Mounted = false;
};

// Undoes what a case's folder holds beyond files, so that it can be removed:
// the mounts under Top, and append-only and immutable flags.
void Release(const std::string& Top) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::vector<std::string> points;
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    if (point.rfind(Top + "/", 0) == 0) points.push_back(point);
  }
  for (auto point = points.rbegin(); point != points.rend(); ++point)
    umount2(point->c_str(), MNT_DETACH);
  std::vector<std::string> entries = {Top};
  std::error_code ignored;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Top, ignored))
    if (!e.is_symlink()) entries.push_back(e.path());
  for (const std::string& entry : entries) {
    const int fd = open(entry.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL))) {
      flags &= ~(FS_APPEND_FL | FS_IMMUTABLE_FL);
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  }
}

class Saving : public Commands_Test {
protected:
  // Builds the case's folder, converts in it and checks what it holds after.
  // A case the machine cannot give is noted for Skip_Those_Not_Given.
  void Run(const TSave_Case& Case) {
    SCOPED_TRACE(Case.What);
    // Mounts made for a case stay inside this test process.
    static const bool private_mounts =
        geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)private_mounts;
    std::filesystem::permissions(Folder, std::filesystem::perms(0755));
    const std::string top = Path("case");
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
    int work = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < Case.Depth; ++i) {
      const std::string name(200, char('a' + i % 26));
      ASSERT_EQ(mkdirat(work, name.c_str(), 0755), 0);
      const int deeper = openat(work, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(work);
      work = deeper;
    }
    ASSERT_GE(work, 0);
    const int built = Run_In_Child([&] {
      if (fchdir(work) != 0) return 1;
      Case.Build();
      return 0;
    });
    if (built == Unavailable) {
      Not_Given.push_back(std::string(Case.What) + ": needs " + Case.Needs);
      return Clean_Up(top, work);
    }
    ASSERT_EQ(built, 0) << "the case's folder could not be built";
    TSnapshot expected = Snapshot_Of(work);
    const TSnapshot before = expected;
    Case.Change(expected);
    std::optional<TLease_Holder> holder;
    if (!Case.Leased.empty()) {
      holder.emplace(work, Case.Leased, Case.Lease);
      if (!holder->Held) {
        holder->Wait();
        Not_Given.push_back(std::string(Case.What) + ": needs a lease (fcntl F_SETLEASE)");
        return Clean_Up(top, work);
      }
    }

    if (const std::string missing = Case.Signal != 0 ? Stall_Points_Missing() : "";
        !missing.empty()) {
      Not_Given.push_back(std::string(Case.What) + ": needs " + missing);
      return Clean_Up(top, work);
    }
    char path[4096];
    const ssize_t n = readlink(Descriptor_Path(work).c_str(), path, sizeof path);
    const std::string folder(path, std::size_t(std::max<ssize_t>(n, 0)));
    const bool on_fuse = Case.Temporary == TTemporary::On_Fuse;
    const TFuse_View fuse(on_fuse ? folder : "", Path("fuse"));
    if (on_fuse && !fuse.Mounted) {
      Not_Given.push_back(std::string(Case.What) + ": needs bindfs (apt-get install bindfs)");
      return Clean_Up(top, work);
    }
    const int converting = on_fuse ? open(fuse.Point.c_str(), O_RDONLY | O_DIRECTORY) : work;
    std::optional<TStalled_Calls> stall;
    if (Case.Signal != 0) stall.emplace();

    auto* outcome = static_cast<TOutcome*>(
        mmap(nullptr, sizeof(TOutcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *outcome = {};
    const pid_t pid = Start_Child([&] {
      if (fchdir(converting) != 0) return 83;
      Convert(Case, *outcome, stall ? &*stall : nullptr);
      return 0;
    });
    std::atomic<bool> converted{false};
    std::thread truncator;
    if (!Case.Truncated.empty())
      truncator = std::thread([&] {
        const int fd = openat(work, Case.Truncated.c_str(), O_WRONLY | O_CLOEXEC);
        // The last round comes after the conversion's end, so the file ends
        // the same way whichever of them wrote last.
        bool last_round = false;
        while (fd >= 0 && !last_round) {
          last_round = converted;
          if (ftruncate(fd, 0) != 0 || ftruncate(fd, Case.Truncated_Size) != 0) break;
        }
        if (fd >= 0) close(fd);
      });
    int status = 0;
    if (stall) {
      EXPECT_TRUE(stall->Wait_For(pid)) << "the save never wrote";
      kill(pid, Case.Signal);
      stall->Let_Go_Until_End(pid);
    }
    waitpid(pid, &status, 0);
    if (on_fuse) {
      close(converting);
      TFuse_View::Wait_For_Releases(work);
    }
    converted = true;
    if (truncator.joinable()) truncator.join();
    if (holder) {
      EXPECT_EQ(holder->Wait(), 0) << "the lease was not broken and let go";
    }
    if (Case.Signal != 0 && !Case.Signal_Ignored) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == Case.Signal)
          << "the save ended before the signal came";
      const TSnapshot after = Snapshot_Of(work);
      EXPECT_TRUE(after == before || after == expected ||
                  (Case.Left_Short && Cut_Short(after, expected)))
          << "after:" << Text(after) << "\nbefore:" << Text(before)
          << "\nor converted:" << Text(expected);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(outcome->Code, Case.Code);
      EXPECT_EQ(outcome->Lines, Case.Lines);
      const TSnapshot after = Snapshot_Of(work);
      EXPECT_EQ(after, expected) << "after:" << Text(after) << "\nexpected:" << Text(expected);
    }
    munmap(outcome, sizeof(TOutcome));
    Clean_Up(top, work);
  }

  // Skips the test, naming the cases that the machine could not give, once
  // all the others have run.
  void Skip_Those_Not_Given() {
    if (Not_Given.empty()) return;
    std::string list;
    for (const std::string& c : Not_Given) list += "\n  " + c;
    GTEST_SKIP() << "cases this machine cannot give:" << list;
  }

private:
  void Clean_Up(const std::string& Top, int Work) {
    close(Work);
    Release(std::filesystem::canonical(Top));
    std::filesystem::remove_all(Top);
  }

  std::vector<std::string> Not_Given;
};

// The entry a conversion writes anew, as root or as nobody, umask 022.
TEntry New_Pyramid(uid_t Owner = 0) { return {"file", 0644, Owner, Owner, 1, "new", {}}; }

void Becomes_New(TSnapshot& S, const std::string& Name) { S[Name].Content = "new"; }
void Pyramid_Becomes_New(TSnapshot& S) { Becomes_New(S, "FACE.PYR"); }

// The commonest folder: a 2 x 2 layer file and an old pyramid file beside it.
void Layer_And_Old_Pyramid() {
  Put("FACE.002", Layer_002);
  Put("FACE.PYR", Old_Bytes);
}

// A folder "log" that keeps every name it is given (chattr +a), holding a
// layer file and, when With_Pyramid, an old pyramid file.
void Append_Only_Folder(bool With_Pyramid) {
  Make_Folder("log", 0755);
  Put("log/FACE.002", Layer_002);
  if (With_Pyramid) Put("log/FACE.PYR", Old_Bytes);
  Add_Inode_Flags("log", FS_APPEND_FL);
}

const std::string Long_Name = std::string(251, 'n');

// What a user's files meet, one case each: real faults, and the file that
// was there before in every shape it can take.
const std::vector<TSave_Case> Real_Fault_Cases = {
    {.What = "a new pyramid",
     .Build = [] { Put("FACE.002", Layer_002); },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s["FACE.PYR"] = New_Pyramid(); }},
    {.What = "a name of 255 bytes",
     .Build = [] { Put(Long_Name + ".002", Layer_002); },
     .Input = Long_Name + ".002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s[Long_Name + ".PYR"] = New_Pyramid(); }},
    {.What = "a write-protected pyramid of the user's own is refused",
     .Build =
         [] {
           Make_Folder("mine", 0755, Nobody);
           Put("mine/FACE.002", Layer_002);
           Put("mine/FACE.PYR", Old_Bytes, 0444, Nobody);
         },
     .Input = "mine/FACE.002",
     .Code = 5,
     .Lines = 13,
     .As_Nobody = true},
    {.What = "a write-protected pyramid of root's in a folder of the user's is refused",
     .Build =
         [] {
           Make_Folder("mine", 0755, Nobody);
           Put("mine/FACE.002", Layer_002);
           Put("mine/FACE.PYR", Old_Bytes, 0444);
         },
     .Input = "mine/FACE.002",
     .Code = 5,
     .Lines = 13,
     .As_Nobody = true},
    {.What = "a folder the user may not write, holding a pyramid the user may write: in place",
     .Build =
         [] {
           Make_Folder("ro", 0755);
           Put("ro/FACE.002", Layer_002);
           Put("ro/FACE.PYR", Old_Bytes, 0644, Nobody);
           chmod("ro", 0555);
         },
     .Input = "ro/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "ro/FACE.PYR"); },
     .As_Nobody = true},
    {.What = "another user's pyramid writable by all, in a folder of the user's: in place, "
             "never a new file of the user's with that mode",
     .Build =
         [] {
           Make_Folder("mine", 0755, Nobody);
           Put("mine/FACE.002", Layer_002);
           Put("mine/FACE.PYR", Old_Bytes, 0666);
         },
     .Input = "mine/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "mine/FACE.PYR"); },
     .As_Nobody = true},
    {.What = "a sticky folder holding another user's writable pyramid: in place",
     .Build =
         [] {
           Make_Folder("shared", 01777);
           Put("shared/FACE.002", Layer_002);
           Put("shared/FACE.PYR", Old_Bytes, 0666);
         },
     .Input = "shared/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "shared/FACE.PYR"); },
     .As_Nobody = true},
    {.What = "a user's pyramid converted by root keeps its owner, permission bits, attributes "
             "and access list, and loses its set-user-ID, set-group-ID and sticky bits",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", Old_Bytes, 07640, Nobody);
           Attribute("FACE.PYR", "user.origin", "scanner 7");
           Attribute("FACE.PYR", "system.posix_acl_access", Access_List());
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           Becomes_New(s, "FACE.PYR");
           s["FACE.PYR"].Mode = 0664;  // the access list's mask stands for the group bits
         }},
    {.What = "set-user-ID bits are not copied",
     .Build =
         [] {
           Put("SUID.002", Layer_002);
           Put("SUID.PYR", Old_Bytes, 06777, Nobody);
         },
     .Input = "SUID.002",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           Becomes_New(s, "SUID.PYR");
           s["SUID.PYR"].Mode = 0777;
         }},
    {.What = "a pyramid with a second hard link is written in place",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", Old_Bytes);
           if (link("FACE.PYR", "copy.PYR") != 0) _exit(96);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           Becomes_New(s, "FACE.PYR");
           Becomes_New(s, "copy.PYR");
         }},
    {.What = "a shorter pyramid over a longer one with a second hard link: written in place, "
             "no old tail left",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", std::vector<char>(21, 7));
           if (link("FACE.PYR", "copy.PYR") != 0) _exit(96);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           Becomes_New(s, "FACE.PYR");
           Becomes_New(s, "copy.PYR");
         }},
    {.What = "a link to a pyramid in another folder: that file is replaced, the link stays",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Make_Folder("other", 0755);
           Put("other/real.PYR", Old_Bytes, 0640, Nobody);
           Link("other/real.PYR", "FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "other/real.PYR"); }},
    {.What = "a dangling link makes the file it names",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Link("missing.PYR", "FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s["missing.PYR"] = New_Pyramid(); }},
    {.What = "a link to itself is an invalid file name",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Link("FACE.PYR", "FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 3,
     .Lines = 13},
    {.What = "a socket as the pyramid is refused",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Socket("FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 5,
     .Lines = 13},
    {.What = "a socket as the layer is refused",
     .Build = [] { Socket("FACE.002"); },
     .Input = "FACE.002",
     .Code = 5,
     .Lines = 10},
    {.What = "a terminal as the layer is refused",
     .Build = [] { Link("/dev/tty", "FACE.002"); },
     .Input = "FACE.002",
     .Code = 5,
     .Lines = 10},
    {.What = "past the file-size limit, the disk is full and the old file whole",
     .Build =
         [] {
           Sparse("FACE.1K", 1048576);
           Put("FACE.PYR", Old_Bytes);
         },
     .Input = "FACE.1K",
     .Code = 101,
     .Lines = 14,
     .File_Size_Limit = 1000000,
     .Temporaries = {TTemporary::Unnamed, TTemporary::Named}},
    {.What = "another user's private pyramid is replaced",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", Old_Bytes, 0600, Nobody);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "FACE.PYR"); },
     .Temporaries = {TTemporary::Named, TTemporary::On_Fuse}},
    {.What = "a relative link in a folder whose path is longer than PATH_MAX",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("real.PYR", Old_Bytes);
           Link("real.PYR", "FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "real.PYR"); },
     .Depth = 22},
    {.What = "an append-only folder is written in place: a temporary file's name could not go",
     .Build = [] { Append_Only_Folder(true); },
     .Input = "log/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "log/FACE.PYR"); },
     .Temporaries = {TTemporary::Unnamed, TTemporary::Named},
     .Needs = "inode flags (chattr +a)"},
    {.What = "an append-only folder that the user may not read is still known as one",
     .Build =
         [] {
           Make_Folder("hidden", 0733);
           Put("hidden/FACE.002", Layer_002);
           Put("hidden/FACE.PYR", Old_Bytes, 0644, Nobody);
           Add_Inode_Flags("hidden", FS_APPEND_FL);
         },
     .Input = "hidden/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "hidden/FACE.PYR"); },
     .As_Nobody = true,
     .Needs = "inode flags (chattr +a)"},
    {.What = "a new pyramid in an append-only folder gets its own name at once",
     .Build = [] { Append_Only_Folder(false); },
     .Input = "log/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s["log/FACE.PYR"] = New_Pyramid(); },
     .Needs = "inode flags (chattr +a)"},
    {.What = "a rename refused in the end: the bytes go over the old file in place",
     .Build = Layer_And_Old_Pyramid,
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = Pyramid_Becomes_New,
     .In_Child =
         [] {
           Fail({__NR_rename, __NR_renameat, __NR_renameat2}, EBUSY);
         }},
    {.What = "a file mounted over the pyramid's name (a bind mount) is written in place",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Make_Folder("volume", 0755);
           Put("volume/real.PYR", Old_Bytes);
           Put("FACE.PYR", {});
           Bind("volume/real.PYR", "FACE.PYR");
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           Becomes_New(s, "FACE.PYR");
           Becomes_New(s, "volume/real.PYR");
         },
     .Needs = "root, to bind-mount a file"},
    {.What = "a read lease on the pyramid is broken and waited for",
     .Build = Layer_And_Old_Pyramid,
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = Pyramid_Becomes_New,
     .Leased = "FACE.PYR",
     .Lease = F_RDLCK},
    {.What = "a write lease on the layer file is broken and waited for",
     .Build = [] { Put("FACE.002", Layer_002); },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s["FACE.PYR"] = New_Pyramid(); },
     .Leased = "FACE.002",
     .Lease = F_WRLCK},
    {.What = "another process truncating a pyramid written in place cannot end the save",
     .Build =
         [] {
           Sparse("FACE.4K", 16777216);
           Put("FACE.PYR", Old_Bytes);
           if (link("FACE.PYR", "copy.PYR") != 0) _exit(96);
         },
     .Input = "FACE.4K",
     .Code = 0,
     .Lines = 15,
     .Change =
         [](TSnapshot& s) {
           s["FACE.PYR"].Content = s["copy.PYR"].Content = "22369621 bytes, its end unwritten";
         },
     .Truncated = "FACE.PYR",
     .Truncated_Size = 22369621},
    {.What = "the inode flags that the owner set (chattr +d +A +S) are kept",
     .Build =
         [] {
           Layer_And_Old_Pyramid();
           Add_Inode_Flags("FACE.PYR", FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = Pyramid_Becomes_New,
     .Needs = "inode flags (chattr +d +A +S)"},
    {.What = "a user's own pyramid marked not to be dumped (chattr +d), converted by that user, "
             "keeps the mark",
     .Build =
         [] {
           Make_Folder("mine", 0755, Nobody);
           Put("mine/FACE.002", Layer_002);
           Put("mine/FACE.PYR", Old_Bytes, 0644, Nobody);
           Add_Inode_Flags("mine/FACE.PYR", FS_NODUMP_FL);
         },
     .Input = "mine/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "mine/FACE.PYR"); },
     .As_Nobody = true,
     .Needs = "inode flags (chattr +d)"},
    {.What = "an attribute the user may not read (a file of mode 0200) is kept in place",
     .Build =
         [] {
           Make_Folder("mine", 0755, Nobody);
           Put("mine/FACE.002", Layer_002);
           Put("mine/FACE.PYR", Old_Bytes, 0200, Nobody);
           Attribute("mine/FACE.PYR", "user.origin", "scanner 7");
         },
     .Input = "mine/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "mine/FACE.PYR"); },
     .As_Nobody = true},
    {.What = "a pyramid of root's in another group (users) keeps its group",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", Old_Bytes, 0664);
           Owned_By("FACE.PYR", 0, 100);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "FACE.PYR"); }},
    {.What = "a pyramid without the flag its folder gives new files (chattr +d) stays without it",
     .Build =
         [] {
           Make_Folder("nodump", 0755);
           Put("nodump/FACE.002", Layer_002);
           Put("nodump/FACE.PYR", Old_Bytes);
           Add_Inode_Flags("nodump", FS_NODUMP_FL);
         },
     .Input = "nodump/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "nodump/FACE.PYR"); },
     .Needs = "inode flags (chattr +d on a folder)"},
    {.What = "a pyramid whose user and group differ (nobody:root) keeps both",
     .Build =
         [] {
           Put("FACE.002", Layer_002);
           Put("FACE.PYR", Old_Bytes, 0640);
           Owned_By("FACE.PYR", Nobody, 0);
         },
     .Input = "FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "FACE.PYR"); }},
    {.What = "in a folder with a default access list, the new file has the old one's "
             "attributes and no others",
     .Build =
         [] {
           Make_Folder("acl", 0755);
           Attribute("acl", "system.posix_acl_default", Access_List());
           Put("acl/FACE.002", Layer_002);
           Put("acl/FACE.PYR", Old_Bytes);
           if (removexattr("acl/FACE.PYR", "system.posix_acl_access") != 0) _exit(97);
         },
     .Input = "acl/FACE.002",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { Becomes_New(s, "acl/FACE.PYR"); }},
    {.What = "a link into another folder under a file-size limit: that file is replaced, so "
             "it stays whole",
     .Build =
         [] {
           Sparse("FACE.1K", 1048576);
           Make_Folder("other", 0755);
           Put("other/real.PYR", Old_Bytes);
           Link("other/real.PYR", "FACE.PYR");
         },
     .Input = "FACE.1K",
     .Code = 101,
     .Lines = 14,
     .File_Size_Limit = 1000000},
    {.What = "pinned to one core, a large pyramid gets the one plain write (no pwrite)",
     .Build =
         [] {
           Sparse("FACE.4K", 16777216);
           Put("FACE.PYR", Old_Bytes);
         },
     .Input = "FACE.4K",
     .Code = 0,
     .Lines = 15,
     .Change = [](TSnapshot& s) { s["FACE.PYR"].Content = "22369621 bytes"; },
     .In_Child =
         [] {
           Pin_To_One_Core();
           Fail({__NR_pwrite64}, EIO);
         }},
    // With only standard input, output and error open before, the new file
    // is the save's fourth descriptor (after the old file, its folder and
    // the path handle): 6.
    {.What = "a close of the new file that reports EIO (as NFS and FUSE may): an error, and the "
             "old file whole",
     .Build = Layer_And_Old_Pyramid,
     .Input = "FACE.002",
     .Code = 1000 + EIO,
     .Lines = 13,
     .In_Child =
         [] {
           Leave_Descriptors(8);
           if (!Fail_Close_Of(6, EIO)) _exit(86);
         }},
    {.What = "a reservation of room that fails with EIO: an error, and the old file whole",
     .Build = Layer_And_Old_Pyramid,
     .Input = "FACE.002",
     .Code = 1000 + EIO,
     .Lines = 14,
     .In_Child = [] { Fail({__NR_fallocate}, EIO); }},
};

// A case's name in the test's name: the words of What, each capitalised.
std::string Case_Name(const testing::TestParamInfo<TSave_Case>& Info) {
  std::string name;
  bool word_start = true;
  const char* kind = Info.param.Temporary == TTemporary::Named     ? " with a named temporary file"
                     : Info.param.Temporary == TTemporary::On_Fuse ? " on FUSE (bindfs)"
                                                                   : "";
  for (const char c : std::string(Info.param.What) + kind) {
    if (c == '\'') continue;  // "the user's" is one word
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      word_start = true;
      continue;
    }
    name += word_start ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    word_start = false;
  }
  return name;
}

class Saving_Case : public Saving, public testing::WithParamInterface<TSave_Case> {};

TEST_P(Saving_Case, LeavesTheFolderAsExpected) {
  Run(GetParam());
  Skip_Those_Not_Given();
}

INSTANTIATE_TEST_SUITE_P(RealFaults, Saving_Case,
                         testing::ValuesIn(Each_Temporary(Real_Fault_Cases)), Case_Name);

// Running out of descriptors while the replace is prepared is an error with
// the old file whole, never a quiet change to writing in place.
TEST_F(Saving, TooFewDescriptorsAreAnErrorNotAnotherWayOfWriting) {
  if (Sanitized) GTEST_SKIP() << Sanitizer_Needs_Descriptors;
  Run({.What = "one descriptor to spare",
       .Build = Layer_And_Old_Pyramid,
       .Input = "FACE.002",
       .Code = 4,
       .Lines = 13,
       .In_Child = [] { Leave_Descriptors(1); }});
}

// Sets a kernel setting for as long as this lives.
class TKernel_Setting {
public:
  TKernel_Setting(const std::string& Path, const std::string& Value) : Path(Path) {
    std::ifstream(Path) >> Previous;
    Set = !Previous.empty() && std::ofstream(Path) << Value;
  }
  ~TKernel_Setting() {
    if (Set) std::ofstream(Path) << Previous;
  }
  TKernel_Setting(const TKernel_Setting&) = delete;
  TKernel_Setting& operator=(const TKernel_Setting&) = delete;

  bool Set = false;

private:
  std::string Path, Previous;
};

// A link planted by another user in a shared sticky folder is the kernel's to
// refuse, which it does only on an open that follows it.
TEST_F(Saving, APlantedLinkIsRefusedByTheKernelsLinkPolicy) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can turn fs.protected_symlinks on for the test";
  const TKernel_Setting policy("/proc/sys/fs/protected_symlinks", "1");
  if (!policy.Set) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  Run({.What = "a link planted by nobody to a private file of root's",
       .Build =
           [] {
             Make_Folder("private", 0700);
             Put("private/secret", Old_Bytes, 0600);
             Make_Folder("shared", 01777);
             Put("shared/FACE.002", Layer_002);
             Link("../private/secret", "shared/FACE.PYR", Nobody);
           },
       .Input = "shared/FACE.002",
       .Code = 5,
       .Lines = 13});
}

// The folder of a case that writes an 87381-byte pyramid, and what it holds converted.
void Small_Pyramid_Case() {
  Sparse("FACE.256", 65536);
  Put("FACE.PYR", Old_Bytes);
}
void Small_Pyramid_Converted(TSnapshot& S) { S["FACE.PYR"].Content = "87381 bytes"; }

// Signalled while the save stalls in its first write, the program leaves the
// folder as it was, or holding the new pyramid, and nothing else.
std::vector<TSave_Case> Interrupted_Cases() {
  std::vector<TSave_Case> cases = {
      {.What = "SIGKILL",
       .Build = Small_Pyramid_Case,
       .Input = "FACE.256",
       .Change = Small_Pyramid_Converted,
       .Signal = SIGKILL},
      {.What = "SIGINT",
       .Build = Small_Pyramid_Case,
       .Input = "FACE.256",
       .Change = Small_Pyramid_Converted,
       .Temporaries = {TTemporary::Named},
       .Signal = SIGINT},
      {.What = "SIGTERM",
       .Build = Small_Pyramid_Case,
       .Input = "FACE.256",
       .Change = Small_Pyramid_Converted,
       .Temporaries = {TTemporary::Named},
       .Signal = SIGTERM},
      {.What = "SIGTERM while written in place: the pyramid is left short, not whole-sized",
       .Build =
           [] {
             Small_Pyramid_Case();
             if (link("FACE.PYR", "copy.PYR") != 0) _exit(96);
           },
       .Input = "FACE.256",
       .Change =
           [](TSnapshot& s) {
             Small_Pyramid_Converted(s);
             s["copy.PYR"].Content = s["FACE.PYR"].Content;
           },
       .Signal = SIGTERM,
       .Left_Short = true},
      {.What = "SIGTERM ignored by the program: the save goes on to its end",
       .Build = Small_Pyramid_Case,
       .Input = "FACE.256",
       .Lines = 15,
       .Change = Small_Pyramid_Converted,
       .Temporaries = {TTemporary::Named},
       .Signal = SIGTERM,
       .Signal_Ignored = true},
      {.What = "SIGHUP ignored as nohup ignores it: the save goes on to its end",
       .Build = Small_Pyramid_Case,
       .Input = "FACE.256",
       .Lines = 15,
       .Change = Small_Pyramid_Converted,
       .Temporaries = {TTemporary::Named},
       .Signal = SIGHUP,
       .Signal_Ignored = true},
  };
  // Each signal whose default action ends the program (beyond SIGINT and
  // SIGTERM above) removes the named temporary file before it ends it.
  const std::pair<int, const char*> ending[] = {
      {SIGABRT, "SIGABRT"},   {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},   {SIGRTMIN, "SIGRTMIN"},
      {SIGRTMAX, "SIGRTMAX"}, {SIGBUS, "SIGBUS"},   {SIGSEGV, "SIGSEGV"},
  };
  for (const auto& [signal, name] : ending)
    cases.push_back({.What = name,
                     .Build =
                         [signal = signal] {
                           Needs_Default_Action(signal);
                           Small_Pyramid_Case();
                         },
                     .Input = "FACE.256",
                     .Change = Small_Pyramid_Converted,
                     .Temporaries = signal == SIGABRT
                                        ? std::vector{TTemporary::Named, TTemporary::On_Fuse}
                                        : std::vector{TTemporary::Named},
                     .Signal = signal,
                     .Needs = "the signal at its default action (a sanitizer handles it)"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Interrupted, Saving_Case,
                         testing::ValuesIn(Each_Temporary(Interrupted_Cases())), Case_Name);

}  // namespace
