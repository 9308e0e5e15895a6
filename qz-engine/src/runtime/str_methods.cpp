// Methods of str values. Positions and lengths count characters (scalar
// values); searching runs on the UTF-8 bytes, whose matches always fall on
// character boundaries.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <optional>
#include <string>
#include <vector>

#include "qz/runtime/methods.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using Args = std::span<const PyValue>;

// ---- character classes and case mappings ----

bool has_prop(char32_t c, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(c), p) != 0; }
// These predicates ask ICU for Unicode binary properties, so they answer for every character and
// not only for ASCII.
bool is_space(char32_t c) { return has_prop(c, UCHAR_WHITE_SPACE); }
bool is_letter(char32_t c) { return has_prop(c, UCHAR_ALPHABETIC); }
bool is_upper_char(char32_t c) { return has_prop(c, UCHAR_UPPERCASE); }
bool is_lower_char(char32_t c) { return has_prop(c, UCHAR_LOWERCASE); }

// utf8_next moves i past one character, so the loop always ends. Reserving the byte count is
// enough, because each character takes at least one byte.
std::vector<char32_t> decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(utf8_next(s, i));
  return out;
}

// Full case mapping of one character. The root locale keeps the mappings free
// of language rules; the only context-dependent mapping left (final sigma) is
// decided by the caller, which sees the whole text.
void append_mapped(std::string& out, char32_t c, bool upper) {
  // ASCII letters map to exactly one ASCII letter in either direction, so the ICU call is skipped
  // for them.
  if (c < 0x80) {
    char b = static_cast<char>(c);
    if (upper && b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (!upper && b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    out += b;
    return;
  }
  // U16_APPEND_UNSAFE writes one UTF-16 unit, or a surrogate pair above U+FFFF, so n ends as 1 or
  // 2.
  UChar src[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[16];
  UErrorCode err = U_ZERO_ERROR;
  // The empty locale string selects ICU's root locale. The result may hold more characters than
  // the input: upper-casing U+00DF gives "SS", so m is 2 for one unit in.
  int32_t m = upper ? u_strToUpper(dst, 16, src, n, "", &err) : u_strToLower(dst, 16, src, n, "", &err);
  if (U_FAILURE(err) || m > 16) {  // cannot happen for one character; keep it unchanged
    utf8_append(out, c);
    return;
  }
  // U16_NEXT joins surrogate pairs back into one code point before each one is written as UTF-8.
  for (int32_t i = 0; i < m;) {
    UChar32 cp;
    U16_NEXT(dst, i, m, cp);
    utf8_append(out, static_cast<char32_t>(cp));
  }
}

constexpr char32_t kCapitalSigma = 0x03A3;

// A capital sigma is final when a cased letter precedes it and none follows,
// case-ignorable characters in between being skipped on both sides.
bool final_sigma_at(const std::vector<char32_t>& cps, size_t i) {
  // Example: for [Α, Σ] and i = 1, j stays 1 and cps[0] is cased; k = 2 is the end, so the sigma
  // is final and becomes U+03C2. In [Α, Σ, Α], cps[2] is cased, so it becomes U+03C3.
  size_t j = i;
  while (j > 0 && has_prop(cps[j - 1], UCHAR_CASE_IGNORABLE)) --j;
  if (j == 0 || !has_prop(cps[j - 1], UCHAR_CASED)) return false;
  size_t k = i + 1;
  while (k < cps.size() && has_prop(cps[k], UCHAR_CASE_IGNORABLE)) ++k;
  return k == cps.size() || !has_prop(cps[k], UCHAR_CASED);
}

// Lower-cases cps[from..] with the whole of cps as the sigma context.
void append_lower(std::string& out, const std::vector<char32_t>& cps, size_t from) {
  // The context check sees all of cps, including the part before from. This lets capitalized()
  // judge a sigma that comes right after the upper-cased first character.
  for (size_t i = from; i < cps.size(); ++i) {
    if (cps[i] == kCapitalSigma) {
      utf8_append(out, final_sigma_at(cps, i) ? char32_t{0x03C2} : char32_t{0x03C3});
    } else {
      append_mapped(out, cps[i], false);
    }
  }
}

// An empty piece gives an empty string. Otherwise only the first character is upper-cased (with
// the full mapping), and the rest is lower-cased with the whole piece as sigma context.
std::string capitalized(std::string_view piece) {
  std::vector<char32_t> cps = decode(piece);
  std::string out;
  if (cps.empty()) return out;
  append_mapped(out, cps[0], true);
  append_lower(out, cps, 1);
  return out;
}

// ---- arguments ----

Res<std::string_view> str_arg(Args args, size_t i) {
  // The view points into the argument's own text, so it is valid only while args is alive.
  if (i >= args.size()) return PyError::type("missing argument");
  if (!args[i].is(ValueKind::Str)) return PyError::type("a str is required");
  return std::string_view(args[i].text());
}

// The start position of find, index, count, startswith and endswith as a
// character position, or nothing when it lies beyond the text.
Res<std::optional<size_t>> start_arg(Args args, size_t nchars) {
  // A missing or None start means 0. A negative start counts from the end and is clamped at 0:
  // with 5 characters, -2 becomes 3 and -9 becomes 0. A start of 5 is still valid, so an empty
  // needle can match at the end, while 6 gives nothing.
  if (args.size() < 2 || args[1].is_none()) return std::optional<size_t>(0);
  QZ_TRY(int64_t p, value_to_i64(args[1]));
  int64_t n = static_cast<int64_t>(nchars);
  if (p < 0) p = p + n < 0 ? 0 : p + n;
  if (p > n) return std::optional<size_t>();
  return std::optional<size_t>(static_cast<size_t>(p));
}

PyValue int_value(size_t n) { return PyValue::integer(static_cast<int64_t>(n)); }

// Each view is copied into a new str, so the list does not depend on the text it was cut from.
PyValue str_list(const std::vector<std::string_view>& pieces) {
  ValueVec items;
  items.reserve(pieces.size());
  for (std::string_view p : pieces) items.push_back(PyValue::str(std::string(p)));
  return PyValue::list(std::move(items));
}

// ---- methods ----

PyResult strip_method(std::string_view text, Args args, bool left, bool right) {
  // With an argument, any character in it is stripped, whatever order the characters appear in.
  std::optional<std::vector<char32_t>> chars;  // nothing: strip white space
  if (!args.empty()) {
    QZ_TRY(std::string_view s, str_arg(args, 0));
    chars = decode(s);
  }
  auto drop = [&](char32_t c) {
    if (!chars) return is_space(c);
    for (char32_t x : *chars)
      if (x == c) return true;
    return false;
  };
  // b and e are byte offsets that always stay on character boundaries.
  size_t b = 0, e = text.size();
  if (left) {
    while (b < e) {
      size_t i = b;
      if (!drop(utf8_next(text, i))) break;
      b = i;
    }
  }
  if (right) {
    while (e > b) {
      // Stepping back over UTF-8 continuation bytes finds the first byte of the last character.
      // The scan stops at b, so it never re-reads bytes that the left strip already dropped.
      size_t start = e - 1;
      while (start > b && utf8_is_cont(static_cast<unsigned char>(text[start]))) --start;
      size_t i = start;
      if (!drop(utf8_next(text, i))) break;
      e = start;
    }
  }
  return PyValue::str(std::string(text.substr(b, e - b)));
}

PyResult split_method(std::string_view text, Args args) {
  std::vector<std::string_view> pieces;
  if (args.empty()) {
    // run is the byte offset where the current non-space run began, or npos while inside white
    // space. So spaces at either end give no empty piece: "  a b " gives ["a", "b"], and an empty
    // text gives [].
    size_t i = 0, run = std::string_view::npos;
    while (i < text.size()) {
      size_t at = i;
      bool space = is_space(utf8_next(text, i));
      if (space && run != std::string_view::npos) {
        pieces.push_back(text.substr(run, at - run));
        run = std::string_view::npos;
      } else if (!space && run == std::string_view::npos) {
        run = at;
      }
    }
    if (run != std::string_view::npos) pieces.push_back(text.substr(run));
    return str_list(pieces);
  }
  QZ_TRY(std::string_view sep, str_arg(args, 0));
  // An empty separator gives an empty piece, then each character, then another empty piece: "ab"
  // gives ["", "a", "b", ""].
  if (sep.empty()) {
    pieces.push_back({});
    for (size_t i = 0; i < text.size();) {
      size_t at = i;
      utf8_next(text, i);
      pieces.push_back(text.substr(at, i - at));
    }
    pieces.push_back({});
    return str_list(pieces);
  }
  // Matches are searched left to right without overlap. Adjacent separators give empty pieces, as
  // in "a,,b" on "," giving ["a", "", "b"]. The last piece is always pushed, so an empty text
  // gives [""].
  size_t from = 0;
  for (size_t at; (at = text.find(sep, from)) != std::string_view::npos; from = at + sep.size())
    pieces.push_back(text.substr(from, at - from));
  pieces.push_back(text.substr(from));
  return str_list(pieces);
}

// Only "\n" ends a line, and a "\r" just before it is dropped. A final "\n" adds no empty line:
// "a\r\nb\n" gives ["a", "b"]. A lone "\r" stays inside its line.
PyResult splitlines_method(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    size_t end = nl;
    if (end > from && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(from, end - from));
    from = nl + 1;
  }
  return str_list(lines);
}

// The separator is the text the method was called on. The first item that is not a str stops the
// join with a type error.
PyResult join_method(std::string_view sep, Args args) {
  if (args.empty()) return PyError::type("join");
  QZ_TRY(ValueVec items, value_to_vec(args[0]));
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is(ValueKind::Str)) return PyError::type("a str is required");
    if (i > 0) out += sep;
    out += items[i].text();
  }
  return PyValue::str(std::move(out));
}

