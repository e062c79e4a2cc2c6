#include "Heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "HugePages.h"
#include "Workers.h"

namespace {

constexpr std::int64_t Cache_Line = 64;

// Touches every page of a fresh block, so that the kernel faults it in,
// zeroed, on several threads at once rather than later on one.
void Fault_In(std::uint8_t* Block, std::int64_t Size) {
  const std::int64_t page = sysconf(_SC_PAGESIZE);
  const int workers = Workers_For(Size);
  // One thread leaves the faults to the first use, as the block would have them anyway.
  if (workers < 2) return;
  Run_On_Workers(workers, [&](int i) {
    const TSlice s = Slice_Of(Size, workers, i, Huge_Page, Into_Huge_Page(Block));
    // Writes, not reads: a read would map the shared zero page instead.
    auto* bytes = static_cast<volatile std::uint8_t*>(Block);
    for (std::int64_t at = s.Begin; at < s.End; at += page) bytes[at] = 0;
    if (s.End > s.Begin) bytes[s.End - 1] = 0;
  });
}

// Large buffers are mapped straight from the kernel, 2 MiB aligned and marked
// for transparent huge pages: fresh pages arrive zeroed, and huge pages cut
// the page-fault cost of touching them several times over.
struct TMapping {
  void* Base;
  std::size_t Length;
};

std::map<std::uint8_t*, TMapping>& Mapped_Blocks() {
  static std::map<std::uint8_t*, TMapping> blocks;
  return blocks;
}

// The block starts Shift bytes into its mapping, Shift below one cache line;
// it is faulted in now when Fault is set.
std::uint8_t* Map_Aligned(std::size_t size, std::size_t shift, bool Fault) {
  // Whole huge pages, mapped with one spare so that an aligned start fits.
  const std::size_t length = (size + shift + Huge_Page - 1) & ~std::size_t(Huge_Page - 1);
  const std::size_t padded = length + Huge_Page;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw EOutOfMemory();
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const auto aligned = (base + Huge_Page - 1) & ~std::uintptr_t(Huge_Page - 1);
  if (aligned > base) munmap(raw, aligned - base);
  if (base + padded > aligned + length)
    munmap(reinterpret_cast<void*>(aligned + length), base + padded - aligned - length);
  auto* mapping = reinterpret_cast<void*>(aligned);
  madvise(mapping, length, MADV_HUGEPAGE);
  auto* block = reinterpret_cast<std::uint8_t*>(aligned + shift);
  // Faulted in now, on several threads, instead of page by page by the pass
  // that first writes it.
  if (Fault) Fault_In(block, static_cast<std::int64_t>(size));
  Mapped_Blocks().emplace(block, TMapping{mapping, length});
  return block;
}

std::uint8_t* Zeroed(std::int64_t Size, std::int64_t Line_Offset, bool Fault) {
  if (Size == 0) return nullptr;
  if (Size < 0) throw EOutOfMemory();
  if (Size >= Huge_Page) {
    const std::int64_t into_line = Line_Offset % Cache_Line;
    return Map_Aligned(static_cast<std::size_t>(Size),
                       static_cast<std::size_t>((Cache_Line - into_line) % Cache_Line), Fault);
  }
  auto* block = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(Size), 1));
  if (block == nullptr) throw EOutOfMemory();
  return block;
}

}  // namespace

std::uint8_t* Get_Zeroed_Mem(std::int64_t Size, std::int64_t Line_Offset) {
  return Zeroed(Size, Line_Offset, true);
}

std::uint8_t* Get_Zeroed_Mem_As_Written(std::int64_t Size) { return Zeroed(Size, 0, false); }

void Free_Mem(std::uint8_t* Block) {
  if (Block == nullptr) return;
  auto& blocks = Mapped_Blocks();
  if (const auto it = blocks.find(Block); it != blocks.end()) {
    munmap(it->second.Base, it->second.Length);
    blocks.erase(it);
  } else {
    std::free(Block);
  }
}
