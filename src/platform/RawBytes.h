#pragma once
// A byte vector whose growth leaves the new bytes as the allocator hands them over, for a
// buffer that is filled right after: zeroing it first would touch every page twice.
// Whoever grows one writes every new byte before anyone reads it.
// A block the size of a whole sample is aligned to the kernel's huge pages and asked to
// be backed by them, which makes its first touch several times cheaper.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Blocks of at least a huge page; the advice is only a wish (ignored where unsupported).
void* allocateLargeBlock(size_t bytes);
void freeLargeBlock(void* block) noexcept;
// The same wish for a block from another allocator, before its first touch: the whole
// huge pages that lie inside it.
void adviseHugePages(void* block, size_t bytes) noexcept;

template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <typename U>
  DefaultInitAllocator(const DefaultInitAllocator<U>& /*other*/) noexcept {}  // NOLINT

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (n * sizeof(T) < kHugePageBytes) return std::allocator<T>::allocate(n);
    return static_cast<T*>(allocateLargeBlock(n * sizeof(T)));
  }
  void deallocate(T* at, size_t n) noexcept {
    if (n * sizeof(T) < kHugePageBytes) {
      std::allocator<T>::deallocate(at, n);
      return;
    }
    freeLargeBlock(at);
  }

  // A plain new element is left uninitialised; any other construction as usual.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

using RawBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

}  // namespace platform
