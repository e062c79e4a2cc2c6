// Several files and folders saved as one (TSave_Folder): the old ones are
// replaced only by a commit, a failed commit puts them back, and the
// temporary folder never stays; also where rename takes no flags.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CheckedNames.h"
#include "ChildProcess.h"
#include "PrivateRuntime.h"
#include "Sanitizers.h"
#include "SaveFolder.h"
#include "StalledCalls.h"
#include "SyscallFilters.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Every entry under Folder, by its relative path: a file's bytes, or "/".
std::map<std::string, std::string> Tree_Of(const fs::path& Folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(Folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    tree[fs::relative(entry.path(), Folder).string()] =
        entry.is_directory()
            ? "/"
            : std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  return tree;
}

void Write(const fs::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary) << Bytes;
}

class Save_Folder : public testing::Test {
protected:
  // The old set: a folder with a file in a subfolder, a file, and a
  // bystander that no save names.
  void SetUp() override {
    fs::create_directories(Temp / "images/old-level");
    Write(Temp / "images/old-level/tile", "old tile");
    Write(Temp / "image.txt", "old descriptor");
    Write(Temp / "bystander", "untouched");
    Old = Tree_Of(Temp.Path);
  }
  // A new set, its files' bytes beginning with Label, written into Save and
  // not yet committed.
  static void Write_New(const TSave_Folder& Save, const std::string& Label = "new") {
    Save.Make_Folder("images");
    Save.Make_Folder("images/level");
    for (const auto& [name, bytes] : New_Set(Label))
      if (bytes != "/" && name != "bystander")
        Save.Write_File(name, bytes.data(), std::int64_t(bytes.size()));
  }
  // The folder with that set committed.
  static std::map<std::string, std::string> New_Set(const std::string& Label) {
    return {{"images", "/"},
            {"images/level", "/"},
            {"images/level/tile", Label + " tile"},
            {"image.txt", Label + " descriptor"},
            {"page", Label + " page"},
            {"bystander", "untouched"}};
  }
  const std::map<std::string, std::string> New = New_Set("new");

  // Writes the set Label into the folder and commits it.
  void Save_New(const std::string& Label = "new") const {
    TSave_Folder save(Temp.Path);
    Write_New(save, Label);
    save.Commit(Checked_Now(Temp.Path, {"images", "image.txt", "page"}));
  }
  // The exit status of a child that writes a new set and is killed (SIGKILL)
  // before its commit.
  int Kill_Before_Commit() const {
    return Run_In_Child([&] {
      TSave_Folder save(Temp.Path);
      Write_New(save, "killed");
      raise(SIGKILL);
      return 0;
    });
  }

  // Starts a save of the set "first" in a child, held between its writes and
  // its commit until Let_First_Go; true once it is held there.
  bool Hold_First_Save() {
    if (pipe(Ready) != 0 || pipe(Go) != 0) return false;
    First = Start_Child([&] {
      TSave_Folder save(Temp.Path);
      Write_New(save, "first");
      char c = 'r';
      if (write(Ready[1], &c, 1) != 1 || read(Go[0], &c, 1) != 1) return 2;
      save.Commit(Checked_Now(Temp.Path, {"images", "image.txt", "page"}));
      return 0;
    });
    char c = 0;
    return read(Ready[0], &c, 1) == 1;
  }
  // Lets the held save commit; its exit status.
  int Let_First_Go() {
    const char c = 'g';
    return write(Go[1], &c, 1) == 1 ? Wait_For_Child(First) : -1;
  }
  ~Save_Folder() override {
    for (const int fd : {Ready[0], Ready[1], Go[0], Go[1]})
      if (fd >= 0) close(fd);
  }

  const TPrivate_Runtime Runtime;
  const TTemp_Folder Temp{"orvane-save-folder"};
  std::map<std::string, std::string> Old;

private:
  int Ready[2] = {-1, -1};
  int Go[2] = {-1, -1};
  pid_t First = -1;
};

