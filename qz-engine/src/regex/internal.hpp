// Internal to the pyre sources: the engine calls they share.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>
#include <string_view>

#include "qz/regex/re.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz::re_detail {

// The texts of the callouts that compare a back-reference ignoring case as Python does: the
// first is followed by 'a' (ASCII) or 'u' and the group number; the second steps over the text.
inline constexpr const char* kReBackrefTag = "B";
inline constexpr const char* kReStepTag = "S";

// The engine's text for an error code.
std::string engine_message(int code);

// Refuses text that is not UTF-8: the engine is run without its own check.
Status require_utf8(std::string_view text, const char* what);

// One search of text[0, end) from byte start (a character boundary). Fills out with
// groups + 1 spans on a match; false when nothing matches.
Res<bool> engine_search(const pcre2_code* code, std::string_view text, size_t end, size_t start,
                        uint32_t options, uint32_t groups, ReCaptures& out);

// Character index of a byte offset (a character boundary).
inline size_t char_index(std::string_view text, size_t byte) { return utf8_count(text.substr(0, byte)); }

// Byte offset of the character after the one at byte; one past the end at the end.
inline size_t next_char(std::string_view text, size_t byte) {
  if (byte >= text.size()) return byte + 1;
  size_t i = byte + 1;
  while (i < text.size() && utf8_is_cont(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace qz::re_detail
