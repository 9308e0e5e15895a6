// format() and round() of runtime values.
#include "qz/runtime/format.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

bool is_align_char(char c) { return c == '<' || c == '=' || c == '>' || c == '^'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An unsigned count of ASCII digits; nothing on an empty text, another character or overflow.
std::optional<uint64_t> parse_count(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t n = 0;
  // For uint64_t, from_chars reports overflow as result_out_of_range. A '+' or any trailing
  // non-digit leaves p short of the end, and both cases are rejected.
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// Returns the index of the first non-digit at or after i, which is i itself when s[i] is not a
// digit.
size_t digit_run(std::string_view s, size_t i) {
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  return i;
}

PyError precision_too_large() { return PyError::unsupported("format precision beyond 65535"); }

// Separator between groups of `size` digits counted from the right.
std::string group_digits(std::string_view digits, char sep, size_t size) {
  std::string out;
  out.reserve(digits.size() + digits.size() / size);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before digit i when the digits still to come are a multiple of size.
    // "1234567" with size 3 gives "1,234,567". size must not be zero.
    if (i > 0 && (digits.size() - i) % size == 0) out += sep;
    out += digits[i];
  }
  return out;
}

// Beside the precision's digits: a sign, up to 309 integer digits and a point (fixed), or
// one digit, a point and an exponent of up to five characters.
constexpr size_t kDigitsBeyondPrecision = 312;
// Precisions whose text is built on the stack, room left for a closing '%': all of two digits.
constexpr uint64_t kStackPrecision = 99;
using StackDigits = char[kStackPrecision + kDigitsBeyondPrecision + 1];

// Fixed or exponent digits of a finite x; "inf", "-inf" and "nan" otherwise.
Res<std::string> digits_with_precision(double x, uint64_t precision, std::chars_format form) {
  // Non-finite values take their "inf", "-inf" or "nan" text before the precision check, so a huge
  // precision on them is no error.
  if (!std::isfinite(x)) return format_sig(x, 6);
  if (precision > kMaxFormatPrecision) return precision_too_large();
  // Precisions up to 99 use the fixed stack buffer; larger ones allocate precision plus the 312
  // extra bytes.
  if (precision <= kStackPrecision) {
    StackDigits buf;
    auto r = std::to_chars(buf, buf + sizeof buf, x, form, static_cast<int>(precision));
    return std::string(buf, r.ptr);
  }
  std::string out(precision + kDigitsBeyondPrecision, '\0');
  auto r = std::to_chars(out.data(), out.data() + out.size(), x, form, static_cast<int>(precision));
  out.resize(static_cast<size_t>(r.ptr - out.data()));
  return out;
}

// The specs written most, "g", ".10g", ".3f", "e", "%" and the like: an optional precision of
// one or two digits and a type, or a precision alone. They read the same in every road
// (no width, sign or grouping), so their text is made without parsing the mini-language.
struct CommonSpec {
  char type;  // 0 for a precision alone, which counts significant digits
  unsigned precision;
};

// Nothing for every other spec, the empty one too: it means the shortest text, not 'g'.
std::optional<CommonSpec> read_common_spec(std::string_view s) {
  // Accepted shapes: a single type character such as "g", or '.' with one or two digits and then
  // an optional single type character, as in ".10g" or ".5". ".123f" (three digits) and "10f" (no
  // '.') return nothing and take the general path.
  if (s.empty()) return std::nullopt;
  size_t i = 0;
  std::optional<unsigned> precision;
  if (s[0] == '.') {
    i = digit_run(s, 1);
    // i == 1 means a '.' with no digits, and i > 3 means three or more digits.
    if (i == 1 || i > 3) return std::nullopt;
    unsigned p = 0;
    for (size_t k = 1; k < i; ++k) p = p * 10 + static_cast<unsigned>(s[k] - '0');
    precision = p;
  }
  if (s.size() > i + 1) return std::nullopt;
  char type = i < s.size() ? s[i] : 0;
  switch (type) {
    case 0:
    case 'g':
    case 'G':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case '%':
      // A type of 0 only arises after a '.' precision, because an empty spec is rejected and a
      // lone character is a type, so the default of 6 applies only to real type letters.
      return CommonSpec{type, precision.value_or(6)};
    default:
      return std::nullopt;
  }
}

std::string format_common(double x, CommonSpec spec) {
  std::chars_format form = std::chars_format::fixed;
  switch (spec.type) {
    case 0:
    case 'g':
    case 'G':
      return format_sig(x, spec.precision);
    case 'e':
    case 'E':
      form = std::chars_format::scientific;
      break;
    case '%':
      // '%' scales by 100 before the finiteness check and the formatting, so 0.125 with ".1%"
      // prints "12.5%".
      x *= 100.0;
      break;
  }
  if (!std::isfinite(x)) {
    std::string text = format_sig(x, 6);
    if (spec.type == '%') text += '%';
    return text;
  }
  // Precision is at most 99 here, so the stack buffer holds even the 309 integer digits of the
  // largest double, plus sign, point, digits and the closing '%'.
  StackDigits buf;
  char* end = std::to_chars(buf, buf + sizeof buf, x, form, static_cast<int>(spec.precision)).ptr;
  if (spec.type == '%') *end++ = '%';
  return std::string(buf, end);
}

// The spec read without the mini-language: what a spec that is not valid, or the inner spec
// of a padded float, means.
Res<std::string> format_plain(double x, std::string_view s) {
  // Only an optional '+', an optional ',', a '.' precision right before the type, and the type
  // itself are read. Other characters before the first letter or '%', such as width digits, are
  // skipped.
  size_t i = 0;
  bool plus = false, grouping = false;
  if (i < s.size() && s[i] == '+') { plus = true; ++i; }
  if (i < s.size() && s[i] == ',') { grouping = true; ++i; }
  size_t t = i;
  while (t < s.size() && s[t] != '%' && !is_ascii_letter(s[t])) ++t;
  char type = t < s.size() ? s[t] : 0;
  std::string_view before = s.substr(i, t - i);
  std::optional<uint64_t> precision;
  if (!before.empty() && before[0] == '.') {
    std::string_view digits = before.substr(1);
    // parse_count would reject a '+', so a '+' after the '.' is dropped first.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    precision = parse_count(digits);
  }
  std::string text;
  // Any text after the type letter means the spec is not understood, and the shortest repr is used
  // instead.
  if (type != 0 && t + 1 < s.size()) {
    text = float_repr(x);
  } else {
    switch (type) {
      case 0:
      case 'g':
      case 'G': {
        // With no type the default precision is 12, and with g or G it is 6. For example "+" on
        // 1/3 gives "+0.333333333333".
        uint64_t p = precision.value_or(type == 0 ? 12 : 6);
        // The bound is checked before the count is narrowed to unsigned.
        if (p > kMaxFormatPrecision) return precision_too_large();
        text = format_sig(x, static_cast<unsigned>(p));
        if (grouping) text = group_thousands(text);
        break;
      }
      case 'f':
      case 'F': {
        QZ_TRY(text, format_fixed(x, precision.value_or(6), grouping));
        break;
      }
      case '%': {
        if (std::isfinite(x)) {
          QZ_TRY(text, format_fixed(x * 100.0, precision.value_or(6), grouping));
        } else {
          text = format_sig(x, 6);
        }
        text += '%';
        break;
      }
      case 'e':
      case 'E': {
        QZ_TRY(text, digits_with_precision(x, precision.value_or(6), std::chars_format::scientific));
        break;
      }
      // Type letters that mean nothing for a float, such as 'd' or 'x', also fall back to the
      // shortest repr.
      default:
        text = float_repr(x);
    }
  }
  // A '+' is added only when the text has no leading '-', so "-0.0" keeps its minus and nan
  // becomes "+nan".
  if (plus && (text.empty() || text[0] != '-')) text.insert(text.begin(), '+');
  return text;
}

std::string bool_or_int_decimal(const PyValue& v) { return std::to_string(v.int_like()); }

// "{}{}j" of the two parts, each formatted with the whole spec.
PyResult format_complex(double re, double im, std::string_view spec) {
  auto re_text = format_float(re, spec);
  if (!re_text) return std::move(re_text).error();
  auto im_text = format_float(im, spec);
  if (!im_text) return std::move(im_text).error();
  std::string out = std::move(*re_text);
  // An imaginary text that already carries its sign (the "+" flag) gets no second one.
  if (im_text->empty() || (im_text->front() != '-' && im_text->front() != '+')) out += '+';
  out += *im_text;
  out += 'j';
  return PyValue::str(std::move(out));
}

// The precision of the exact Fraction form ".{N}f", N below 17; nothing sends the
// Fraction to the float route.
std::optional<unsigned> exact_fraction_digits(std::string_view spec) {
  // A Fraction has exact digits only for ".Nf" with an optional '+'. N of 17 or more returns
  // nothing, and the value is then formatted as a double.
  if (spec.size() < 3 || spec.front() != '.' || spec.back() != 'f') return std::nullopt;
  std::string_view mid = spec.substr(1, spec.size() - 2);
  if (mid.front() == '+') mid.remove_prefix(1);
  if (mid.empty()) return std::nullopt;
  if (mid.size() > 2) mid = mid.substr(0, 2);
  unsigned n = 0;
  for (char c : mid) {
    if (!is_ascii_digit(c)) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n >= 17) return std::nullopt;
  return n;
}

// The value is scaled by 10^n, rounded half to even and padded to at least n + 1 digits before the
// point goes in. For 1/8 with n = 2: 12.5 rounds to 12, which is padded to "012" and gives "0.12".
std::string format_fraction_exact(const mpq_class& q, unsigned n) {
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, n);
  mpz_class r = fraction_round_half_even(q * scale);
  mpz_class mag = abs(r);
  std::string d = mag.get_str(10);
  if (d.size() <= n) d.insert(0, n + 1 - d.size(), '0');
  std::string text = n == 0 ? d : d.substr(0, d.size() - n) + "." + d.substr(d.size() - n);
  // A negative value that rounds to zero keeps its minus: -1/1000 with n = 2 gives "-0.00".
  if (sgn(r) < 0 || (sgn(r) == 0 && sgn(q) < 0)) text.insert(text.begin(), '-');
  return text;
}

