// Compiling Python patterns: translation to PCRE2's dialect, the four anchoring
// variants, and the per-thread cache.
#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

#include "internal.hpp"
#include "qz/runtime/utf8.hpp"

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
using re_detail::kReBackrefTag;
using re_detail::kReStepTag;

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

// Characters that Python's case-insensitive matching takes as one letter but the engine's
// case folding keeps apart: the dotted and dotless i's, two pairs of Greek letters with
// dialytika and tonos or oxia, and the two ligatures of s and t. Zero ends a set.
constexpr char32_t kExtraCaseSets[][4] = {
    {U'I', U'i', 0x130, 0x131}, {0x390, 0x1FD3, 0, 0}, {0x3B0, 0x1FE3, 0, 0}, {0xFB05, 0xFB06, 0, 0}};

// The sets above that have a member in lo ... hi, one bit each.
unsigned extra_case_sets(char32_t lo, char32_t hi) {
  unsigned bits = 0;
  for (size_t s = 0; s < std::size(kExtraCaseSets); ++s)
    for (char32_t c : kExtraCaseSets[s])
      if (c != 0 && c >= lo && c <= hi) bits |= 1u << s;
  return bits;
}

void append_code_point(std::string& out, char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(cp));
  out += buf;
}

void append_case_sets(std::string& out, unsigned bits) {
  for (size_t s = 0; s < std::size(kExtraCaseSets); ++s)
    if (bits & (1u << s))
      for (char32_t c : kExtraCaseSets[s])
        if (c != 0) append_code_point(out, c);
}

// The characters of str.isspace(), which Python's \s matches, and the rest, as class members.
constexpr const char* kPythonSpaces =
    "\\x{9}-\\x{d}\\x{1c}-\\x{20}\\x{85}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}";
constexpr const char* kPythonNonSpaces =
    "\\x{0}-\\x{8}\\x{e}-\\x{1b}\\x{21}-\\x{84}\\x{86}-\\x{9f}\\x{a1}-\\x{167f}\\x{1681}-\\x{1fff}\\x{200b}-\\x{2027}"
    "\\x{202a}-\\x{202e}\\x{2030}-\\x{205e}\\x{2060}-\\x{2fff}\\x{3001}-\\x{10ffff}";

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t ascii_swapcase(char32_t c) { return c ^ 0x20; }

// Python's ASCII classes (?a), spelled out: the engine's own ASCII option holds only for a whole
// pattern. Each is kept out of the engine's case folding, which would add the Kelvin sign and
// the long s to the letters; inside a class, the members that stand for them.
struct AsciiClass {
  const char* outside;
  const char* inside;
};
constexpr AsciiClass kAsciiWord{"(?-i:[A-Za-z0-9_])", "A-Za-z0-9_"};
constexpr AsciiClass kAsciiNonWord{"(?-i:[^A-Za-z0-9_])", "\\x{0}-\\x{2f}\\x{3a}-\\x{40}\\x{5b}-\\x{5e}\\x{60}\\x{7b}-\\x{10ffff}"};
constexpr AsciiClass kAsciiDigit{"[0-9]", "0-9"};
constexpr AsciiClass kAsciiNonDigit{"[^0-9]", "\\x{0}-\\x{2f}\\x{3a}-\\x{10ffff}"};
constexpr AsciiClass kAsciiSpace{"[\\x{9}-\\x{d}\\x{20}]", "\\x{9}-\\x{d}\\x{20}"};
constexpr AsciiClass kAsciiNonSpace{"[^\\x{9}-\\x{d}\\x{20}]", "\\x{0}-\\x{8}\\x{e}-\\x{1f}\\x{21}-\\x{10ffff}"};
constexpr const char* kAsciiBoundary =
    "(?-i:(?<=[A-Za-z0-9_])(?![A-Za-z0-9_])|(?<![A-Za-z0-9_])(?=[A-Za-z0-9_]))";
// Python's \B never matches in an empty text.
constexpr const char* kAsciiNonBoundary =
    "(?-i:(?!\\A\\z)(?:(?<=[A-Za-z0-9_])(?=[A-Za-z0-9_])|(?<![A-Za-z0-9_])(?![A-Za-z0-9_])))";
constexpr const char* kNonBoundary = "(?!\\A\\z)\\B";

