// The built-in model's small expression language: numbers, x, sqrt/abs/ln,
// + - * / ^, signs, brackets and implicit products, evaluated exactly in
// Fractions until a square root, logarithm or fractional power needs a float.
#pragma once

#include "qz/runtime/value.hpp"

namespace corvane {

using qz::PyResult;
using qz::PyValue;

// Typographic signs to ASCII (÷ to " divided by ", π to "pi", ° to " degrees", ...),
// white space collapsed and trimmed. A text that is not a str fails in "strip".
PyResult normalize_expression_text(const PyValue& text);

// The value of text (a Fraction or a float). names: a dict of variables or None;
// variable: the function variable's name ("x") or None, so that "x(" reads as a product.
// Refusals are Value errors with plain-English messages; other errors pass through.
PyResult eval_expression_text(const PyValue& text, const PyValue& names, const PyValue& variable);

// A formula in x evaluated at x, after refusing characters no formula can hold.
PyResult eval_function_text(const PyValue& text, const PyValue& x);

// {"value", "numerator", "denominator"} for a Fraction, {"value"} for a float; all floats.
PyResult fraction_result_dict(const PyValue& v);

// Per-thread compiled character patterns (copies of this thread's one instance).
PyResult arith_chars_pattern();     // digits, white space and . + - * / ^ ( ) [ ]
PyResult function_chars_pattern();  // the same and the letters a to z

}  // namespace corvane
