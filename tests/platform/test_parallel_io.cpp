// The heap and the file layer on several workers: the same bytes as on one,
// and the same errors for a short file, a file that shrinks during the read,
// a full disk, a file system that cannot reserve room, and threads that
// cannot start.
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "ChildProcess.h"
#include "FileLayer.h"
#include "FileNames.h"
#include "Heap.h"
#include "RecordingCommands.h"
#include "SaveFile.h"
#include "SmallDisk.h"
#include "StallingBuffer.h"
#include "SyscallFilters.h"
#include "WorkerCountForTests.h"

namespace {

// A 64-bit constant, so that the sizes multiplied from it are computed in 64 bits too.
constexpr std::int64_t MiB = std::int64_t{1} << 20;

// Counts that split every transfer below differently, 1 being the single-thread path.
constexpr int Worker_Counts[] = {1, 2, 3, 4, 16};

class Parallel_Io : public Commands_Test {
protected:
  void TearDown() override {
    // The worker count outlives a single test, so it is set back here, which also happens when an
    // assertion ends a test early.
    Set_Worker_Count_For_Tests(0);
    Commands_Test::TearDown();
  }

  // The same seed gives the same bytes on every run, so a failure can be repeated.
  static std::vector<TCell> Random_Bytes(std::int64_t Count, unsigned Seed) {
    std::mt19937_64 random(Seed);
    std::vector<TCell> bytes(static_cast<std::size_t>(Count));
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      const std::uint64_t word = random();
      // The last word may be longer than the room left: for a count of 3, just 3 of its 8 bytes
      // are copied.
      std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, bytes.size() - i));
    }
    return bytes;
  }

  static int Io_Code_Of(const std::function<void()>& Transfer) {
    return Raised_Io_Error(Transfer).ErrorCode;
  }
};

TEST_F(Parallel_Io, TransfersAreByteForByteWhateverTheWorkerCount) {
  // Writes at the end of what was written, large and small, at offsets that
  // are no multiple of a page.
  const std::int64_t parts[] = {3, 24 * MiB + 4097, 7, 9 * MiB};
  // The parts joined in order. They start at offsets 0, 3, 24 MiB + 4100 and 24 MiB + 4107, so the
  // later writes begin inside a page.
  std::vector<TCell> expected;
  for (const std::int64_t n : parts) {
    const auto bytes = Random_Bytes(n, static_cast<unsigned>(n));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  const std::string name = Path("p.PYR");
  for (const int count : Worker_Counts) {
    SCOPED_TRACE("workers: " + std::to_string(count));
    Set_Worker_Count_For_Tests(count);
    {
      // The inner block ends the save's life before the file is read back, and without Commit the
      // bytes would not take the name.
      TSave_File file(name);
      std::int64_t done = 0;
      for (const std::int64_t n : parts) {
        file.Write(expected.data() + done, n);
        done += n;
      }
      file.Commit();
    }
    EXPECT_TRUE(Read_File(name) == expected) << "written";

    // One byte more than the file holds, filled with 0xEE, shows whether a reader wrote beyond the
    // count it was given.
    std::vector<TCell> read(expected.size() + 1, 0xEE);
    TRead_File file(name);
    // A small read first, so that the large one starts at position 5 and has to carry on from
    // there.
    file.Read(read.data(), 5);
    file.Read(read.data() + 5, file.Size() - 5);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), read.begin())) << "read";
    EXPECT_EQ(read.back(), 0xEE) << "read past the count";
    // Everything has been read by now, so one more byte must fail with 100. If a large read left
    // the position behind, this read would succeed.
    EXPECT_EQ(Io_Code_Of([&] { file.Read(read.data(), 1); }), 100) << "the position moved on";
    file.Close();

    // One size is no multiple of a page. Every byte is counted, so a stretch that a worker skipped
    // would show unless it happened to be zero.
    for (const std::int64_t size : {9 * MiB + 3, 40 * MiB}) {
      TCell* block = Get_Zeroed_Mem(size, 5);
      EXPECT_EQ(std::count(block, block + size, 0), size);
      Free_Mem(block);
    }
  }
}

