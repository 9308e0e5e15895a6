// Unit texts: a small tokeniser and two mutually recursive parsers over one token list.
#include "qz/solve/units.hpp"

#include <unicode/uchar.h>

#include <cmath>
#include <vector>

#include "text.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using i128 = __int128;

// Reduces n/d to lowest terms with a positive denominator, using Euclid's algorithm on the
// magnitudes; a zero denominator yields nothing. For example (4, -6) is first flipped to -4/6, the
// gcd loop ends with a = 2, and the result is -2/3. The 128-bit inputs let callers form cross
// products of two 64-bit exponents without wrapping before the range check below.
std::optional<RationalExp> make_rational(i128 n, i128 d) {
  if (d == 0) return std::nullopt;
  if (d < 0) { n = -n; d = -d; }
  unsigned __int128 a = n < 0 ? static_cast<unsigned __int128>(-n) : static_cast<unsigned __int128>(n);
  unsigned __int128 b = static_cast<unsigned __int128>(d);
  while (b != 0) { unsigned __int128 t = a % b; a = b; b = t; }
  if (a > 1) { n /= static_cast<i128>(a); d /= static_cast<i128>(a); }
  if (n == 0) d = 1;
  // Exponents live in 64 bits; anything wider is refused rather than wrapped.
  if (n < INT64_MIN || n > INT64_MAX || d > INT64_MAX) return std::nullopt;
  return RationalExp{static_cast<int64_t>(n), static_cast<int64_t>(d)};
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// One entry of the unit table: the exact name, integer exponents over the dimension slots, the
// multiplier that turns one of this unit into the coherent unit of those dimensions, and whether a
// metric prefix may be put in front.
struct Row {
  const char* name;
  std::array<int64_t, kDimSlots> e;  // kg m s A K mol cd rad
  // For example "L" has m^3 with factor 0.001, and "h" has s with factor 3600.
  double factor;
  bool prefixable;
};

// clang-format off
constexpr Row kUnitTable[] = {
  {"%",    {0,0,0,0,0,0,0,0}, 0.01, false},
  {"A",    {0,0,0,1,0,0,0,0}, 1, true},
  {"C",    {0,0,1,1,0,0,0,0}, 1, true},
  {"F",    {-1,-2,4,2,0,0,0,0}, 1, true},
  {"H",    {1,2,-2,-2,0,0,0,0}, 1, true},
  {"J",    {1,2,-2,0,0,0,0,0}, 1, true},
  {"K",    {0,0,0,0,1,0,0,0}, 1, true},
  {"L",    {0,3,0,0,0,0,0,0}, 0.001, true},
  {"N",    {1,1,-2,0,0,0,0,0}, 1, true},
  {"S",    {-1,-2,3,2,0,0,0,0}, 1, true},
  {"T",    {1,0,-2,-1,0,0,0,0}, 1, true},
  {"V",    {1,2,-3,-1,0,0,0,0}, 1, true},
  {"W",    {1,2,-3,0,0,0,0,0}, 1, true},
  {"g",    {1,0,0,0,0,0,0,0}, 0.001, true},
  {"h",    {0,0,1,0,0,0,0,0}, 3600, false},
  {"m",    {0,1,0,0,0,0,0,0}, 1, true},
  {"s",    {0,0,1,0,0,0,0,0}, 1, true},
  {"t",    {1,0,0,0,0,0,0,0}, 1000, false},
  {"kg",   {1,0,0,0,0,0,0,0}, 1, false},
  {"cd",   {0,0,0,0,0,0,1,0}, 1, false},
  {"hr",   {0,0,1,0,0,0,0,0}, 3600, false},
  {"Pa",   {1,-1,-2,0,0,0,0,0}, 1, true},
  {"Hz",   {0,0,-1,0,0,0,0,0}, 1, true},
  {"\u03A9", {1,2,-3,-2,0,0,0,0}, 1, true},
  {"Wb",   {1,2,-2,-1,0,0,0,0}, 1, true},
  {"eV",   {1,2,-2,0,0,0,0,0}, 1.602176634e-19, true},
  {"Wh",   {1,2,-2,0,0,0,0,0}, 3600, true},
  {"Nm",   {1,2,-2,0,0,0,0,0}, 1, false},
  {"ft",   {0,1,0,0,0,0,0,0}, 0.3048, false},
  {"mi",   {0,1,0,0,0,0,0,0}, 1609.344, false},
  {"yd",   {0,1,0,0,0,0,0,0}, 0.9144, false},
  {"hp",   {1,2,-3,0,0,0,0,0}, 745.6998715822702, false},
  {"yr",   {0,0,1,0,0,0,0,0}, 31557600, false},
  {"VA",   {1,2,-3,0,0,0,0,0}, 1, true},
  {"mol",  {0,0,0,0,0,1,0,0}, 1, true},
  {"rad",  {0,0,0,0,0,0,0,1}, 1, true},
  {"min",  {0,0,1,0,0,0,0,0}, 60, false},
  {"day",  {0,0,1,0,0,0,0,0}, 86400, false},
  {"atm",  {1,-1,-2,0,0,0,0,0}, 101325, false},
  {"bar",  {1,-1,-2,0,0,0,0,0}, 100000, true},
  {"ohm",  {1,2,-3,-2,0,0,0,0}, 1, true},
  {"mph",  {0,1,-1,0,0,0,0,0}, 0.44704, false},
  {"cal",  {1,2,-2,0,0,0,0,0}, 4.184, true},
  {"Cal",  {1,2,-2,0,0,0,0,0}, 4184, false},
  {"rpm",  {0,0,-1,0,0,0,0,1}, 0.10471975511965977, false},
  {"var",  {1,2,-3,0,0,0,0,0}, 1, true},
  {"VAr",  {1,2,-3,0,0,0,0,0}, 1, true},
  {"mho",  {-1,-2,3,2,0,0,0,0}, 1, false},
  {"mmHg", {1,-1,-2,0,0,0,0,0}, 133.322387415, false},
};

// Names that set a single dimension slot to exponent 1 instead of coming from the table; slot 7 is
// the angle slot and slot 4 the temperature slot, in the order noted on Row::e. Only the Celsius
// names carry a nonzero offset, which product and factor refuse to combine with another unit or
// raise to a power.
struct Special {
  const char* name;
  size_t slot;
  double factor;
  double offset;
};
constexpr Special kSpecialNames[] = {
  {"\u00B0", 7, 0.017453292519943295, 0},
  {"deg",    7, 0.017453292519943295, 0},
  {"rev",    7, 6.283185307179586, 0},
  {"\u00B0C", 4, 1, 273.15},
  {"degC",   4, 1, 273.15},
};

// A one-code-point prefix and its scale; micro has three spellings (u, µ and μ), all with the same
// factor.
struct Prefix {
  char32_t c;
  double factor;
};
constexpr Prefix kPrefixes[] = {
  {U'G', 1e9}, {U'M', 1e6}, {U'k', 1000}, {U'c', 0.01}, {U'm', 0.001},
  {U'u', 1e-6}, {U'\u00B5', 1e-6}, {U'\u03BC', 1e-6},
  {U'n', 1e-9}, {U'p', 1e-12}, {U'f', 1e-15},
};
// clang-format on

Unit unit_of_exponents(const std::array<int64_t, kDimSlots>& e, double factor) {
  // Integer table exponents become rationals with denominator 1; the offset keeps its default.
  Unit u;
  for (size_t i = 0; i < kDimSlots; ++i) u.dims[i] = RationalExp{e[i], 1};
  u.factor = factor;
  return u;
}

// Letters plus the degree, micro, ohm and Greek mu signs; digits are excluded, so a name run stops
// at them and "m2" fails in the tokeniser at the '2'.
bool is_name_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == U'\u00B0' || c == U'\u00B5' ||
         c == U'\u03A9' || c == U'\u03BC';
}

