// Running a compiled pattern: search, match, fullmatch, all matches, findall, split, sub.
#include <unicode/uchar.h>

#include <algorithm>

#include "internal.hpp"

namespace qz {

namespace re_detail {

namespace {

// Where the back-reference being matched ends. The reference is atomic and holds no other
// callout, so one per thread suffices.
thread_local size_t t_reference_end = 0;

char32_t python_lower(char32_t c, bool ascii) {
  if (ascii) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// The callouts of a back-reference that ignores case: Python takes it when the text at the
// position has as many characters as the group, each equal to the group's by lower case.
int reference_callout(pcre2_callout_block* block, void*) {
  std::string_view tag(reinterpret_cast<const char*>(block->callout_string), block->callout_string_length);
  if (tag == kReStepTag) return block->current_position < t_reference_end ? 0 : 1;
  if (tag.size() < 3 || tag.substr(0, 1) != kReBackrefTag) return 1;
  bool ascii = tag[1] == 'a';
  uint32_t group = 0;
  for (char d : tag.substr(2)) group = group * 10 + static_cast<uint32_t>(d - '0');
  if (group >= block->capture_top || block->offset_vector[2 * group] == PCRE2_UNSET) return 1;
  std::string_view subject(reinterpret_cast<const char*>(block->subject), block->subject_length);
  std::string_view ref = subject.substr(block->offset_vector[2 * group],
                                        block->offset_vector[2 * group + 1] - block->offset_vector[2 * group]);
  size_t at = block->current_position;
  for (size_t r = 0; r < ref.size();) {
    if (at >= subject.size()) return 1;
    if (python_lower(utf8_next(subject, at), ascii) != python_lower(utf8_next(ref, r), ascii)) return 1;
  }
  t_reference_end = at;
  return 0;
}

// The engine's per-thread match context (with the step limit) and match data.
struct EngineState {
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;
  uint32_t pairs = 0;

  EngineState() {
    context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kReMatchLimit);
    pcre2_set_callout(context, reference_callout, nullptr);
    // Compiled patterns run as machine code; a deep pattern gets room to grow to 8 MiB.
    jit_stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
    if (jit_stack) pcre2_jit_stack_assign(context, nullptr, jit_stack);
  }
  ~EngineState() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(jit_stack);
  }
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  pcre2_match_data* data_for(uint32_t need) {
    if (need > pairs) {
      pcre2_match_data_free(data);
      pairs = std::max(need, 16u);
      data = pcre2_match_data_create(pairs, nullptr);
    }
    return data;
  }
};

EngineState& engine_state() {
  thread_local EngineState state;
  return state;
}

}  // namespace

Res<bool> engine_search(const pcre2_code* code, std::string_view text, size_t end, size_t start,
                        uint32_t options, uint32_t groups, ReCaptures& out) {
  EngineState& st = engine_state();
  pcre2_match_data* md = st.data_for(groups + 1);
  static const char kEmpty[] = "";
  const char* subject = text.data() ? text.data() : kEmpty;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), end, start, options | PCRE2_NO_UTF_CHECK, md,
                       st.context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) return re_error_text(engine_message(rc));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  out.assign(groups + 1, ReSpan{});
  // rc counts the pairs up to the highest group set; the groups after it did not take part.
  uint32_t set = rc == 0 ? groups + 1 : std::min<uint32_t>(static_cast<uint32_t>(rc), groups + 1);
  for (uint32_t g = 0; g < set; ++g) {
    if (ov[2 * g] == PCRE2_UNSET) continue;
    out[g] = ReSpan{true, ov[2 * g], ov[2 * g + 1]};
  }
  return true;
}

}  // namespace re_detail

using re_detail::engine_search;
using re_detail::next_char;
using re_detail::require_utf8;

std::pair<size_t, size_t> re_char_window(std::string_view text, int64_t pos, std::optional<int64_t> endpos) {
  // utf8_offset clamps a position beyond the text to its end.
  size_t start = pos < 0 ? 0 : utf8_offset(text, static_cast<uint64_t>(pos));
  size_t end = !endpos ? text.size() : *endpos < 0 ? 0 : utf8_offset(text, static_cast<uint64_t>(*endpos));
  return {start, end};
}

