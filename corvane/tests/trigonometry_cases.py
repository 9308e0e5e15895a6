#!/usr/bin/env python3
"""Writes trigonometry_cases.inc: each trigonometry capability's answer to its inputs, from
the mathematics of the inputs, and what its check must make of that answer.

Every number is evaluated with mpmath at 300 bits on the inputs' exact values (the exact
rational of the decimal as written where the capability works from it: deg_to_rad, and the
triangle test) and rounded once to a double; sympy gives the exact unit-circle values.
The rules the capabilities follow:
- rad_to_deg gives the nearest nine-decimal value when it lies within 1e-11 (relative,
  absolute below 1) of the exact degrees;
- deg_to_rad writes the multiple of pi as a text when its denominator is at most 360;
- law_of_sines_ssa takes a sine within 1e-12 of 1 as a right angle and keeps a triangle only
  when its third angle exceeds 1e-9 degrees;
- trig_equation_interval takes a solution within 1e-9 of a full turn as 0 and one within
  1e-9 of another as the same;
- three sides form a triangle when each is shorter than the sum of the other two as written;
- a zero is always +0.0.
An answer is "solved" when every number of it is finite, "withheld" otherwise; the few
answers the checks withhold for the reason listed in WITHHELD, and the inputs the capability
cannot work in doubles (NO_ANSWER), are named below with why.
Run: python3 trigonometry_cases.py > trigonometry_cases.inc
"""
import math
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf
import sympy

from case_texts import c_number, c_string, decimal_fraction, to_double

mpmath.mp.prec = 300
NAN = math.nan
INF = math.inf