// A back-reference that ignores case, compared as Python compares it (each letter by its lower
// case, in ASCII only under (?a)) by the matcher's callouts: the first finds where the
// reference ends, the second steps up to there. Atomic, since Python's comparison has one outcome.
std::string caseless_back_reference(uint32_t group, bool ascii) {
  return "(?>(?C\"" + std::string(kReBackrefTag) + (ascii ? "a" : "u") + std::to_string(group) + "\")(?:(?C\"" +
         kReStepTag + "\")(?s:.))*)";
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }
// Python's verbose mode skips these between the items of a pattern.
bool is_verbose_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One escape in the engine's dialect; cp is the one character it stands for, if it does.
struct Escape {
  std::string text;
  std::optional<char32_t> cp;
};

Escape one_char(char32_t cp) {
  Escape e;
  append_code_point(e.text, cp);
  e.cp = cp;
  return e;
}

// Python's pattern syntax walked once, item by item. Whatever the engine would read
// differently is rewritten or refused, never passed on to match something else.
class Translator {
 public:
  Translator(std::string_view pat, int64_t flags)
      : pat_(pat), icase_(flags & kReIgnoreCase), multiline_(flags & kReMultiLine), verbose_(flags & kReVerbose) {}

  Res<std::string> run() {
    out_.reserve(pat_.size() + 16);
    while (i_ < pat_.size()) {
      if (in_class_) {
        QZ_CHECK(class_item());
      } else {
        QZ_CHECK(item());
      }
    }
    if (cond_ref_ > groups_) return re_error_text("invalid group reference " + std::to_string(cond_ref_));
    // A trailing comment in verbose mode would swallow the ')' of an anchoring wrapper.
    if (verbose_) out_ += '\n';
    return std::move(out_);
  }

 private:
  struct Frame {
    bool icase, multiline, verbose, ascii;
    uint32_t group;           // the capture group it opens, 0 for none
    bool lookbehind;
  };

  Status item() {
    char c = pat_[i_];
    if (verbose_ && is_verbose_space(c)) {
      out_ += c;
      ++i_;
      return ok_status();
    }
    if (verbose_ && c == '#') {
      size_t end = pat_.find('\n', i_);
      end = end == std::string_view::npos ? pat_.size() : end + 1;
      out_ += pat_.substr(i_, end - i_);
      i_ = end;
      return ok_status();
    }
    if (c == '(') return open_group();
    at_start_ = false;
    switch (c) {
      case '\\': {
        QZ_TRY(Escape e, escape(false));
        literal(e);
        return ok_status();
      }
      case ')':
        if (!frames_.empty()) {
          icase_ = frames_.back().icase;
          multiline_ = frames_.back().multiline;
          verbose_ = frames_.back().verbose;
          ascii_ = frames_.back().ascii;
          frames_.pop_back();
        }
        out_ += ')';
        ++i_;
        return ok_status();
      case '[':
        // Ignoring ASCII case only, the class lists both cases itself.
        class_ascii_icase_ = ascii_ && icase_;
        out_ += class_ascii_icase_ ? "(?-i:[" : "[";
        ++i_;
        in_class_ = true;
        class_sets_ = 0;
        class_swaps_.clear();
        class_last_.reset();
        range_open_ = after_set_ = false;
        if (i_ < pat_.size() && pat_[i_] == '^') out_ += pat_[i_++];
        if (i_ < pat_.size() && pat_[i_] == ']') {  // a leading ']' is a member of the class
          out_ += "\\]";
          QZ_CHECK(class_member(U']', i_++));
        }
        return ok_status();
      case '$':
        out_ += multiline_ ? "$" : "(?:\\z|(?=\\n\\z))";
        ++i_;
        return ok_status();
      case '{':
        if (auto q = brace_quantifier(pat_, i_)) {
          out_ += q->first;
          i_ = q->second;
        } else {
          out_ += "\\{";
          ++i_;
        }
        return ok_status();
      case '}':
        out_ += "\\}";
        ++i_;
        return ok_status();
      default: {
        size_t from = i_;
        char32_t cp = utf8_next(pat_, i_);
        literal(Escape{std::string(pat_.substr(from, i_ - from)), cp});
        return ok_status();
      }
    }
  }

