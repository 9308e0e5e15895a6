// Regular expressions with Python's re semantics, on PCRE2 (UTF and UCP).
// Positions seen by callers are characters; the engine works in UTF-8 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/runtime/value.hpp"

struct pcre2_real_code_8;  // PCRE2's compiled pattern (pcre2_code_8)

namespace qz {

// Flag bits a pattern may be compiled with (Python's values).
inline constexpr int64_t kReIgnoreCase = 2;
inline constexpr int64_t kReMultiLine = 8;
inline constexpr int64_t kReDotAll = 16;
inline constexpr int64_t kReVerbose = 64;
// Backtracking steps one search may take before it ends with an error.
inline constexpr uint32_t kReMatchLimit = 1000000;

struct ReCodeFree {
  void operator()(pcre2_real_code_8* code) const;
};
using ReCode = std::unique_ptr<pcre2_real_code_8, ReCodeFree>;

// Named capture groups: (name, group number), in group-number order.
using ReGroupNames = std::vector<std::pair<std::string, uint32_t>>;

// A compiled pattern: one engine regex per way of anchoring a match.
struct RePattern final : Obj {
  ReCode search;        // unanchored
  ReCode match;         // anchored at the start of the text
  ReCode fullmatch;     // anchored at both ends
  ReCode end_anchored;  // anchored at the end only
  ReGroupNames group_names;
  std::string pattern;  // as the caller gave it
  int64_t flags = 0;
  uint32_t groups = 0;  // capture groups, group 0 not counted
  // The engine texts of search and end_anchored, and the same two compiled anchored at
  // the starting offset (match and fullmatch from a position past the start), made on
  // first use: the engine runs them as machine code, which it cannot do for an anchoring
  // asked for at match time. A pattern never leaves its thread.
  std::string search_text;
  std::string end_anchored_text;
  mutable ReCode sticky;
  mutable ReCode sticky_end_anchored;
};

// One group of a capture set: a byte range of the subject, or absent.
struct ReSpan {
  bool present = false;
  size_t start = 0;
  size_t end = 0;
};
using ReCaptures = std::vector<ReSpan>;  // group 0, then groups 1..groups

struct ReMatch final : Obj {
  ReCaptures spans;
  ReGroupNames group_names;
  PyValue subject;  // the whole str that was searched
  uint32_t groups() const { return static_cast<uint32_t>(spans.size() - 1); }
};

// ---- patterns ----
// A re.Pattern value for (pattern, flags), from this thread's cache or newly compiled.
PyResult re_compile(std::string_view pattern, int64_t flags = 0);
// Python's pattern syntax in the engine's dialect.
Res<std::string> translate_pattern(std::string_view pattern, int64_t flags);
// options: the engine's compile options besides UTF (PCRE2_ANCHORED); Unicode classes are
// asked for by the text, which begins with (*UCP).
Res<ReCode> re_compile_variant(std::string_view text, uint32_t options = 0);
ReGroupNames re_group_names(const pcre2_real_code_8* code);
// Stores a re.Pattern value under (pattern, flags), replacing an entry with that key.
void re_cache_insert(std::string_view pattern, int64_t flags, const PyValue& compiled);

// ---- matching ----
// Byte window (start, end) of character positions pos and endpos, clamped to the text.
std::pair<size_t, size_t> re_char_window(std::string_view text, int64_t pos, std::optional<int64_t> endpos);
// op is "search", "match" or "fullmatch"; a re.Match value or None.
PyResult re_match_entry(const RePattern& p, std::string_view op, const PyValue& subject, int64_t pos,
                        std::optional<int64_t> endpos);
// The same search without making the match: its captures in `out` (byte spans of text),
// or false where re_match_entry gives None.
Res<bool> re_match_captures(const RePattern& p, std::string_view op, std::string_view text, int64_t pos,
                            std::optional<int64_t> endpos, ReCaptures& out);
// match (or fullmatch when full) at byte `start` of a text already known to be valid
// UTF-8, start on a character boundary: a scanner's step costs the match, not the text.
Res<bool> re_match_at_byte(const RePattern& p, bool full, std::string_view text, size_t start, ReCaptures& out);
// Every successive match over the whole text.
Res<std::vector<ReCaptures>> re_collect_matches(const RePattern& p, std::string_view text);
PyResult re_findall(const RePattern& p, std::string_view text, int64_t pos, std::optional<int64_t> endpos);
PyResult re_split(const RePattern& p, std::string_view text, int64_t maxsplit);
// repl is a str template or a function of the match; count < 1 replaces all.
PyResult re_sub(const RePattern& p, const PyValue& repl, const PyValue& subject, int64_t count);
// A re.Match value over subject.
PyValue re_match_from_captures(const RePattern& p, const PyValue& subject, ReCaptures captures);
// The text of group g as a str; empty when the group did not take part.
PyValue re_group_text(std::string_view subject, const ReCaptures& captures, uint32_t g);
// The text of group g for a replacement template; g beyond groups is an error.
Res<std::string_view> re_template_group(uint32_t groups, const ReCaptures& captures, uint64_t g,
                                        std::string_view subject);
// The Other error "re.error: {message}".
PyError re_error_text(std::string_view message);

// ---- re module, re.Pattern and re.Match methods ----
// re.<name>(pattern, args...); pattern is a str or a re.Pattern.
PyResult re_call(std::string_view name, const PyValue& pattern, std::span<const PyValue> args);
PyResult pattern_method(const RePattern& p, std::string_view name, std::span<const PyValue> args);
PyResult match_method(const ReMatch& m, std::string_view name, std::span<const PyValue> args);
// m[g]: the group's text, or None when it did not take part.
PyResult match_group_value(const ReMatch& m, const PyValue& g);
// The third argument when exactly three are given, None meaning absent.
Res<std::optional<int64_t>> re_optional_int_arg(std::span<const PyValue> args);

}  // namespace qz