// Every occurrence is replaced: a third argument (Python's count) is ignored like any extra
// argument, so 'aaa'.replace('a', 'b', 0) is 'bbb' here and 'aaa' in Python.
PyResult replace_method(std::string_view text, Args args) {
  QZ_TRY(std::string_view old_text, str_arg(args, 0));
  QZ_TRY(std::string_view new_text, str_arg(args, 1));
  std::string out;
  // An empty old text puts the new text before each character and once more at the end: "ab" with
  // "-" gives "-a-b-".
  if (old_text.empty()) {
    for (size_t i = 0; i < text.size();) {
      size_t at = i;
      utf8_next(text, i);
      out += new_text;
      out += text.substr(at, i - at);
    }
    out += new_text;
    return PyValue::str(std::move(out));
  }
  size_t from = 0;
  // The search resumes after each match, so matches never overlap: "aaa" with "aa" replaced by "b"
  // gives "ba".
  for (size_t at; (at = text.find(old_text, from)) != std::string_view::npos; from = at + old_text.size()) {
    out += text.substr(from, at - from);
    out += new_text;
  }
  out += text.substr(from);
  return PyValue::str(std::move(out));
}

// find and index: the character position of the first occurrence, if any.
Res<std::optional<size_t>> find_position(std::string_view text, Args args) {
  QZ_TRY(std::string_view needle, str_arg(args, 0));
  // start is a character position. utf8_offset turns it into a byte offset for the byte search,
  // and the bytes skipped before the match are counted back in characters. Example: in "héllo" the
  // first "l" is at byte 3, after 2 characters, so the result is 2.
  QZ_TRY(std::optional<size_t> start, start_arg(args, utf8_count(text)));
  if (!start) return std::optional<size_t>();
  size_t from = utf8_offset(text, *start);
  size_t at = text.find(needle, from);
  if (at == std::string_view::npos) return std::optional<size_t>();
  return std::optional<size_t>(*start + utf8_count(text.substr(from, at - from)));
}