  // A character outside a class; ignoring case, one of the extra case sets becomes a class.
  // Ignoring ASCII case only, a letter is its two cases and nothing else folds.
  void literal(const Escape& e) {
    if (ascii_ && icase_ && e.cp && (*e.cp >= 0x80 || is_ascii_letter(*e.cp))) {
      out_ += "(?-i:";
      if (is_ascii_letter(*e.cp)) {
        out_ += '[';
        out_ += static_cast<char>(*e.cp);
        out_ += static_cast<char>(ascii_swapcase(*e.cp));
        out_ += ']';
      } else {
        out_ += e.text;
      }
      out_ += ')';
      return;
    }
    unsigned sets = icase_ && !ascii_ && e.cp ? extra_case_sets(*e.cp, *e.cp) : 0;
    if (sets == 0) {
      out_ += e.text;
      return;
    }
    out_ += '[';
    append_case_sets(out_, sets);
    out_ += ']';
  }

  Status class_item() {
    char c = pat_[i_];
    if (c == ']') {
      if (icase_ && !ascii_) append_case_sets(out_, class_sets_);
      out_ += class_swaps_;
      out_ += class_ascii_icase_ ? "])" : "]";
      ++i_;
      in_class_ = false;
      return ok_status();
    }
    if (c == '-' && i_ + 1 < pat_.size() && pat_[i_ + 1] != ']' && (class_last_ || after_set_)) {
      out_ += '-';
      ++i_;
      range_open_ = true;
      return ok_status();
    }
    size_t from = i_;
    if (c == '\\') {
      QZ_TRY(Escape e, escape(true));
      out_ += e.text;
      return class_member(e.cp, from);
    }
    if (c == '[') {  // never the start of a POSIX class as in the engine
      out_ += "\\[";
      ++i_;
      return class_member(U'[', from);
    }
    char32_t cp = utf8_next(pat_, i_);
    out_ += pat_.substr(from, i_ - from);
    return class_member(cp, from);
  }

  // cp: the member's one character; nothing for a class such as \d. A class is no end of a
  // range. from: where the member starts in the pattern.
  Status class_member(std::optional<char32_t> cp, size_t from) {
    if (range_open_) {
      range_open_ = false;
      bool from_set = after_set_;
      after_set_ = !cp;
      if (from_set || !cp || *class_last_ > *cp)
        return re_error_text("bad character range " + std::string(pat_.substr(member_from_, i_ - member_from_)));
      class_sets_ |= extra_case_sets(*class_last_, *cp);
      add_ascii_swaps(*class_last_, *cp);
      class_last_.reset();
      return ok_status();
    }
    after_set_ = !cp;
    member_from_ = from;
    if (cp) {
      class_sets_ |= extra_case_sets(*cp, *cp);
      add_ascii_swaps(*cp, *cp);
    }
    class_last_ = cp;
    return ok_status();
  }

  // Ignoring ASCII case only: the other case of the ASCII letters in lo ... hi.
  void add_ascii_swaps(char32_t lo, char32_t hi) {
    if (!class_ascii_icase_) return;
    for (auto [first, last] : {std::pair<char32_t, char32_t>{'A', 'Z'}, {'a', 'z'}}) {
      char32_t a = std::max(lo, first), b = std::min(hi, last);
      if (a > b) continue;
      append_code_point(class_swaps_, ascii_swapcase(a));
      class_swaps_ += '-';
      append_code_point(class_swaps_, ascii_swapcase(b));
    }
  }

