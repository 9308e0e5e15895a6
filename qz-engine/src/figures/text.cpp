// Text shaping of figure titles, captions and labels.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

bool has_prop(char32_t c, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(c), p) != 0; }

// One scalar value decoded strictly; an ill-formed sequence gives U+FFFD and consumes one byte.
char32_t decode_strict(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  size_t n = 0;
  char32_t cp = 0, min = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 1, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 2, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 3, cp = c & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + n >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n + 1;
  return cp;
}

// The offset of the last white-space character of `text`, or npos.
size_t last_white_space(std::string_view text) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    if (is_white_space(utf8_next(text, i))) found = at;
  }
  return found;
}

bool starts_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  size_t i = 0;
  return is_white_space(utf8_next(text, i));
}

// The offset of the last character of a text that is not empty.
size_t last_char_at(std::string_view text) {
  size_t j = text.size() - 1;
  while (j > 0 && utf8_is_cont(static_cast<unsigned char>(text[j]))) --j;
  return j;
}

bool ends_in_white_space(std::string_view text) {
  if (text.empty()) return false;
  size_t k = last_char_at(text);
  return is_white_space(utf8_next(text, k));
}

std::string_view trim_end_white_space(std::string_view text) {
  while (ends_in_white_space(text)) text = text.substr(0, last_char_at(text));
  return text;
}

// Whether the "(" at `at` begins a remark: a blank before it, and before the blank a word
// rather than an operator, whose operand the bracket would be (n! / (k! (n - k)!)).
bool opens_remark(std::string_view text, size_t at) {
  if (at < 2 || text[at - 1] != ' ') return false;
  std::string_view before = trim_end_white_space(text.substr(0, at));
  if (before.empty()) return false;
  static constexpr std::string_view operators[] = {"=", "+", "-", "*", "/", "^", "<", ">",
                                                   "\xC3\x97", "\xC3\xB7", "\xC2\xB7", "\xE2\x88\x92"};
  for (std::string_view op : operators)
    if (before.size() >= op.size() && before.substr(before.size() - op.size()) == op) return false;
  return true;
}

// The blank before the outermost "(" of `text` left open that begins a remark, or npos.
size_t open_remark(std::string_view text) {
  std::vector<size_t> opens;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') opens.push_back(i);
    if (text[i] == ')' && !opens.empty()) opens.pop_back();
  }
  for (size_t at : opens)
    if (opens_remark(text, at)) return at - 1;
  return std::string_view::npos;
}

// The first character by its full case mapping (one to three characters), the rest unchanged.
std::string first_mapped(std::string_view text, bool upper) {
  if (text.empty()) return std::string();
  size_t i = 0;
  utf8_next(text, i);
  std::string out = upper ? str_upper(text.substr(0, i)) : str_lower(text.substr(0, i));
  out.append(text.substr(i));
  return out;
}

}  // namespace

std::string truncate_chars(std::string_view text, size_t max_chars) {
  if (utf8_count(text) <= max_chars) return std::string(text);
  size_t keep = max_chars >= 3 ? max_chars - 3 : 0;
  size_t cut = utf8_offset(text, keep);
  std::string_view head = text.substr(0, cut);
  // Each step below shortens further only while some text stays.
  auto shorten_to = [&head](std::string_view shorter) {
    shorter = trim_end_white_space(shorter);
    if (shorter.empty()) return false;
    head = shorter;
    return true;
  };
  // A cut inside a word goes back to the blank before it, unless that loses more than half of
  // what was kept: a long word (a long number or unit) is still cut.
  if (!ends_in_white_space(head) && !starts_with_white_space(text.substr(cut))) {
    size_t blank = last_white_space(head);
    if (blank != std::string_view::npos && 2 * utf8_count(trim_end_white_space(head.substr(0, blank))) >= keep)
      shorten_to(head.substr(0, blank));
  }
  // A remark in brackets that the cut leaves open goes whole.
  size_t open = open_remark(head);
  if (open != std::string_view::npos) shorten_to(head.substr(0, open));
  // Nor do blanks or a separator dangle before the ellipsis ("first,...").
  head = trim_end_white_space(head);
  while (!head.empty() && std::string_view(",;:").find(head.back()) != std::string_view::npos)
    if (!shorten_to(head.substr(0, head.size() - 1))) break;
  std::string out(head);
  out += "...";
  return out;
}