// Uses ICU properties, so any alphabetic or numeric code point counts, not only ASCII.
bool is_alnum_unicode(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// One is the literal 1 that allows forms such as "1/s"; Exp keeps its whole text, including the
// caret and any parentheses.
enum class TokType : uint8_t { Punct, One, Exp, Name };
struct Token {
  TokType type;
  std::string text;  // UTF-8
};

// Maps superscript two and three to "^2" and "^3", the middle dot and dot operator to '*', and the
// minus sign to '-', so "kg·m²" becomes "kg*m^2" before tokenising.
void normalize_unit_char(char32_t c, std::u32string& out) {
  switch (c) {
    case U'\u00B2': out += U"^2"; break;
    case U'\u00B3': out += U"^3"; break;
    case U'\u00B7':
    case U'\u22C5': out += U'*'; break;
    case U'\u2212': out += U'-'; break;
    default: out += c;
  }
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) utf8_append(out, c);
  return out;
}

// Splits the normalised characters into tokens; false on a character no token admits.
bool tokenize(const std::u32string& s, std::vector<Token>& toks) {
  size_t i = 0, n = s.size();
  auto skip_ws = [&](size_t& k) {
    while (k < n && is_white_space(s[k])) ++k;
  };
  auto digits = [&](size_t& k) {
    size_t start = k;
    while (k < n && is_digit(s[k])) ++k;
    return k > start;
  };
  // Each pass skips white space and takes one token chosen by its first character; reaching the
  // end is the only way to succeed.
  while (true) {
    skip_ws(i);
    if (i >= n) return true;
    char32_t c = s[i];
    if (c == '(' || c == ')' || c == '*' || c == '/') {
      toks.push_back({TokType::Punct, std::string(1, static_cast<char>(c))});
      ++i;
    } else if (c == '%') {
      toks.push_back({TokType::Name, "%"});
      ++i;
    } else if (c == '1') {
      // The 1 must stand alone: followed by a letter, digit, '.' or '_' the whole text is refused,
      // so "10", "1.5" and "1m" do not parse.
      if (i + 1 < n && (is_alnum_unicode(s[i + 1]) || s[i + 1] == '.' || s[i + 1] == '_')) return false;
      toks.push_back({TokType::One, "1"});
      ++i;
    } else if (c == '^') {
      size_t k = i + 1;
      if (k < n && s[k] == '(') {
        ++k;
        skip_ws(k);
        if (k < n && s[k] == '-') ++k;
        if (!digits(k)) return false;
        size_t save = k;
        skip_ws(k);
        if (k < n && s[k] == '/') {
          ++k;
          skip_ws(k);
          if (!digits(k)) return false;
        } else {
          k = save;
        }
        skip_ws(k);
        if (k >= n || s[k] != ')') return false;
        ++k;
      } else {
        if (k < n && s[k] == '-') ++k;
        if (!digits(k)) return false;
        // Only the bare form takes a decimal part, and only when a digit follows the point; in
        // "m^2." the point is left behind and then refused.
        if (k + 1 < n && s[k] == '.' && is_digit(s[k + 1])) {
          ++k;
          digits(k);
        }
      }
      toks.push_back({TokType::Exp, to_utf8(s.substr(i, k - i))});
      i = k;
    } else if (is_name_char(c)) {
      size_t k = i;
      while (k < n && is_name_char(s[k])) ++k;
      toks.push_back({TokType::Name, to_utf8(s.substr(i, k - i))});
      i = k;
    } else {
      // Any other character, such as a digit other than a standalone 1 or a point outside an
      // exponent, refuses the whole text.
      return false;
    }
  }
}

