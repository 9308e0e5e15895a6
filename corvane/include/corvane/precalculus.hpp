// Routines shared by the procedures and checks of the vectors, polar coordinates,
// conic sections, binomial terms and complex numbers family.
#pragma once

#include "corvane/native.hpp"

namespace corvane {

// Per-thread constant lists, built on a thread's first use; callers only test membership.
PyValue angle_unit_words();   // ["degrees", "radians"]
PyValue orientation_words();  // ["vertical", "horizontal"]

// Direction of (x, y) in degrees, in [0, 360); (0, 0) divides by zero.
PyResult direction_angle_deg(const PyValue& x, const PyValue& y);
// |u × v| for two vectors of 2 or 3 components (the length of u picks the formula).
PyResult cross_magnitude(const PyValue& u, const PyValue& v);

// (x + y·i)^n in exact rationals, as the tuple (real part, imaginary part).
PyResult exact_complex_power(PyValue x, PyValue y, PyValue n);
// Argument of a number in degrees, in [0, 360); just below 360 folds to 0.
PyResult argument_degrees(const PyValue& z);
// Sort key of the roots: argument_degrees of the first argument.
PyValue argument_degrees_key();
// A root part rounded to twelve significant digits, or 0.0 when tiny beside the modulus.
PyValue round_root_part(const PyValue& modulus);
// A coordinate that is zero or negligible beside the radius becomes 0.0.
PyValue polar_to_rectangular_snap(const PyValue& r);

}  // namespace corvane
