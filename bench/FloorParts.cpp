/*
 * Supplies the threads, memory, file access and tile cutting that the floors are built from.
 * Parallel hands out numbered items and returns only when all are done, so reading and averaging
 * can use it as a barrier between steps. Blocks own their memory, while pyramids and output pieces
 * refer to it by plain pointers, so the owners must stay alive until the last use. TOrdered_Output
 * lets workers finish pieces in any order and still writes them by number.
 */
#include "FloorParts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace floors {

namespace {

constexpr std::size_t Huge_Page = std::size_t{2} << 20;
// The least size of an output block, so that many small tiles share one allocation.
constexpr std::size_t Block_Size = std::size_t{8} << 20;

[[noreturn]] void Fail(const std::string& What) {
  throw std::system_error(errno, std::generic_category(), What);
}

}  // namespace

// Falls back to one core when the affinity cannot be read.
int Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// The caller's thread is worker 0, and no more workers run than there are items. A worker number
// belongs to one thread for the whole call, so state kept per worker needs no lock. A Count of 0
// runs nothing.
void Parallel(std::int64_t Count, const std::function<void(std::int64_t, int)>& Work) {
  std::atomic<std::int64_t> next{0};
  const auto run = [&](int worker) {
    for (std::int64_t i; (i = next++) < Count;) Work(i, worker);
  };
  const int workers =
      static_cast<int>(std::min<std::int64_t>(Cores(), std::max<std::int64_t>(1, Count)));
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w) threads.emplace_back(run, w);
  run(0);
  for (auto& thread : threads) thread.join();
}

void TFree::operator()(unsigned char* Block) const { std::free(Block); }

// Rounds up to whole 2 MiB pages, as aligned_alloc wants a multiple of the alignment: 3 MiB
// becomes 4 MiB, and 0 bytes still gives one page. The contents are not set.
TBlock Fresh(std::size_t Bytes) {
  const std::size_t size =
      (std::max<std::size_t>(Bytes, 1) + Huge_Page - 1) / Huge_Page * Huge_Page;
  auto* block = static_cast<unsigned char*>(std::aligned_alloc(Huge_Page, size));
  if (block == nullptr) throw std::bad_alloc();
  // Only a hint: if the kernel declines, the block works with ordinary pages.
  madvise(block, size, MADV_HUGEPAGE);
  return TBlock(block);
}

TBlock Read_File(const std::string& Name, std::size_t& Size) {
  const int fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(Name);
  struct stat about {};
  fstat(fd, &about);
  Size = static_cast<std::size_t>(about.st_size);
  TBlock block = Fresh(Size);
  const std::size_t slice = Huge_Page * 2;
  std::atomic<bool> failed{false};
  // Slices are 4 MiB, so a 10 MiB file takes three, the last of 2 MiB.
  Parallel(static_cast<std::int64_t>((Size + slice - 1) / slice), [&](std::int64_t i, int) {
    const std::size_t begin = std::size_t(i) * slice, count = std::min(slice, Size - begin);
    for (std::size_t done = 0; done < count;) {
      // pread takes its own offset, so the workers can share one descriptor. It may return less
      // than asked, hence the loop.
      const ssize_t n = pread(fd, block.get() + begin + done, count - done, off_t(begin + done));
      // Zero means that the file ended before the size fstat gave, and counts as a failure too.
      if (n <= 0) {
        failed = true;
        return;
      }
      done += std::size_t(n);
    }
  });
  close(fd);
  if (failed) Fail(Name);
  return block;
}

void Write_File(const std::string& Name, const std::vector<TPiece>& Pieces) {
  unlink(Name.c_str());
  // O_EXCL makes the open fail if the old file could not be removed.
  const int fd = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(Name);
  std::vector<iovec> vectors;
  for (const TPiece& piece : Pieces)
    vectors.push_back({const_cast<void*>(piece.Bytes), piece.Count});
  for (std::size_t at = 0; at < vectors.size();) {
    // writev takes at most IOV_MAX pieces in one call.
    const int count = static_cast<int>(std::min<std::size_t>(IOV_MAX, vectors.size() - at));
    ssize_t n = writev(fd, vectors.data() + at, count);
    if (n < 0) Fail(Name);
    // A short write: on from where it stopped.
    while (n > 0 && at < vectors.size()) {
      const auto taken = std::min<std::size_t>(std::size_t(n), vectors[at].iov_len);
      vectors[at].iov_base = static_cast<char*>(vectors[at].iov_base) + taken;
      vectors[at].iov_len -= taken;
      n -= static_cast<ssize_t>(taken);
      if (vectors[at].iov_len == 0) ++at;
    }
  }
  // Some file systems report a failed write only on close.
  if (close(fd) != 0) Fail(Name);
}

