#include "platform/RawBytes.h"

#include <sys/mman.h>

namespace platform {

void* allocateLargeBlock(size_t bytes) {
  void* block = ::operator new(bytes, std::align_val_t(kHugePageBytes));
  adviseHugePages(block, bytes);
  return block;
}

void adviseHugePages(void* block, size_t bytes) noexcept {
  // Whole huge pages only: from the first aligned address up to the last full page.
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  const uintptr_t end = (start + bytes) & ~uintptr_t(kHugePageBytes - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void freeLargeBlock(void* block) noexcept {
  ::operator delete(block, std::align_val_t(kHugePageBytes));
}

}  // namespace platform
