// Numbers, units and lists written in a question, and read values as JSON.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

constexpr size_t kMaxUnitTokens = 7;
// Both limits are shared by valid_list and LenientList, so a list read leniently is held to the
// same bounds as one read as JSON.
constexpr size_t kMaxListElements = 2000;
constexpr int kMaxListDepth = 3;

// Symbols that may stand inside a unit's text; any other symbol ends the unit in read_unit_after.
bool unit_symbol(std::string_view t) {
  static const std::string_view kChars[] = {"/", "^", "*", "(", ")", "\u00B0", "%", "-"};
  return std::find(std::begin(kChars), std::end(kChars), t) != std::end(kChars);
}

// Text ending in one of these cannot yet be a whole unit, so read_unit_after waits for the next
// token before parsing: "m/" is skipped, "m/s" is parsed.
bool ends_open(std::string_view s) {
  if (s.empty()) return false;
  char c = s.back();
  return c == '(' || c == '*' || c == '-' || c == '/' || c == '^';
}

// Arrays of numbers, nested at most three levels, each of at most 2000 elements.
bool valid_list(const Json& j, int level) {
  // The outer array is level 1, and an inner array is allowed only while level is below 3.
  if (!j.is_array() || j.items().size() > kMaxListElements) return false;
  for (const Json& e : j.items()) {
    if (e.is_number()) continue;
    if (!e.is_array() || level >= kMaxListDepth || !valid_list(e, level + 1)) return false;
  }
  return true;
}

// Fallback reader for bracketed number lists that strict JSON refuses; a trailing comma before ']'
// is accepted, as in "[1, 2,]".
class LenientList {
 public:
  explicit LenientList(std::string_view t) : t_(t) {}

  std::optional<Json> read_all() {
    auto v = read(0);
    // The whole text must be consumed, so "[1] x" fails.
    if (!v || pos_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  void skip_ws() {
    while (pos_ < t_.size()) {
      size_t k = pos_;
      char32_t c = utf8_next(t_, k);
      if (!is_white_space(c)) return;
      pos_ = k;
    }
  }

  std::optional<Json> read(int depth) {
    if (depth > kMaxListDepth || pos_ >= t_.size() || t_[pos_] != '[') return std::nullopt;
    ++pos_;
    Json list = Json::array();
    while (true) {
      skip_ws();
      if (pos_ >= t_.size()) return std::nullopt;
      char c = t_[pos_];
      if (c == ']') {
        ++pos_;
        return list;
      }
      if (c == '[') {
        auto inner = read(depth + 1);
        if (!inner) return std::nullopt;
        list.push(std::move(*inner));
      } else {
        size_t start = pos_;
        while (pos_ < t_.size() && std::string_view("0123456789+-.eE").find(t_[pos_]) != std::string_view::npos) ++pos_;
        auto x = read_decimal(t_.substr(start, pos_ - start));
        // A value that reads as infinite or NaN fails the whole list.
        if (!x || !std::isfinite(*x)) return std::nullopt;
        list.push(Json::number(*x));
      }
      // Checked after each element, so the 2001st element stops the read at once.
      if (list.items().size() > kMaxListElements) return std::nullopt;
      skip_ws();
      if (pos_ >= t_.size()) return std::nullopt;
      if (t_[pos_] == ',') {
        ++pos_;
      } else if (t_[pos_] != ']') {
        return std::nullopt;
      }
    }
  }

  std::string_view t_;
  size_t pos_ = 0;
};

}  // namespace

// The tolerance scales with the larger magnitude: with rel 1e-9, 1000 and 1000.0000005 differ by
// 5e-7, within 1e-6. The 1e-300 floor makes 0 equal to 0, and NaN or infinity never equals
// anything, not even itself.
bool numbers_equal(double a, double b, double rel) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  double scale = std::max({std::fabs(a), std::fabs(b), 1e-300});
  return std::fabs(a - b) <= scale * rel;
}

