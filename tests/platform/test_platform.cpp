// The file layer, the heap and file names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "FileLayer.h"
#include "FileNames.h"
#include "Heap.h"
#include "SameFile.h"
#include "Sanitizers.h"
#include "SaveFile.h"
#include "SyscallFilters.h"
#include "TempFolder.h"

namespace {

// Saves Bytes as the whole of Target.
void Save_Whole(const std::string& Target, const std::string& Bytes) {
  // Goes through the save under test, so it needs working renames; Save_Whole_In_Place serves
  // where they are made to fail.
  TSave_File save(Target);
  save.Write(Bytes.data(), std::int64_t(Bytes.size()));
  save.Commit();
}

// Writes Bytes as a plain create-or-truncate does.
void Save_Whole_In_Place(const std::string& Target, const std::string& Bytes) {
  const int fd = open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Leaves the process at once with status 90, without destructors or exit handlers, so this is
  // for use inside a child, whose parent sees the status.
  if (fd < 0 || write(fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()) || close(fd) != 0)
    _exit(90);
}

TEST(File_Layer, ErrorCodesAndTexts) {
  // Several errno values share one code. One without a code of its own becomes 1000 plus its
  // number, as EIO, which is 5, becomes 1005.
  const struct {
    int errno_value, code;
    const char* text;
  } cases[] = {{ENOENT, 2, "File not found"},
               {ENOTDIR, 3, "Invalid filename"},
               {ENAMETOOLONG, 3, "Invalid filename"},
               {EMFILE, 4, "Too many open files"},
               {ENFILE, 4, "Too many open files"},
               {EACCES, 5, "File access denied"},
               {EPERM, 5, "File access denied"},
               {EROFS, 5, "File access denied"},
               {ENXIO, 5, "File access denied"},
               {ENOSPC, 101, "Disk full"},
               {EDQUOT, 101, "Disk full"},
               {EIO, 1005, "I/O error 1005"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Io_Code_From_Errno(c.errno_value), c.code) << std::strerror(c.errno_value);
    EXPECT_EQ(Io_Error_Text(c.code), c.text);
  }
  // Code 100 stands apart from the table because a read that meets the end of a file sets no
  // errno.
  EXPECT_EQ(Io_Error_Text(100), "Read beyond end of file");
}

TEST(File_Layer, ReadBeyondTheEndIsAnError) {
  // An array and not a pointer to a literal, because mkstemp writes the name it chose over the X
  // letters.
  char pattern[] = "/tmp/orvane-read-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_EQ(write(fd, "abc", 3), 3);
  close(fd);
  TRead_File file(pattern);
  EXPECT_EQ(file.Size(), 3);
  char buffer[4];
  try {
    file.Read(buffer, 4);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
  file.Close();
  unlink(pattern);
}

TEST(File_Layer, AWholeFileIsReadAsItIsAndAFailureNamesTheFile) {
  const TTemp_Folder folder("orvane-whole");
  // The length 3 is given because a string built from the bare literal would stop at the zero
  // byte. The whole comes to 70003 bytes.
  const std::string bytes = std::string("a\0b", 3) + std::string(70000, 'c');
  Save_Whole(folder / "script.js", bytes);
  Save_Whole(folder / "empty.png", "");
  EXPECT_EQ(Read_Whole_File(folder / "script.js"), bytes);
  // An empty file is a valid result, an empty string, and not an error.
  EXPECT_EQ(Read_Whole_File(folder / "empty.png"), "");
  const std::string missing = folder / "zoomin_pressed.png";
  try {
    Read_Whole_File(missing);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.File_Name, missing);
    // The report is the file layer's text for the code, followed by the system's own reason in
    // brackets.
    EXPECT_EQ(Io_Error_Report(error), "File not found (No such file or directory)");
  }
}

TEST(File_Layer, AnAbandonedSaveLeavesNoTraceAndTheOldFile) {
  const TTemp_Folder folder("orvane-save");
  const std::string target = folder / "p.PYR";
  Save_Whole(target, "old");
  {
    TSave_File second(target);
    // The block ends without a Commit, so it is the destructor that has to discard these bytes.
    second.Write("new content", 11);
  }  // never committed
  TRead_File file(target);
  char buffer[3];
  file.Read(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "old");
  EXPECT_EQ(file.Size(), 3);
  file.Close();
  // With the target itself removed, anything still in the folder must have been left by one of the
  // saves.
  unlink(target.c_str());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path)) << "a temporary file was left";
}