PyError spec_not_for_value(std::string_view spec) {
  return PyError::unsupported("format spec " + std::string(spec) + " for this value");
}

PyResult format_bigint(const mpz_class& z, std::string_view spec) {
  // Empty, "d", "," and ",d" are written straight from the decimal text. Any other spec goes to
  // format_int first, and then to the float route through a double.
  if (spec.empty() || spec == "d") {
    QZ_TRY(std::string text, int_to_text(z));
    return PyValue::str(std::move(text));
  }
  if (spec == "," || spec == ",d") {
    QZ_TRY(std::string text, int_to_text(z));
    return PyValue::str(group_thousands(text));
  }
  // The outer optional is empty when the spec is not an integer spec, or does not parse, so the
  // value falls through to float formatting. An inner error means an integer spec that was
  // rejected.
  if (auto r = format_int(z, spec)) {
    if (!*r) return std::move(*r).error();
    return PyValue::str(std::move(**r));
  }
  double d = bigint_to_double(z);
  if (std::isinf(d)) return PyError::overflow();
  QZ_TRY(std::string text, format_float(d, spec));
  return PyValue::str(std::move(text));
}

PyResult format_small_int(int64_t i, std::string_view spec) {
  if (auto r = format_int(mpz_class(static_cast<long>(i)), spec)) {
    if (!*r) return std::move(*r).error();
    return PyValue::str(std::move(**r));
  }
  QZ_TRY(std::string text, format_float(static_cast<double>(i), spec));
  return PyValue::str(std::move(text));
}

}  // namespace