  Status open_group() {
    size_t n = pat_.size();
    if (i_ + 1 < n && pat_[i_ + 1] == '*') return re_error_text("nothing to repeat");
    if (i_ + 1 >= n || pat_[i_ + 1] != '?') {
      at_start_ = false;
      push_group("(", 1, ++groups_);
      return ok_status();
    }
    if (i_ + 2 >= n) return re_error_text("unexpected end of pattern");
    char d = pat_[i_ + 2];
    if (d == '#') {  // a comment, up to the first ')'
      size_t end = pat_.find(')', i_);
      if (end == std::string_view::npos) return re_error_text("missing ), unterminated comment");
      out_ += pat_.substr(i_, end + 1 - i_);
      i_ = end + 1;
      return ok_status();
    }
    if (std::string_view("aiLmsux-").find(d) != std::string_view::npos) return flag_group();
    at_start_ = false;
    if (d == ':' || d == '=' || d == '!' || d == '>') {
      push_group(pat_.substr(i_, 3), 3);
      return ok_status();
    }
    if (d == '<' && i_ + 3 < n && (pat_[i_ + 3] == '=' || pat_[i_ + 3] == '!')) {
      push_group(pat_.substr(i_, 4), 4);
      frames_.back().lookbehind = true;
      return ok_status();
    }
    if (d == 'P' && i_ + 3 < n && (pat_[i_ + 3] == '<' || pat_[i_ + 3] == '=')) {
      // (?P<name> opens a group; (?P=name) is a whole item. The engine checks the name.
      char close = pat_[i_ + 3] == '<' ? '>' : ')';
      size_t end = pat_.find(close, i_ + 4);
      if (end == std::string_view::npos) return re_error_text("missing group name");
      std::string name(pat_.substr(i_ + 4, end - i_ - 4));
      if (close == ')') {
        auto known = std::find_if(names_.begin(), names_.end(), [&](const auto& e) { return e.first == name; });
        if (known == names_.end()) return re_error_text("unknown group name '" + name + "'");
        QZ_CHECK(back_reference(known->second, pat_.substr(i_, end + 1 - i_)));
        i_ = end + 1;
      } else {
        names_.emplace_back(name, ++groups_);
        push_group(pat_.substr(i_, end + 1 - i_), end + 1 - i_, groups_);
      }
      return ok_status();
    }
    if (d == '(') {  // (?(group)yes|no): a group number or name, nothing of the engine's own tests
      size_t end = pat_.find(')', i_ + 3);
      if (end == std::string_view::npos) return re_error_text("missing ), unterminated name");
      std::string_view cond = pat_.substr(i_ + 3, end - i_ - 3);
      bool word = !cond.empty() && std::all_of(cond.begin(), cond.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
      });
      if (!word) return re_error_text("bad character in group name '" + std::string(cond) + "'");
      std::string number(cond);
      if (all_digits(cond)) {  // Python checks the number once the whole pattern is read
        cond_ref_ = std::max<uint64_t>(cond_ref_, cond.size() > 9 ? UINT32_MAX : std::stoul(number));
      } else {
        // By its number: the engine reads some names (R, R1, DEFINE) as tests of its own.
        auto known = std::find_if(names_.begin(), names_.end(), [&](const auto& e) { return e.first == cond; });
        if (known == names_.end()) return re_error_text("unknown group name '" + number + "'");
        number = std::to_string(known->second);
      }
      push_group("(?(" + number + ")", end + 1 - i_);
      return ok_status();
    }
    // Quoted as Python does: '?' and one character, two after 'P' or '<', each whole.
    size_t end = i_ + 2;
    utf8_next(pat_, end);
    if (d == 'P' || d == '<') {
      if (end >= n) return re_error_text("unexpected end of pattern");
      utf8_next(pat_, end);
    }
    return re_error_text("unknown extension " + std::string(pat_.substr(i_ + 1, end - i_ - 1)));
  }

  // A reference to a group that Python accepts: one opened and closed before it. Python
  // compares its letters by their lower case, the engine by its case folding (they disagree on
  // the long s, the micro sign, the dotted I and more), so ignoring case it goes to the callouts.
  Status back_reference(uint32_t group, std::string_view engine_text) {
    if (group > groups_) return re_error_text("invalid group reference " + std::to_string(group));
    for (const Frame& f : frames_)
      if (f.group == group) return re_error_text("cannot refer to an open group");
    if (icase_) {
      // The engine looks behind by a fixed length only; the comparison's length is the group's.
      for (const Frame& f : frames_)
        if (f.lookbehind) return re_error_text("a back-reference that ignores case in a look-behind is not supported");
      out_ += caseless_back_reference(group, ascii_);
    } else {
      out_ += engine_text;
    }
    return ok_status();
  }

  void push_group(std::string_view text, size_t consumed, uint32_t group = 0) {
    frames_.push_back(Frame{icase_, multiline_, verbose_, ascii_, group, false});
    out_ += text;
    i_ += consumed;
  }

  // (?flags) for the whole pattern, or (?flags-flags:...) for a group.
  Status flag_group() {
    size_t j = i_ + 2, n = pat_.size();
    std::string on, off;
    bool minus = false;
    for (; j < n && pat_[j] != ')' && pat_[j] != ':'; ++j) {
      char f = pat_[j];
      if (f == '-' && !minus) {
        minus = true;
      } else if (std::string_view("aiLmsux").find(f) != std::string_view::npos && f != '-') {
        if (minus && (f == 'a' || f == 'L' || f == 'u')) {
          return re_error_text("bad inline flags: cannot turn off flags 'a', 'u' and 'L'");
        }
        (minus ? off : on) += f;
      } else {
        return re_error_text("unknown flag");
      }
    }
    if (j == n) return re_error_text("missing -, : or )");
    bool global = pat_[j] == ')';
    auto has = [](const std::string& s, char f) { return s.find(f) != std::string::npos; };
    if (global && minus) return re_error_text("missing :");
    if (minus && on.empty() && off.empty()) return re_error_text("missing flag");
    if (has(on, 'L')) return re_error_text("bad inline flags: cannot use 'L' flag with a str pattern");
    if (has(on, 'a') && has(on, 'u')) return re_error_text("bad inline flags: flags 'a', 'u' and 'L' are incompatible");
    for (char f : off)
      if (has(on, f)) return re_error_text("bad inline flags: flag turned on and off");
    if (global && !at_start_) return re_error_text("global flags not at the start of the expression");
    std::string engine;  // Python's 'u' is the default for str patterns; 'a' is spelled out
    for (char f : on)
      if (f != 'a' && f != 'u') engine += f;
    if (!global) frames_.push_back(Frame{icase_, multiline_, verbose_, ascii_, 0, false});
    if (has(on, 'a')) ascii_ = true;
    if (has(on, 'u')) ascii_ = false;
    if (has(on, 'i')) icase_ = true;
    if (has(on, 'm')) multiline_ = true;
    if (has(on, 'x')) verbose_ = true;
    if (has(off, 'i')) icase_ = false;
    if (has(off, 'm')) multiline_ = false;
    if (has(off, 'x')) verbose_ = false;
    if (global) {
      if (!engine.empty()) out_ += "(?" + engine + ")";
    } else {
      out_ += "(?" + engine + (off.empty() ? "" : "-" + off) + ":";
      at_start_ = false;
    }
    i_ = j + 1;
    return ok_status();
  }

  // At a backslash. Python's escapes in the engine's spelling; the rest of Python's refusals.
  Res<Escape> escape(bool in_class) {
    size_t start = i_;
    if (i_ + 1 >= pat_.size()) return re_error_text("bad escape (end of pattern)");
    ++i_;
    char32_t c = utf8_next(pat_, i_);
    std::string raw(pat_.substr(start, i_ - start));
    auto same = [&]() { return Escape{raw, std::nullopt}; };
    auto bad = [&]() { return re_error_text("bad escape " + raw); };
    if (is_ascii_letter(c)) {
      switch (c) {
        case 'd': if (ascii_) return ascii_class(kAsciiDigit, in_class); return same();
        case 'D': if (ascii_) return ascii_class(kAsciiNonDigit, in_class); return same();
        case 'w': if (ascii_) return ascii_class(kAsciiWord, in_class); return same();
        case 'W': if (ascii_) return ascii_class(kAsciiNonWord, in_class); return same();
        // Python's Unicode white space is not the engine's (\x1c to \x1f are spaces, U+180E is not).
        case 's':
          if (ascii_) return ascii_class(kAsciiSpace, in_class);
          return Escape{in_class ? kPythonSpaces : "[" + std::string(kPythonSpaces) + "]", std::nullopt};
        case 'S':
          if (ascii_) return ascii_class(kAsciiNonSpace, in_class);
          return Escape{in_class ? kPythonNonSpaces : "[^" + std::string(kPythonSpaces) + "]", std::nullopt};
        case 'A': if (in_class) return bad(); return same();
        case 'B':
          if (in_class) return bad();
          return Escape{ascii_ ? kAsciiNonBoundary : kNonBoundary, std::nullopt};
        case 'b':
          if (in_class) return one_char(0x08);
          if (ascii_) return Escape{kAsciiBoundary, std::nullopt};
          return same();
        // Python's \Z is the very end of the text; in a class the engine refuses it.
        case 'Z': if (in_class) return same(); return Escape{"\\z", std::nullopt};
        case 'a': return one_char(0x07);
        case 'f': return one_char(0x0C);
        case 'n': return one_char(0x0A);
        case 'r': return one_char(0x0D);
        case 't': return one_char(0x09);
        case 'v': return one_char(0x0B);  // the engine's \v is a class of vertical spaces
        case 'x': return hex_escape(start, 2);
        case 'u': return hex_escape(start, 4);
        case 'U': return hex_escape(start, 8);
        case 'N': return named_escape();
        default: return bad();
      }
    }
    if (c >= '0' && c <= '9') {
      if (in_class || c == '0') {
        if (c == '8' || c == '9') return bad();
        size_t end = i_;
        size_t limit = start + 4;  // the backslash and three digits at most
        while (end < pat_.size() && end < limit && is_octal(pat_[end])) ++end;
        i_ = end;
        return octal(start);
      }
      if (i_ + 1 < pat_.size() && is_octal(static_cast<char>(c)) && is_octal(pat_[i_]) && is_octal(pat_[i_ + 1])) {
        i_ += 2;
        return octal(start);
      }
      // A group reference of one or two digits, as Python reads it.
      std::string digits(1, static_cast<char>(c));
      if (i_ < pat_.size() && pat_[i_] >= '0' && pat_[i_] <= '9') digits += pat_[i_++];
      // Written straight to the output: the reference is an item of its own, never a class member.
      QZ_CHECK(back_reference(static_cast<uint32_t>(std::stoul(digits)), "\\g{" + digits + "}"));
      return Escape{"", std::nullopt};
    }
    // Any other character stands for itself; past ASCII it needs no backslash in the engine.
    if (c >= 0x80) return Escape{raw.substr(1), c};
    return Escape{raw, c};
  }

  static Escape ascii_class(const AsciiClass& c, bool in_class) {
    return Escape{in_class ? c.inside : c.outside, std::nullopt};
  }

  Res<Escape> octal(size_t start) {
    std::string_view digits = pat_.substr(start + 1, i_ - start - 1);
    unsigned v = 0;
    for (char d : digits) v = v * 8 + static_cast<unsigned>(d - '0');
    if (v > 0377) return re_error_text("octal escape value \\" + std::string(digits) + " outside of range 0-0o377");
    return one_char(v);
  }

  // \xhh, \uhhhh, \Uhhhhhhhh: exactly that many hexadecimal digits.
  Res<Escape> hex_escape(size_t start, size_t count) {
    size_t end = i_;
    while (end < pat_.size() && end - i_ < count && std::isxdigit(static_cast<unsigned char>(pat_[end]))) ++end;
    std::string raw(pat_.substr(start, end - start));
    if (end - i_ < count) return re_error_text("incomplete escape " + raw);
    unsigned long v = std::stoul(std::string(pat_.substr(i_, count)), nullptr, 16);
    i_ = end;
    if (v > 0x10FFFF) return re_error_text("bad escape " + raw);
    return one_char(static_cast<char32_t>(v));
  }

  // \N{name}: a character by its Unicode name or alias, in any letter case.
  Res<Escape> named_escape() {
    if (i_ >= pat_.size() || pat_[i_] != '{') return re_error_text("missing {");
    size_t end = pat_.find('}', i_ + 1);
    if (i_ + 1 == pat_.size() || end == i_ + 1) return re_error_text("missing character name");
    if (end == std::string_view::npos) return re_error_text("missing }, unterminated name");
    std::string name(pat_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
    UErrorCode err = U_ZERO_ERROR;
    UChar32 cp = u_charFromName(U_UNICODE_CHAR_NAME, name.c_str(), &err);
    if (U_FAILURE(err)) {
      err = U_ZERO_ERROR;
      cp = u_charFromName(U_CHAR_NAME_ALIAS, name.c_str(), &err);
    }
    if (U_FAILURE(err) || cp < 0) return re_error_text("undefined character name '" + name + "'");
    return one_char(static_cast<char32_t>(cp));
  }

  std::string_view pat_;
  size_t i_ = 0;
  std::string out_;
  std::vector<Frame> frames_;
  bool icase_, multiline_, verbose_;
  bool ascii_ = false;
  uint32_t groups_ = 0;  // capture groups opened so far
  uint64_t cond_ref_ = 0;  // the largest group number a condition refers to
  std::vector<std::pair<std::string, uint32_t>> names_;
  bool at_start_ = true;  // only global flag groups, spaces and comments so far
  bool in_class_ = false;
  unsigned class_sets_ = 0;
  std::optional<char32_t> class_last_;
  bool range_open_ = false;
  bool after_set_ = false;  // the last member was a class such as \d
  size_t member_from_ = 0;  // where the last member starts
  bool class_ascii_icase_ = false;  // the class ignores ASCII case only
  std::string class_swaps_;         // its members' other cases
};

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
  return Translator(pat, flags).run();
}

Res<ReCode> re_compile_variant(std::string_view text, uint32_t options) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   PCRE2_UTF | options, &err, &offset, ctx);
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
  QZ_CHECK(re_detail::require_utf8(pattern, "the pattern"));
  QZ_TRY(std::string t, Translator(pattern, flags).run());
  // Unicode classes (the pattern's (?a) is spelled out): the option stands in the text so that
  // the variants compiled later see it too.
  std::string prefix = "(*UCP)" + flag_prefix(flags);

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