// Exact table names win first, then the special names, then a prefix plus a table name; so "min"
// is the minute, not a prefixed "in", and "kg" needs no prefix step.
std::optional<Unit> named_unit(std::string_view name) {
  if (auto def = unit_by_name(name)) return unit_of_exponents(def->exponents, def->factor);
  for (const Special& sp : kSpecialNames) {
    if (name == sp.name) {
      Unit u;
      u.dims[sp.slot] = RationalExp{1, 1};
      u.factor = sp.factor;
      u.offset = sp.offset;
      return u;
    }
  }
  size_t i = 0;
  char32_t first = utf8_next(name, i);
  // utf8_next moved i past the first code point; a one-character name that was not found above
  // cannot be a prefixed unit.
  if (i >= name.size()) return std::nullopt;  // a prefix needs a name after it
  // Each prefix character appears once, so the first match decides: "ms" gives 0.001 s and "mg"
  // gives 0.001 × 0.001 kg, while "kt" fails because "t" is not prefixable. Special names are
  // never prefixed.
  for (const Prefix& p : kPrefixes) {
    if (p.c != first) continue;
    auto def = unit_by_name(name.substr(i));
    if (def && def->prefixable) return unit_of_exponents(def->exponents, p.factor * def->factor);
    return std::nullopt;
  }
  return std::nullopt;
}