// Fields are read in order: an optional fill and align, sign, 'z' (accepted and ignored), '#',
// '0', width, grouping, '.precision', then a type of at most one character. Nothing is returned
// for a width above kMaxFormatWidth, a '.' without digits, a precision that overflows, or two or
// more trailing characters.
std::optional<FormatSpec> parse_format_spec(std::string_view s) {
  FormatSpec f;
  size_t i = 0;
  size_t first_end = 0;
  if (!s.empty()) utf8_next(s, first_end);
  // The fill may be one multibyte character, but only when an align character follows it. "*^10"
  // gives fill "*" and align '^'. "<5" gives align '<' and no fill.
  if (first_end < s.size() && is_align_char(s[first_end])) {
    f.fill = std::string(s.substr(0, first_end));
    f.align = s[first_end];
    i = first_end + 1;
  } else if (!s.empty() && is_align_char(s[0])) {
    f.align = s[0];
    i = 1;
  }
  if (i < s.size() && (s[i] == ' ' || s[i] == '+' || s[i] == '-')) f.sign = s[i++];
  if (i < s.size() && s[i] == 'z') ++i;
  if (i < s.size() && s[i] == '#') { f.alternate = true; ++i; }
  if (i < s.size() && s[i] == '0') { f.zero = true; ++i; }
  size_t w = digit_run(s, i);
  if (w > i) {
    auto width = parse_count(s.substr(i, w - i));
    if (!width || *width > kMaxFormatWidth) return std::nullopt;
    f.width = *width;
    i = w;
  }
  if (i < s.size() && (s[i] == ',' || s[i] == '_')) f.grouping = s[i++];
  if (i < s.size() && s[i] == '.') {
    size_t p = digit_run(s, i + 1);
    if (p == i + 1) return std::nullopt;
    f.precision = parse_count(s.substr(i + 1, p - i - 1));
    if (!f.precision) return std::nullopt;
    i = p;
  }
  std::string_view rest = s.substr(i);
  // The type is not checked here, and callers reject the letters they do not handle. "10.2ff"
  // fails because two characters follow the precision.
  if (utf8_count(rest) > 1) return std::nullopt;
  f.type = std::string(rest);
  // The '0' flag without an align pads with zeros after the sign. With "08", -5 becomes
  // "-0000005".
  if (f.zero && f.align == 0) {
    f.fill.assign(1, '0');
    f.align = '=';
  }
  return f;
}

