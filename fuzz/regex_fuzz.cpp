// Regular expressions: a pattern in Python's syntax translated, compiled and searched. The
// first byte chooses the flags, the rest is the pattern; the pattern is also the subject.
#include "fuzz_check.hpp"
#include "qz/runtime/value.hpp"
#include "qz/regex/re.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const int64_t kFlags[] = {qz::kReIgnoreCase, qz::kReMultiLine, qz::kReDotAll, qz::kReVerbose};
  int64_t flags = 0;
  for (int b = 0; b < 4; ++b)
    if (data[0] & (1 << b)) flags |= kFlags[b];
  std::string_view pattern = bytes(data + 1, size - 1);
  auto translated = qz::translate_pattern(pattern, flags);
  if (!translated) {
    require_utf8(translated.error().message, "error message");
    return 0;
  }
  qz::PyResult compiled = qz::re_compile(pattern, flags);
  if (!compiled) {
    require_utf8(compiled.error().message, "error message");
    return 0;
  }
  qz::PyValue subject = qz::PyValue::str(std::string(pattern));
  for (const char* op : {"search", "match", "fullmatch"}) {
    qz::PyResult m = qz::re_match_entry(compiled->payload<qz::RePattern>(), op, subject, 0, std::nullopt);
    if (m) require_utf8(qz::value_repr(*m), "match text");
  }
  return 0;
}