TEST_F(Parallel_Io, ConversionAndLoadingGiveTheSameBytesOnAnyWorkerCount) {
  // A whole ".4K" layer and a short one that ends inside a row.
  const std::string whole = Write_File("whole.4K", Random_Bytes(16 * MiB, 4));
  // With rows of 4096 cells this is 2560 full rows and 5 cells of the next.
  const std::string part = Write_File("part.4K", Random_Bytes(10 * MiB + 5, 5));
  for (const std::string& layer : {whole, part}) {
    std::vector<TCell> first_pyramid;
    for (const int count : Worker_Counts) {
      SCOPED_TRACE(layer + ", workers: " + std::to_string(count));
      Set_Worker_Count_For_Tests(count);
      Commands.Generate_Pyramid(layer);
      // Asserted before the file is looked at, so that a failed conversion is not judged by a
      // pyramid left from the count before.
      ASSERT_EQ(Commands.Log.back(), "Conversion Complete");
      const std::string pyramid_file = Change_File_Ext(layer, ".PYR");
      const std::vector<TCell> pyramid = Read_File(pyramid_file);
      ASSERT_EQ(std::int64_t(pyramid.size()), Pyramid_Cells);
      EXPECT_TRUE(std::equal(pyramid.begin(), pyramid.end(), Pyramid_Data)) << "file and buffer";
      // Worker_Counts begins with 1, so the pyramid kept for comparison is the one made on a
      // single thread. It starts empty again for each layer.
      if (first_pyramid.empty()) first_pyramid = pyramid;
      EXPECT_TRUE(pyramid == first_pyramid) << "differs from one worker's";

      Commands.Load_Pyramid(pyramid_file);
      ASSERT_EQ(Commands.Log.back(), "Loading Complete");
      EXPECT_TRUE(std::equal(pyramid.begin(), pyramid.end(), Pyramid_Data)) << "loaded";
    }
  }
}

TEST_F(Parallel_Io, AShortFileIsReadBeyondItsEnd) {
  const std::string name = Write_File("short", Random_Bytes(20 * MiB + 1, 6));
  std::vector<TCell> buffer(40 * MiB);
  for (const int count : {1, 4, 16}) {
    Set_Worker_Count_For_Tests(count);
    TRead_File file(name);
    // The request is almost twice the file's size, so the end of the file falls in the middle of
    // the range to be read, not at its edge.
    const EInOutError e = Raised_Io_Error([&] { file.Read(buffer.data(), 40 * MiB); });
    EXPECT_EQ(e.ErrorCode, 100) << count << " workers";
    EXPECT_STREQ(e.what(), "Read beyond end of file");
    file.Close();
  }
}

TEST_F(Parallel_Io, AFileThatShrinksDuringTheReadIsReadBeyondItsEnd) {
  // On tmpfs a read checks the size again at every page it copies.
  const std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  const TSmall_Disk small_disk(disk, "64m");
  // Mounting may not be permitted where the tests run, in which case there is nothing to test on.
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  const std::int64_t size = 32 * MiB;
  for (const int count : {1, 4}) {
    Set_Worker_Count_For_Tests(count);
    // Written anew for each count, because the round before cut the file in half.
    const std::string name = Write_File("disk/shrinking", Random_Bytes(size, 7));
    TRead_File file(name);
    // The file is still whole when it is opened, so the shortage can only be discovered while the
    // bytes are being read.
    ASSERT_EQ(file.Size(), size);
    // Every reader waits at its first page until the file has lost its second half.
    TStalling_Buffer buffer(size, [&] { EXPECT_EQ(truncate(name.c_str(), size / 2), 0); });
    if (!buffer.Ready) GTEST_SKIP() << buffer.Error;
    EXPECT_EQ(Io_Code_Of([&] { file.Read(buffer.Data, size); }), 100) << count << " workers";
    file.Close();
    // Confirms that the truncation really took place, so the 100 above is not credited to a read
    // that met an unshrunk file.
    EXPECT_EQ(std::filesystem::file_size(name), size / 2) << "the file did not shrink";
  }
}