std::string capitalize_first(std::string_view text) { return first_mapped(text, true); }

std::string lowercase_first_char(std::string_view text) { return first_mapped(text, false); }

std::string lowercase_text(std::string_view text) { return str_lower(text); }

std::string decapitalize(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t k = i;
    if (!is_white_space(utf8_next(text, k))) break;
    i = k;
  }
  if (i == text.size()) return std::string(text);
  size_t count = 0;
  bool ordinary = true;
  size_t j = i;
  while (j < text.size()) {
    size_t k = j;
    char32_t c = utf8_next(text, k);
    if (is_white_space(c)) break;
    if (count == 0 ? !has_prop(c, UCHAR_UPPERCASE) : !has_prop(c, UCHAR_LOWERCASE)) ordinary = false;
    ++count;
    j = k;
  }
  if (!ordinary || count < 2) return std::string(text);
  // A text that begins with white space keeps its first character: nothing changes.
  if (i > 0) return std::string(text);
  return lowercase_first_char(text);
}

std::string strip_paren_suffix(std::string_view text) {
  if (text.empty() || text.back() != ')') return std::string(text);
  // The bracket that the final ")" closes, so that a nested remark goes whole.
  size_t depth = 0, at = text.size();
  while (at > 0) {
    --at;
    if (text[at] == ')') ++depth;
    if (text[at] == '(' && --depth == 0) break;
  }
  if (depth != 0 || !opens_remark(text, at)) return std::string(text);
  return std::string(text.substr(0, at - 1));
}

std::optional<std::string> figure_input_text(const InputValue& value) {
  switch (value.type()) {
    case InputValue::Type::Text: return value.as_text();
    case InputValue::Type::Integer: return std::to_string(value.as_integer());
    case InputValue::Type::Float: return float_repr(value.as_float());
    case InputValue::Type::Json:
      if (value.as_json().is_bool()) return std::string(value.as_json().as_bool() ? "true" : "false");
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::pair<double, std::string>> read_number_with_unit(std::string_view raw) {
  // U+2212 MINUS SIGN reads as "-".
  std::string text;
  std::string_view trimmed = trim_white_space(raw);
  for (size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed.substr(i, 3) == "\xE2\x88\x92") {
      text += '-';
      i += 2;
    } else {
      text += trimmed[i];
    }
  }
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t run = i;
  bool digit = false;
  while (run < text.size() && ((text[run] >= '0' && text[run] <= '9') || text[run] == '.')) {
    digit = digit || text[run] != '.';
    ++run;
  }
  if (run == i || !digit) return std::nullopt;
  size_t end = run;
  if (run < text.size() && (text[run] == 'e' || text[run] == 'E')) {
    size_t k = run + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    size_t d = k;
    while (d < text.size() && text[d] >= '0' && text[d] <= '9') ++d;
    if (d > k) end = d;
  }
  std::string number = text.substr(0, end);
  // The standard decimal syntax: digits with at most one point.
  if (std::count(number.begin(), number.end(), '.') > 1) return std::nullopt;
  auto x = parse_float_text(number);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  std::string rest(trim_white_space(std::string_view(text).substr(end)));
  if (!rest.empty() && std::string_view("(*+-/^").find(rest[0]) != std::string_view::npos) return std::nullopt;
  return std::make_pair(*x, rest);
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = decode_strict(text, i);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters (which XML 1.0 mostly forbids) and noncharacters are left out.
        if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && c != 0xFFFE && c != 0xFFFF) utf8_append(out, c);
    }
  }
  return out;
}

}  // namespace qz
