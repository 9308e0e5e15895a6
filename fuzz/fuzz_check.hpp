// What every fuzz target asserts beyond "no crash": texts that leave an entry are UTF-8, and
// JSON that leaves an entry reads back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "qz/solve/json.hpp"
#include "qz/runtime/utf8.hpp"

namespace velqor_fuzz {

[[noreturn]] inline void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

inline void require(bool ok, const char* what, std::string_view text = {}) {
  if (!ok) fail(what, text);
}

inline void require_utf8(std::string_view text, const char* what) { require(qz::utf8_valid(text), what, text); }

// The text must be JSON that the reader takes back; returns the value read.
inline qz::Json require_json(std::string_view text, const char* what) {
  require_utf8(text, what);
  auto parsed = qz::json_parse(text);
  const qz::Json* j = std::get_if<qz::Json>(&parsed);
  require(j != nullptr, what, text);
  return *j;
}

inline std::string_view bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velqor_fuzz
