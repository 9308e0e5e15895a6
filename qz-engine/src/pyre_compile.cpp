// Compiling Python patterns: translation to PCRE2's dialect, the four anchoring
// variants, and the per-thread cache.
#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <unordered_map>

#include "pyre_engine.hpp"
#include "qz/utf8.hpp"

namespace qz {

void ReCodeFree::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

PyError re_error_text(std::string_view message) {
  return PyError::other("re.error: " + std::string(message));
}

namespace re_detail {

std::string engine_message(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  if (n < 0) return "engine error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

Status require_utf8(std::string_view text, const char* what) {
  if (utf8_valid(text)) return ok_status();
  return re_error_text(std::string(what) + " is not valid UTF-8");
}

}  // namespace re_detail

namespace {

using re_detail::engine_message;

// Letters of the global inline flag groups at the very start, as in '(?im)abc'.
std::string leading_inline_flags(std::string_view pat) {
  std::string letters;
  size_t i = 0;
  while (pat.substr(i, 2) == "(?") {
    size_t j = i + 2;
    while (j < pat.size() && std::string_view("aiLmsux").find(pat[j]) != std::string_view::npos) ++j;
    if (j == i + 2 || j >= pat.size() || pat[j] != ')') break;
    letters.append(pat.substr(i + 2, j - i - 2));
    i = j + 1;
  }
  return letters;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// When the '{' at open starts a quantifier: its engine text and the byte after its '}'.
std::optional<std::pair<std::string, size_t>> brace_quantifier(std::string_view pat, size_t open) {
  size_t close = pat.find('}', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = pat.substr(open + 1, close - open - 1);
  size_t comma = body.find(',');
  std::string text;
  if (comma == std::string_view::npos) {
    if (!all_digits(body)) return std::nullopt;
    text = body;
  } else {
    std::string_view lo = body.substr(0, comma), hi = body.substr(comma + 1);
    if (lo.empty() && all_digits(hi)) {
      text = "0," + std::string(hi);  // Python's missing lower bound
    } else if (all_digits(lo) && (hi.empty() || all_digits(hi))) {
      text = body;
    } else {
      return std::nullopt;
    }
  }
  return std::make_pair("{" + text + "}", close + 1);
}

struct CacheKey {
  std::string pattern;
  int64_t flags;
};
struct CacheKeyView {
  std::string_view pattern;
  int64_t flags;
};
struct CacheHash {
  using is_transparent = void;
  size_t operator()(const CacheKeyView& k) const {
    return std::hash<std::string_view>()(k.pattern) ^ (std::hash<int64_t>()(k.flags) * 0x9E3779B97F4A7C15ull);
  }
  size_t operator()(const CacheKey& k) const { return (*this)(CacheKeyView{k.pattern, k.flags}); }
};
struct CacheEq {
  using is_transparent = void;
  static CacheKeyView view(const CacheKey& k) { return {k.pattern, k.flags}; }
  static CacheKeyView view(const CacheKeyView& k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a).flags == view(b).flags && view(a).pattern == view(b).pattern;
  }
};
// Bounded as CPython's re module bounds its own (512 entries, the oldest dropped first): a
// thread that compiles texts it was given would otherwise keep every pattern until it ends.
constexpr size_t kReCacheSize = 512;
struct ReCache {
  std::unordered_map<CacheKey, PyValue, CacheHash, CacheEq> map;
  std::deque<CacheKey> order;  // keys by insertion, oldest first
  auto find(CacheKeyView k) { return map.find(k); }
  auto end() { return map.end(); }
};

ReCache& re_cache() {
  thread_local ReCache cache;
  return cache;
}

constexpr int64_t kAllowedFlags = kReIgnoreCase | kReMultiLine | kReDotAll | kReVerbose;

std::string flag_prefix(int64_t flags) {
  if (flags == 0) return {};
  std::string p = "(?";
  if (flags & kReIgnoreCase) p += 'i';
  if (flags & kReMultiLine) p += 'm';
  if (flags & kReDotAll) p += 's';
  if (flags & kReVerbose) p += 'x';
  return p + ")";
}

uint32_t capture_count(const pcre2_code* code) {
  uint32_t n = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &n);
  return n;
}

}  // namespace

Res<std::string> translate_pattern(std::string_view pat, int64_t flags) {
  QZ_CHECK(re_detail::require_utf8(pat, "the pattern"));
  // Global inline flags act like the flags argument. PCRE2's own '$' is Python's
  // multi-line '$'.
  std::string inline_flags = leading_inline_flags(pat);
  bool multiline = (flags & kReMultiLine) || inline_flags.find('m') != std::string::npos;
  bool verbose = (flags & kReVerbose) || inline_flags.find('x') != std::string::npos;

  std::string out;
  out.reserve(pat.size() + 16);
  bool in_class = false;
  size_t i = 0, n = pat.size();
  // Only ASCII characters are special, so the walk may go byte by byte: the bytes
  // of other characters are copied unchanged.
  while (i < n) {
    char c = pat[i];
    if (c == '\\') {
      if (i + 1 == n) return re_error_text("bad escape (end of pattern)");
      if (pat[i + 1] == 'Z' && !in_class) {
        out += "\\z";  // Python's \Z is the very end of the text
      } else {
        out += pat.substr(i, 2);
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";
      } else {
        if (c == ']') in_class = false;
        out += c;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '[':
        out += '[';
        ++i;
        if (i < n && pat[i] == '^') out += pat[i++];
        if (i < n && pat[i] == ']') {  // a leading ']' is a member of the class
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case '$':
        out += multiline ? "$" : "(?:\\z|(?=\\n\\z))";
        ++i;
        break;
      case '{':
        if (auto q = brace_quantifier(pat, i)) {
          out += q->first;
          i = q->second;
        } else {
          out += "\\{";
          ++i;
        }
        break;
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
    }
  }
  // A trailing comment in verbose mode would swallow the ')' of an anchoring wrapper.
  if (verbose) out += '\n';
  return out;
}

Res<ReCode> re_compile_variant(std::string_view text, uint32_t options) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   PCRE2_UTF | PCRE2_UCP | options, &err, &offset, ctx);
  pcre2_compile_context_free(ctx);
  if (!code) return re_error_text(engine_message(err));
  // Without machine code (an unsupported platform) the interpreter serves the same matches.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return ReCode(code);
}

ReGroupNames re_group_names(const pcre2_real_code_8* code) {
  uint32_t count = 0, entry = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry);
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  ReGroupNames names;
  for (uint32_t k = 0; k < count; ++k) {
    PCRE2_SPTR e = table + static_cast<size_t>(k) * entry;
    uint32_t group = (static_cast<uint32_t>(e[0]) << 8) | e[1];
    names.emplace_back(reinterpret_cast<const char*>(e + 2), group);
  }
  // The engine orders its table by name.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return names;
}

void re_cache_insert(std::string_view pattern, int64_t flags, const PyValue& compiled) {
  auto& cache = re_cache();
  auto it = cache.find(CacheKeyView{pattern, flags});
  if (it != cache.end()) {
    it->second = compiled;
  } else {
    if (cache.map.size() >= kReCacheSize) {
      cache.map.erase(cache.order.front());
      cache.order.pop_front();
    }
    CacheKey key{std::string(pattern), flags};
    cache.order.push_back(key);
    cache.map.emplace(std::move(key), compiled);
  }
}

PyResult re_compile(std::string_view pattern, int64_t flags) {
  {
    auto& cache = re_cache();
    auto it = cache.find(CacheKeyView{pattern, flags});
    if (it != cache.end()) return it->second;
  }
  if (flags & ~kAllowedFlags) return PyError::unsupported("re flags " + std::to_string(flags));
  std::string prefix = flag_prefix(flags);
  QZ_TRY(std::string t, translate_pattern(pattern, flags));

  auto* p = new RePattern;
  PyValue value = PyValue::from_obj(ValueKind::Pattern, p);  // frees p on a failure below
  p->search_text = prefix + t;
  p->end_anchored_text = prefix + "(?:" + t + ")\\z";
  QZ_TRY(p->search, re_compile_variant(p->search_text));
  QZ_TRY(p->match, re_compile_variant(prefix + "\\A(?:" + t + ")"));
  QZ_TRY(p->fullmatch, re_compile_variant(prefix + "\\A(?:" + t + ")\\z"));
  QZ_TRY(p->end_anchored, re_compile_variant(p->end_anchored_text));
  p->groups = capture_count(p->search.get());
  p->group_names = re_group_names(p->search.get());
  p->pattern = pattern;
  p->flags = flags;
  re_cache_insert(pattern, flags, value);
  return value;
}

}  // namespace qz