// A rename refused at the commit sends the bytes over the old file in place,
// but only while its name still holds it: a file put there meanwhile (by
// another program, or a user who moved the old one away) is left alone.
TEST(File_Layer, ACommitInPlaceWritesOnlyOverTheFileThatWasOpened) {
  const TTemp_Folder folder("orvane-in-place");
  const std::string target = folder / "p.PYR";
  Save_Whole(target, "old");
  EXPECT_EQ(Run_In_Child([&] {
              // All three rename calls are made to fail, since which of them the C library uses
              // differs between systems. It happens in a child, so later tests can still rename.
              if (!Fail_Calls({__NR_rename, __NR_renameat, __NR_renameat2}, EBUSY)) return 2;
              TSave_File save(target);
              save.Write("new", 3);
              // Moved away, and another file under its name.
              if (link(target.c_str(), (folder / "moved.PYR").c_str()) != 0 ||
                  unlink(target.c_str()) != 0)
                return 3;
              // Written in place because Save_Whole ends in a rename, which fails in this child.
              Save_Whole_In_Place(target, "other");
              try {
                save.Commit();
              } catch (const EInOutError& error) {
                // Each way to fail has its own status: 2 for the filter, 3 for moving the file, 4
                // for a wrong report, 5 for a commit that succeeded, and 90 from the helper.
                return Io_Error_Report(error) == "File access denied (replaced meanwhile)" ? 0 : 4;
              }
              return 5;
            }),
            0);
  // Both files must be untouched: the stranger that now has the name, and the old file, which the
  // save had opened and could still have reached.
  EXPECT_EQ(Read_Whole_File(target), "other");
  EXPECT_EQ(Read_Whole_File(folder / "moved.PYR"), "old");
}

// A file system that keeps an open file that is renamed over under a hidden
// name (FUSE, NFS) leaves that name beside the new file until it is closed:
// the save must have let go of the old file before its rename.
TEST(File_Layer, TheOldFileIsLetGoBeforeTheNewOneTakesItsName) {
  const TTemp_Folder folder("orvane-save");
  const std::string target = folder / "p.PYR";
  Save_Whole(target, "old");
  // Non-blocking, so that the reading loop below ends with an error once the queue is empty
  // instead of waiting for more events.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch is added after the first save, so the events are those of the second save alone.
  // IN_CLOSE covers files opened for writing and for reading.
  ASSERT_GE(inotify_add_watch(watch, folder.Path.c_str(), IN_CLOSE | IN_MOVED_TO), 0);
  Save_Whole(target, "new");
  std::vector<std::pair<std::uint32_t, std::string>> events;
  // Aligned for inotify_event, because the bytes are looked at through that type.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
    for (char* at = buffer; at < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      events.emplace_back(e->mask, e->len ? e->name : "");
      // Records vary in length: len counts the name with its padding, and is 0 when there is no
      // name.
      at += sizeof(inotify_event) + e->len;
    }
  close(watch);
  // The number of events serves as "not seen", being one past the last valid index.
  std::size_t renamed = events.size(), last_close = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].second != "p.PYR") continue;
    if (events[i].first & IN_MOVED_TO) renamed = i;
    // Later closes overwrite earlier ones, so the index ends at the last close under the target's
    // name.
    if (events[i].first & IN_CLOSE) last_close = i;
  }
  ASSERT_LT(renamed, events.size()) << "the new file never took the name";
  // If no close was seen at all, last_close is still the number of events and the check fails, so
  // the save must also have opened the old file.
  EXPECT_LT(last_close, renamed) << "the old file was still open at the rename";
}