TEST_F(Save_Folder, ACommitReplacesFilesAndFoldersWholeAndLeavesNothingElse) {
  {
    TSave_Folder save(Temp.Path);
    Write_New(save);
    // The new set and the run's marker.
    EXPECT_EQ(Tree_Of(Temp.Path).size(), Old.size() + 7) << "the new set is not beside the old";
    save.Commit(Checked_Now(Temp.Path, {"images", "image.txt", "page"}));
  }
  EXPECT_EQ(Tree_Of(Temp.Path), New);
}

TEST_F(Save_Folder, WithoutACommitTheOldSetStays) {
  {
    TSave_Folder save(Temp.Path);
    Write_New(save);
  }
  EXPECT_EQ(Tree_Of(Temp.Path), Old);
}

// The second name was never written: its step fails, and the first name's
// step is undone before the error goes on.
TEST_F(Save_Folder, AFailedCommitPutsTheOldSetBack) {
  {
    TSave_Folder save(Temp.Path);
    Write_New(save);
    try {
      save.Commit(Checked_Now(Temp.Path, {"images", "missing", "page"}));
      ADD_FAILURE() << "the commit of a name never written did not fail";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, File_Not_Found);
    }
  }
  EXPECT_EQ(Tree_Of(Temp.Path), Old);
}

TEST_F(Save_Folder, WhereRenameTakesNoFlagsTheOldSetIsStillReplacedWhole) {
  const int status = Run_In_Child([&] {
    if (!Refuse_Rename_Flags()) return 2;
    const std::string bystander = (Temp / "bystander").string();
    if (renameat2(AT_FDCWD, bystander.c_str(), AT_FDCWD, bystander.c_str(), RENAME_NOREPLACE) ==
            0 ||
        errno != EINVAL)
      return 3;  // the filter is not in force
    Save_New();
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Tree_Of(Temp.Path), New);
}

// Whether the folder holds a temporary folder of a save.
bool Hidden_Left(const fs::path& Folder) {
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().rfind(".orvane-", 0) == 0) return true;
  return false;
}

// With this many descriptors to spare the save fails somewhere (or not at
// all), and whatever it made is gone.
class Save_Folder_Short : public Save_Folder, public testing::WithParamInterface<int> {};