std::string fill_repeat(std::string_view fill, size_t count) {
  std::string out;
  out.reserve(fill.size() * count);
  for (size_t k = 0; k < count; ++k) out += fill;
  return out;
}

std::string format_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix,
                       std::string_view digits, char default_align) {
  // Width counts characters, not bytes, and the sign counts as one.
  size_t n = utf8_count(digits) + utf8_count(prefix) + (sign.empty() ? 0 : 1);
  std::string out;
  if (spec.width <= n) {
    out.reserve(sign.size() + prefix.size() + digits.size());
    out.append(sign).append(prefix).append(digits);
    return out;
  }
  size_t d = static_cast<size_t>(spec.width) - n;
  // Extra fill for '^' goes to the right, so d = 5 puts 2 on the left and 3 on the right. The
  // default branch covers '>' and default_align, which callers pass as '>' for numbers and '<' for
  // a character.
  switch (spec.align != 0 ? spec.align : default_align) {
    case '<':
      out.append(sign).append(prefix).append(digits).append(fill_repeat(spec.fill, d));
      break;
    case '=':
      out.append(sign).append(prefix).append(fill_repeat(spec.fill, d)).append(digits);
      break;
    case '^':
      out.append(fill_repeat(spec.fill, d / 2)).append(sign).append(prefix).append(digits);
      out.append(fill_repeat(spec.fill, d - d / 2));
      break;
    default:
      out.append(fill_repeat(spec.fill, d)).append(sign).append(prefix).append(digits);
  }
  return out;
}

