/*
 * Checks the UTF-8 helpers against hand-counted byte positions: counting characters, mapping a
 * character index to a byte offset, stepping one character at a time, appending a code point,
 * strict validity, and the lenient reading in which each ill-formed piece becomes U+FFFD. The
 * repair cases check both the repaired text and the number of steps utf8_next takes, so the two
 * readings must agree on where each replacement starts and ends.
 */
#include "qz/runtime/utf8.hpp"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(Utf8, CountsAndOffsetsByCharacter) {
  std::string s = "h\xC3\xA9llo\xF0\x9F\x98\x80!";  // héllo😀!
  EXPECT_EQ(utf8_count(s), 7u);
  // Character 2 is the first l. The h takes one byte and é takes two, so it starts at byte 3.
  // Character 6, the !, starts at 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(utf8_offset(s, 2), 3u);
  EXPECT_EQ(utf8_offset(s, 6), 10u);
  // A character index past the end clamps to the byte size instead of failing.
  EXPECT_EQ(utf8_offset(s, 99), s.size());
  size_t i = 1;
  // Decodes the character at byte i and moves i past all of its bytes, here from 1 to 3.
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

// Ill-formed bytes read as U+FFFD per maximal part; expected texts from CPython's
// bytes.decode("utf-8", "replace").
TEST(Utf8, IllFormedBytesReadAsReplacementCharacters) {
  struct Case { const char* bytes; const char* repaired; size_t chars; } cases[] = {
      {"\xF8y", "\uFFFDy", 2},
      {"x + \xED\xA0\x80", "x + \uFFFD\uFFFD\uFFFD", 7},
      {"2\xE2\x88", "2\uFFFD", 2},
      {"\xC0\xAFx", "\uFFFD\uFFFDx", 3},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", 4},
      {"\xF0\x9F\x98", "\uFFFD", 1},
      {"\x80\x80", "\uFFFD\uFFFD", 2},
      {"\xFF\xFE", "\uFFFD\uFFFD", 2},
      {"h\xC3\xA9", "h\xC3\xA9", 2},
  };
  for (const auto& c : cases) {
    std::string_view s = c.bytes;
    EXPECT_EQ(utf8_repaired(s), c.repaired) << c.bytes;
    size_t n = 0;
    // i only moves through utf8_next, so the loop ends only if every call moves forward, even on a
    // stray or truncated byte. n counts those steps and must match the number of replacements plus
    // good characters.
    for (size_t i = 0; i < s.size(); ++n) utf8_next(s, i);
    EXPECT_EQ(n, c.chars) << c.bytes;
  }
}

}  // namespace
}  // namespace qz
