// Procedures, checks and small arithmetic helpers of the precalculus family.
#pragma once

#include <initializer_list>

#include "corvane/check_math.hpp"
#include "corvane/precalculus.hpp"
#include "qz/runtime/math.hpp"

namespace corvane {

namespace precalc {

// x == 0 and y == 0 by value (-0.0 counts as zero); y is looked at only when x is zero.
inline bool both_zero(const PyValue& x, const PyValue& y) { return value_eq(x, pyint(0)) && value_eq(y, pyint(0)); }
// A running maximum that does not let a NaN term slip by: any NaN makes the result NaN.
PyResult max_keeping_nan(std::initializer_list<PyValue> values);
// |x| / max(1.0, refs...): absolute below 1, relative above.
PyResult abs_over_floor(const PyValue& x, std::initializer_list<PyValue> refs);
// The angle in [0, 180] degrees between the positive x axis and (x, |y|).
PyResult half_turn_degrees(const PyValue& x, const PyValue& y);
// x ** 2 with the int exponent.
PyResult square(const PyValue& x);
// complex(x, y) = x + y·i
PyResult complex_of(const PyValue& x, const PyValue& y);
// f(x) for a function value
PyResult call1(const PyValue& f, const PyValue& x);

}  // namespace precalc

using namespace precalc;

PyResult proc_binomial_coefficient_term(std::span<const PyValue> args);
PyResult check_binomial_coefficient_term(const PyValue& inputs, const PyValue& outputs);

PyResult proc_vector_magnitude_direction(std::span<const PyValue> args);
PyResult check_vector_magnitude_direction(const PyValue& inputs, const PyValue& outputs);
bool road_vector_magnitude_direction(const RoadInputs& in, FloatAnswer& answer);
PyResult proc_vector_dot_angle(std::span<const PyValue> args);
PyResult check_vector_dot_angle(const PyValue& inputs, const PyValue& outputs);
bool road_vector_dot_angle(const RoadInputs& in, FloatAnswer& a);
PyResult proc_rectangular_to_polar(std::span<const PyValue> args);
PyResult check_rectangular_to_polar(const PyValue& inputs, const PyValue& outputs);
bool road_rectangular_to_polar(const RoadInputs& in, FloatAnswer& answer);
PyResult proc_polar_to_rectangular(std::span<const PyValue> args);
PyResult check_polar_to_rectangular(const PyValue& inputs, const PyValue& outputs);
bool road_polar_to_rectangular(const RoadInputs& in, FloatAnswer& answer);

PyResult proc_parabola_focus_directrix(std::span<const PyValue> args);
PyResult check_parabola_focus_directrix(const PyValue& inputs, const PyValue& outputs);
bool road_parabola_focus_directrix(const RoadInputs& in, FloatAnswer& answer);
PyResult proc_ellipse_parameters(std::span<const PyValue> args);
PyResult check_ellipse_parameters(const PyValue& inputs, const PyValue& outputs);
bool road_ellipse_parameters(const RoadInputs& in, FloatAnswer& answer);
PyResult proc_hyperbola_parameters(std::span<const PyValue> args);
PyResult check_hyperbola_parameters(const PyValue& inputs, const PyValue& outputs);
bool road_hyperbola_parameters(const RoadInputs& in, FloatAnswer& answer);

PyResult proc_complex_arithmetic(std::span<const PyValue> args);
PyResult check_complex_arithmetic(const PyValue& inputs, const PyValue& outputs);
PyResult proc_complex_modulus_argument(std::span<const PyValue> args);
PyResult check_complex_modulus_argument(const PyValue& inputs, const PyValue& outputs);
bool road_complex_modulus_argument(const RoadInputs& in, FloatAnswer& answer);
PyResult proc_de_moivre_power(std::span<const PyValue> args);
PyResult check_de_moivre_power(const PyValue& inputs, const PyValue& outputs);
PyResult proc_complex_nth_roots(std::span<const PyValue> args);
PyResult check_complex_nth_roots(const PyValue& inputs, const PyValue& outputs);
bool road_complex_nth_roots(const RoadInputs& in, FloatAnswer& a);

}  // namespace corvane