PyResult count_method(std::string_view text, Args args) {
  QZ_TRY(std::string_view needle, str_arg(args, 0));
  size_t n = utf8_count(text);
  QZ_TRY(std::optional<size_t> start, start_arg(args, n));
  if (!start) return int_value(0);
  // An empty needle matches at every character position from start through the end:
  // "abc".count("") is 3 - 0 + 1 = 4.
  if (needle.empty()) return int_value(n - *start + 1);
  size_t count = 0;
  // Non-empty needles are counted without overlap, starting at the byte offset of start.
  for (size_t at = text.find(needle, utf8_offset(text, *start)); at != std::string_view::npos;
       at = text.find(needle, at + needle.size()))
    ++count;
  return int_value(count);
}

// A single str with no start argument takes the direct test. A tuple, or a start argument, goes
// through start_arg, and matching then runs on the text from start's byte offset onward.
PyResult affix_method(std::string_view text, Args args, bool prefix) {
  if (args.empty()) return PyError::type("missing argument");
  auto matches = [&](std::string_view hay, std::string_view affix) {
    return prefix ? hay.starts_with(affix) : hay.ends_with(affix);
  };
  const PyValue& arg = args[0];
  bool tuple = arg.is(ValueKind::Tuple);
  if (!tuple && args.size() < 2) {
    QZ_TRY(std::string_view affix, str_arg(args, 0));
    return PyValue::boolean(matches(text, affix));
  }
  QZ_TRY(std::optional<size_t> start, start_arg(args, utf8_count(text)));
  if (!start) return PyValue::boolean(false);
  std::string_view hay = text.substr(utf8_offset(text, *start));
  std::span<const PyValue> candidates = tuple ? std::span<const PyValue>(arg.items()) : args.first(1);
  // Candidates are tried in order, and the first match returns True. Items after that match are
  // never type-checked.
  for (const PyValue& c : candidates) {
    if (!c.is(ValueKind::Str)) return PyError::type("a str is required");
    if (matches(hay, c.text())) return PyValue::boolean(true);
  }
  return PyValue::boolean(false);
}