// Takes over Finest and keeps it in Held; moving the pointer does not move the cells, so Layers[L]
// stays valid. All coarser layers share one block.
TRaster_Pyramid Average_Down(TBlock Finest, std::int32_t L) {
  TRaster_Pyramid pyramid;
  pyramid.Layers.assign(std::size_t(L + 1), nullptr);
  pyramid.Layers[std::size_t(L)] = Finest.get();
  pyramid.Held.push_back(std::move(Finest));
  std::size_t coarser = 0;
  for (std::int32_t k = 0; k < L; ++k) coarser += std::size_t{1} << (2 * k);
  TBlock block = Fresh(coarser);
  std::size_t at = 0;
  // Finer layers lie first: for L = 3 the block has 21 cells, with layer 2 at 0, layer 1 at 16 and
  // layer 0 at 20.
  for (std::int32_t k = L - 1; k >= 0; --k) {
    pyramid.Layers[std::size_t(k)] = block.get() + at;
    at += std::size_t{1} << (2 * k);
  }
  pyramid.Held.push_back(std::move(block));
  // Each layer is made from the one just finished, so the layers go in turn and only the rows
  // within one are shared out.
  for (std::int32_t k = L - 1; k >= 0; --k) {
    const std::int64_t side = std::int64_t{1} << k;
    const unsigned char* from = pyramid.Layers[std::size_t(k + 1)];
    unsigned char* to = pyramid.Layers[std::size_t(k)];
    // About 2^18 cells a part: side 1024 gives four parts of 256 rows. A layer with longer rows
    // still gets one row per part.
    const std::int64_t rows_per = std::max<std::int64_t>(1, (std::int64_t{1} << 18) / side);
    Parallel((side + rows_per - 1) / rows_per, [&](std::int64_t part, int) {
      for (std::int64_t y = part * rows_per; y < std::min(side, (part + 1) * rows_per); ++y) {
        // The finer layer's rows are 2 * side long; a is its row 2y and b the row below.
        const unsigned char* a = from + 2 * y * 2 * side;
        const unsigned char* b = a + 2 * side;
        unsigned char* out = to + y * side;
        for (std::int64_t x = 0; x < side; ++x)
          out[x] = static_cast<unsigned char>(
              (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
      }
    });
  }
  return pyramid;
}

TRaster_Pyramid Read_And_Average(const std::string& Layer, std::int32_t L) {
  std::size_t size = 0;
  TBlock finest = Read_File(Layer, size);
  // Layer L has 4^L cells of one byte each, so layer 10 must be 1048576 bytes.
  if (size != std::size_t{1} << (2 * L))
    throw std::runtime_error(Layer + ": not a layer of that side");
  return Average_Down(std::move(finest), L);
}

std::vector<TTile_Place> Tiff_Tile_Order(std::int32_t L) {
  std::vector<TTile_Place> order;
  for (std::int32_t k = 0; k <= L; ++k) {
    // Layers 0 to 8 take one tile each, and layer 9 takes two across. L = 9 thus gives 9 + 4 = 13
    // tiles.
    const std::int32_t across = std::max(1, (std::int32_t{1} << k) / Tile);
    for (std::int32_t r = 0; r < across; ++r)
      for (std::int32_t c = 0; c < across; ++c) order.push_back({k, c, r});
  }
  return order;
}

void Cut_Tile(const TRaster_Pyramid& Pyramid, const TTile_Place& Place, bool Differenced,
              unsigned char* Out) {
  const std::int64_t side = std::int64_t{1} << Place.K;
  const unsigned char* layer = Pyramid.Layers[std::size_t(Place.K)];
  const std::int64_t width = std::min<std::int64_t>(side, Tile);
  for (std::int64_t y = 0; y < Tile; ++y) {
    const unsigned char* from =
        layer + (std::min<std::int64_t>(y, side - 1) + std::int64_t{Place.Row} * Tile) * side +
        std::int64_t{Place.Column} * Tile;
    unsigned char* row = Out + y * Tile;
    if (Differenced) {
      row[0] = from[0];
      for (std::int64_t x = 1; x < width; ++x)
        row[x] = static_cast<unsigned char>(from[x] - from[x - 1]);
      // A zero difference repeats the last cell, so this is the same padding as in the plain
      // branch.
      for (std::int64_t x = width; x < Tile; ++x) row[x] = 0;
    } else {
      std::copy(from, from + width, row);
      std::fill(row + width, row + Tile, from[width - 1]);
    }
  }
}

TOrdered_Output::TOrdered_Output(std::int64_t Count)
    : Pieces(std::size_t(Count)), Stores(static_cast<std::size_t>(Cores())) {}

// Reserves nothing by itself: a second call before Commit can return the same bytes. When the last
// block has too little left, a new one is started and the old one stays, as earlier pieces point
// into it.
unsigned char* TOrdered_Output::Room(int Worker, std::size_t Bound) {
  TStore& store = Stores[std::size_t(Worker)];
  if (store.Blocks.empty() || store.Size - store.Used < Bound) {
    // A piece larger than 8 MiB gets a block of its own size.
    store.Size = std::max(Block_Size, Bound);
    store.Blocks.push_back(Fresh(store.Size));
    store.Used = 0;
  }
  return store.Blocks.back().get() + store.Used;
}

// Takes the piece from the start of the room last given to this worker, so no other Room call may
// come between. Each Index is set by one worker, which is why Pieces needs no lock.
void TOrdered_Output::Commit(int Worker, std::int64_t Index, std::size_t Used) {
  TStore& store = Stores[std::size_t(Worker)];
  Pieces[std::size_t(Index)] = {store.Blocks.back().get() + store.Used, Used};
  store.Used += Used;
}

std::size_t TOrdered_Output::Total() const {
  std::size_t total = 0;
  for (const TPiece& piece : Pieces) total += piece.Count;
  return total;
}

// To be called once every piece is committed and the workers are done.
void TOrdered_Output::Write(const std::string& Name) const { Write_File(Name, Pieces); }

}  // namespace floors
