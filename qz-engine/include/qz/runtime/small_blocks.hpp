// The per-thread cache of small heap blocks, for lists made and dropped with every answer.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace qz {

// Blocks of up to 1 KB come from the calling thread's cache; larger ones, and every block
// in a sanitizer build, from the general allocator. A block may be given back on any thread.
void* take_block(size_t n);  // throws std::bad_alloc
void give_block(void* p, size_t n) noexcept;

// A standard allocator over those blocks: an answer's short lists then cost a few loads and
// stores each instead of a trip through malloc and free.
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() noexcept = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(take_block(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { give_block(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace qz