CASES = [
    ("deg_to_rad", [("deg", 135.0)]),
    ("deg_to_rad", [("deg", 0.0)]),
    ("deg_to_rad", [("deg", 180.0)]),
    ("deg_to_rad", [("deg", -180.0)]),
    ("deg_to_rad", [("deg", 360.0)]),
    ("deg_to_rad", [("deg", 540.0)]),
    ("deg_to_rad", [("deg", -90.0)]),
    ("deg_to_rad", [("deg", 1.0)]),
    ("deg_to_rad", [("deg", 22.5)]),
    ("deg_to_rad", [("deg", 0.5)]),
    ("deg_to_rad", [("deg", 0.25)]),
    ("deg_to_rad", [("deg", 0.1)]),
    ("deg_to_rad", [("deg", 0.3333333333333333)]),
    ("deg_to_rad", [("deg", 1e+300)]),
    ("deg_to_rad", [("deg", 60.0)]),
    ("deg_to_rad", [("deg", 45.0)]),
    ("deg_to_rad", [("deg", 136.0)]),
    ("deg_to_rad", [("deg", 61.0)]),
    ("deg_to_rad", [("deg", -91.0)]),
    ("deg_to_rad", [("deg", 46.0)]),
    ("deg_to_rad", [("deg", -0.0)]),
    ("deg_to_rad", [("deg", 7.5e-05)]),
    ("deg_to_rad", [("deg", NAN)]),
    ("deg_to_rad", [("deg", INF)]),
    ("deg_to_rad", [("deg", -INF)]),
    ("rad_to_deg", [("rad", 2.35619)]),
    ("rad_to_deg", [("rad", 2.356194490192345)]),
    ("rad_to_deg", [("rad", 3.141592653589793)]),
    ("rad_to_deg", [("rad", 0.001)]),
    ("rad_to_deg", [("rad", -0.0)]),
    ("rad_to_deg", [("rad", 3.0)]),
    ("rad_to_deg", [("rad", 1.5)]),
    ("rad_to_deg", [("rad", 1.0472)]),
    ("rad_to_deg", [("rad", 4.0)]),
    ("rad_to_deg", [("rad", 0.8)]),
    ("rad_to_deg", [("rad", 1e-300)]),
    ("rad_to_deg", [("rad", -100.0)]),
    ("rad_to_deg", [("rad", 1e+300)]),
    ("rad_to_deg", [("rad", NAN)]),
    ("rad_to_deg", [("rad", -INF)]),
    ("right_triangle_legs", [("a", 3.0), ("b", 4.0)]),
    ("right_triangle_legs", [("a", 5.0), ("b", 12.0)]),
    ("right_triangle_legs", [("a", 4.0), ("b", 4.0)]),
    ("right_triangle_legs", [("a", 3.0), ("b", 5.0)]),
    ("right_triangle_legs", [("a", 6.0), ("b", 12.0)]),
    ("right_triangle_legs", [("a", 5.0), ("b", 13.0)]),
    ("right_triangle_legs", [("a", 0.0), ("b", 12.0)]),
    ("right_triangle_legs", [("a", -1.0), ("b", 5.0)]),
    ("right_triangle_legs", [("a", 0.0), ("b", -1.0)]),
    ("right_triangle_legs", [("a", 3.0), ("b", 0.0)]),
    ("right_triangle_legs", [("a", INF), ("b", 4.0)]),
    ("right_triangle_legs", [("a", 3.0), ("b", NAN)]),
    ("right_triangle_legs", [("a", 1e+200), ("b", 1e+200)]),
    ("right_triangle_leg_hypotenuse", [("a", 5.0), ("c", 13.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 3.0), ("c", 6.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 5.0), ("c", 14.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 6.0), ("c", 13.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 3.0), ("c", 7.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 4.0), ("c", 6.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 7.0), ("c", 5.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 5.0), ("c", 5.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 0.0), ("c", 5.0)]),
    ("right_triangle_leg_hypotenuse", [("a", -1.0), ("c", 5.0)]),
    ("right_triangle_leg_hypotenuse", [("a", INF), ("c", 5.0)]),
    ("right_triangle_leg_hypotenuse", [("a", 3.0), ("c", NAN)]),
    ("right_triangle_angle_side", [("A", 30.0), ("side", 10.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 45.0), ("side", 7.0), ("which", 'opposite')]),
    ("right_triangle_angle_side", [("A", 40.0), ("side", 8.0), ("which", 'adjacent')]),
    ("right_triangle_angle_side", [("A", 31.0), ("side", 10.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 30.0), ("side", 11.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 41.0), ("side", 8.0), ("which", 'adjacent')]),
    ("right_triangle_angle_side", [("A", 40.0), ("side", 9.0), ("which", 'adjacent')]),
    ("right_triangle_angle_side", [("A", 45.0), ("side", 8.0), ("which", 'opposite')]),
    ("right_triangle_angle_side", [("A", 0.0), ("side", 10.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 90.0), ("side", 10.0), ("which", 'opposite')]),
    ("right_triangle_angle_side", [("A", 95.0), ("side", 10.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 95.0), ("side", 0.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 30.0), ("side", 0.0), ("which", 'hypotenuse')]),
    ("right_triangle_angle_side", [("A", 30.0), ("side", -2.0), ("which", 'adjacent')]),
    ("right_triangle_angle_side", [("A", NAN), ("side", 1.0), ("which", 'opposite')]),
    ("right_triangle_angle_side", [("A", 30.0), ("side", INF), ("which", 'hypotenuse')]),
    ("law_of_sines_aas", [("A", 40.0), ("B", 60.0), ("a", 10.0)]),
    ("law_of_sines_aas", [("A", 30.0), ("B", 90.0), ("a", 5.0)]),
    ("law_of_sines_aas", [("A", 41.0), ("B", 60.0), ("a", 10.0)]),
    ("law_of_sines_aas", [("A", 40.0), ("B", 61.0), ("a", 10.0)]),
    ("law_of_sines_aas", [("A", 40.0), ("B", 60.0), ("a", 11.0)]),
    ("law_of_sines_aas", [("A", 31.0), ("B", 90.0), ("a", 5.0)]),
    ("law_of_sines_aas", [("A", 30.0), ("B", 91.0), ("a", 5.0)]),
    ("law_of_sines_aas", [("A", 30.0), ("B", 90.0), ("a", 6.0)]),
    ("law_of_sines_aas", [("A", 100.0), ("B", 90.0), ("a", 5.0)]),
    ("law_of_sines_aas", [("A", 100.0), ("B", 80.0), ("a", 5.0)]),
    ("law_of_sines_aas", [("A", 0.0), ("B", 60.0), ("a", 0.0)]),
    ("law_of_sines_aas", [("A", 40.0), ("B", -1.0), ("a", 10.0)]),
    ("law_of_sines_aas", [("A", 40.0), ("B", 60.0), ("a", 0.0)]),
    ("law_of_sines_aas", [("A", INF), ("B", 60.0), ("a", 10.0)]),
    ("law_of_sines_aas", [("A", 40.0), ("B", 60.0), ("a", NAN)]),
    ("law_of_sines_aas", [("A", 5e-324), ("B", 60.0), ("a", 10.0)]),
    ("law_of_sines_ssa", [("a", 8.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 12.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 9.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 8.0), ("b", 11.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 8.0), ("b", 10.0), ("A", 41.0)]),
    ("law_of_sines_ssa", [("a", 13.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 12.0), ("b", 11.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 12.0), ("b", 10.0), ("A", 41.0)]),
    ("law_of_sines_ssa", [("a", 3.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 5.0), ("b", 10.0), ("A", 30.0)]),
    ("law_of_sines_ssa", [("a", 5.000000000001), ("b", 10.0), ("A", 30.0)]),
    ("law_of_sines_ssa", [("a", 4.999999999999), ("b", 10.0), ("A", 30.0)]),
    ("law_of_sines_ssa", [("a", 10.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 10.0), ("b", 10.0), ("A", 120.0)]),
    ("law_of_sines_ssa", [("a", 12.0), ("b", 10.0), ("A", 120.0)]),
    ("law_of_sines_ssa", [("a", 9.0), ("b", 10.0), ("A", 100.0)]),
    ("law_of_sines_ssa", [("a", 5.0), ("b", 10.0), ("A", 100.0)]),
    ("law_of_sines_ssa", [("a", 5.0), ("b", 10.0), ("A", 0.0)]),
    ("law_of_sines_ssa", [("a", 5.0), ("b", 10.0), ("A", 180.0)]),
    ("law_of_sines_ssa", [("a", 0.0), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 5.0), ("b", -1.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", NAN), ("b", 10.0), ("A", 40.0)]),
    ("law_of_sines_ssa", [("a", 8.0), ("b", 10.0), ("A", INF)]),
    ("law_of_sines_ssa", [("a", 10.0), ("b", 10.0), ("A", 5e-324)]),
    ("law_of_cosines_sss", [("a", 7.0), ("b", 8.0), ("c", 9.0)]),
    ("law_of_cosines_sss", [("a", 3.0), ("b", 4.0), ("c", 5.0)]),
    ("law_of_cosines_sss", [("a", 8.0), ("b", 8.0), ("c", 9.0)]),
    ("law_of_cosines_sss", [("a", 7.0), ("b", 9.0), ("c", 9.0)]),
    ("law_of_cosines_sss", [("a", 7.0), ("b", 8.0), ("c", 10.0)]),
    ("law_of_cosines_sss", [("a", 4.0), ("b", 4.0), ("c", 5.0)]),
    ("law_of_cosines_sss", [("a", 3.0), ("b", 5.0), ("c", 5.0)]),
    ("law_of_cosines_sss", [("a", 3.0), ("b", 4.0), ("c", 6.0)]),
    ("law_of_cosines_sss", [("a", 1.0), ("b", 2.0), ("c", 5.0)]),
    ("law_of_cosines_sss", [("a", 1.0), ("b", 2.0), ("c", 3.0)]),
    ("law_of_cosines_sss", [("a", 0.0), ("b", 1.0), ("c", 1.0)]),
    ("law_of_cosines_sss", [("a", -1.0), ("b", 2.0), ("c", 2.0)]),
    ("law_of_cosines_sss", [("a", 5.0), ("b", 1.0), ("c", 2.0)]),
    ("law_of_cosines_sss", [("a", 1.0), ("b", NAN), ("c", -1.0)]),
    ("law_of_cosines_sss", [("a", INF), ("b", NAN), ("c", 1.0)]),
    ("law_of_cosines_sss", [("a", 0.1), ("b", 0.2), ("c", 0.3)]),
    ("law_of_cosines_sss", [("a", 1.0), ("b", 1.0), ("c", 1.9999999)]),
    ("law_of_cosines_sss", [("a", 1e-200), ("b", 1e-200), ("c", 1e-200)]),
    ("law_of_cosines_sas", [("b", 5.0), ("c", 7.0), ("A", 49.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", 90.0)]),
    ("law_of_cosines_sas", [("b", 1.0), ("c", 1.0), ("A", 120.0)]),
    ("law_of_cosines_sas", [("b", 6.0), ("c", 7.0), ("A", 49.0)]),
    ("law_of_cosines_sas", [("b", 5.0), ("c", 8.0), ("A", 49.0)]),
    ("law_of_cosines_sas", [("b", 5.0), ("c", 7.0), ("A", 50.0)]),
    ("law_of_cosines_sas", [("b", 4.0), ("c", 4.0), ("A", 90.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 5.0), ("A", 90.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", 91.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", 190.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", 180.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", 0.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", -30.0)]),
    ("law_of_cosines_sas", [("b", 0.0), ("c", 4.0), ("A", 30.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", -1.0), ("A", 30.0)]),
    ("law_of_cosines_sas", [("b", NAN), ("c", 4.0), ("A", 30.0)]),
    ("law_of_cosines_sas", [("b", 3.0), ("c", 4.0), ("A", INF)]),
    ("law_of_cosines_sas", [("b", 0.001), ("c", 1000.0), ("A", 1.0)]),
    ("law_of_cosines_sas", [("b", 1.0), ("c", 1.0), ("A", 1e-09)]),
    ("law_of_cosines_sas", [("b", 0.631), ("c", 0.6310000000000002), ("A", 1e-09)]),
    ("heron_area", [("a", 13.0), ("b", 14.0), ("c", 15.0)]),
    ("heron_area", [("a", 5.0), ("b", 6.0), ("c", 7.0)]),
    ("heron_area", [("a", 14.0), ("b", 14.0), ("c", 15.0)]),
    ("heron_area", [("a", 13.0), ("b", 15.0), ("c", 15.0)]),
    ("heron_area", [("a", 13.0), ("b", 14.0), ("c", 16.0)]),
    ("heron_area", [("a", 6.0), ("b", 6.0), ("c", 7.0)]),
    ("heron_area", [("a", 5.0), ("b", 7.0), ("c", 7.0)]),
    ("heron_area", [("a", 5.0), ("b", 6.0), ("c", 8.0)]),
    ("heron_area", [("a", 1.0), ("b", 2.0), ("c", 3.0)]),
    ("heron_area", [("a", 0.0), ("b", 1.0), ("c", 1.0)]),
    ("heron_area", [("a", -1.0), ("b", 1.0), ("c", 1.0)]),
    ("heron_area", [("a", NAN), ("b", 1.0), ("c", 1.0)]),
    ("heron_area", [("a", 1.0), ("b", 1.0), ("c", -INF)]),
    ("heron_area", [("a", 0.1), ("b", 0.2), ("c", 0.3)]),
    ("heron_area", [("a", 0.3), ("b", 0.2), ("c", 0.1)]),
    ("heron_area", [("a", 15.0), ("b", 13.0), ("c", 14.0)]),
    ("heron_area", [("a", 1000.0), ("b", 1000.0), ("c", 0.001)]),
    ("heron_area", [("a", 10000.0), ("b", 10000.0), ("c", 0.0001)]),
    ("heron_area", [("a", 1000000.0), ("b", 1000000.0), ("c", 1e-06)]),
    ("heron_area", [("a", 1e-200), ("b", 1e-200), ("c", 1e-200)]),
    ("heron_area", [("a", 1e+200), ("b", 1e+200), ("c", 1e+200)]),
    ("unit_circle_exact", [("deg", 150.0)]),
    ("unit_circle_exact", [("deg", 90.0)]),
    ("unit_circle_exact", [("deg", 270.0)]),
    ("unit_circle_exact", [("deg", 180.0)]),
    ("unit_circle_exact", [("deg", 0.0)]),
    ("unit_circle_exact", [("deg", 360.0)]),
    ("unit_circle_exact", [("deg", 135.0)]),
    ("unit_circle_exact", [("deg", 225.0)]),
    ("unit_circle_exact", [("deg", 120.0)]),
    ("unit_circle_exact", [("deg", 300.0)]),
    ("unit_circle_exact", [("deg", -30.0)]),
    ("unit_circle_exact", [("deg", 765.0)]),
    ("unit_circle_exact", [("deg", 30.0)]),
    ("unit_circle_exact", [("deg", 45.0)]),
    ("unit_circle_exact", [("deg", 60.0)]),
    ("unit_circle_exact", [("deg", 315.0)]),
    ("unit_circle_exact", [("deg", -90.0)]),
    ("unit_circle_exact", [("deg", 151.0)]),
    ("unit_circle_exact", [("deg", 20.0)]),
    ("unit_circle_exact", [("deg", 45.5)]),
    ("unit_circle_exact", [("deg", 128.57142857142858)]),
    ("unit_circle_exact", [("deg", 1080090.0)]),
    ("unit_circle_exact", [("deg", 1080000030.0)]),
    ("unit_circle_exact", [("deg", NAN)]),
    ("unit_circle_exact", [("deg", INF)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.6), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", -0.38461538461538464), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", 1.0), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.8), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.5), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", -0.46153846153846156), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", -0.35714285714285715), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", 2.0), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", 0.5), ("quadrant", 4)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", -2.0), ("quadrant", 4)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", -0.3), ("quadrant", 4)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", -0.5), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", 0.25), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.6), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", 0.5), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", 2.0), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", -1.0), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", -0.2), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", -0.5), ("quadrant", 4)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 1.0), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 1.0), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 1.0), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 1.0), ("quadrant", 4)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", -1.0), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.0), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", 1.5), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", -1.0), ("quadrant", 2)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", 0.0), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", -0.0), ("quadrant", 3)]),
    ("trig_values_from_one", [("func", 'sec'), ("value", 0.5), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.5), ("quadrant", 5)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", 0.5), ("quadrant", 0)]),
    ("trig_values_from_one", [("func", 'sec'), ("value", 5.0), ("quadrant", 9)]),
    ("trig_values_from_one", [("func", 'tan'), ("value", 1e+200), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'sin'), ("value", NAN), ("quadrant", 1)]),
    ("trig_values_from_one", [("func", 'cos'), ("value", INF), ("quadrant", 9)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'cos'), ("k", 0.5), ("n", 1), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.3333333333333333), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 1.0), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'cos'), ("k", 0.3333333333333333), ("n", 1), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'cos'), ("k", 1.0), ("n", 1), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.7), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 1.0), ("n", 2), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 1.0), ("n", 3), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 2.0), ("n", 2), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 1.3333333333333333), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 1.6666666666666667), ("n", 1), ("unit", 'degrees')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 1.0)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", -1.0)]),
    ("trig_equation_interval", [("func", 'cos'), ("k", 1.0)]),
    ("trig_equation_interval", [("func", 'cos'), ("k", -1.0)]),
    ("trig_equation_interval", [("func", 'cos'), ("k", 1.0), ("n", 3)]),
    ("trig_equation_interval", [("func", 'tan'), ("k", -1.0)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.0), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", -1e-17)]),
    ("trig_equation_interval", [("func", 'cos'), ("k", -0.3), ("n", 12)]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 0.0), ("n", 12), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 10000000.0), ("n", 1)]),
    ("trig_equation_interval", [("func", 'tan'), ("k", 100000.0), ("n", 12)]),
    ("trig_equation_interval", [("func", 'cos'), ("k", -2.0), ("n", 5), ("unit", 'radians')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5), ("n", 0)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5), ("n", 13)]),
    ("trig_equation_interval", [("func", 'sec'), ("k", 0.5), ("n", 13)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5), ("n", 1), ("unit", 'grad')]),
    ("trig_equation_interval", [("func", 'Sin'), ("k", 0.5)]),
    ("trig_equation_interval", [("func", 'sin'), ("k", 0.5), ("n", -3), ("unit", 'Degrees')]),
    ("trig_equation_interval", [("func", 'sin'), ("k", NAN), ("n", 0), ("unit", 'grad')]),
    ("trig_equation_interval", [("func", 'tan'), ("k", -INF)]),
]

