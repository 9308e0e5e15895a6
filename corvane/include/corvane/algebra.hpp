// Routines and check bodies of the algebra capabilities, shared by their
// procedures and checks.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "corvane/native.hpp"

namespace corvane {

// ---- routines ----
// The one-line solution set of an inequality from its two boundary points:
// "-5 < x < 2" between them, "x <= -1 or x >= 1.5" outside them.
PyResult inequality_solution_text(const PyValue& lower, const PyValue& upper, const PyValue& rel,
                                  const PyValue& between);
// The same from the bounds' texts, for a strict or non-strict comparison.
std::string inequality_text(std::string_view lo, std::string_view hi, bool strict, bool between);
// A new list of the coefficients without their leading zeros (one entry is always kept).
PyResult trim_coefficients(const PyValue& coefficients);
// The polynomial's value at x by Horner's rule from the exact zero.
PyResult eval_poly_exact(const PyValue& coefficients, const PyValue& x);
// The positive divisors of |n| ascending; none for 0.
PyResult positive_divisors(const PyValue& n);
// Calls `found` with each rational root (a Fraction) of the integer polynomial `poly` (its
// constant term not 0) among the candidates +-p/q of the rational root theorem, in the order
// p, q, sign, until it returns false. Each candidate takes one work step.
qz::Status for_each_rational_root(const PyValue& poly, const std::function<qz::Res<bool>(const PyValue&)>& found);
// The distinct rational roots of an integer polynomial, ascending, as Fractions.
PyResult find_rational_roots(const PyValue& coefficients);
// Exact Gauss-Jordan elimination of n rows of n + 1 numbers; the n values in column order.
PyResult gauss_jordan_solve(const PyValue& augmented);
// The coefficients of (c x + d)^2 - (a x + b) = 0, the square of sqrt(a x + b) = c x + d:
// c*c, 2*c*d - a and d*d - b, exact or in floats as the arguments are.
qz::Res<std::array<PyValue, 3>> squared_equation(const PyValue& a, const PyValue& b, const PyValue& c,
                                                  const PyValue& d);
// The sign (an int) of u + v*sqrt(w) for exact u, v and w >= 0, without a square root.
PyResult surd_sign(const PyValue& u, const PyValue& v, const PyValue& w);

// ---- check bodies: (inputs dict, outputs dict) -> residual ----
PyResult residual_abs_linear_inequality(const PyValue& inputs, const PyValue& outputs);
PyResult quadratic_inequality_residual(const PyValue& inputs, const PyValue& outputs);
PyResult check_linear_system_3x3(const PyValue& inputs, const PyValue& outputs);
PyResult radical_equation_residual(const PyValue& inputs, const PyValue& outputs);
PyResult check_rational_equation(const PyValue& inputs, const PyValue& outputs);
PyResult residual_factor_quadratic_integer(const PyValue& inputs, const PyValue& outputs);
PyResult check_partial_fractions_linear(const PyValue& inputs, const PyValue& outputs);
PyResult long_division_residual(const PyValue& inputs, const PyValue& outputs);
PyResult synthetic_division_residual(const PyValue& inputs, const PyValue& outputs);
PyResult rational_roots_residual(const PyValue& inputs, const PyValue& outputs);
PyResult check_infinite_geometric_series(const PyValue& inputs, const PyValue& outputs);

}  // namespace corvane
