// The program's operator new and delete, and GMP's memory functions, over the engine's
// per-thread cache of small blocks (small_blocks.hpp). Not part of the engine library: a
// program links this object on purpose (the velqor program, its tests and the benchmarks;
// bench/README.md shows what it buys), and an embedder keeps its own allocator.
//
// Every C++ object comes and goes with each answer (texts past the string's own 15 bytes,
// lists, nodes of maps), and so do the limbs of GMP's numbers: blocks up to 1 KB come from the
// cache, and GMP's up to 128 bytes. The aligned forms are left to the library, which pairs
// them with its own. Under ThreadSanitizer, and under AddressSanitizer unless the checked cache
// is asked for, nothing is replaced, so that the sanitizer's own operators keep their checks.
#include <gmp.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "runtime/small_blocks.hpp"

#if QZ_BLOCK_CACHE && !defined(QZ_TSAN)

namespace {

using namespace qz::blocks;

[[noreturn]] void gmp_out_of_memory(size_t n) {
  std::fprintf(stderr, "GNU MP: Cannot allocate memory (size=%zu)\n", n);
  std::abort();
}

void* gmp_take(size_t n) {
  void* p = take(n);
  if (p == nullptr) gmp_out_of_memory(n);
  return p;
}

void gmp_give(void* p, size_t n) { give(p, n); }

void* gmp_resize(void* p, size_t old_n, size_t new_n) {
  if (same_block(p, old_n, new_n)) return p;
#if !defined(QZ_CHECKED_BLOCKS)
  if (old_n > kLargestPayload && new_n > kLargestPayload) {
    void* q = std::realloc(p, new_n);
    if (q == nullptr) gmp_out_of_memory(new_n);
    return q;
  }
#endif
  void* q = gmp_take(new_n);
  std::memcpy(q, p, old_n < new_n ? old_n : new_n);
  gmp_give(p, old_n);
  return q;
}

// Before any other initialiser of the program runs, so that every block GMP hands back was
// made by gmp_take (or gmp_resize) with the size it gives.
__attribute__((constructor(101))) void install_gmp_memory() {
  mp_set_memory_functions(gmp_take, gmp_resize, gmp_give);
}

}  // namespace

// Out of memory, the new-handler is asked to make room, as the library's operator does.
void* operator new(size_t n) {
  for (;;) {
    if (void* p = qz::blocks::take(n, qz::blocks::kLargest)) [[likely]] return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return operator new(n, std::nothrow); }

void operator delete(void* p, size_t n) noexcept {
  if (p != nullptr) qz::blocks::give(p, n, qz::blocks::kLargest);
}
void operator delete[](void* p, size_t n) noexcept { operator delete(p, n); }
// Without its size a block's class is unknown: it goes back to malloc, which made it.
void operator delete(void* p) noexcept {
  if (p != nullptr) qz::blocks::release(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

#endif