// Left keeps the text on the left (ljust) and Right keeps it on the right (rjust).
enum class Pad { Zeros, Left, Right, Center };

PyResult pad_method(std::string_view text, Args args, Pad how) {
  if (args.empty()) return PyError::type(how == Pad::Zeros ? "zfill" : "width");
  QZ_TRY(int64_t w, value_to_i64(args[0]));
  std::string fill = " ";
  if (how != Pad::Zeros && args.size() > 1) {
    if (!args[1].is(ValueKind::Str)) return PyError::type("a str is required");
    std::string_view f = args[1].text();
    // Only the first character of the fill argument is kept. An empty fill leaves the space in
    // place.
    if (!f.empty()) fill = std::string(f.substr(0, utf8_offset(f, 1)));
  }
  // Width counts characters. A width at or below the length, including a negative width, returns
  // the text unchanged.
  int64_t n = static_cast<int64_t>(utf8_count(text));
  if (w <= n) return PyValue::str(std::string(text));
  int64_t p = w - n;
  auto repeat = [](const std::string& unit, int64_t k) {
    std::string s;
    s.reserve(unit.size() * static_cast<size_t>(k));
    for (int64_t i = 0; i < k; ++i) s += unit;
    return s;
  };
  switch (how) {
    case Pad::Zeros:
      // The sign stays in front of the zeros: "-42" at width 5 has p = 2 and gives "-0042".
      if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        return PyValue::str(std::string(1, text[0]) + repeat("0", p) + std::string(text.substr(1)));
      return PyValue::str(repeat("0", p) + std::string(text));
    case Pad::Left:
      return PyValue::str(std::string(text) + repeat(fill, p));
    case Pad::Right:
      return PyValue::str(repeat(fill, p) + std::string(text));
    case Pad::Center: {
      // The odd padding character goes to the left only when both p and w are odd. Example: "ab"
      // at width 5 has p = 3, so left is 1 + 1 = 2, giving "  ab ". "a" at width 4 also has p = 3,
      // but w is even, so left is 1, giving " a  ".
      int64_t left = p / 2 + (p & w & 1);
      return PyValue::str(repeat(fill, left) + std::string(text) + repeat(fill, p - left));
    }
  }
  // This is reached only by a value outside the four enumerators. It keeps every path returning a
  // value.
  return PyValue::str(std::string(text));
}

// This is true for an empty text. The callers that must reject "" test for emptiness themselves;
// isascii does not, so "".isascii() is True.
template <class Pred>
bool all_chars(std::string_view text, Pred pred) {
  for (size_t i = 0; i < text.size();)
    if (!pred(utf8_next(text, i))) return false;
  return true;
}

// isupper (forbidden = lowercase) and islower (forbidden = uppercase).
bool cased_as(std::string_view text, bool (*forbidden)(char32_t)) {
  // The test fails at the first forbidden character and needs at least one letter somewhere. So
  // "123" is neither upper nor lower, while "A1" is upper.
  bool letter = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = utf8_next(text, i);
    if (forbidden(c)) return false;
    letter = letter || is_letter(c);
  }
  return letter;
}

// Only the ASCII space separates words, and each piece between spaces is capitalized as a whole.
// So "hello world" gives "Hello World", "a-b" gives "A-b", and the empty pieces between repeated
// spaces stay empty.
PyValue title_text(std::string_view text) {
  std::string out;
  size_t from = 0;
  while (true) {
    size_t sp = text.find(' ', from);
    out += capitalized(text.substr(from, sp == std::string_view::npos ? std::string_view::npos : sp - from));
    if (sp == std::string_view::npos) break;
    out += ' ';
    from = sp + 1;
  }
  return PyValue::str(std::move(out));
}

}  // namespace

namespace {
bool all_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}
}  // namespace