// Recursive descent over the token list: a product is factors joined by '*' or '/', evaluated left
// to right, and a factor is 1, a name or a parenthesised product, with one optional exponent after
// it. "m/s*kg" therefore means (m/s)·kg.
class UnitParser {
 public:
  // Only references are kept; parse_unit_text builds the parser before tokenize fills the vector,
  // which works because the vector is read through the reference.
  UnitParser(const std::vector<Token>& toks, std::string_view text) : toks_(toks), text_(text) {}

  Res<Unit> product() {
    QZ_TRY(Unit left, factor());
    while (pos_ < toks_.size() && toks_[pos_].type == TokType::Punct &&
           (toks_[pos_].text == "*" || toks_[pos_].text == "/")) {
      bool divide = toks_[pos_].text == "/";
      ++pos_;
      QZ_TRY(Unit right, factor());
      // An offset unit is accepted only on its own, so "degC" parses but "degC/s" is refused.
      if (left.offset != 0 || right.offset != 0)
        return PyError::value("an offset unit cannot be combined with another unit");
      for (size_t k = 0; k < kDimSlots; ++k) {
        const RationalExp& a = left.dims[k];
        const RationalExp& b = right.dims[k];
        // Dimension exponents are added, or subtracted when dividing, as exact fractions:
        // m^(1/2)·m^(1/3) gives (1·3 + 1·2)/(2·3) = 5/6.
        i128 bn = divide ? -static_cast<i128>(b.num) : static_cast<i128>(b.num);
        auto r = make_rational(static_cast<i128>(a.num) * b.den + bn * a.den, static_cast<i128>(a.den) * b.den);
        if (!r) return not_a_unit();
        left.dims[k] = *r;
      }
      // Factors multiply the same way, so km/h ends with 1000 / 3600.
      left.factor = divide ? left.factor / right.factor : left.factor * right.factor;
      left.offset = 0;
    }
    return left;
  }

  // parse_unit_text needs this after product() returns, since product stops at the first token it
  // cannot continue with, such as a stray ')' or a second exponent.
  bool done() const { return pos_ == toks_.size(); }
  PyError not_a_unit() const { return PyError::value("not a unit: " + utf8_repaired(text_)); }

 private:
  Res<Unit> factor() {
    if (pos_ >= toks_.size()) return not_a_unit();
    const Token& t = toks_[pos_++];
    Unit u;
    // The default-built Unit is used as is for the literal 1.
    if (t.type == TokType::One) {
      // dimensionless 1
    } else if (t.type == TokType::Punct && t.text == "(") {
      QZ_TRY(Unit inner, product());
      // The inner product stops at the first token that is not '*' or '/', which must be the
      // closing parenthesis.
      if (pos_ >= toks_.size() || toks_[pos_].type != TokType::Punct || toks_[pos_].text != ")")
        return PyError::value("unbalanced parenthesis");
      ++pos_;
      u = inner;
    } else if (t.type != TokType::Name) {
      return not_a_unit();
    } else {
      auto named = named_unit(t.text);
      if (!named) return PyError::value("unknown unit: " + t.text);
      u = *named;
    }
    // An exponent binds to the factor just read, including a whole parenthesised group.
    if (pos_ < toks_.size() && toks_[pos_].type == TokType::Exp) {
      // The body drops the caret, outer spaces and parentheses, then inner spaces: "^( -1 / 2 )"
      // becomes "-1/2".
      std::string_view body = std::string_view(toks_[pos_].text).substr(1);
      auto strip = [](char c) { return c == ' ' || c == '(' || c == ')'; };
      while (!body.empty() && strip(body.front())) body.remove_prefix(1);
      while (!body.empty() && strip(body.back())) body.remove_suffix(1);
      std::string compact;
      for (char c : body)
        if (c != ' ') compact += c;
      auto e = parse_rational_exponent(compact);
      if (!e) return not_a_unit();
      ++pos_;
      if (u.offset != 0) return PyError::value("an offset unit cannot be raised to a power");
      // The factor uses a floating power while the dimensions stay exact: km^2 gives 1000^2 = 1e6
      // and the m exponent 1·2/1 = 2.
      u.factor = std::pow(u.factor, static_cast<double>(e->num) / static_cast<double>(e->den));
      for (RationalExp& d : u.dims) {
        auto r = make_rational(static_cast<i128>(d.num) * e->num, static_cast<i128>(d.den) * e->den);
        if (!r) return not_a_unit();
        d = *r;
      }
    }
    return u;
  }