TEST_F(Parallel_Io, AFullDiskDuringALargeWriteIsDiskFullAndLeavesNothing) {
  const std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  const TSmall_Disk small_disk(disk, "24m");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;
  const std::vector<TCell> bytes = Random_Bytes(40 * MiB, 8);
  for (const int count : {1, 4}) {
    Set_Worker_Count_For_Tests(count);
    TSave_File file(disk + "/p.PYR");
    // The first part fits, the second does not.
    file.Write(bytes.data(), 8 * MiB);
    // After the first 8 MiB at most 16 MiB of the 24 are left, so these 32 MiB cannot fit whatever
    // the count.
    const EInOutError e = Raised_Io_Error([&] { file.Write(bytes.data(), 32 * MiB); });
    EXPECT_EQ(e.ErrorCode, 101) << count << " workers";
    EXPECT_STREQ(e.what(), "Disk full");
    // Abandoning must clear away the 8 MiB already written, which also gives the next round its
    // room back.
    file.Abandon();
    EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a temporary file was left";
  }
}

TEST_F(Parallel_Io, AFailureOfTheCallersPlainShareOfAMappedWriteIsRaised) {
  // The workers' mappings succeed while the calling thread's pwrite part fails.
  const std::vector<TCell> bytes = Random_Bytes(24 * MiB, 11);
  for (const auto& [errno_value, code] : {std::pair{ENOSPC, 101}, std::pair{EIO, 1000 + EIO}}) {
    // The child keeps the failing writes away from the other tests. The two values are captured
    // under new initialisers because C++17 does not let a lambda capture structured bindings
    // directly. A status of 90 means the filter could not be set, 1 a wrong error code.
    const int status = Run_In_Child([&, errno_value = errno_value, code = code] {
      Set_Worker_Count_For_Tests(4);
      if (!Fail_Positioned_Writes(errno_value)) return 90;
      TSave_File file(Path("p.PYR"));
      const EInOutError e = Raised_Io_Error(
          [&] { file.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())); });
      file.Abandon();
      return e.ErrorCode == code ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "errno " << errno_value;
    EXPECT_TRUE(std::filesystem::is_empty(Folder)) << "a file was left";
  }
}

TEST_F(Parallel_Io, AFileSystemThatCannotReserveRoomGetsAPlainWrite) {
  const std::string disk = Path("ramfs");
  std::filesystem::create_directory(disk);
  // Unlike tmpfs, ramfs does not support fallocate, so reserving room fails there although plain
  // writes work.
  const TSmall_Disk ramfs(disk, "0", "ramfs");
  if (!ramfs.Mounted) GTEST_SKIP() << ramfs.Error;
  const std::vector<TCell> bytes = Random_Bytes(24 * MiB + 1, 9);
  Set_Worker_Count_For_Tests(4);
  TSave_File file(disk + "/p.PYR");
  file.Write(bytes.data(), std::int64_t(bytes.size()));
  file.Commit();
  EXPECT_TRUE(Read_File(disk + "/p.PYR") == bytes);
}

TEST_F(Parallel_Io, WorkersThatCannotStartLeaveTheirPartToTheCaller) {
  const std::string layer = Write_File("layer.4K", Random_Bytes(16 * MiB, 10));
  // The reference is made by one worker in the parent, while threads can still start.
  Set_Worker_Count_For_Tests(1);
  Commands.Generate_Pyramid(layer);
  const std::vector<TCell> expected = Read_File(Path("layer.PYR"));
  Commands.Free_Pyramid();
  // With the first pyramid gone, the file compared at the end can only be the child's.
  std::filesystem::remove(Path("layer.PYR"));
  const int status = Run_In_Child([&] {
    // Every new thread asks for a stack larger than the address space.
    pthread_attr_t huge_stacks;
    pthread_attr_init(&huge_stacks);
    // 200 TiB is more than the 128 TiB a usual x86-64 process can address. The default attributes
    // hold for the whole process, which is why this is done in a child.
    if (pthread_attr_setstacksize(&huge_stacks, std::size_t{200} << 40) != 0 ||
        pthread_setattr_default_np(&huge_stacks) != 0)
      return 96;
    try {
      // Checks the setup itself: if a thread starts after all, the test would prove nothing, and
      // 95 reports that.
      std::thread([] {}).join();
      return 95;
    } catch (const std::system_error&) {
    }
    Set_Worker_Count_For_Tests(16);
    Recording_Commands commands;
    commands.Reset_Pyramid();
    commands.Generate_Pyramid(layer);
    return commands.Log.back() == "Conversion Complete" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  // The status alone says that the conversion finished. This says that the caller made the missing
  // workers' parts correctly.
  EXPECT_TRUE(Read_File(Path("layer.PYR")) == expected);
}

}  // namespace