// The report of an error says its cause once: the base text stays that of the
// file layer, and what follows in brackets names why.
TEST(File_Layer, EveryErrorNamesItsCauseOnce) {
  const TTemp_Folder folder("orvane-reasons");
  // A plain blocking open of a pipe for reading waits until a writer comes, so the refusal also
  // has to happen without such a wait.
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  Save_Whole(folder / "file", "bytes");
  // The last report has no brackets: the base text is already the system's wording for the error,
  // and the cause must not be said twice.
  const struct {
    const char* what;
    std::function<void()> fails;
    const char* report;
    bool starves = false;  // leaves the program no descriptor
  } cases[] = {
      {"a pipe read", [&] { TRead_File(folder / "fifo"); },
       "File access denied (not a regular file)"},
      {"a device read", [] { TRead_File("/dev/zero"); }, "File access denied (not a regular file)"},
      {"a pipe saved over", [&] { TSave_File(folder / "fifo"); },
       "File access denied (not a regular file)"},
      {"a folder read", [&] { TRead_File(folder / "folder"); },
       "File access denied (Is a directory)"},
      {"a folder saved over", [&] { TSave_File(folder / "folder"); },
       "File access denied (Is a directory)"},
      {"a pipe read whole", [&] { Read_Whole_File(folder / "fifo"); },
       "File access denied (not a regular file)"},
      {"a missing file", [&] { TRead_File(folder / "missing"); },
       "File not found (No such file or directory)"},
      {"no descriptor left",
       [&] {
         const rlimit none{3, 3};
         // Descriptors from 3 up are closed and the limit is lowered to 3. Only 0, 1 and 2 remain,
         // so the next open fails with EMFILE.
         if (close_range(3, ~0u, 0) != 0 || setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(2);
         TRead_File(folder / "file");
       },
       "Too many open files", true},
  };
  // A shared mapping, because a child's writes to ordinary memory would not reach the parent.
  auto* report = static_cast<char*>(
      mmap(nullptr, 256, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  for (const auto& c : cases) {
    if (c.starves && Sanitized) continue;  // Sanitizer_Needs_Descriptors
    // Cleared for each case, so that no earlier report can be taken for this one. At most 255
    // bytes are copied in, which leaves the last byte as the closing zero.
    std::memset(report, 0, 256);
    // In a child, which may give up its descriptors.
    EXPECT_EQ(Run_In_Child([&] {
                try {
                  c.fails();
                } catch (const EInOutError& error) {
                  std::strncpy(report, Io_Error_Report(error).c_str(), 255);
                  return 0;
                }
                return 1;
              }),
              0)
        << c.what << ": no error";
    EXPECT_STREQ(report, c.report) << c.what;
  }
  munmap(report, 256);
}

TEST(Heap, ExactZeroedBlocksAndNoneForZeroBytes) {
  EXPECT_EQ(Get_Zeroed_Mem(0), nullptr);
  for (const std::int64_t size : {std::int64_t{1}, std::int64_t{4096}, std::int64_t{3} << 20}) {
    std::uint8_t* block = Get_Zeroed_Mem(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + size, 0), size);
    // Writing the last byte shows that the block is usable to its full size.
    block[size - 1] = 1;
    Free_Mem(block);
  }
  // A null block must be accepted, since that is what a request for zero bytes returns.
  Free_Mem(nullptr);
  // 2^60 bytes are beyond any address space in use, so the request fails at once, and it must
  // throw instead of returning null.
  EXPECT_THROW(Get_Zeroed_Mem(std::int64_t{1} << 60), EOutOfMemory);
}

TEST(File_Names, ExtensionsAndThePyramidName) {
  // The extension runs from the last dot of the last path part. A dot in a folder's name does not
  // count, "x.tar.4K" loses just ".4K", a closing dot is itself an extension, and ".256" is all
  // extension, which leaves "/a/.PYR".
  const struct {
    const char *name, *extension, *pyramid;
  } cases[] = {{"/a/FACE.256", ".256", "/a/FACE.PYR"}, {"/a/face.1k", ".1k", "/a/face.PYR"},
               {"/a.b/FACE", "", "/a.b/FACE.PYR"},     {"FACE", "", "FACE.PYR"},
               {"/a/x.tar.4K", ".4K", "/a/x.tar.PYR"}, {"/a/x.", ".", "/a/x.PYR"},
               {"/a/.256", ".256", "/a/.PYR"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Extract_File_Ext(c.name), c.extension) << c.name;
    EXPECT_EQ(Change_File_Ext(c.name, ".PYR"), c.pyramid) << c.name;
  }
}

// A link to a file is that file (stat, never lstat): an export over a link to
// its own pyramid would destroy it.
TEST(File_Names, SameFileFollowsLinksToTheFilesTheyName) {
  const TTemp_Folder folder("orvane-same");
  Save_Whole(folder / "p.PYR", "pyramid");
  // The same bytes in a file of its own: equal contents must not make two files the same.
  Save_Whole(folder / "twin.PYR", "pyramid");
  ASSERT_EQ(link((folder / "p.PYR").c_str(), (folder / "hard.PYR").c_str()), 0);
  // A relative target is resolved from the link's own folder, so this works wherever the temporary
  // folder lies. The next link adds a second step to follow.
  ASSERT_EQ(symlink("p.PYR", (folder / "soft.png").c_str()), 0);
  ASSERT_EQ(symlink("soft.png", (folder / "chain.png").c_str()), 0);
  ASSERT_EQ(symlink("missing", (folder / "dangling.png").c_str()), 0);
  // A name that leads to no file is never the same as another, not even a dangling link and the
  // very name it points to.
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {{"p.PYR", "p.PYR", true},          {"p.PYR", "hard.PYR", true},
               {"p.PYR", "soft.png", true},       {"chain.png", "p.PYR", true},
               {"p.PYR", "twin.PYR", false},      {"p.PYR", "missing", false},
               {"dangling.png", "missing", false}};
  for (const auto& c : cases)
    EXPECT_EQ(Same_File(folder / c.a, folder / c.b), c.same) << c.a << " and " << c.b;
}

TEST(File_Names, ADescriptorPathOpensTheFileAgainUnderItsNewName) {
  const TTemp_Folder folder("orvane-fd");
  Save_Whole(folder / "old", "bytes");
  const int fd = open((folder / "old").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Renamed while open: the old path no longer leads anywhere, but the descriptor still holds the
  // file.
  ASSERT_EQ(rename((folder / "old").c_str(), (folder / "new").c_str()), 0);
  EXPECT_EQ(Descriptor_Path(fd), "/proc/self/fd/" + std::to_string(fd));
  // Opening through /proc/self/fd follows the descriptor to the file itself, so the name it was
  // first opened under does not matter.
  TRead_File again(Descriptor_Path(fd));
  char buffer[5];
  again.Read(buffer, 5);
  EXPECT_EQ(std::string(buffer, 5), "bytes");
  close(fd);
}

}  // namespace