  const std::vector<Token>& toks_;
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

// Linear, case-sensitive scan with exact byte comparison; "cal" and "Cal" are distinct entries
// that differ by a factor of 1000.
std::optional<UnitDef> unit_by_name(std::string_view name) {
  for (const Row& r : kUnitTable)
    if (name == r.name) return UnitDef{r.e, r.factor, r.prefixable};
  return std::nullopt;
}

// Accepts three forms in this order: a fraction "n/d", a decimal "a.b", or a plain integer;
// fractions and decimals come back reduced.
std::optional<RationalExp> parse_rational_exponent(std::string_view text) {
  std::string_view t = trim_white_space(text);
  if (size_t slash = t.find('/'); slash != std::string_view::npos) {
    auto n = detail::read_decimal_i64(trim_white_space(t.substr(0, slash)));
    auto d = detail::read_decimal_i64(trim_white_space(t.substr(slash + 1)));
    if (!n || !d || *d == 0) return std::nullopt;
    return make_rational(*n, *d);
  }
  if (size_t dot = t.find('.'); dot != std::string_view::npos) {
    // The sign is read once here and any signs are stripped from the whole part, so "-0.5" joins
    // "0" and "5" into 5 over 10 and becomes -1/2.
    bool negative = !t.empty() && t.front() == '-';
    std::string_view whole = t.substr(0, dot);
    std::string_view frac = t.substr(dot + 1);
    while (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) whole.remove_prefix(1);
    std::string joined = std::string(whole) + std::string(frac);
    // At most 18 fraction digits, so 10 to that power still fits in 64 bits; a sign in the
    // fraction part fails all_digits.
    if (!all_digits(joined) || frac.size() > 18) return std::nullopt;
    auto n = detail::read_decimal_i64(joined);
    if (!n) return std::nullopt;
    int64_t den = 1;
    for (size_t k = 0; k < frac.size(); ++k) den *= 10;
    return make_rational(negative ? -static_cast<i128>(*n) : static_cast<i128>(*n), den);
  }
  auto n = detail::read_decimal_i64(t);
  if (!n) return std::nullopt;
  return RationalExp{*n, 1};
}

// Decodes the UTF-8 text, normalises each code point, turns "**" into "^", trims white space, then
// tokenises and parses; every token must be consumed. Errors quote the original text.
Res<Unit> parse_unit_text(std::string_view text) {
  std::u32string chars;
  for (size_t i = 0; i < text.size();) normalize_unit_char(utf8_next(text, i), chars);
  std::u32string joined;
  for (size_t i = 0; i < chars.size(); ++i) {
    // Folded after normalisation, so "m**2" and "m^2" tokenise alike.
    if (chars[i] == '*' && i + 1 < chars.size() && chars[i + 1] == '*') {
      joined += U'^';
      ++i;
    } else {
      joined += chars[i];
    }
  }
  size_t b = 0, e = joined.size();
  while (b < e && is_white_space(joined[b])) ++b;
  while (e > b && is_white_space(joined[e - 1])) --e;
  // The 60 limit counts code points after normalisation and trimming.
  if (e == b || e - b > 60) return PyError::value("empty or oversized unit");
  std::u32string trimmed = joined.substr(b, e - b);
  std::vector<Token> toks;
  UnitParser parser(toks, text);
  if (!tokenize(trimmed, toks)) return parser.not_a_unit();
  QZ_TRY(Unit u, parser.product());
  if (!parser.done()) return parser.not_a_unit();
  return u;
}

}  // namespace qz