double json_float(const Json& j) { return j.as_double(); }

// Text that overflows int64 may still fit uint64, as "18446744073709551615" does.
bool is_integer_literal_64(const Json& j) {
  if (!j.is_integer_text()) return false;
  const std::string& s = j.text();
  const char* first = s.data();
  const char* last = s.data() + s.size();
  int64_t i = 0;
  auto r = std::from_chars(first, last, i);
  if (r.ec == std::errc() && r.ptr == last) return true;
  uint64_t u = 0;
  auto q = std::from_chars(first, last, u);
  return q.ec == std::errc() && q.ptr == last;
}

// Follows first elements only: "[[], [1]]" gives 2, and "[]" gives 1.
size_t list_depth(const Json& j) {
  size_t d = 0;
  for (const Json* p = &j; p->is_array(); p = &p->items()[0]) {
    ++d;
    if (p->items().empty()) break;
  }
  return d;
}

// An unknown kind gets all-zero dims, which is dimensionless; being static, the reference stays
// valid.
const Dims& kind_dims(const Pack& pack, std::string_view kind) {
  static const Dims zero{};
  auto it = pack.kinds.find(std::string(kind));
  return it == pack.kinds.end() ? zero : it->second.dim;
}

bool dims_dimensionless(const Dims& d) {
  return std::all_of(d.begin(), d.end(), [](const RationalExp& e) { return e.num == 0; });
}

// Grows the unit text one token at a time and keeps the longest prefix that parses: for "5 m/s",
// "m" gives 1 token, "m/" is skipped, and "m/s" gives 3. Only the first token may have a space
// before it.
std::optional<UnitReading> read_unit_after(Tokens tokens, size_t index) {
  std::optional<UnitReading> best;
  std::string text;
  for (size_t i = 1; i <= kMaxUnitTokens && index + i < tokens.size(); ++i) {
    const Token& t = tokens[index + i];
    if (i >= 2 && t.space_before) break;
    if (t.kind == TokenKind::Group) break;
    if (t.kind == TokenKind::Symbol) {
      if (!unit_symbol(t.text)) break;
      if (i == 1 && t.text != "%" && t.text != "\u00B0") break;
    }
    if (t.kind == TokenKind::Number && i == 1) break;
    text += t.text;
    if (ends_open(text)) continue;
    Res<Unit> u = parse_unit_text(text);
    if (u) best = UnitReading{text, i, *u};
  }
  return best;
}

std::optional<Json> parse_group_value(std::string_view text) {
  std::string t(trim_white_space(text));
  // Only outer parentheses are rewritten, so "(1, 2)" is read as [1, 2].
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = "[" + t.substr(1, t.size() - 2) + "]";
  std::optional<Json> value;
  auto parsed = json_parse(t);
  if (auto* j = std::get_if<Json>(&parsed)) {
    value = std::move(*j);
  } else {
    value = LenientList(t).read_all();
  }
  // A valid JSON scalar such as "5" is refused here.
  if (!value || !valid_list(*value, 1)) return std::nullopt;
  return value;
}

// Arrays must match in length and in each element; numbers compare with tolerance; strings or
// mixed types never match.
bool group_values_equal(const Json& a, const Json& b) {
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (size_t i = 0; i < a.items().size(); ++i)
      if (!group_values_equal(a.items()[i], b.items()[i])) return false;
    return true;
  }
  if (a.is_number() && b.is_number()) return numbers_equal(json_float(a), json_float(b));
  return false;
}

Json input_to_json(const InputValue& value) {
  switch (value.type()) {
    case InputValue::Type::Integer: return Json::number(value.as_integer());
    case InputValue::Type::Float: return float_json(value.as_float());
    case InputValue::Type::Text: return Json::string(value.as_text());
    case InputValue::Type::Json: return value.as_json();
  }
  return Json();
}

}  // namespace qz
