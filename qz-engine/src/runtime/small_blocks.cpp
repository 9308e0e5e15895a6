// The engine's payloads from the per-thread cache of small blocks (small_blocks.hpp).
#include "runtime/small_blocks.hpp"

#include <cstdio>
#include <new>

#include "qz/runtime/value.hpp"

namespace qz {

namespace blocks {

namespace {

struct Drain {
  ~Drain() {
    cache.closed = true;
    for (size_t c = 0; c < kClasses; ++c) {
      drain_class(c);
      cache.count[c] = 0;
    }
  }
};
thread_local Drain drain;

}  // namespace

// Out of line, so that the hot path of give() needs no stack frame.
[[gnu::noinline]] void register_drain() {
  cache.registered = true;
  (void)&drain;  // constructs the drain of this thread
}

#if defined(QZ_CHECKED_BLOCKS)
void block_fault(const char* what, const void* block, size_t given, const Header& h) {
  std::fprintf(stderr,
               "==block cache== %s: block %p, given back with %zu bytes; taken for %zu bytes (class %u, state %#x)\n",
               what, block, given, h.requested, h.cls, h.state);
  __sanitizer_print_stack_trace();
  std::abort();
}
#endif

}  // namespace blocks

void* Obj::operator new(size_t n) {
  void* p = blocks::take(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Obj::operator delete(void* p, size_t n) noexcept {
  if (p != nullptr) blocks::give(p, n);
}

}  // namespace qz