TEST_P(Save_Folder_Short, OfDescriptorsLeavesTheOldSetOrTheNewAndNothingHidden) {
  if (Sanitized) GTEST_SKIP() << Sanitizer_Needs_Descriptors;
  const int status = Run_In_Child([&] {
    const rlimit limit{rlim_t(3 + GetParam()), rlim_t(3 + GetParam())};
    if (close_range(3, ~0u, 0) != 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    try {
      Save_New();
    } catch (const EInOutError& error) {
      return error.ErrorCode == Too_Many_Open_Files ? 0 : 3;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  const auto tree = Tree_Of(Temp.Path);
  EXPECT_TRUE(tree == Old || tree == New);
  EXPECT_FALSE(Hidden_Left(Temp.Path));
}

INSTANTIATE_TEST_SUITE_P(Spare, Save_Folder_Short, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& Info) {
                           return std::to_string(Info.param) + "Descriptors";
                         });

// Whether Pid waits for a lock: a line "N: -> FLOCK ADVISORY WRITE PID ..."
// of /proc/locks.
bool Waits_For_Lock(pid_t Pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, access;
    pid_t pid = 0;
    fields >> number >> arrow >> kind >> advisory >> access >> pid;
    if (arrow == "->" && pid == Pid) return true;
  }
  return false;
}

// Two runs into one folder, the first held between its writes and its
// commit: the second waits for it, so the folder never holds a mix of both.
TEST_F(Save_Folder, ASecondSaveIntoTheFolderWaitsForTheFirstToEnd) {
  ASSERT_TRUE(Hold_First_Save());
  const pid_t second = Start_Child([&] {
    Save_New("second");
    return 0;
  });
  bool waits = false, ended = false;
  int status = 0;
  for (int i = 0; i < 10000 && !waits && !ended; ++i) {
    waits = Waits_For_Lock(second);
    ended = waitpid(second, &status, WNOHANG) == second;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(waits) << (ended ? "the second save ran while the first was under way"
                               : "the second save neither waited nor ended");
  EXPECT_EQ(Let_First_Go(), 0);
  if (!ended) {
    EXPECT_EQ(Wait_For_Child(second), 0);
  }
  EXPECT_EQ(Tree_Of(Temp.Path), New_Set("second"));
}

// A save killed (SIGKILL) leaves its temporary folder; the next save into
// the folder removes it, and nothing that is not such a folder.
TEST_F(Save_Folder, WhatAKilledSaveLeftIsRemovedByTheNextAndNothingElse) {
  EXPECT_EQ(Kill_Before_Commit(), 128 + SIGKILL);
  ASSERT_TRUE(Hidden_Left(Temp.Path));
  // Alike but not a save's temporary folder: a file save's temporary file
  // (one of the folder's mode, too), a folder of another mode, of another
  // name, of another user, and a user's own private folder of such a name,
  // which no run marked as its own.
  Write(Temp / ".orvane-File01", "a file save's");
  Write(Temp / ".orvane-AbCdEf", "a file of mode 0700");
  fs::permissions(Temp / ".orvane-AbCdEf", fs::perms(0700));
  fs::create_directory(Temp / ".orvane-Open01");
  fs::permissions(Temp / ".orvane-Open01", fs::perms(0755));
  fs::create_directory(Temp / ".orvane-long001");
  fs::permissions(Temp / ".orvane-long001", fs::perms(0700));
  fs::create_directory(Temp / ".orvane-x1y2z3");
  Write(Temp / ".orvane-x1y2z3/diary.txt", "private");
  fs::permissions(Temp / ".orvane-x1y2z3", fs::perms(0700));
  const bool as_root = geteuid() == 0;
  if (as_root) {
    fs::create_directory(Temp / ".orvane-Other1");
    fs::permissions(Temp / ".orvane-Other1", fs::perms(0700));
    ASSERT_EQ(chown((Temp / ".orvane-Other1").c_str(), 65534, 65534), 0);
  }
  Save_New();
  auto expected = New;
  expected[".orvane-File01"] = "a file save's";
  expected[".orvane-AbCdEf"] = "a file of mode 0700";
  expected[".orvane-Open01"] = expected[".orvane-long001"] = expected[".orvane-x1y2z3"] = "/";
  expected[".orvane-x1y2z3/diary.txt"] = "private";
  if (as_root) expected[".orvane-Other1"] = "/";
  EXPECT_EQ(Tree_Of(Temp.Path), expected);
}

// In a set-group-ID folder the temporary folder takes that bit too (mode
// 2700): what a killed save left there is still known as its own.
TEST_F(Save_Folder, WhatAKilledSaveLeftInASetGroupIdFolderIsRemovedByTheNext) {
  ASSERT_EQ(chmod(Temp.Path.c_str(), 02755), 0);
  EXPECT_EQ(Kill_Before_Commit(), 128 + SIGKILL);
  ASSERT_TRUE(Hidden_Left(Temp.Path));
  Save_New();
  EXPECT_EQ(Tree_Of(Temp.Path), New);
}

// The temporary folder's name in Folder.
std::string Hidden_Name(const fs::path& Folder) {
  for (const auto& entry : fs::directory_iterator(Folder))
    if (entry.path().filename().string().rfind(".orvane-", 0) == 0)
      return entry.path().filename().string();
  return {};
}

// Another user who may rename in the folder moves the temporary folder aside
// while it is removed, at each of its first removals in turn, and puts a link
// to a folder of the user's in its place: the removal never follows it.
class Save_Folder_Removal : public Save_Folder, public testing::WithParamInterface<int> {};

TEST_P(Save_Folder_Removal, NeverFollowsALinkPutInThePlaceOfTheTemporaryFolder) {
  if (const std::string missing = Stall_Points_Missing(); !missing.empty()) GTEST_SKIP() << missing;
  fs::create_directories(Temp / "victim/images/level");
  for (const char* name : {"victim/images/level/tile", "victim/image.txt", "victim/page"})
    Write(Temp / name, "the user's");
  const auto expected = Tree_Of(Temp.Path);
  TStalled_Calls stall({__NR_unlinkat});
  const pid_t child = Start_Child([&] {
    TSave_Folder save(Temp.Path);
    Write_New(save);
    return stall.Install_In_Child() ? 0 : 2;  // then removed, uncommitted
  });
  const bool stalled = stall.Wait_For(child, GetParam());
  if (stalled) {
    const std::string hidden = Hidden_Name(Temp.Path);
    ASSERT_FALSE(hidden.empty());
    fs::rename(Temp / hidden, Temp / "moved");
    fs::create_directory_symlink("victim", Temp / hidden);
  }
  stall.Let_Go_Until_End(child);
  EXPECT_EQ(Wait_For_Child(child), 0);
  ASSERT_TRUE(stalled) << "fewer removals than " << GetParam();
  auto after = Tree_Of(Temp.Path);
  std::erase_if(after, [](const auto& entry) {
    return entry.first.rfind("moved", 0) == 0 || entry.first.rfind(".orvane-", 0) == 0;
  });
  EXPECT_EQ(after, expected) << "the removal went through the link";
}

INSTANTIATE_TEST_SUITE_P(AtRemoval, Save_Folder_Removal, testing::Range(1, 7),
                         [](const testing::TestParamInfo<int>& Info) {
                           return "Number" + std::to_string(Info.param);
                         });

// Another user swaps a private folder into the place of the old one just
// before the commit's exchange: the commit puts it back untouched and ends
// as "replaced meanwhile".
TEST_F(Save_Folder, ACommitReplacesOnlyTheEntryThatWasChecked) {
  if (const std::string missing = Stall_Points_Missing(); !missing.empty()) GTEST_SKIP() << missing;
  fs::create_directory(Temp / "private");
  Write(Temp / "private/secret", "mine");
  TStalled_Calls stall({__NR_renameat2});
  const pid_t child = Start_Child([&] {
    TSave_Folder save(Temp.Path);
    Write_New(save);
    const auto checked = Checked_Now(Temp.Path, {"images", "image.txt", "page"});
    if (!stall.Install_In_Child()) return 2;
    try {
      save.Commit(checked);
    } catch (const EInOutError& error) {
      return Io_Error_Report(error) == "File access denied (replaced meanwhile)" ? 0 : 3;
    }
    return 4;
  });
  ASSERT_TRUE(stall.Wait_For(child));
  ASSERT_EQ(renameat2(AT_FDCWD, (Temp / "images").c_str(), AT_FDCWD, (Temp / "private").c_str(),
                      RENAME_EXCHANGE),
            0);
  auto swapped = Tree_Of(Temp.Path);
  std::erase_if(swapped, [](const auto& entry) { return entry.first.rfind(".orvane-", 0) == 0; });
  stall.Let_Go_Until_End(child);
  EXPECT_EQ(Wait_For_Child(child), 0);
  EXPECT_EQ(Tree_Of(Temp.Path), swapped);
}

// Where rename cannot swap, a save killed between moving the old entry aside
// and giving its name to the new one leaves the old entry only in its
// temporary folder: the next save into the folder, about other names, gives
// it its name back.
TEST_F(Save_Folder, WhereRenameCannotSwapAKillBetweenTheRenamesLosesNothing) {
  if (const std::string missing = Stall_Points_Missing(); !missing.empty()) GTEST_SKIP() << missing;
  TStalled_Calls stall({__NR_rename, __NR_renameat, __NR_renameat2});
  const pid_t child = Start_Child([&] {
    if (!Refuse_Rename_Flags()) return 2;
    TSave_Folder save(Temp.Path);
    Write_New(save, "killed");
    const auto checked = Checked_Now(Temp.Path, {"images", "image.txt", "page"});
    if (!stall.Install_In_Child()) return 2;
    save.Commit(checked);
    return 0;
  });
  ASSERT_TRUE(stall.Wait_For(child, 2));  // the old images are aside, the new not yet in place
  kill(child, SIGKILL);
  stall.Let_Go_Until_End(child);
  EXPECT_EQ(Wait_For_Child(child), 128 + SIGKILL);
  ASSERT_FALSE(fs::exists(Temp / "images"));
  {
    TSave_Folder save(Temp.Path);
    save.Write_File("page", "new page", 8);
    save.Commit(Checked_Now(Temp.Path, {"page"}));
  }
  auto expected = Old;
  expected["page"] = "new page";
  EXPECT_EQ(Tree_Of(Temp.Path), expected);
}

// Where locking is not supported (flock gives ENOLCK, as on NFS without its
// lock daemon) nothing is removed: not a save under way, nor what a killed
// one left.
TEST_F(Save_Folder, WithoutLocksNoLeftoverIsRemoved) {
  ASSERT_TRUE(Hold_First_Save());
  EXPECT_EQ(Run_In_Child([&] {
              if (!Fail_Calls({__NR_flock}, ENOLCK)) return 2;
              TSave_Folder save(Temp.Path);
              raise(SIGKILL);
              return 0;
            }),
            128 + SIGKILL);
  EXPECT_EQ(Run_In_Child([&] {
              if (!Fail_Calls({__NR_flock}, ENOLCK)) return 2;
              TSave_Folder save(Temp.Path);
              save.Write_File("note", "second", 6);
              save.Commit(Checked_Now(Temp.Path, {"note"}));
              return 0;
            }),
            0);
  int hidden = 0;
  for (const auto& entry : fs::directory_iterator(Temp.Path))
    hidden += entry.path().filename().string().rfind(".orvane-", 0) == 0;
  EXPECT_EQ(hidden, 2) << "the save under way and the killed one's folder";
  EXPECT_EQ(Let_First_Go(), 0) << "the save under way lost its folder";
}

// A lock that any reader of the folder may take (flock on the folder itself)
// holds no save waiting.
TEST_F(Save_Folder, AReadersLockOnTheFolderHoldsNoSaveWaiting) {
  const int folder = open(Temp.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(folder, LOCK_SH), 0);
  const pid_t child = Start_Child([&] {
    close(folder);  // the reader's lock is the test's alone
    Save_New();
    return 0;
  });
  bool waits = false, ended = false;
  for (int i = 0; i < 10000 && !waits && !ended; ++i) {
    waits = Waits_For_Lock(child);
    ended = Child_Ended(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(waits) << "the save waits for a reader's lock";
  close(folder);
  EXPECT_EQ(Wait_For_Child(child), 0);
  EXPECT_EQ(Tree_Of(Temp.Path), New);
}

// A second save waits for the first and says so once on standard error; a
// signal that does not ask to stop only interrupts the wait, which goes on.
TEST_F(Save_Folder, ASecondSaveSaysOnceThatItWaitsAndOutlastsAnInterruption) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  ASSERT_TRUE(Hold_First_Save());
  const pid_t second = Start_Child([&] {
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};  // no SA_RESTART: the wait is interrupted
    if (sigaction(SIGUSR1, &interrupt, nullptr) != 0 || dup2(err[1], 2) != 2) return 2;
    Save_New("second");
    return 0;
  });
  close(err[1]);
  // Interrupted twice, each time once it waits again.
  for (int interruptions = 0; interruptions < 3 && !Child_Ended(second);) {
    if (Waits_For_Lock(second) && interruptions++ < 2) kill(second, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Let_First_Go(), 0);
  EXPECT_EQ(Wait_For_Child(second), 0);
  std::string said;
  for (char b; read(err[0], &b, 1) == 1;) said += b;
  EXPECT_EQ(said, "platform_tests: waiting for another save into " + Temp.Path.string() + "\n");
  close(err[0]);
  EXPECT_EQ(Tree_Of(Temp.Path), New_Set("second"));
}

// A private image stays private, and the user's: a replaced file or folder
// keeps its mode and owner; a new one gets the usual mode.
TEST_F(Save_Folder, WhatItReplacesKeepsItsModeAndOwner) {
  const bool as_root = geteuid() == 0;
  fs::permissions(Temp / "images", fs::perms(0700));
  fs::permissions(Temp / "image.txt", fs::perms(0600));
  if (as_root) {
    ASSERT_EQ(chown((Temp / "image.txt").c_str(), 65534, 65534), 0);
  }
  const mode_t mask = umask(022);
  Save_New();
  umask(mask);
  EXPECT_EQ(Tree_Of(Temp.Path), New);
  const auto status = [&](const char* Name) {
    struct stat st {};
    EXPECT_EQ(lstat((Temp / Name).c_str(), &st), 0) << Name;
    return st;
  };
  EXPECT_EQ(status("images").st_mode & 07777, 0700u);
  EXPECT_EQ(status("image.txt").st_mode & 07777, 0600u);
  EXPECT_EQ(status("page").st_mode & 07777, 0644u);
  if (as_root) {
    EXPECT_EQ(status("image.txt").st_uid, 65534u);
    EXPECT_EQ(status("image.txt").st_gid, 65534u);
  }
}

// A replaced entry keeps its mode only where the user owns it (root gives
// it back to its owner): another user's mode, such as a page made writable by
// all in a shared folder, never goes to a file of the user's, which has the
// user's umask. The group is kept where the user may give it.
TEST_F(Save_Folder, AReplacedFileKeepsItsModeOnlyForItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save as another user";
  constexpr uid_t Nobody = 65534;
  constexpr gid_t Users = 100;
  const struct {
    const char* What;
    uid_t Saver, Old_Owner;
    gid_t Old_Group;
    mode_t Old_Mode;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
  } cases[] = {
      {"another user's file writable by all", Nobody, 0, 0, 0666, Nobody, Nobody, 0644},
      {"another user's file of a group of the user's", Nobody, 0, Users, 0664, Nobody, Users, 0644},
      {"the user's own private file", Nobody, Nobody, Nobody, 0600, Nobody, Nobody, 0600},
      {"a user's file replaced by root", 0, Nobody, Users, 0640, Nobody, Users, 0640},
  };
  ASSERT_EQ(chmod(Temp.Path.c_str(), 0777), 0);
  const TTemp_Folder nobodys_runtime{"orvane-runtime"};
  ASSERT_EQ(chown(nobodys_runtime.Path.c_str(), Nobody, Nobody), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(chown((Temp / "image.txt").c_str(), c.Old_Owner, c.Old_Group), 0);
    ASSERT_EQ(chmod((Temp / "image.txt").c_str(), c.Old_Mode), 0);
    EXPECT_EQ(Run_In_Child([&] {
                const gid_t groups[] = {Users};
                umask(022);
                if (c.Saver != 0 &&
                    (setenv("XDG_RUNTIME_DIR", nobodys_runtime.Path.c_str(), 1) != 0 ||
                     setgroups(1, groups) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
                  return 2;
                TSave_Folder save(Temp.Path);
                save.Write_File("image.txt", "new descriptor", 14);
                save.Commit(Checked_Now(Temp.Path, {"image.txt"}));
                return 0;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(lstat((Temp / "image.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.Owner);
    EXPECT_EQ(st.st_gid, c.Group);
    EXPECT_EQ(st.st_mode & 07777, c.Mode);
  }
}

// chattr +a: names can be made there, but never removed.
TEST_F(Save_Folder, AnAppendOnlyFolderIsRefusedBeforeAnythingIsMade) {
  const int fd = open(Temp.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) GTEST_SKIP() << "no inode flags (chattr) here";
  const int plain = flags;
  flags |= FS_APPEND_FL;
  if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) GTEST_SKIP() << "cannot chattr +a here";
  try {
    const TSave_Folder save(Temp.Path);
    ADD_FAILURE() << "a save into an append-only folder began";
  } catch (const EInOutError& error) {
    EXPECT_EQ(Io_Error_Report(error), "File access denied (append-only or immutable folder)");
  }
  ioctl(fd, FS_IOC_SETFLAGS, &plain);
  close(fd);
  EXPECT_EQ(Tree_Of(Temp.Path), Old);
  EXPECT_FALSE(Hidden_Left(Temp.Path));
}

// Where rename takes no flags the old entries are moved aside and back: a
// step that fails (here a new folder over an old file, a folder that its
// user may not move to another folder) puts back every old entry, the one
// moved aside included.
TEST_F(Save_Folder, WhereRenameTakesNoFlagsAFailedCommitPutsTheOldSetBack) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give the test's folder to nobody";
  fs::remove_all(Temp / "images");
  Write(Temp / "images", "old file");
  const auto old = Tree_Of(Temp.Path);
  for (const auto& entry : fs::recursive_directory_iterator(Temp.Path))
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(Temp.Path.c_str(), 65534, 65534), 0);
  const TPrivate_Runtime nobodys_runtime(65534);
  const int status = Run_In_Child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0 || !Refuse_Rename_Flags()) return 2;
    TSave_Folder save(Temp.Path);
    save.Write_File("image.txt", "new descriptor", 14);
    save.Make_Folder("images");
    for (const auto& entry : fs::directory_iterator(Temp.Path))
      if (entry.path().filename().string().rfind(".orvane-", 0) == 0 &&
          chmod((entry.path() / "images").c_str(), 0555) != 0)
        return 3;
    try {
      save.Commit(Checked_Now(Temp.Path, {"image.txt", "images"}));
    } catch (const EInOutError& error) {
      return error.ErrorCode == Access_Denied ? 0 : 4;
    }
    return 5;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Tree_Of(Temp.Path), old);
}

// A name free when checked and taken before the commit is left to what took
// it: the commit ends as "replaced meanwhile" and puts the old set back; also
// where rename takes no flags.
class Save_Folder_Taken : public Save_Folder, public testing::WithParamInterface<bool> {};

TEST_P(Save_Folder_Taken, ANameTakenSinceItWasCheckedFreeIsNeverReplaced) {
  const int status = Run_In_Child([&] {
    if (GetParam() && !Refuse_Rename_Flags()) return 2;
    TSave_Folder save(Temp.Path);
    Write_New(save);
    const auto checked = Checked_Now(Temp.Path, {"images", "image.txt", "page"});
    Write(Temp / "page", "the user's page");
    try {
      save.Commit(checked);
    } catch (const EInOutError& error) {
      return Io_Error_Report(error) == "File access denied (replaced meanwhile)" ? 0 : 3;
    }
    return 4;
  });
  EXPECT_EQ(status, 0);
  auto expected = Old;
  expected["page"] = "the user's page";
  EXPECT_EQ(Tree_Of(Temp.Path), expected);
}

INSTANTIATE_TEST_SUITE_P(Renames, Save_Folder_Taken, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& Info) {
                           return Info.param ? "WithoutFlags" : "WithFlags";
                         });

TEST_F(Save_Folder, AMissingFolderIsNamedAsTheFileLayerNamesIt) {
  try {
    const TSave_Folder save(Temp / "none");
    ADD_FAILURE() << "a save into a missing folder began";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.what()), "File not found");
  }
  EXPECT_EQ(Tree_Of(Temp.Path), Old);
}

}  // namespace