# Answers the checks withhold although they are the mathematics rounded to doubles: each
# check recomputes in doubles, where these inputs lose more than 1e-9.
WITHHELD = {
    # sin(radians(1080000030)) in doubles: the angle's float radians is off by about 1e-9.
    ("unit_circle_exact", (("deg", 1080000030.0),)),
    # tan near 90 degrees: the rounded solution's tangent is off from k by more than 1e-9 of k.
    ("trig_equation_interval", (("func", "tan"), ("k", 10000000.0), ("n", 1))),
    ("trig_equation_interval", (("func", "tan"), ("k", 100000.0), ("n", 12))),
}
# Inputs the capabilities cannot work in doubles: the radians of 5e-324 degrees underflow to
# 0, so the law of sines divides by a sine of 0 (an internal failure, not a refusal).
NO_ANSWER = {
    ("law_of_sines_aas", (("A", 5e-324), ("B", 60.0), ("a", 10.0))),
    ("law_of_sines_ssa", (("a", 10.0), ("b", 10.0), ("A", 5e-324))),
}


class Refused(Exception):
    pass


def num(x):
    d = to_double(x)
    return 0.0 if d == 0 else d


def finite(**named):
    for name, v in named.items():
        if not math.isfinite(v):
            raise Refused(name + " must be a finite number")


