// A per-thread cache of small heap blocks. The engine takes the payloads of its values from it
// (Obj's class-scoped operator new, small_blocks.cpp); a program may route GMP's limbs and its
// other small objects through it too by linking program_new.cpp, which the engine never does
// for its users.
//
// Every block is an ordinary malloc block of its class size, so a block may be given back on
// another thread (it joins that thread's cache) and a cache is drained with free().
//
// Under AddressSanitizer the cache is off, so that freed blocks stay poisoned, unless
// QZ_CHECKED_BLOCKS is set (scripts/sanitize.sh's "blocks" mode): then the cache stays, every
// block carries a header, and a block is poisoned while cached and past the size asked for; a
// double give, or a block given to a class other than the one it was taken for, stops the
// program with a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// GCC names the sanitizers with macros, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QZ_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define QZ_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define QZ_TSAN 1
#endif
#endif

#if defined(QZ_CHECKED_BLOCKS) && !defined(QZ_ASAN)
#error "QZ_CHECKED_BLOCKS needs AddressSanitizer"
#endif
#if defined(QZ_CHECKED_BLOCKS)
#include <sanitizer/asan_interface.h>
#define QZ_BLOCK_CACHE 1
#elif defined(QZ_ASAN)
#define QZ_BLOCK_CACHE 0
#else
#define QZ_BLOCK_CACHE 1
#endif