// Only the digit run after an optional '-' is grouped, and the point, fraction or exponent after
// it is kept. "-1234567.891" gives "-1,234,567.891", while "inf" and "1e+16" are unchanged.
std::string group_thousands(std::string_view number) {
  size_t start = !number.empty() && number[0] == '-' ? 1 : 0;
  size_t end = digit_run(number, start);
  std::string out(number.substr(0, start));
  out += group_digits(number.substr(start, end - start), ',', 3);
  out += number.substr(end);
  return out;
}

Res<std::string> format_fixed(double x, uint64_t precision, bool grouping) {
  QZ_TRY(std::string out, digits_with_precision(x, precision, std::chars_format::fixed));
  if (grouping) return group_thousands(out);
  return out;
}

std::optional<Res<std::string>> format_int(const mpz_class& n, std::string_view spec) {
  auto parsed = parse_format_spec(spec);
  if (!parsed) return std::nullopt;
  const FormatSpec& f = *parsed;
  int base = 10;
  const std::string& t = f.type;
  // 'n' is handled exactly as 'd', with no locale.
  if (t.empty() || t == "d" || t == "n") {
    base = 10;
  } else if (t == "b") {
    base = 2;
  } else if (t == "o") {
    base = 8;
  } else if (t == "x" || t == "X") {
    base = 16;
  } else if (t == "c") {
    // Negative values, values of 0x110000 and up, and surrogates are all rejected for 'c'. Sign
    // and '#' are ignored for 'c'.
    if (sgn(n) < 0 || n >= 0x110000 || (n >= 0xD800 && n <= 0xDFFF)) {
      return Res<std::string>(PyError::value("%c arg not in range(0x110000)"));
    }
    std::string ch;
    utf8_append(ch, static_cast<char32_t>(n.get_ui()));
    return Res<std::string>(format_pad(f, "", "", ch, '<'));
  } else {
    return std::nullopt;
  }
  if (f.precision) return Res<std::string>(PyError::value("Precision not allowed in integer format specifier"));
  // ',' is allowed only for decimal. '_' groups by 4 in other bases, so 0xffffff with "_x" gives
  // "ff_ffff".
  if (f.grouping == ',' && base != 10) {
    return Res<std::string>(PyError::value("Cannot specify ',' with '" + t + "'."));
  }
  mpz_class mag = abs(n);
  std::string digits;
  if (base == 10) {
    auto text = int_to_text(mag);
    if (!text) return Res<std::string>(std::move(text).error());
    digits = std::move(*text);
  } else {
    // A base of -16 makes GMP write upper-case hex digits.
    digits = mag.get_str(t == "X" ? -16 : base);
  }
  if (f.grouping) digits = group_digits(digits, f.grouping, base == 10 ? 3 : 4);
  // A '-' sign flag, like no flag, writes nothing before a positive value.
  std::string_view sign = sgn(n) < 0 ? "-" : f.sign == ' ' ? " " : f.sign == '+' ? "+" : "";
  std::string_view prefix;
  if (f.alternate && base != 10) prefix = t == "b" ? "0b" : t == "o" ? "0o" : t == "x" ? "0x" : "0X";
  return Res<std::string>(format_pad(f, sign, prefix, digits, '>'));
}

Res<std::string> format_float(double x, std::string_view spec) {
  if (auto common = read_common_spec(spec)) return format_common(x, *common);
  return format_float_general(x, spec);
}

