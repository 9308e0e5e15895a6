// Texts of floats: Python's repr, significant digits, JSON numbers, float() reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Shortest round-trip digits of a finite non-zero |x|: |x| = d1.d2...dk × 10^exp.
struct DecimalDigits {
  std::string digits;  // no leading or trailing zeros
  int exp = 0;
};
DecimalDigits shortest_digits(double x);

std::string float_repr(double x);                // Python repr: 1e+16, 1e-05, 0.0001, 100.0
std::string format_sig(double x, unsigned n);    // Python '%.{n}g' style, trailing zeros removed
std::string json_float_text(double x);           // JSON number text: 1e+16, 1.5e-7, 0.00001
std::optional<double> parse_float_text(std::string_view text);  // Python float() for ASCII text
std::string str_repr(std::string_view text);     // Python repr of a str

// Unicode White_Space property and trimming by it.
bool is_white_space(char32_t c);
std::string_view trim_white_space(std::string_view s);

}  // namespace qz
