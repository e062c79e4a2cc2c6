#include "ParallelIo.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "HugePages.h"
#include "Transfers.h"
#include "Workers.h"

// Slices and windows start on huge-page boundaries, of the buffer for a read
// and of the file for a write, so that no two workers fault on one page.

namespace {

// What all workers together keep mapped of the output at one time: mapped
// file pages count as the process's memory while they are mapped.
constexpr std::int64_t Mapped_Budget = std::int64_t{32} << 20;

// A mapping costs about twice the work of a plain write, as the file's cache
// is zeroed before the copy; yet two workers mapping on two cores beat one
// plain write after other programs ran, and tie with it otherwise
// (docs/performance.md).
constexpr int Min_Mapping_Workers = 2;

// A plain write fills the file's cache without zeroing it first, so one
// writer moves about twice a mapping worker's bytes, but the file system lets
// one writer of a file in at a time. So the calling thread first writes two
// shares of (mapping workers + 2) plainly, in one run; then it and the
// mapping workers take the rest a window at a time, whoever is free, as
// memory the host has taken back slows some of them more than others
// (figures in docs/performance.md).
// With fewer than four workers every one of them maps, the calling thread too.
constexpr int Plain_Writer_Shares = 2;
constexpr int Min_Plain_Writer_Workers = 4;

// Why a worker's transfer failed: the file layer's code (0 when it did not)
// and the system's reason, taken on the worker's own thread.
struct TFailure {
  int Code = 0;
  int Errno = 0;
};

// The first failing slice's failure, or none.
TFailure First_Failure(const std::vector<TFailure>& Failures) {
  for (const TFailure& failure : Failures)
    if (failure.Code != 0) return failure;
  return {};
}

// 0, or the file layer's code for why Count bytes at Offset could not be read.
int Read_Slice(int Fd, char* Buffer, std::int64_t Offset, std::int64_t Count) {
  return Transfer_All(Count, Read_Beyond_End, [&](std::int64_t done, std::size_t n) {
    return pread(Fd, Buffer + done, n, Offset + done);
  });
}

// Copies Count bytes to file offset Offset through one mapping; false when
// it cannot be made.
bool Copy_Through_Mapping(int Fd, const char* Buffer, std::int64_t Offset, std::int64_t Count) {
  const std::int64_t page = sysconf(_SC_PAGESIZE);
  const std::int64_t start = Offset / page * page;
  const auto length = static_cast<std::size_t>(Offset - start + Count);
  void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, Fd, start);
  if (map == MAP_FAILED) return false;
  // Huge pages of the file's cache: a fault and a cache entry per 2 MiB
  // rather than per 4 KiB, which makes the copy much faster
  // (docs/performance.md).
  madvise(map, length, MADV_HUGEPAGE);
  std::memcpy(static_cast<char*>(map) + (Offset - start), Buffer, static_cast<std::size_t>(Count));
  munmap(map, length);
  return true;
}

// Window K of Count bytes from file offset Start, the windows ending on
// multiples of Size in the file; empty past the end.
TSlice Window_Of(std::int64_t Start, std::int64_t Count, std::int64_t Size, std::int64_t K) {
  const std::int64_t edge = Start / Size * Size - Start;
  return {std::clamp(edge + K * Size, std::int64_t{0}, Count),
          std::clamp(edge + (K + 1) * Size, std::int64_t{0}, Count)};
}

}  // namespace

void Read_In_Slices(int Fd, char* Buffer, std::int64_t Count) {
  const off_t start = lseek(Fd, 0, SEEK_CUR);
  if (start < 0) Raise_Errno();
  const int workers = Workers_For(Count);
  std::vector<TFailure> failures(static_cast<std::size_t>(workers));
  Run_On_Workers(workers, [&](int i) {
    const TSlice s = Slice_Of(Count, workers, i, Huge_Page, Into_Huge_Page(Buffer));
    const int code = Read_Slice(Fd, Buffer + s.Begin, start + s.Begin, s.End - s.Begin);
    failures[static_cast<std::size_t>(i)] = {code, code != 0 ? errno : 0};
  });
  if (const TFailure failure = First_Failure(failures); failure.Code != 0)
    Raise_Io_Error(failure.Code, failure.Errno);
  if (lseek(Fd, start + Count, SEEK_SET) < 0) Raise_Errno();
}

bool Write_Through_Mappings(int Fd, const char* Buffer, std::int64_t Offset, std::int64_t Count) {
  const int workers = Workers_For(Count);
  if (workers < Min_Mapping_Workers) return false;
  const bool plain_writer = workers >= Min_Plain_Writer_Workers;
  const int mappers = plain_writer ? workers - 1 : workers;
  // The calling thread's own part: its shares, ending on a huge page of the file.
  const std::int64_t plain = plain_writer ? Slice_Of(Count, mappers + Plain_Writer_Shares,
                                                     Plain_Writer_Shares - 1, Huge_Page, Offset)
                                                .End
                                          : 0;
  const std::int64_t window =
      std::max(Mapped_Budget / mappers / Huge_Page, std::int64_t{1}) * Huge_Page;
  std::atomic<std::int64_t> next{0};
  std::atomic<bool> mapped{true};
  std::atomic<bool> stopped{false};
  TFailure plain_failure;
  const auto write_plain = [&](std::int64_t begin, std::int64_t end) {
    const int code = Transfer_All(end - begin, Disk_Full, [&](std::int64_t done, std::size_t n) {
      return pwrite(Fd, Buffer + begin + done, n, Offset + begin + done);
    });
    if (code == 0) return;
    plain_failure = {code, errno};
    stopped = true;
  };
  Run_On_Workers(workers, [&](int i) {
    if (i == 0) write_plain(0, plain);
    while (!stopped) {
      const TSlice w = Window_Of(Offset + plain, Count - plain, window, next++);
      if (w.Begin == w.End) return;
      const std::int64_t begin = plain + w.Begin, end = plain + w.End;
      if (i == 0 && plain_writer) {
        write_plain(begin, end);
      } else if (!Copy_Through_Mapping(Fd, Buffer + begin, Offset + begin, end - begin)) {
        mapped = false;
        stopped = true;
      }
    }
  });
  if (plain_failure.Code != 0) Raise_Io_Error(plain_failure.Code, plain_failure.Errno);
  return mapped;
}