namespace qz::blocks {

constexpr bool kCache = QZ_BLOCK_CACHE;

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;  // 16, 32, ..., 1024 bytes
constexpr size_t kLargest = kGrain * kClasses;
// Payloads and limbs take only the first classes; the larger ones serve a program's other
// objects (program_new.cpp), and fewer of them are kept.
constexpr size_t kLargestPayload = 128;
constexpr uint32_t kKeep = 2048;      // blocks kept per class and thread, up to 128 bytes
constexpr uint32_t kKeepLarger = 32;  // and above

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible and constant-initialised, so that it needs no guard on any access
// and stays usable while other thread-local objects are destroyed after the drain has run.
struct Cache {
  FreeBlock* head[kClasses];
  uint32_t count[kClasses];
  bool registered;
  bool closed;
};
inline constinit thread_local Cache cache{};

// Once per thread, out of line: arranges for the cache to be drained when the thread ends.
void register_drain();

inline size_t class_of(size_t n) { return n == 0 ? 0 : (n - 1) / kGrain; }
inline size_t class_size(size_t c) { return (c + 1) * kGrain; }

#if defined(QZ_CHECKED_BLOCKS)

// ---- the checked cache: a header before every block ----
struct Header {
  uint32_t state;
  uint32_t cls;      // kNoClass: taken above the largest class asked for
  size_t requested;  // the size asked for
};
static_assert(sizeof(Header) == 16, "blocks stay 16-byte aligned");
constexpr uint32_t kTaken = 0x51B10C01, kCached = 0x51B10C02;
constexpr uint32_t kNoClass = UINT32_MAX;

[[noreturn]] void block_fault(const char* what, const void* block, size_t given, const Header& h);

// The header is poisoned by the cache between its own uses. Anything else there (freed
// memory, a redzone: a block given back after malloc took it, or never a block of the cache)
// is read as it is, for AddressSanitizer to report.
// The shadow byte of an address (read without instrumentation: shadow memory has none).
__attribute__((no_sanitize("address"))) inline unsigned char shadow_of(const void* a) {
  size_t scale, offset;
  __asan_get_shadow_mapping(&scale, &offset);
  return *reinterpret_cast<const unsigned char*>((reinterpret_cast<uintptr_t>(a) >> scale) + offset);
}
inline Header* header_of(void* p) {
  Header* h = static_cast<Header*>(p) - 1;
  constexpr unsigned char kPoisonedByUser = 0xf7;
  if (shadow_of(h) != kPoisonedByUser) (void)*static_cast<volatile uint32_t*>(&h->state);
  ASAN_UNPOISON_MEMORY_REGION(h, sizeof(Header));
  return h;
}
inline void seal(Header* h) { ASAN_POISON_MEMORY_REGION(h, sizeof(Header)); }
inline size_t held(const Header& h) { return h.cls == kNoClass ? h.requested : class_size(h.cls); }

inline void* take(size_t n, size_t largest = kLargestPayload) {
  uint32_t c = n <= largest ? static_cast<uint32_t>(class_of(n)) : kNoClass;
  Header* h;
  void* p;
  if (c != kNoClass && cache.head[c] != nullptr) {
    FreeBlock* b = cache.head[c];
    ASAN_UNPOISON_MEMORY_REGION(b, sizeof(FreeBlock));
    cache.head[c] = b->next;
    --cache.count[c];
    p = b;
    h = header_of(p);
    if (h->state != kCached || h->cls != c) block_fault("a cached block was overwritten", p, n, *h);
  } else {
    size_t size = c == kNoClass ? n : class_size(c);
    void* base = nullptr;
    if (posix_memalign(&base, 16, sizeof(Header) + size) != 0) return nullptr;
    h = static_cast<Header*>(base);
    p = h + 1;
    h->cls = c;
  }
  h->state = kTaken;
  h->requested = n;
  // Only the bytes asked for may be touched.
  ASAN_POISON_MEMORY_REGION(p, held(*h));
  ASAN_UNPOISON_MEMORY_REGION(p, n);
  seal(h);
  return p;
}

// Given back without its size (an unsized delete): it leaves the cache for malloc.
inline void release(void* p) {
  Header* h = header_of(p);
  if (h->state == kCached) block_fault("a block given back twice", p, 0, *h);
  if (h->state != kTaken) block_fault("a block the cache never handed out", p, 0, *h);
  h->state = 0;
  ASAN_UNPOISON_MEMORY_REGION(p, held(*h));
  std::free(h);
}

inline void give(void* p, size_t n, size_t largest = kLargestPayload) {
  Header* h = header_of(p);
  if (h->state == kCached) block_fault("a block given back twice", p, n, *h);
  if (h->state != kTaken) block_fault("a block the cache never handed out", p, n, *h);
  uint32_t c = n <= largest ? static_cast<uint32_t>(class_of(n)) : kNoClass;
  if (c != h->cls) {
    if ((c == kNoClass ? n : class_size(c)) > held(*h)) block_fault("a block given to a class larger than it holds", p, n, *h);
    block_fault("a block given to a smaller class than it was taken for", p, n, *h);
  }
  if (c != kNoClass && !cache.closed &&
      cache.count[c] < (class_size(c) <= kLargestPayload ? kKeep : kKeepLarger)) {
    if (!cache.registered) [[unlikely]] register_drain();
    h->state = kCached;
    auto* b = static_cast<FreeBlock*>(p);
    ASAN_UNPOISON_MEMORY_REGION(b, sizeof(FreeBlock));
    b->next = cache.head[c];
    cache.head[c] = b;
    ++cache.count[c];
    // Nothing of a cached block may be touched but by the cache.
    ASAN_POISON_MEMORY_REGION(p, class_size(c));
    seal(h);
    return;
  }
  h->state = 0;
  ASAN_UNPOISON_MEMORY_REGION(p, held(*h));
  std::free(h);
}

// Every cached block back to malloc.
inline void drain_class(size_t c) {
  while (FreeBlock* b = cache.head[c]) {
    ASAN_UNPOISON_MEMORY_REGION(b, class_size(c));
    cache.head[c] = b->next;
    Header* h = header_of(b);
    h->state = 0;
    std::free(h);
  }
}

// Whether p's bytes up to new_n may stay where they are; the checked cache always moves them.
inline bool same_block(void*, size_t, size_t) { return false; }

#else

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

// Given back without its size: a malloc block like any other.
inline void release(void* p) { std::free(p); }

// p came from take(n, largest).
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

inline void drain_class(size_t c) {
  while (FreeBlock* b = cache.head[c]) {
    cache.head[c] = b->next;
    std::free(b);
  }
}

// A block taken for old_n bytes (up to kLargestPayload) also holds new_n.
inline bool same_block(void*, size_t old_n, size_t new_n) {
  return kCache && old_n <= kLargestPayload && new_n <= kLargestPayload && class_of(old_n) == class_of(new_n);
}

#endif

}  // namespace qz::blocks
