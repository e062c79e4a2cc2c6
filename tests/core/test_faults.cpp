// Faults made for real: a full disk, access denied, a failed allocation,
// files too large to be pyramids. Set_Worker_Count_For_Tests chooses the single-thread or
// the split transfers where the case needs one of them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "Errors.h"
#include "RecordingCommands.h"
#include "SmallDisk.h"
#include "WorkerCountForTests.h"

namespace {

using Lines = std::vector<std::string>;
using Faults = Commands_Test;

TEST_F(Faults, AFullDiskLeavesTheExistingPyramidFileIntact) {
  // A small write, and one large enough to be split over workers.
  const struct {
    const char* layer;
    std::int32_t cells;
    const char* disk_size;
    int workers;
  } cases[] = {{"photo.256", 65536, "160k", 0}, {"photo.4K", 16777216, "34m", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    Set_Worker_Count_For_Tests(c.workers);
    const std::string disk = Path("disk");
    // In the second case the folder is already there; create_directory then returns false and does
    // not throw.
    std::filesystem::create_directory(disk);
    const TSmall_Disk small_disk(disk, c.disk_size);
    if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
    const std::string input =
        Write_File("disk/" + std::string(c.layer), std::vector<TCell>(std::size_t(c.cells), 90));
    const std::vector<TCell> old_pyramid(40000, 0x5A);
    Write_File("disk/photo.PYR", old_pyramid);

    const EInOutError e = Raised_Io_Error([&] { Commands.Generate_Pyramid(input); });
    Set_Worker_Count_For_Tests(0);
    EXPECT_EQ(e.ErrorCode, 101);
    EXPECT_STREQ(e.what(), "Disk full");
    EXPECT_EQ(Commands.Log.size(), 14u);
    // The File Saved line is logged even when the write failed, so it does not tell success. The
    // exception and the view that stays hidden do.
    EXPECT_EQ(Commands.Log.back(), "File Saved (" + disk + "/photo.PYR)");
    EXPECT_FALSE(Commands.View_Visible);
    EXPECT_EQ(Read_File(disk + "/photo.PYR"), old_pyramid);
    // Just the layer and the old pyramid may remain on the disk.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), {}), 2)
        << "a temporary file was left";
  }
}

// Tests run as root, who may open anything: the check runs as nobody.
int As_Unprivileged(const std::function<int()>& Check) {
  // Giving up root cannot be undone within a process, so it happens in a child. The group is
  // changed first, because after setuid the process no longer has the right to change it. The
  // result 97 stands apart from the small codes that the checks return.
  return Run_In_Child([&] {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 97;
    return Check();
  });
}

TEST_F(Faults, AccessDeniedForTheLayerThePyramidAndTheFolder) {
  // The unprivileged user must be able to pass through the folder. Otherwise every case would fail
  // on the folder, with the same error code, and never reach the file it is about.
  std::filesystem::permissions(Folder, std::filesystem::perms(0755));
  const std::string locked_layer = Write_File("locked.002", {1, 2, 3, 4});
  chmod(locked_layer.c_str(), 0);
  const std::string locked_pyramid = Write_File("locked.PYR", {1});
  chmod(locked_pyramid.c_str(), 0);
  std::filesystem::create_directory(Path("ro"));
  const std::string readable_layer = Write_File("ro/open.002", {1, 2, 3, 4});
  Write_File("ro/open.PYR", {42});
  // Locked only after its files are written. The layer inside stays readable, so the conversion
  // gets as far as writing the pyramid: 13 lines, against 10 when the layer cannot be opened.
  chmod(Path("ro").c_str(), 0555);

  const struct {
    std::function<void(Recording_Commands&)> command;
    std::size_t lines;
  } cases[] = {
      {[&](Recording_Commands& c) { c.Generate_Pyramid(locked_layer); }, 10},
      {[&](Recording_Commands& c) { c.Generate_Pyramid(readable_layer); }, 13},
      {[&](Recording_Commands& c) { c.Load_Pyramid(locked_pyramid); }, 0},
  };
  for (const auto& c : cases) {
    // The child answers through its exit code, since a failed expectation inside it would not
    // count in the parent: 1 is a wrong error, 2 a wrong number of log lines.
    EXPECT_EQ(As_Unprivileged([&] {
                Recording_Commands commands;
                commands.Reset_Pyramid();
                if (Raised_Io_Error([&] { c.command(commands); }).ErrorCode != 5) return 1;
                return commands.Log.size() == c.lines ? 0 : 2;
              }),
              0)
        << "expected access denied after " << c.lines << " lines";
  }
  EXPECT_EQ(Read_File(Path("ro/open.PYR")), (std::vector<TCell>{42}));
}

#if defined(__SANITIZE_ADDRESS__)
// Set from the macro that the compiler defines under -fsanitize=address. As a constant rather than
// an #if around the test, it lets the test body be compiled in both builds.
constexpr bool Address_Sanitizer = true;
#else
constexpr bool Address_Sanitizer = false;
#endif

// The check runs with the address space limited to what it uses now plus Headroom.
int With_Address_Space_Headroom(std::int64_t Headroom, const std::function<int()>& Check) {
  // The lowered limit includes the hard limit, which an unprivileged process cannot raise again,
  // so only a child is restricted.
  return Run_In_Child([&] {
    std::int64_t pages = 0;
    // The first number in statm is the total size of the address space in pages, hence the
    // multiplication by the page size.
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages * sysconf(_SC_PAGESIZE) + Headroom);
    const rlimit lowered{limit, limit};
    if (setrlimit(RLIMIT_AS, &lowered) != 0) return 97;
    return Check();
  });
}

constexpr std::int64_t MiB = std::int64_t{1} << 20;

TEST_F(Faults, FailedAllocationsAreReportedAndLeaveAnEmptyState) {
  if (Address_Sanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any lowered limit allows";
  const std::string pyramid_file = Path("huge.PYR");
  // The size has to be that of a whole layer 15 pyramid, as it appears in the expected message;
  // being sparse, the file takes hardly any disk space.
  Make_Sparse_File(pyramid_file, 1431655765);
  // The layer is allocated before the pyramid. With 1280 MiB the layer's 1024 MiB fit, and the 256
  // MiB left are too few for the pyramid's 1431655765 bytes. With 256 MiB the layer itself fails.
  // huge.32K is never created: the allocations fail before the file would be opened.
  const struct {
    std::int64_t headroom;
    std::function<void(Recording_Commands&)> command;
    Lines log;
  } cases[] = {
      {1280 * MiB,
       [&](Recording_Commands& c) { c.Generate_Pyramid(Path("huge.32K")); },
       {"ERROR", "Could Not Allocate Pyramid (1431655765 bytes)"}},
      {256 * MiB,
       [&](Recording_Commands& c) { c.Generate_Pyramid(Path("huge.32K")); },
       {"ERROR", "Could Not Allocate Layer #15 (1073741824 bytes"}},
      {256 * MiB,
       [&](Recording_Commands& c) { c.Load_Pyramid(pyramid_file); },
       {"ERROR", "Could Not Allocate Pyramid (1431655765 bytes)",
        "File Loaded (" + pyramid_file + ")"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(With_Address_Space_Headroom(c.headroom,
                                          [&] {
                                            Recording_Commands commands;
                                            commands.Reset_Pyramid();
                                            c.command(commands);
                                            if (commands.Log != c.log) return 1;
                                            // A layer allocated before the pyramid failed must be
                                            // released too, and Layer_Number must be back at -1,
                                            // its value when nothing is held.
                                            if (Layer_Data || Pyramid_Data || Layer_Number != -1)
                                              return 2;
                                            return commands.View_Visible || !commands.Status.empty()
                                                       ? 3
                                                       : 0;
                                          }),
              0)
        << c.log[1];
  }
}

TEST_F(Faults, FilesAtAndBeyondTwoGiBAreNoPyramids) {
  // 2^31 - 1 bytes is read whole (in more than one system call) before its
  // size is refused; 2^31 bytes does not fit the cell count and is not read.
  for (const std::int64_t size : {std::int64_t{2147483647}, std::int64_t{2147483648}}) {
    const std::string name = Path("wide.PYR");
    Make_Sparse_File(name, size);
    Commands.Load_Pyramid(name);
    // The log is the same for both sizes, though only the smaller file is read.
    EXPECT_EQ(Commands.Log,
              (Lines{"ERROR", "Invalid Pyramid File Size (" + std::to_string(size) + " bytes)"}));
    Expect_Empty_State();
  }
}

}  // namespace
