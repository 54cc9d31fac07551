#include "platform/RawBytes.h"

#include <sys/mman.h>

namespace platform {

void* allocateLargeBlock(size_t bytes) {
  void* block = ::operator new(bytes, std::align_val_t(kHugePageBytes));
  // Whole huge pages only: the advice covers the aligned start up to the last full page.
  const size_t whole = bytes & ~(kHugePageBytes - 1);
  if (whole > 0) ::madvise(block, whole, MADV_HUGEPAGE);
  return block;
}

void freeLargeBlock(void* block) noexcept {
  ::operator delete(block, std::align_val_t(kHugePageBytes));
}

}  // namespace platform