Res<std::string> format_float_general(double x, std::string_view spec) {
  if (spec.empty()) return float_repr(x);
  auto f = parse_format_spec(spec);
  // A spec with no width, no align and no space sign, or one that does not parse, is read directly
  // by format_plain.
  if (!f || (f->width == 0 && f->align == 0 && f->sign != ' ')) return format_plain(x, spec);
  std::string inner;
  // The fields that format_plain understands are rebuilt into an inner spec. Its text is then
  // split into sign and body and padded. For example "*>10.2f" on -3.14159 gives inner ".2f", then
  // "-3.14", then "*****-3.14".
  if (f->sign == '+') inner += '+';
  if (f->grouping) inner += f->grouping;
  if (f->precision) {
    inner += '.';
    inner += std::to_string(*f->precision);
  }
  inner += f->type;
  std::string text;
  if (inner.empty()) {
    text = float_repr(x);
  } else {
    QZ_TRY(text, format_plain(x, inner));
  }
  std::string_view body = text;
  // A space sign is kept only when the text carries no sign of its own.
  std::string_view sign = f->sign == ' ' ? " " : "";
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  }
  return format_pad(*f, sign, "", body, '>');
}

PyResult value_format(const PyValue& v, std::string_view spec) {
  switch (v.kind()) {
    case ValueKind::Bool:
      if (spec.empty()) return PyValue::str(v.as_bool() ? "True" : "False");
      // A Bool with a spec is formatted as the integer 0 or 1.
      return format_small_int(v.int_like(), spec);
    case ValueKind::Int:
      if (spec.empty()) return PyValue::str(bool_or_int_decimal(v));
      return format_small_int(v.as_int(), spec);
    case ValueKind::BigInt:
      return format_bigint(v.bigint(), spec);
    case ValueKind::Float: {
      QZ_TRY(std::string text, format_float(v.as_float(), spec));
      return PyValue::str(std::move(text));
    }
    case ValueKind::Complex:
      if (spec.empty()) return PyValue::str(value_str(v));
      return format_complex(v.re(), v.im(), spec);
    case ValueKind::Fraction: {
      if (spec.empty()) return PyValue::str(value_str(v));
      // The ".Nf" form of a Fraction is rounded from the exact rational, so it is not rounded
      // twice through a double.
      if (auto n = exact_fraction_digits(spec)) return PyValue::str(format_fraction_exact(v.frac(), *n));
      QZ_TRY(std::string text, format_float(rational_to_double(v.frac()), spec));
      return PyValue::str(std::move(text));
    }
    case ValueKind::Str:
      if (spec.empty()) return v;
      return spec_not_for_value(spec);
    default:
      if (spec.empty()) return PyValue::str(value_str(v));
      return spec_not_for_value(spec);
  }
}