def deg(x):
    return mpmath.radians(mpf(x))


def degrees(x):
    return mpmath.degrees(x)


def deg_to_rad(deg):
    finite(deg=deg)
    frac = decimal_fraction(deg) / 180
    # The multiple of pi as sympy writes it, without the "*": 3pi/4, -pi/2, 2pi, 0.
    exact = ""
    if frac.denominator <= 360:
        exact = str(sympy.Rational(frac.numerator, frac.denominator) * sympy.pi).replace("*", "")
    radians = mpf(frac.numerator) / frac.denominator * mpmath.pi
    return {"radians": num(radians), "pi_multiple": num(frac), "exact": exact}


def rad_to_deg(rad):
    finite(rad=rad)
    d = mpf(rad) * 180 / mpmath.pi
    r = mpmath.nint(d * 10 ** 9) / 10 ** 9
    if abs(d - r) <= mpf("1e-11") * max(1, abs(d)):
        d = r
    return {"degrees": num(d)}


def right_triangle_legs(a, b):
    finite(a=a, b=b)
    if a <= 0 or b <= 0:
        raise Refused("the legs must be positive")
    A = degrees(mpmath.atan2(a, b))
    return {"c": num(mpmath.hypot(a, b)), "A": num(A), "B": num(90 - A)}


