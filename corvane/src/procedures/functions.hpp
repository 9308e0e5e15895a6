// Functions and polynomial equations: what the family's files share. Every
// step goes through the runtime's operators in the order written, so the
// floats (and the work count) are those of the reference arithmetic.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"

namespace corvane::fn {

// err / max(1.0, scales...): absolute for small values, relative for large ones.
PyResult over_floor(const PyValue& err, std::initializer_list<PyValue> scales);
// |a*x + b|
PyResult abs_mul_add(const PyValue& a, const PyValue& x, const PyValue& b);
// (a*x + b*y) + c: a line's left side at a point.
PyResult line_value(const PyValue& a, const PyValue& x, const PyValue& b, const PyValue& y, const PyValue& c);
// The larger of the running worst and one more ratio; a NaN ratio makes (and keeps)
// the worst NaN, so an undefined root never passes as checked.
PyResult worst_of(const PyValue& worst, const PyValue& ratio);

// The real roots ascending as floats (an imaginary part within 1e-12 * max(1, |z|) dropped),
// then the others by real part to 12 places and imaginary part descending.
PyResult order_roots(const PyValue& roots);

// Each file's capabilities.
void add_quadratic_rows(std::vector<NativeRow>& rows);   // roots and discriminant
void add_polynomial_rows(std::vector<NativeRow>& rows);  // cubic and quartic roots
void add_formula_rows(std::vector<NativeRow>& rows);     // evaluate, compose, piecewise
void add_line_rows(std::vector<NativeRow>& rows);        // intercepts, inverse, transformation, distance
void add_domain_rows(std::vector<NativeRow>& rows);      // domain of a root over a linear expression

}  // namespace corvane::fn