namespace {

// The variant compiled anchored at the starting offset, made on first use; null when the
// engine refuses it (the caller then anchors at match time).
const pcre2_code* sticky_code(const RePattern& p, bool to_end) {
  ReCode& code = to_end ? p.sticky_end_anchored : p.sticky;
  if (!code) {
    auto compiled = re_compile_variant(to_end ? p.end_anchored_text : p.search_text, PCRE2_ANCHORED);
    if (!compiled) return nullptr;
    code = std::move(*compiled);
  }
  return code.get();
}

// Past the start of the text \A cannot serve, so match and fullmatch anchor the
// search at the start byte instead.
Res<bool> match_window(const RePattern& p, bool full, std::string_view text, size_t start, size_t end,
                       ReCaptures& out) {
  const pcre2_code* code = start == 0 ? (full ? p.fullmatch.get() : p.match.get()) : sticky_code(p, full);
  uint32_t options = 0;
  if (code == nullptr) {
    code = full ? p.end_anchored.get() : p.search.get();
    options = PCRE2_ANCHORED;
  }
  QZ_TRY(bool found, engine_search(code, text, end, start, options, p.groups, out));
  return found && out[0].start == start;
}

}  // namespace

Res<bool> re_match_at_byte(const RePattern& p, bool full, std::string_view text, size_t start, ReCaptures& out) {
  return match_window(p, full, text, start, text.size(), out);
}

Res<bool> re_match_captures(const RePattern& p, std::string_view op, std::string_view text, int64_t pos,
                            std::optional<int64_t> endpos, ReCaptures& out) {
  QZ_CHECK(require_utf8(text, "the subject"));
  auto [start, end] = re_char_window(text, pos, endpos);
  if (end < start) return false;
  if (op == "search") {
    QZ_TRY(bool found, engine_search(p.search.get(), text, end, start, 0, p.groups, out));
    return found;
  }
  if (op == "match" || op == "fullmatch") return match_window(p, op == "fullmatch", text, start, end, out);
  return PyError::unsupported("re." + std::string(op));
}

PyResult re_match_entry(const RePattern& p, std::string_view op, const PyValue& subject, int64_t pos,
                        std::optional<int64_t> endpos) {
  ReCaptures caps;
  QZ_TRY(bool found, re_match_captures(p, op, subject.text(), pos, endpos, caps));
  if (!found) return PyValue::none();
  return re_match_from_captures(p, subject, std::move(caps));
}

namespace {

// Successive matches over text[0, end) from byte start. With skip_adjacent an empty
// match ending where the previous reported match ended is left out.
Res<std::vector<ReCaptures>> successive_matches(const RePattern& p, std::string_view text, size_t start, size_t end,
                                                bool skip_adjacent) {
  std::vector<ReCaptures> all;
  std::optional<size_t> last_end;
  size_t pos = start;
  while (pos <= end) {
    ReCaptures caps;
    QZ_TRY(bool found, engine_search(p.search.get(), text, end, pos, 0, p.groups, caps));
    if (!found) break;
    size_t s = caps[0].start, e = caps[0].end;
    bool empty = s == e;
    // Always moves forward: a non-empty match ends after pos.
    pos = empty || e <= pos ? next_char(text.substr(0, end), std::max(s, pos)) : e;
    if (empty && skip_adjacent && last_end == e) continue;
    last_end = e;
    all.push_back(std::move(caps));
  }
  return all;
}

std::string_view span_text(std::string_view text, const ReSpan& s) {
  return s.present ? text.substr(s.start, s.end - s.start) : std::string_view();
}

}  // namespace

Res<std::vector<ReCaptures>> re_collect_matches(const RePattern& p, std::string_view text) {
  QZ_CHECK(require_utf8(text, "the subject"));
  return successive_matches(p, text, 0, text.size(), true);
}

PyValue re_group_text(std::string_view subject, const ReCaptures& captures, uint32_t g) {
  return value_new_str(span_text(subject, captures[g]));
}

PyResult re_findall(const RePattern& p, std::string_view text, int64_t pos, std::optional<int64_t> endpos) {
  QZ_CHECK(require_utf8(text, "the subject"));
  auto [start, end] = re_char_window(text, pos, endpos);
  bool whole = start == 0 && end == text.size();
  QZ_TRY(auto matches, successive_matches(p, text, start, end, whole));
  ValueVec items;
  items.reserve(matches.size());
  for (const auto& caps : matches) {
    if (p.groups <= 1) {
      items.push_back(re_group_text(text, caps, p.groups));
    } else {
      ValueVec parts;
      for (uint32_t g = 1; g <= p.groups; ++g) parts.push_back(re_group_text(text, caps, g));
      items.push_back(value_new_tuple(std::move(parts)));
    }
  }
  return value_new_list(std::move(items));
}