def right_triangle_leg_hypotenuse(a, c):
    finite(a=a, c=c)
    if not 0 < a < c:
        raise Refused("the leg must be positive and shorter than the hypotenuse")
    A = degrees(mpmath.asin(mpf(a) / c))
    return {"b": num(mpmath.sqrt(mpf(c) ** 2 - mpf(a) ** 2)), "A": num(A), "B": num(90 - A)}


def right_triangle_angle_side(A, side, which):
    finite(A=A, side=side)
    if not 0 < A < 90:
        raise Refused("the acute angle must be between 0 and 90 degrees")
    if side <= 0:
        raise Refused("the side must be positive")
    t = deg(A)
    if which == "hypotenuse":
        opp, adj, hyp = side * mpmath.sin(t), side * mpmath.cos(t), mpf(side)
    elif which == "opposite":
        opp, adj, hyp = mpf(side), side / mpmath.tan(t), side / mpmath.sin(t)
    else:
        opp, adj, hyp = side * mpmath.tan(t), mpf(side), side / mpmath.cos(t)
    return {"opposite": num(opp), "adjacent": num(adj), "hypotenuse": num(hyp), "B": num(90 - mpf(A))}


def law_of_sines_aas(A, B, a):
    finite(A=A, B=B, a=a)
    if A <= 0 or B <= 0 or 180 <= mpf(A) + B:
        raise Refused("the two angles must be positive with a sum below 180 degrees")
    if a <= 0:
        raise Refused("the side must be positive")
    C = 180 - mpf(A) - B
    k = a / mpmath.sin(deg(A))
    return {"C": num(C), "b": num(k * mpmath.sin(deg(B))), "c": num(k * mpmath.sin(deg(C)))}


