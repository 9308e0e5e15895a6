// Trigonometry family: what its files share. Every step goes through the
// runtime's operators in the order written, so the floats (and the work
// count) are those of the reference arithmetic.
#pragma once

#include <cmath>
#include <initializer_list>
#include <span>
#include <vector>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"
#include "procedures/float_road.hpp"

namespace corvane::trig {

// |a - b| / den
PyResult abs_diff_over(const PyValue& a, const PyValue& b, const PyValue& den);
// lo < x < hi, the second comparison only when the first holds.
qz::Res<bool> strictly_between(const PyValue& lo, const PyValue& x, const PyValue& hi);
// The sine of an angle in degrees.
PyResult sin_degrees(const PyValue& x);
// This thread's list ["sin", "cos", "tan"].
const PyValue& trig_function_names();

// sin_degrees and the cosine alike, on doubles for the float roads.
inline double sin_deg(double x) { return std::sin(road::radians(x)); }
inline double cos_deg(double x) { return std::cos(road::radians(x)); }

// Each file's capabilities.
void add_angle_rows(std::vector<NativeRow>& rows);     // conversion, right triangles
void add_triangle_rows(std::vector<NativeRow>& rows);  // laws of sines and cosines, Heron
void add_circle_rows(std::vector<NativeRow>& rows);    // unit circle, values from one ratio, equations

}  // namespace corvane::trig
