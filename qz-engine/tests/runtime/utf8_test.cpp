#include "qz/runtime/utf8.hpp"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(Utf8, CountsAndOffsetsByCharacter) {
  std::string s = "h\xC3\xA9llo\xF0\x9F\x98\x80!";  // héllo😀!
  EXPECT_EQ(utf8_count(s), 7u);
  EXPECT_EQ(utf8_offset(s, 2), 3u);
  EXPECT_EQ(utf8_offset(s, 6), 10u);
  EXPECT_EQ(utf8_offset(s, 99), s.size());
  size_t i = 1;
  EXPECT_EQ(utf8_next(s, i), U'\u00e9');
  EXPECT_EQ(i, 3u);
  std::string out;
  utf8_append(out, U'\U0001F600');
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

TEST(Utf8, ValidityRejectsMalformedSequences) {
  struct Case { const char* text; bool valid; } cases[] = {
      {"", true}, {"abc", true}, {"\xC3\xA9", true}, {"\xF4\x8F\xBF\xBF", true},
      {"\xC3", false},             // truncated
      {"\xC0\xAF", false},         // overlong
      {"\xE0\x80\xAF", false},     // overlong
      {"\xED\xA0\x80", false},     // surrogate
      {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
      {"\x80", false},             // stray continuation
      {"a\xE2\x82", false},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_valid(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace qz