def law_of_sines_ssa(a, b, A):
    finite(a=a, b=b, A=A)
    if a <= 0 or b <= 0 or not 0 < A < 180:
        raise Refused("the sides must be positive and A between 0 and 180 degrees")
    s = b * mpmath.sin(deg(A)) / a
    if s > 1 + mpf("1e-12"):
        raise Refused("no triangle exists: side a is shorter than the height b*sin(A)")
    B1 = mpf(90) if s >= 1 - mpf("1e-12") else degrees(mpmath.asin(s))
    solutions = []
    for B in ([B1] if B1 == 90 else [B1, 180 - B1]):
        C = 180 - mpf(A) - B
        if C > mpf("1e-9"):
            solutions.append((B, C, a * mpmath.sin(deg(C)) / mpmath.sin(deg(A))))
    if not solutions:
        raise Refused("no triangle exists with these measurements")
    out = {"count": float(len(solutions))}
    for i, (B, C, c) in enumerate(solutions, 1):
        out.update({"B%d" % i: num(B), "C%d" % i: num(C), "c%d" % i: num(c)})
    return out


def require_triangle(**sides):
    finite(**sides)
    a, b, c = (decimal_fraction(x) for x in sides.values())
    if min(a, b, c) <= 0 or a + b <= c or a + c <= b or b + c <= a:
        raise Refused("these lengths do not form a triangle (each side must be shorter than the sum of the other two)")


