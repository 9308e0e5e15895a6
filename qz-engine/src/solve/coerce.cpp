// Coercion of raw inputs: JSON shapes a program sends and texts a person types.
#include "qz/solve/coerce.hpp"

#include <algorithm>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <cmath>
#include <memory>

#include "text.hpp"
#include "qz/solve/entry.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/solve/package.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using detail::fill;
using detail::join;

using Items = std::vector<InputValue>;

// Errors meant for a person are Value errors. wrong_shape is a Type error with an empty text, used
// when the input's structure cannot hold the declared type.
PyError message(std::string m) { return PyError::value(std::move(m)); }
PyError wrong_shape() { return PyError::type(""); }

// The search resumes after the inserted text, so a replacement that contains from is not scanned
// again.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

// Compares single bytes, so the character set given must be ASCII.
std::string remove_chars(std::string_view s, std::string_view chars) {
  std::string out;
  for (char c : s)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

bool all_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Non-ASCII text is lowered by ICU under the root locale, so "ÄB" becomes "äb". The ASCII branch
// gives the same result without the conversions.
std::string unicode_lower(std::string_view s) {
  // ASCII text: only A to Z change, as in the root locale's full mapping.
  if (all_ascii(s)) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
  }
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Integers in decimal, floats through float_repr and JSON through its text. The integer 3 and the
// text "3" therefore read alike.
std::string value_plain_text(const InputValue& v) {
  switch (v.type()) {
    case InputValue::Type::Text: return v.as_text();
    case InputValue::Type::Integer: return std::to_string(v.as_integer());
    case InputValue::Type::Float: return float_repr(v.as_float());
    case InputValue::Type::Json: return json_value_text(v.as_json());
  }
  return {};
}

std::string trimmed(std::string_view s) { return std::string(trim_white_space(s)); }

// A typed minus sign (U+2212) becomes '-' and commas are dropped, so "−1,234.5" reads as -1234.5.
// A JSON value is never read as a number here, and booleans get their own message. NaN and
// infinities are refused after any road.
Res<double> read_number(const InputValue& v, const std::string& symbol) {
  double x = 0;
  switch (v.type()) {
    case InputValue::Type::Integer: x = static_cast<double>(v.as_integer()); break;
    case InputValue::Type::Float: x = v.as_float(); break;
    case InputValue::Type::Text: {
      std::string t = remove_chars(replace_all(v.as_text(), "\u2212", "-"), ",");
      auto r = parse_float_text(t);
      if (!r) return message(fill("{}: {} is not a number", {symbol, input_value_text(v)}));
      x = *r;
      break;
    }
    case InputValue::Type::Json:
      if (v.as_json().is_bool()) return message(fill("{}: expected a number, got {}", {symbol, input_value_text(v)}));
      return message(fill("{}: {} is not a number", {symbol, input_value_text(v)}));
  }
  if (!std::isfinite(x)) return message(fill("{}: {} is not a finite number", {symbol, input_value_text(v)}));
  return x;
}

// Reads a JSON array as its items and a JSON object as its keys in order. Any other value gives
// nothing.
std::optional<Items> value_to_list(const InputValue& v) {
  if (!v.is_json()) return std::nullopt;
  const Json& j = v.as_json();
  Items out;
  if (j.is_array()) {
    for (const Json& e : j.items()) out.push_back(json_to_input(e));
    return out;
  }
  if (j.is_object()) {
    for (const auto& [k, _] : j.members()) out.push_back(InputValue::text(k));
    return out;
  }
  return std::nullopt;
}

// A text becomes one item per code point, so "AB" gives the row "A", "B". Anything else is read as
// a list.
std::optional<Items> value_to_row(const InputValue& v) {
  if (!v.is_text()) return value_to_list(v);
  Items out;
  const std::string& t = v.as_text();
  for (size_t i = 0; i < t.size();) {
    size_t start = i;
    utf8_next(t, i);
    out.push_back(InputValue::text(t.substr(start, i - start)));
  }
  return out;
}

// The rows of a matrix or edges value given as a JSON array or object.
Res<std::vector<Items>> rows_of_list(const InputValue& v) {
  // The outer value must be an array or object, and each item must be text or an array or object.
  // Any other item makes the whole value a wrong shape.
  auto list = value_to_list(v);
  if (!list) return wrong_shape();
  std::vector<Items> rows;
  for (const InputValue& item : *list) {
    auto row = value_to_row(item);
    if (!row) return wrong_shape();
    rows.push_back(std::move(*row));
  }
  return rows;
}

// Trims, strips one outer pair of brackets, then splits on commas, semicolons and whitespace. Runs
// of separators make no empty cells, so "[1, 2;3]" gives "1", "2", "3".
std::vector<std::string> split_cells(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < t.size();) {
    size_t start = i;
    char32_t c = utf8_next(t, i);
    if (c == ',' || c == ';' || is_white_space(c)) {
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(t.substr(start, i - start));
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Two forms are read. "[[1,2],[3,4]]" loses all outer brackets to "1,2],[3,4" and then splits
// where ']' is followed by an optional comma and '[', giving "1,2" and "3,4". Any other text
// splits on ';'. Blank rows are dropped, but kept rows keep their spaces.
std::vector<std::string> split_matrix_rows(std::string_view text) {
  std::string_view t = trim_white_space(text);
  std::vector<std::string> rows;
  auto keep = [&](std::string_view row) {
    std::string_view r = trim_white_space(row);
    if (!r.empty()) rows.emplace_back(row);
  };
  if (t.substr(0, 2) == "[[") {
    auto bracket = [](char c) { return c == '[' || c == ']'; };
    while (!t.empty() && bracket(t.front())) t.remove_prefix(1);
    while (!t.empty() && bracket(t.back())) t.remove_suffix(1);
    std::string cur;
    for (size_t i = 0; i < t.size();) {
      // Whitespace may sit on either side of the comma. A ']' not followed by '[' is kept as an
      // ordinary character of the row.
      if (t[i] == ']') {
        size_t k = i + 1;
        auto skip_ws = [&] {
          while (k < t.size()) {
            size_t next = k;
            if (!is_white_space(utf8_next(t, next))) break;
            k = next;
          }
        };
        skip_ws();
        if (k < t.size() && t[k] == ',') ++k;
        skip_ws();
        if (k < t.size() && t[k] == '[') {
          keep(cur);
          cur.clear();
          i = k + 1;
          continue;
        }
      }
      // Copies bytes one at a time. Multi-byte characters still arrive whole, since only ASCII
      // bytes are tested.
      cur += t[i++];
    }
    keep(cur);
    return rows;
  }
  size_t start = 0;
  while (true) {
    size_t semi = t.find(';', start);
    keep(t.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return rows;
}

// Accepts an optional sign ('+', '-', or the three-byte U+2212), a leading digit, then only
// digits, commas and underscores. "−1,000" and "1_000" pass, while "1.0" and "1e3" do not and go
// to the number road.
bool looks_like_integer(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (t.substr(0, 3) == "\u2212") t.remove_prefix(3);
  else if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  if (t.empty() || t.front() < '0' || t.front() > '9') return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  return true;
}

// Both bounds are inclusive. Nothing is returned when n lies within them or a bound is absent.
std::optional<PyError> count_bounds(const InputSpec& spec, uint64_t n) {
  if (spec.min_length && n < *spec.min_length)
    return message(fill("{}: needs at least {} entries, got {}",
                        {spec.symbol, std::to_string(*spec.min_length), std::to_string(n)}));
  if (spec.max_length && n > *spec.max_length)
    return message(fill("{}: allows at most {} entries, got {}",
                        {spec.symbol, std::to_string(*spec.max_length), std::to_string(n)}));
  return std::nullopt;
}

std::string row_text(const Items& row) {
  std::vector<std::string> parts;
  for (const InputValue& v : row) parts.push_back(input_value_text(v));
  return "[" + join(parts, ", ") + "]";
}

// ---- edges written as text ----

struct CompiledPattern {
  // code stays null when compilation fails, and fullmatch and split_by then treat the pattern as
  // matching nothing. UTF and UCP make \s, \d and \S work on Unicode characters.
  pcre2_code* code = nullptr;
  explicit CompiledPattern(const char* pattern) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &err,
                         &offset, nullptr);
  }
  ~CompiledPattern() { pcre2_code_free(code); }
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;
};

// separator splits edges at ';' or ','. dash reads "A-B 4", also with an en dash, and space reads
// "A B 4". In both, an optional third group takes a weight with an optional sign, including
// U+2212. The match limit bounds the work of any single match.
struct EdgePatterns {
  CompiledPattern separator{"[;,]\\s*"};
  CompiledPattern dash{
      "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*"};
  CompiledPattern space{"\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*"};
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  EdgePatterns() { pcre2_set_match_limit(context, 1000000); }
  ~EdgePatterns() { pcre2_match_context_free(context); }
  EdgePatterns(const EdgePatterns&) = delete;
  EdgePatterns& operator=(const EdgePatterns&) = delete;
};

// Each thread compiles and keeps its own patterns and match context, built on first use.
EdgePatterns& edge_patterns() {
  thread_local EdgePatterns patterns;
  return patterns;
}

// Groups of a whole-text match; nothing when the pattern does not match all of it.
std::optional<std::vector<std::optional<std::string>>> fullmatch(const CompiledPattern& p, std::string_view s) {
  // Returns up to three groups. A group that took no part in the match is an empty optional, so
  // "A-B" gives A, B and nothing.
  if (!p.code) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(p.code, nullptr), pcre2_match_data_free);
  int rc = pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0,
                       PCRE2_ANCHORED | PCRE2_ENDANCHORED, md.get(), edge_patterns().context);
  if (rc < 0) return std::nullopt;
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  uint32_t groups = pcre2_get_ovector_count(md.get());
  std::vector<std::optional<std::string>> out;
  // pcre2_match returns one more than the highest group that was set, so groups at or past rc are
  // unset.
  for (uint32_t g = 1; g < groups && g <= 3; ++g) {
    if (g >= static_cast<uint32_t>(rc) || ov[2 * g] == PCRE2_UNSET) out.emplace_back();
    else out.emplace_back(std::string(s.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g])));
  }
  return out;
}

