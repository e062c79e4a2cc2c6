#include "Heap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <map>

#include "Errors.h"
#include "ParallelIo.h"

namespace {

// Large buffers are mapped straight from the kernel, 2 MiB aligned and marked
// for transparent huge pages: fresh pages arrive zeroed, and huge pages cut
// the page-fault cost of touching them several times over.
constexpr std::int64_t Huge_Page = std::int64_t{2} << 20;

constexpr std::int64_t Cache_Line = 64;

struct TMapping {
  void* Base;
  std::size_t Length;
};

std::map<TCell*, TMapping>& Mapped_Blocks() {
  static std::map<TCell*, TMapping> blocks;
  return blocks;
}

// The block starts Shift bytes into its mapping, Shift below one cache line.
TCell* Map_Aligned(std::size_t size, std::size_t shift) {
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
  auto* block = reinterpret_cast<TCell*>(aligned + shift);
  // Faulted in now, on several threads, instead of page by page by the pass
  // that first writes it.
  Fault_In(block, static_cast<std::int64_t>(size));
  Mapped_Blocks().emplace(block, TMapping{mapping, length});
  return block;
}

}  // namespace

TCell* Get_Zeroed_Mem(std::int64_t Size, std::int64_t Line_Offset) {
  if (Size == 0) return nullptr;
  if (Size < 0) throw EOutOfMemory();
  if (Size >= Huge_Page) {
    const std::int64_t into_line = Line_Offset % Cache_Line;
    return Map_Aligned(static_cast<std::size_t>(Size),
                       static_cast<std::size_t>((Cache_Line - into_line) % Cache_Line));
  }
  auto* block = static_cast<TCell*>(std::calloc(static_cast<std::size_t>(Size), 1));
  if (block == nullptr) throw EOutOfMemory();
  return block;
}

void Free_Mem(TCell* Block) {
  if (Block == nullptr) return;
  auto& blocks = Mapped_Blocks();
  if (const auto it = blocks.find(Block); it != blocks.end()) {
    munmap(it->second.Base, it->second.Length);
    blocks.erase(it);
  } else {
    std::free(Block);
  }
}