def angle_opposite(x, y, z):
    """The angle opposite x in degrees, from the exact cosine of the law of cosines."""
    x, y, z = mpf(x), mpf(y), mpf(z)
    return degrees(mpmath.acos((y * y + z * z - x * x) / (2 * y * z)))


def law_of_cosines_sss(a, b, c):
    require_triangle(a=a, b=b, c=c)
    A, B = angle_opposite(a, b, c), angle_opposite(b, a, c)
    return {"A": num(A), "B": num(B), "C": num(180 - A - B)}


def law_of_cosines_sas(b, c, A):
    finite(b=b, c=c, A=A)
    if b <= 0 or c <= 0 or not 0 < A < 180:
        raise Refused("the sides must be positive and A between 0 and 180 degrees")
    a = mpmath.sqrt(mpf(b) ** 2 + mpf(c) ** 2 - 2 * mpf(b) * c * mpmath.cos(deg(A)))
    B = angle_opposite(b, a, c)
    return {"a": num(a), "B": num(B), "C": num(180 - mpf(A) - B)}


def heron_area(a, b, c):
    require_triangle(a=a, b=b, c=c)
    s = (mpf(a) + b + c) / 2
    return {"area": num(mpmath.sqrt(s * (s - a) * (s - b) * (s - c))), "s": num(s)}


def unit_circle_exact(deg):
    finite(deg=deg)
    if deg != int(deg) or (int(deg) % 30 and int(deg) % 45):
        raise Refused("exact values are given for multiples of 30 or 45 degrees (pi/6 or pi/4)")
    d = int(deg) % 360
    t = sympy.pi * d / 180
    sin, cos, tan = sympy.sin(t), sympy.cos(t), sympy.tan(t)
    ref = min(d % 180, 180 - d % 180)
    undefined = tan == sympy.zoo
    return {"sin": num(float(sin)), "cos": num(float(cos)), "tan": None if undefined else num(float(tan)),
            "sin_exact": str(sin), "cos_exact": str(cos), "tan_exact": "undefined" if undefined else str(tan),
            "reference_angle": float(ref)}


