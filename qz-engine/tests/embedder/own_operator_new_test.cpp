// A program that embeds the engine and has an operator new and delete of its own: it must link,
// its operators must serve the engine's objects too (texts, lists), and GMP's memory functions
// must be the ones GMP started with, whatever the engine uses inside.
#include <gmp.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "qz/runtime/value.hpp"

namespace {
std::atomic<long> taken{0}, given{0};
int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what);
    ++failures;
  }
}
}  // namespace

void* operator new(size_t n) {
  ++taken;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  ++given;
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

int main() {
  // With GMP's defaults put back, the functions read must not change.
  void* (*take)(size_t);
  void* (*resize)(void*, size_t, size_t);
  void (*give)(void*, size_t);
  mp_get_memory_functions(&take, &resize, &give);
  mp_set_memory_functions(nullptr, nullptr, nullptr);
  void* (*take0)(size_t);
  void* (*resize0)(void*, size_t, size_t);
  void (*give0)(void*, size_t);
  mp_get_memory_functions(&take0, &resize0, &give0);
  check(take == take0 && resize == resize0 && give == give0, "the engine replaced GMP's memory functions");

  const long taken_before = taken, given_before = given;
  {
    qz::PyValue small = *qz::value_pow(qz::PyValue::integer(3), qz::PyValue::integer(200));
    qz::PyValue large = *qz::value_pow(qz::PyValue::integer(3), qz::PyValue::integer(2000));
    qz::PyValue list = qz::PyValue::list({small, large, qz::PyValue::str("a text longer than a string holds")});
    std::string small_text = qz::value_repr(small);
    std::string large_text = qz::value_repr(large);
    check(small_text ==
              "265613988875874769338781322035779626829233452653394495974574961739092490901302182994384699044001",
          "3**200");
    check(large_text.size() == 955 && large_text.substr(943) == "054110440001", "3**2000");
    check(qz::value_repr(list).size() == 96 + 955 + 35 + 6, "the list's text");
  }
  check(taken > taken_before, "the engine's texts and lists did not come from the program's operator new");
  check(given > given_before, "the engine's texts and lists did not go back through the program's operator delete");
  if (failures != 0) return 1;
  std::printf("the program's own operator new served %ld blocks of the engine\n", taken - taken_before);
  return 0;
}
