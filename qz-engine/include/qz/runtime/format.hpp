// format() with Python's format-specification mini-language, and round().
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qz/runtime/value.hpp"

namespace qz {

inline constexpr uint64_t kMaxFormatWidth = 1048576;
// Fixed, exponent, percent and significant-digit forms refuse a larger precision:
// the text would be as long as the precision.
inline constexpr uint64_t kMaxFormatPrecision = 65535;

// [[fill]align][sign][z][#][0][width][grouping][.precision][type]
struct FormatSpec {
  std::string fill = " ";  // one character (UTF-8)
  char align = 0;          // '<', '=', '>', '^', or 0 for none
  char sign = '-';         // '+', '-' or ' '
  bool alternate = false;
  bool zero = false;
  uint64_t width = 0;
  char grouping = 0;  // ',', '_', or 0 for none
  std::optional<uint64_t> precision;
  std::string type;  // zero or one character (UTF-8)
};

// Nothing when the text is not a valid specification.
std::optional<FormatSpec> parse_format_spec(std::string_view spec);

// Python's format(v, spec): a new str value.
PyResult value_format(const PyValue& v, std::string_view spec);

// An integer under an integer type; nothing when the spec is not valid or names a
// type that integers do not have (the caller then formats the number as a float).
std::optional<Res<std::string>> format_int(const mpz_class& n, std::string_view spec);
// Fails only for a precision beyond kMaxFormatPrecision.
Res<std::string> format_float(double x, std::string_view spec);
// format_float without its shortcut for the common specs: every spec through the mini-language.
// The two give the same text for every x and spec.
Res<std::string> format_float_general(double x, std::string_view spec);
// Sign, prefix and digits filled to the spec's width; default_align applies when the spec has none.
std::string format_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix,
                       std::string_view digits, char default_align);
// Exactly `precision` digits after the point, ties to even on the exact double.
Res<std::string> format_fixed(double x, uint64_t precision, bool grouping);
// "," between groups of three in the leading digit run (after an optional "-").
std::string group_thousands(std::string_view number);
std::string fill_repeat(std::string_view fill, size_t count);

// Python's round(x) and round(x, ndigits).
PyResult value_round(const PyValue& x, std::optional<int64_t> ndigits = std::nullopt);
// The nearest integer to q, ties to the even one.
mpz_class fraction_round_half_even(const mpq_class& q);

}  // namespace qz
