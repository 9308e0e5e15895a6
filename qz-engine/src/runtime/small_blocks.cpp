// A per-thread cache of small heap blocks for runtime payloads, GMP's limbs and every other
// C++ object of the program up to 1 KB.
//
// Answering a question makes and drops many small objects (payloads of values,
// limbs of small integers and rationals, an answer's lists and texts); taking them from a per-thread free list
// instead of the general allocator is several times cheaper. Every block is an
// ordinary malloc block of its class size, so a block may be freed on another
// thread (it joins that thread's cache) and a cache is drained with free().
// Sanitizer builds use the general allocator, so that freed payloads stay poisoned.
#include <gmp.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qz/runtime/value.hpp"

// GCC names AddressSanitizer with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_BLOCK_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_BLOCK_CACHE 0
#else
#define QZ_BLOCK_CACHE 1
#endif
#else
#define QZ_BLOCK_CACHE 1
#endif

namespace qz {

namespace {

constexpr bool kCache = QZ_BLOCK_CACHE;

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;  // 16, 32, ..., 1024 bytes
constexpr size_t kLargest = kGrain * kClasses;
// Payloads and limbs take only the first classes, as they always have; the larger ones
// serve the program's other objects (operator new below), and fewer of them are kept.
constexpr size_t kLargestPayload = 128;
constexpr uint32_t kKeep = 2048;        // blocks kept per class and thread, up to 128 bytes
constexpr uint32_t kKeepLarger = 32;    // and above

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so it stays usable while other thread-local objects
// are destroyed after the drain below has run.
struct Cache {
  FreeBlock* head[kClasses];
  uint32_t count[kClasses];
  bool registered;
  bool closed;
};
thread_local Cache cache;

struct Drain {
  ~Drain() {
    cache.closed = true;
    for (size_t c = 0; c < kClasses; ++c) {
      while (FreeBlock* b = cache.head[c]) {
        cache.head[c] = b->next;
        std::free(b);
      }
      cache.count[c] = 0;
    }
  }
};
thread_local Drain drain;

inline size_t class_of(size_t n) { return n == 0 ? 0 : (n - 1) / kGrain; }
inline size_t class_size(size_t c) { return (c + 1) * kGrain; }

// nullptr when out of memory.
inline void* take(size_t n, size_t largest = kLargestPayload) {
  if (kCache && n <= largest) [[likely]] {
    size_t c = class_of(n);
    if (FreeBlock* b = cache.head[c]) {
      cache.head[c] = b->next;
      --cache.count[c];
      return b;
    }
    return std::malloc(class_size(c));
  }
  return std::malloc(n == 0 ? 1 : n);
}

// Once per thread, out of line: the hot path of give() then needs no stack frame.
[[gnu::noinline]] void register_drain() {
  cache.registered = true;
  (void)&drain;  // constructs the drain of this thread
}

// p came from take(n), or is at least a malloc block of n bytes.
inline void give(void* p, size_t n, size_t largest = kLargestPayload) {
  if (kCache && n <= largest && !cache.closed) [[likely]] {
    size_t c = class_of(n);
    if (cache.count[c] < (n <= kLargestPayload ? kKeep : kKeepLarger)) [[likely]] {
      if (!cache.registered) [[unlikely]] register_drain();
      auto* b = static_cast<FreeBlock*>(p);
      b->next = cache.head[c];
      cache.head[c] = b;
      ++cache.count[c];
      return;
    }
  }
  std::free(p);
}

// ---- GMP's memory functions ----
// Installed before any other initialiser of the program runs, so every block GMP
// hands back was made by gmp_take (or by gmp_resize) with the size it gives.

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
  if (!kCache || (old_n > kLargestPayload && new_n > kLargestPayload)) {
    void* q = std::realloc(p, new_n);
    if (q == nullptr) gmp_out_of_memory(new_n);
    return q;
  }
  if (old_n <= kLargestPayload && new_n <= kLargestPayload && class_of(old_n) == class_of(new_n)) return p;
  void* q = gmp_take(new_n);
  std::memcpy(q, p, old_n < new_n ? old_n : new_n);
  gmp_give(p, old_n);
  return q;
}

__attribute__((constructor(101))) void install_gmp_memory() {
  if (kCache) mp_set_memory_functions(gmp_take, gmp_resize, gmp_give);
}

}  // namespace

void* Obj::operator new(size_t n) {
  void* p = take(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void Obj::operator delete(void* p, size_t n) noexcept {
  if (p != nullptr) give(p, n);
}

}  // namespace qz

// ---- the program's operator new and delete ----
// Every C++ object of the program, not only the runtime's payloads, comes and goes with
// each answer (texts past the string's own 15 bytes, lists, nodes of maps): blocks up to
// 1 KB come from the same per-thread cache. The aligned forms are left to the library,
// which pairs them with its own. A sanitizer build keeps the library's, and its checks.
#if QZ_BLOCK_CACHE && !defined(__SANITIZE_THREAD__)

namespace {

// The size of a block given back without one: its class is the largest whose size the
// block holds, which malloc_usable_size reads from malloc's own header.
size_t held_size(void* p) noexcept {
  size_t usable = malloc_usable_size(p);
  return usable < 8 + qz::kGrain ? usable : (usable - 8) / qz::kGrain * qz::kGrain;
}

}  // namespace

// Out of memory, the new-handler is asked to make room, as the library's operator does.
void* operator new(size_t n) {
  for (;;) {
    if (void* p = qz::take(n, qz::kLargest)) [[likely]] return p;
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
  if (p != nullptr) qz::give(p, n, qz::kLargest);
}
void operator delete[](void* p, size_t n) noexcept { operator delete(p, n); }
void operator delete(void* p) noexcept {
  if (p != nullptr) qz::give(p, held_size(p), qz::kLargest);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

#endif