def trig_values_from_one(func, value, quadrant):
    finite(value=value)
    if func not in ("sin", "cos", "tan") or quadrant not in (1, 2, 3, 4):
        raise Refused("func is sin, cos or tan; the quadrant is 1, 2, 3 or 4")
    ss = 1 if quadrant in (1, 2) else -1
    cs = 1 if quadrant in (1, 4) else -1
    if func in ("sin", "cos") and not 0 < abs(value) < 1:
        raise Refused("a sine or cosine strictly inside a quadrant lies strictly between -1 and 1 and is not 0")
    if func == "tan" and value == 0:
        raise Refused("tan = 0 is on an axis, not inside a quadrant")
    sign = {"sin": ss, "cos": cs, "tan": ss * cs}[func]
    if (value > 0) != (sign > 0):
        word = {"sin": "sine", "cos": "cosine", "tan": "tangent"}[func]
        raise Refused("%s is %s in quadrant %d" % (word, "positive" if sign > 0 else "negative", quadrant))
    v = mpf(value)
    if func == "sin":
        s, c = v, cs * mpmath.sqrt(1 - v * v)
    elif func == "cos":
        s, c = ss * mpmath.sqrt(1 - v * v), v
    else:
        c = cs / mpmath.sqrt(1 + v * v)
        s = v * c
    return {"sin": num(s), "cos": num(c), "tan": num(s / c), "sin2": num(2 * s * c), "cos2": num(c * c - s * s)}


def trig_equation_interval(func, k, n=1, unit="degrees"):
    finite(k=k)
    if func not in ("sin", "cos", "tan") or unit not in ("degrees", "radians"):
        raise Refused("func is sin, cos or tan; unit is degrees or radians")
    if not 1 <= n <= 12:
        raise Refused("the multiple n of x must be a whole number from 1 to 12")
    k = mpf(k)
    if func == "tan":
        base = [degrees(mpmath.atan(k)), degrees(mpmath.atan(k)) + 180]
    elif abs(k) > 1:
        base = []
    elif func == "sin":
        a = degrees(mpmath.asin(k))
        base = [a, 180 - a]
    else:
        a = degrees(mpmath.acos(k))
        base = [a, -a]
    turns = []
    for u in base:
        u = u % 360
        if 360 - u < mpf("1e-9"):
            u = mpf(0)
        if all(abs(u - w) >= mpf("1e-9") for w in turns):
            turns.append(u)
    solutions = sorted((u + 360 * m) / n for u in turns for m in range(n))
    if unit == "radians":
        solutions = [mpmath.radians(x) for x in solutions]
    return {"count": float(len(solutions)), "solutions": [num(x) for x in solutions]}


def c_input(v):
    if isinstance(v, str):
        return "ArgValue::text(%s)" % c_string(v)
    if isinstance(v, float):
        return "ArgValue::number(%s)" % c_number(v)
    return "ArgValue::integer(%d)" % v


def outcome(key, inputs):
    case = (key, tuple(inputs))
    if case in NO_ANSWER:
        return '"no answer"', '""'
    try:
        result = globals()[key](**dict(inputs))
    except Refused as e:
        return c_string("refused: " + str(e)), '""'
    numbers = [x for v in result.values() for x in (v if isinstance(v, list) else [v]) if isinstance(x, float)]
    verdict = "solved" if all(math.isfinite(x) for x in numbers) and case not in WITHHELD else "withheld"
    return c_string(repr(result)), '"%s"' % verdict


def main():
    out = sys.stdout
    out.write("// Written by trigonometry_cases.py; do not edit. One row per case: key, inputs as the request\n")
    out.write("// gives them, the result dict's repr (or \"refused: \" and the refusal text, or \"no answer\"\n")
    out.write("// for an internal failure), and what the check makes of the answer: \"solved\" or \"withheld\"\n")
    out.write("// (a residual above 1e-9 or NaN). The results are the mathematics of the inputs, rounded to\n")
    out.write("// doubles, under the capabilities' rules that the generator lists.\n")
    for key, inputs in CASES:
        text, verdict = outcome(key, inputs)
        out.write('    {"%s", {%s},\n' % (key, ", ".join('{"%s", %s}' % (k, c_input(v)) for k, v in inputs)))
        out.write("     %s,\n     %s},\n" % (text, verdict))


if __name__ == "__main__":
    main()