std::string str_upper(std::string_view text) {
  if (all_ascii(text)) {  // ASCII maps one to one: no need for the Unicode tables
    std::string out(text);
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  // Upper case has no context-dependent form, so each character is mapped on its own, without
  // decoding the whole text first.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) append_mapped(out, utf8_next(text, i), true);
  return out;
}

std::string str_lower(std::string_view text) {
  if (all_ascii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string out;
  out.reserve(text.size());
  // Lower-casing decodes the whole text first, because a capital sigma needs its neighbours to
  // pick its form.
  append_lower(out, decode(text), 0);
  return out;
}

// Methods are chosen by name, and any other name gives an unsupported error. find and index differ
// only on a miss: find returns -1, index raises ValueError.
PyResult str_method(std::string_view text, std::string_view name, std::span<const PyValue> args) {
  if (name == "upper") return PyValue::str(str_upper(text));
  if (name == "lower") return PyValue::str(str_lower(text));
  if (name == "capitalize") return PyValue::str(capitalized(text));
  if (name == "title") return title_text(text);
  if (name == "strip") return strip_method(text, args, true, true);
  if (name == "lstrip") return strip_method(text, args, true, false);
  if (name == "rstrip") return strip_method(text, args, false, true);
  if (name == "split") return split_method(text, args);
  if (name == "splitlines") return splitlines_method(text);
  if (name == "join") return join_method(text, args);
  if (name == "replace") return replace_method(text, args);
  if (name == "find" || name == "index") {
    QZ_TRY(std::optional<size_t> at, find_position(text, args));
    if (at) return int_value(*at);
    if (name == "index") return PyError::value("substring not found");
    return PyValue::integer(-1);
  }
  if (name == "count") return count_method(text, args);
  if (name == "startswith") return affix_method(text, args, true);
  if (name == "endswith") return affix_method(text, args, false);
  if (name == "zfill") return pad_method(text, args, Pad::Zeros);
  if (name == "ljust") return pad_method(text, args, Pad::Left);
  if (name == "rjust") return pad_method(text, args, Pad::Right);
  if (name == "center") return pad_method(text, args, Pad::Center);
  // Only ASCII "0" to "9" count as digits here.
  if (name == "isdigit")
    return PyValue::boolean(!text.empty() && all_chars(text, [](char32_t c) { return c >= '0' && c <= '9'; }));
  if (name == "isascii") return PyValue::boolean(all_chars(text, [](char32_t c) { return c < 0x80; }));
  if (name == "isalpha") return PyValue::boolean(!text.empty() && all_chars(text, is_letter));
  if (name == "isupper") return PyValue::boolean(cased_as(text, is_lower_char));
  if (name == "islower") return PyValue::boolean(cased_as(text, is_upper_char));
  if (name == "isspace") return PyValue::boolean(!text.empty() && all_chars(text, is_space));
  if (name == "translate") {
    if (args.empty()) return PyError::type("translate() missing an argument");
    return str_translate(text, args[0]);
  }
  return PyError::unsupported("str." + std::string(name));
}

// Each character's code is looked up by scanning the dict's entries with value_eq, so each lookup
// costs time linear in the dict's size. A miss copies the original bytes, None drops the
// character, an int is written as that code point, and a str is inserted as it is. An empty text
// returns "" before the table's type is checked.
PyResult str_translate(std::string_view text, const PyValue& table) {
  if (text.empty()) return PyValue::str(std::string());
  if (!table.is(ValueKind::Dict)) return PyError::type("unsupported operand for translate");
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = utf8_next(text, i);
    PyValue code = PyValue::integer(static_cast<int64_t>(c));
    const PyValue* mapped = nullptr;
    for (const auto& [k, v] : table.entries()) {
      if (value_eq(k, code)) {
        mapped = &v;
        break;
      }
    }
    if (mapped == nullptr) {
      out += text.substr(at, i - at);
    } else if (mapped->is_none()) {
      // dropped
    } else if (mapped->is(ValueKind::Int)) {
      int64_t cp = mapped->as_int();
      // Surrogates and values past 0x10FFFF have no UTF-8 form, so they are refused.
      if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return PyError::value("chr() arg not in range");
      utf8_append(out, static_cast<char32_t>(cp));
    } else if (mapped->is(ValueKind::Str)) {
      out += mapped->text();
    } else {
      return PyError::type("character mapping must return integer, None or str");
    }
  }
  return PyValue::str(std::move(out));
}

}  // namespace qz