PyResult re_split(const RePattern& p, std::string_view text, int64_t maxsplit) {
  QZ_TRY(auto matches, re_collect_matches(p, text));
  if (maxsplit >= 1 && matches.size() > static_cast<uint64_t>(maxsplit)) matches.resize(maxsplit);
  ValueVec pieces;
  size_t last = 0;
  for (const auto& caps : matches) {
    pieces.push_back(value_new_str(text.substr(last, caps[0].start - last)));
    for (uint32_t g = 1; g <= p.groups; ++g)
      pieces.push_back(caps[g].present ? re_group_text(text, caps, g) : PyValue::none());
    last = caps[0].end;
  }
  pieces.push_back(value_new_str(text.substr(last)));
  return value_new_list(std::move(pieces));
}

Res<std::string_view> re_template_group(uint32_t groups, const ReCaptures& captures, uint64_t g,
                                        std::string_view subject) {
  if (g > groups) return re_error_text("invalid group reference " + std::to_string(g));
  return span_text(subject, captures[g]);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A \g<...> reference that is a group number: digits, optionally after one '+',
// fitting in 64 bits.
std::optional<uint64_t> group_number(std::string_view ref) {
  if (!ref.empty() && ref[0] == '+') ref.remove_prefix(1);
  if (ref.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : ref) {
    if (!is_digit(c)) return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// Appends the expansion of a replacement template for one match.
Status expand_template(std::string& out, std::string_view tpl, const RePattern& p, const ReCaptures& caps,
                       std::string_view subject) {
  size_t i = 0, n = tpl.size();
  while (i < n) {
    char c = tpl[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 == n) {  // a final backslash stands for itself
      out += '\\';
      break;
    }
    char d = tpl[i + 1];
    if (is_digit(d)) {
      uint64_t g = static_cast<uint64_t>(d - '0');
      i += 2;
      if (i < n && is_digit(tpl[i])) g = g * 10 + static_cast<uint64_t>(tpl[i++] - '0');
      QZ_TRY(auto text, re_template_group(p.groups, caps, g, subject));
      out += text;
      continue;
    }
    i += 2;
    switch (d) {
      case '\\': out += '\\'; continue;
      case 'a': out += '\a'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'v': out += '\v'; continue;
      default: break;
    }
    if (d == 'g') {
      if (i >= n || tpl[i] != '<') return re_error_text("missing <");
      size_t close = tpl.find('>', i + 1);
      if (close == std::string_view::npos) return re_error_text("missing >");
      std::string_view ref = tpl.substr(i + 1, close - i - 1);
      i = close + 1;
      uint64_t g;
      if (auto num = group_number(ref)) {
        g = *num;
      } else {
        auto it = std::find_if(p.group_names.begin(), p.group_names.end(),
                               [&](const auto& e) { return e.first == ref; });
        if (it == p.group_names.end()) return re_error_text("unknown group name '" + std::string(ref) + "'");
        g = it->second;
      }
      QZ_TRY(auto text, re_template_group(p.groups, caps, g, subject));
      out += text;
      continue;
    }
    if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) return re_error_text(std::string("bad escape \\") + d);
    // Other characters keep their backslash; the bytes of a non-ASCII one follow
    // as ordinary characters.
    out += '\\';
    out += d;
  }
  return ok_status();
}

}  // namespace

PyResult re_sub(const RePattern& p, const PyValue& repl, const PyValue& subject, int64_t count) {
  std::string_view text = subject.text();
  QZ_TRY(auto matches, re_collect_matches(p, text));
  if (count >= 1 && matches.size() > static_cast<uint64_t>(count)) matches.resize(count);
  if (matches.empty()) return subject;
  std::string out;
  size_t last = 0;
  for (auto& caps : matches) {
    out += text.substr(last, caps[0].start - last);
    last = caps[0].end;
    if (repl.is(ValueKind::Str)) {
      QZ_CHECK(expand_template(out, repl.text(), p, caps, text));
    } else if (repl.is(ValueKind::Function)) {
      PyValue m = re_match_from_captures(p, subject, std::move(caps));
      QZ_TRY(PyValue r, value_call(repl, std::span<const PyValue>(&m, 1)));
      out += value_str(r);
    } else {
      return PyError::type("repl must be a str or a function");
    }
  }
  out += text.substr(last);
  return PyValue::str(std::move(out));
}

}  // namespace qz