// The value is floored, then twice the remainder is compared with the denominator, which mpq keeps
// positive. 5/2 is a tie on even 2 and stays 2. 7/2 is a tie on odd 3 and gives 4. -5/2 floors to
// odd -3 and gives -2.
mpz_class fraction_round_half_even(const mpq_class& q) {
  mpz_class f;
  mpz_fdiv_q(f.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  // r = q - f in [0, 1), compared with 1/2 as 2 * (num - f * den) against den
  mpz_class twice_rest = 2 * (q.get_num() - f * q.get_den());
  int c = cmp(twice_rest, q.get_den());
  if (c > 0 || (c == 0 && mpz_odd_p(f.get_mpz_t()))) ++f;
  return f;
}

namespace {

constexpr int64_t kMaxFractionRoundDigits = 10000;
// Every double is a multiple of 2^-1074, so it has at most 1074 decimal places:
// rounding to more places gives the value back unchanged.
constexpr int64_t kExactFloatPlaces = 1074;
// Below 10^-308 every finite double is less than half a unit: it rounds to a signed zero.
constexpr int64_t kMaxTenPowerOfDouble = 308;

PyResult round_float_digits(double x, int64_t ndigits) {
  if (!std::isfinite(x)) return PyValue::flt(x);
  if (ndigits >= 0) {
    // Every double already has at most 1074 places, so x comes back unchanged.
    if (ndigits > kExactFloatPlaces) return PyValue::flt(x);
    // to_chars rounds the exact binary value, so round(2.675, 2) gives 2.67, because the stored
    // value lies just below 2.675.
    QZ_TRY(std::string text, format_fixed(x, static_cast<uint64_t>(ndigits), false));
    double back = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (ec != std::errc() || p != text.data() + text.size()) return PyValue::flt(x);
    return PyValue::flt(back);
  }
  // To tens, hundreds, ...: the exact value rounded half to even and read back once, as Python
  // does through its decimal text. rint(x / p) * p would round twice and change values that
  // need no rounding, and could turn a finite value into an infinity.
  if (ndigits < -kMaxTenPowerOfDouble) return PyValue::flt(std::copysign(0.0, x));
  mpz_class p;
  // For round(1250.0, -2): p = 100 and 12.5 ties to even 12, giving 1200.
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(-ndigits));
  QZ_TRY(mpq_class q, float_to_rational(x));
  mpz_class rounded = fraction_round_half_even(q / p) * p;
  // The sign of x is kept: round(-40.0, -2) rounds -0.4 to 0 and gives -0.0.
  if (rounded == 0) return PyValue::flt(std::copysign(0.0, x));
  double back = bigint_to_double(rounded);
  // Rounding up can pass the largest double. The largest double rounded to -308 digits becomes
  // 2e308, which is reported as overflow.
  if (std::isinf(back)) return PyError::overflow();
  return PyValue::flt(back);
}

PyResult round_fraction_digits(const mpq_class& q, int64_t ndigits) {
  // The magnitude is taken in unsigned arithmetic, so INT64_MIN does not overflow on negation.
  uint64_t k = ndigits < 0 ? 0 - static_cast<uint64_t>(ndigits) : static_cast<uint64_t>(ndigits);
  if (k > static_cast<uint64_t>(kMaxFractionRoundDigits)) {
    return PyError::unsupported("round to beyond 10000 digits");
  }
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, k);
  mpq_class result;
  if (ndigits >= 0) {
    // With ndigits >= 0 the result is round(q * 10^k) / 10^k in lowest terms: 1/3 with 2 digits
    // gives 33/100. With a negative ndigits it is an integer multiple of 10^k.
    result = mpq_class(fraction_round_half_even(q * p), p);
    result.canonicalize();
  } else {
    result = mpq_class(fraction_round_half_even(q / p) * p);
  }
  return PyValue::fraction(std::move(result));
}

}  // namespace

PyResult value_round(const PyValue& x, std::optional<int64_t> ndigits) {
  switch (x.kind()) {
    case ValueKind::Int:
    case ValueKind::BigInt:
      // Kept on purpose: integers come back unchanged for every ndigits, so round(255, -1) is
      // 255 where Python gives 260. A bool takes the float road (round(True, 0) is 1.0).
      return x;
    case ValueKind::Fraction:
      // With no ndigits a Fraction becomes an integer, rounded half to even.
      if (!ndigits) return value_from_bigint(fraction_round_half_even(x.frac()));
      return round_fraction_digits(x.frac(), *ndigits);
    default:
      break;
  }
  // Kinds that value_to_f64 rejects, Complex and Str among them, fail here with its type error.
  QZ_TRY(double d, value_to_f64(x));
  if (ndigits) return round_float_digits(d, *ndigits);
  if (std::isnan(d)) return PyError::value("cannot convert float NaN to integer");
  if (std::isinf(d)) return PyError::overflow();
  // nearbyint follows the current rounding mode, which is round half to even by default, so 2.5
  // gives 2 and 3.5 gives 4.
  return float_to_int_value(std::nearbyint(d));
}

}  // namespace qz