// Returns the texts between matches, and the whole text when the pattern failed to compile.
std::vector<std::string> split_by(const CompiledPattern& p, std::string_view s) {
  std::vector<std::string> out;
  if (!p.code) return {std::string(s)};
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(p.code, nullptr), pcre2_match_data_free);
  size_t start = 0, pos = 0;
  while (pos <= s.size()) {
    int rc = pcre2_match(p.code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), pos, 0, md.get(),
                         edge_patterns().context);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    out.emplace_back(s.substr(start, ov[0] - start));
    start = ov[1];
    // After an empty match the search moves one byte on, so it cannot stop at the same place
    // forever.
    pos = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
  }
  out.emplace_back(s.substr(start));
  return out;
}

// Splits the trimmed text at separators and reads each piece as an edge, trying the dash form
// before the space form. "A-B 4, C D" gives the rows [A, B, 4] and [C, D]. Empty pieces, such as
// after a trailing comma, are skipped. A piece matching neither form ends with an error.
Res<std::vector<Items>> edge_rows_from_text(const InputSpec& spec, const std::string& text) {
  EdgePatterns& pats = edge_patterns();
  std::vector<Items> rows;
  for (const std::string& raw : split_by(pats.separator, trim_white_space(text))) {
    std::string piece = trimmed(raw);
    if (piece.empty()) continue;
    auto groups = fullmatch(pats.dash, piece);
    if (!groups) groups = fullmatch(pats.space, piece);
    if (!groups)
      return message(fill("{}: cannot read the edge {}; write 'A-B 4' or 'A B 4'", {spec.symbol, str_repr(piece)}));
    Items row;
    for (const auto& g : *groups)
      if (g) row.push_back(InputValue::text(*g));
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- one function per declared type ----

Res<ArgValue> coerce_text(const InputSpec& spec, const InputValue& v) {
  // Length bounds count code points, not bytes.
  if (!v.is_text()) return message(fill("{}: expected text, got {}", {spec.symbol, input_value_text(v)}));
  if (auto e = count_bounds(spec, utf8_count(v.as_text()))) return *e;
  return ArgValue::text(v.as_text());
}

Res<ArgValue> coerce_boolean(const InputSpec& spec, const InputValue& v) {
  if (v.is_json() && v.as_json().is_bool()) return ArgValue::boolean(v.as_json().as_bool());
  // Any other input is compared as its trimmed, lowered plain text, so the integer 1, "YES" and "
  // true " all read as true.
  std::string t = unicode_lower(trim_white_space(value_plain_text(v)));
  if (t == "1" || t == "yes" || t == "true") return ArgValue::boolean(true);
  if (t == "0" || t == "no" || t == "false") return ArgValue::boolean(false);
  return message(fill("{}: expected true or false, got {}", {spec.symbol, input_value_text(v)}));
}

Res<ArgValue> coerce_choice(const InputSpec& spec, const InputValue& v) {
  // Answers the declared spelling of the choice, not the spelling typed.
  if (const std::string* c = find_choice(spec, v)) return ArgValue::text(*c);
  return message(fill("{}: one of {}; got {}", {spec.symbol, join(spec.choices, ", "), input_value_text(v)}));
}

// A JSON boolean is refused. An integer is taken as it is. An integer-looking text is cleaned and
// read exactly, so "−1,000" gives -1000. Anything else is read as a number and must be whole, so
// 3.0 passes and 3.5 is refused.
Res<ArgValue> coerce_integer(const InputSpec& spec, const InputValue& v) {
  auto not_exact = [&] {
    return message(fill("{}: expected a whole number written exactly, got {}", {spec.symbol, input_value_text(v)}));
  };
  int64_t i = 0;
  if (v.is_json() && v.as_json().is_bool()) {
    return message(fill("{}: expected a whole number, got {}", {spec.symbol, input_value_text(v)}));
  } else if (v.is_integer()) {
    i = v.as_integer();
  } else if (v.is_text() && looks_like_integer(v.as_text())) {
    std::string t = remove_chars(replace_all(trimmed(v.as_text()), "\u2212", "-"), ",_");
    auto r = detail::read_decimal_i64(t);
    if (!r) return not_exact();
    i = *r;
  } else {
    QZ_TRY(double x, read_number(v, spec.symbol));
    // Above 2^53 not every integer is a double, so larger values are refused. This also keeps the
    // cast in range.
    if (x != std::trunc(x) || std::fabs(x) > 9007199254740992.0) return not_exact();
    i = static_cast<int64_t>(x);
  }
  double d = static_cast<double>(i);
  if (spec.min && spec.min->value > d)
    return message(fill("{}: must be at least {}, got {}", {spec.symbol, spec.min->text, format_sig(d, 6)}));
  if (spec.max && d > spec.max->value)
    return message(fill("{}: must be at most {}, got {}", {spec.symbol, spec.max->text, format_sig(d, 6)}));
  return ArgValue::integer(i);
}

// The numbers of a vector text, read in place: the cells split_cells would make, each read as
// read_number reads a text that needs no cleaning. Nothing when a cell needs more (a minus
// sign to replace, or a cell that is not a finite number), which the general road then
// reads, or reports, itself.
std::optional<std::vector<double>> plain_vector_text(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  std::vector<double> xs;
  size_t cell = 0;
  // An empty cell, between two separators, is skipped as split_cells skips it.
  auto read_cell = [&](size_t end) {
    if (end == cell) return true;
    std::string_view c = t.substr(cell, end - cell);
    // Returns false for a minus sign to replace, or a cell that is not a finite number.
    if (c.find("\u2212") != std::string_view::npos) return false;
    auto x = parse_float_text(c);
    if (!x || !std::isfinite(*x)) return false;
    xs.push_back(*x);
    return true;
  };
  for (size_t i = 0; i < t.size();) {
    size_t start = i;
    char32_t c = utf8_next(t, i);
    if (c == ',' || c == ';' || is_white_space(c)) {
      if (!read_cell(start)) return std::nullopt;
      cell = i;
    }
  }
  if (!read_cell(t.size())) return std::nullopt;
  return xs;
}

// Text the fast reader accepts needs no copying into items. Other text is split into cells, which
// read_number cleans and reports on. A JSON array or object gives its items, and anything else is
// a wrong shape. Length bounds apply to the count of numbers.
Res<ArgValue> coerce_vector(const InputSpec& spec, const InputValue& v) {
  Items items;
  if (v.is_text()) {
    if (auto xs = plain_vector_text(v.as_text())) {
      if (auto e = count_bounds(spec, xs->size())) return *e;
      return ArgValue::vector(std::move(*xs));
    }
    for (std::string& piece : split_cells(v.as_text())) items.push_back(InputValue::text(std::move(piece)));
  } else if (auto list = value_to_list(v)) {
    items = std::move(*list);
  } else {
    return wrong_shape();
  }
  std::vector<double> xs;
  for (const InputValue& item : items) {
    QZ_TRY(double x, read_number(item, spec.symbol));
    xs.push_back(x);
  }
  if (auto e = count_bounds(spec, xs.size())) return *e;
  return ArgValue::vector(std::move(xs));
}

// Text is split into rows and each row into cells. JSON must be a list of rows. Every cell must
// read as a finite number.
Res<ArgValue> coerce_matrix(const InputSpec& spec, const InputValue& v) {
  std::vector<Items> rows;
  if (v.is_text()) {
    for (const std::string& row : split_matrix_rows(v.as_text())) {
      Items cells;
      for (std::string& c : split_cells(row)) cells.push_back(InputValue::text(std::move(c)));
      rows.push_back(std::move(cells));
    }
  } else {
    QZ_TRY(rows, rows_of_list(v));
  }
  Matrix m;
  for (const Items& row : rows) {
    std::vector<double> r;
    for (const InputValue& cell : row) {
      QZ_TRY(double x, read_number(cell, spec.symbol));
      r.push_back(x);
    }
    m.push_back(std::move(r));
  }
  // No rows, or an empty first row, counts as not rectangular. So does "1 2; 3", whose rows differ
  // in length.
  bool rectangular = !m.empty() && !m.front().empty();
  for (const auto& r : m) rectangular = rectangular && r.size() == m.front().size();
  if (!rectangular) return message(fill("{}: expected a rectangular matrix (rows of equal length)", {spec.symbol}));
  return ArgValue::matrix(std::move(m));
}

// Edge text goes through the patterns, and JSON must be a list of rows. Each row is two node names
// and an optional weight, and the names are trimmed plain text, so numbers work as names.
Res<ArgValue> coerce_edges(const InputSpec& spec, const InputValue& v) {
  std::vector<Items> rows;
  if (v.is_text()) {
    QZ_TRY(rows, edge_rows_from_text(spec, v.as_text()));
  } else {
    QZ_TRY(rows, rows_of_list(v));
  }
  std::vector<Edge> edges;
  size_t weighted = 0;
  for (const Items& row : rows) {
    if (row.size() != 2 && row.size() != 3)
      return message(fill("{}: each edge is (u, v) or (u, v, weight); got {}", {spec.symbol, row_text(row)}));
    Edge e{trimmed(value_plain_text(row[0])), trimmed(value_plain_text(row[1])), std::nullopt};
    if (e.u.empty() || e.v.empty())
      return message(fill("{}: an edge needs two node names; got {}", {spec.symbol, row_text(row)}));
    if (row.size() == 3) {
      QZ_TRY(double w, read_number(row[2], spec.symbol));
      e.weight = w;
      ++weighted;
    }
    edges.push_back(std::move(e));
  }
  // Mixing is refused, so "A-B 4, B-C" fails while "A-B, B-C" passes.
  if (weighted != 0 && weighted != edges.size())
    return message(fill("{}: give a weight for every edge or for none", {spec.symbol}));
  if (auto e = count_bounds(spec, edges.size())) return *e;
  return ArgValue::edges(std::move(edges));
}

}  // namespace

// Matches case-insensitively against the declared choices and answers the matching one, or null.
// The input's lowered form is made at most once, on first need, and reused.
const std::string* find_choice(const InputSpec& spec, const InputValue& v) {
  std::string plain;
  std::string_view t;
  if (v.is_text()) {
    t = trim_white_space(v.as_text());
  } else {
    plain = value_plain_text(v);
    t = trim_white_space(plain);
  }
  // The text lowered as Unicode lowers it, made only for a text or a choice beyond ASCII.
  std::string lowered;
  bool made = false;
  auto lower_text = [&]() -> const std::string& {
    if (!made) lowered = unicode_lower(t);
    made = true;
    return lowered;
  };
  // Lowering first lets a non-ASCII input match an ASCII choice: the Kelvin sign lowers to "k" and
  // matches "k". From here t may view lowered, which is never rebuilt.
  if (!all_ascii(t)) t = lower_text();
  for (const std::string& c : spec.choices) {
    // An ASCII choice is compared letter by letter, ignoring case (only A to Z change).
    if (all_ascii(c)) {
      if (c.size() != t.size()) continue;
      size_t i = 0;
      while (i < c.size() && ascii_lower(c[i]) == ascii_lower(t[i])) ++i;
      if (i == c.size()) return &c;
      continue;
    }
    // Another can lower to an ASCII text (the Kelvin sign to k).
    if (unicode_lower(c) == lower_text()) return &c;
  }
  return nullptr;
}

// Picks the reader by the declared type name. An unknown name is reported with its repr.
Res<ArgValue> coerce_input(const InputSpec& spec, const InputValue& value) {
  const std::string& t = spec.type;
  if (t == "text") return coerce_text(spec, value);
  if (t == "boolean") return coerce_boolean(spec, value);
  if (t == "choice") return coerce_choice(spec, value);
  if (t == "integer") return coerce_integer(spec, value);
  if (t == "vector") return coerce_vector(spec, value);
  if (t == "matrix") return coerce_matrix(spec, value);
  if (t == "edges") return coerce_edges(spec, value);
  return message(fill("{}: unknown input type {}", {spec.symbol, str_repr(t)}));
}

}  // namespace qz
