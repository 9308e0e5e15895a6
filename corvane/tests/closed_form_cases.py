#!/usr/bin/env python3
"""Writes closed_form_cases.inc: the closed-form capabilities answered by the solve entry.

Each answer is worked from the capability's mathematics, written out below for every key
(not read from the package's formulas), evaluated on the inputs' exact values with exact
rationals or mpmath at 300 bits, and rounded once to the nearest double. A refusal follows
the solve entry's rules in their order: missing inputs (NEEDS_INPUT, with the meanings and
example the package gives), an input that is not finite, an integer input that is not whole,
the record's conditions in stored order (each evaluated exactly with sympy; "!=" holds only
beyond 1e-12), then the outputs in order: one below the smallest normal double whose exact
size is under 1e-307 is "effectively zero", and one past the largest double is refused by
name (a rule of this engine's; the row names it).
Run: python3 closed_form_cases.py > closed_form_cases.inc
"""
import json
import math
import os
import re
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf
import sympy

from case_texts import c_string, to_double

mpmath.mp.prec = 300
NAN = math.nan
HERE = os.path.dirname(os.path.abspath(__file__))
RECORDS = {r["key"]: r for r in json.load(open(os.path.join(HERE, "..", "data", "package.json")))["procedures"]}
OUT_OF_RANGE_RULE = "rule: an output past the double range is refused by name"

SOLVED = [
    ('Solve |x - 1| > 3.', "abs_value_inequality_lower_bound", [("c", 1.0), ("d", 3.0)]),
    ('Solve |x - 2| > 3.', "abs_value_inequality_lower_bound", [("c", 2.0), ("d", 3.0)]),
    ('For which x is |x - 1| greater than 3?', "abs_value_inequality_lower_bound", [("c", 1.0), ("d", 3.0)]),
    ('For which x is |x - 2| greater than 3?', "abs_value_inequality_lower_bound", [("c", 2.0), ("d", 3.0)]),
    ('For which x is |x - 1| greater than 4?', "abs_value_inequality_lower_bound", [("c", 1.0), ("d", 4.0)]),
    ('For which x is |x - 6| greater than 2?', "abs_value_inequality_lower_bound", [("c", 6.0), ("d", 2.0)]),
    ('For which x is |x - 7| greater than 2?', "abs_value_inequality_lower_bound", [("c", 7.0), ("d", 2.0)]),
    ('For which x is |x - 6| greater than 3?', "abs_value_inequality_lower_bound", [("c", 6.0), ("d", 3.0)]),
    ('Solve |x - 4| < 1.', "abs_value_inequality_upper_bound", [("c", 4.0), ("d", 1.0)]),
    ('Solve |x - 5| < 1.', "abs_value_inequality_upper_bound", [("c", 5.0), ("d", 1.0)]),
    ('For which x is |x - 4| less than 1?', "abs_value_inequality_upper_bound", [("c", 4.0), ("d", 1.0)]),
    ('For which x is |x - 5| less than 1?', "abs_value_inequality_upper_bound", [("c", 5.0), ("d", 1.0)]),
    ('For which x is |x - 4| less than 2?', "abs_value_inequality_upper_bound", [("c", 4.0), ("d", 2.0)]),
    ('Solve |2x - 1| = 5.', "absolute_value_equation", [("a", 2.0), ("b", -1.0), ("c", 5.0)]),
    ('Solve |3x - 1| = 5.', "absolute_value_equation", [("a", 3.0), ("b", -1.0), ("c", 5.0)]),
    ('Solve |2x - 2| = 5.', "absolute_value_equation", [("a", 2.0), ("b", -2.0), ("c", 5.0)]),
    ('Solve |x + 4| = 6.', "absolute_value_equation", [("a", 1.0), ("b", 4.0), ("c", 6.0)]),
    ('Solve |x + 5| = 6.', "absolute_value_equation", [("a", 1.0), ("b", 5.0), ("c", 6.0)]),
    ('Add 3/5 and 4/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 3.0), ("num2", 4.0)]),
    ('Add 4/5 and 4/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 4.0), ("num2", 4.0)]),
    ('Add 3/5 and 5/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 3.0), ("num2", 5.0)]),
    ('Find the sum of 3/5 plus 4/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 3.0), ("num2", 4.0)]),
    ('Find the sum of 4/5 plus 4/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 4.0), ("num2", 4.0)]),
    ('Find the sum of 3/5 plus 5/5.', "add_rational_expressions_same_denom", [("den", 5.0), ("num1", 3.0), ("num2", 5.0)]),
    ('Add 1/6 and 2/6.', "add_rational_expressions_same_denom", [("den", 6.0), ("num1", 1.0), ("num2", 2.0)]),
    ('Add 2/6 and 2/6.', "add_rational_expressions_same_denom", [("den", 6.0), ("num1", 2.0), ("num2", 2.0)]),
    ('Add 1/6 and 3/6.', "add_rational_expressions_same_denom", [("den", 6.0), ("num1", 1.0), ("num2", 3.0)]),
    ('Find the 10th term of the arithmetic sequence with first term 3 and common difference 4.', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", 10.0)]),
    ('Find the 11th term of the arithmetic sequence with first term 3 and common difference 4.', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", 11.0)]),
    ('Find the 10th term of the arithmetic sequence with first term 4 and common difference 4.', "arithmetic_sequence", [("a1", 4.0), ("d", 4.0), ("n", 10.0)]),
    ('If f(0) = 1 and f(5) = 11, what is the average rate of change of f?', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 1.0), ("x_end", 5.0), ("x_start", 0.0)]),
    ('If f(1) = 1 and f(5) = 11, what is the average rate of change of f?', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 1.0), ("x_end", 5.0), ("x_start", 1.0)]),
    ('If f(0) = 2 and f(5) = 11, what is the average rate of change of f?', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 2.0), ("x_end", 5.0), ("x_start", 0.0)]),
    ('If f(0) = 1 and f(6) = 11, what is the average rate of change of f?', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 1.0), ("x_end", 6.0), ("x_start", 0.0)]),
    ('If f(0) = 1 and f(5) = 12, what is the average rate of change of f?', "average_rate_of_change_definition", [("f_x_end", 12.0), ("f_x_start", 1.0), ("x_end", 5.0), ("x_start", 0.0)]),
    ('Find the average rate of change of f from x = 0 to x = 5 when f(0) = 1 and f(5) = 11.', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 1.0), ("x_end", 5.0), ("x_start", 0.0)]),
    ('Find the average rate of change of f from x = 0 to x = 5 when f(0) = 2 and f(5) = 11.', "average_rate_of_change_definition", [("f_x_end", 11.0), ("f_x_start", 2.0), ("x_end", 5.0), ("x_start", 0.0)]),
    ('Find the average rate of change between the points (-2, 5) and (3, 0).', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 5.0), ("y2", 0.0)]),
    ('Find the average rate of change between the points (-3, 5) and (3, 0).', "average_rate_of_change_linear", [("x1", -3.0), ("x2", 3.0), ("y1", 5.0), ("y2", 0.0)]),
    ('Find the average rate of change between the points (-2, 6) and (3, 0).', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 6.0), ("y2", 0.0)]),
    ('Find the average rate of change between the points (-2, 5) and (4, 0).', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 4.0), ("y1", 5.0), ("y2", 0.0)]),
    ('Find the average rate of change between the points (-2, 5) and (3, 1).', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 5.0), ("y2", 1.0)]),
    ('What is the average rate of change from (-2, 5) to (3, 0)?', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 5.0), ("y2", 0.0)]),
    ('What is the average rate of change from (-3, 5) to (3, 0)?', "average_rate_of_change_linear", [("x1", -3.0), ("x2", 3.0), ("y1", 5.0), ("y2", 0.0)]),
    ('What is the average rate of change from (-2, 6) to (3, 0)?', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 6.0), ("y2", 0.0)]),
    ('What is the average rate of change from (-2, 5) to (4, 0)?', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 4.0), ("y1", 5.0), ("y2", 0.0)]),
    ('What is the average rate of change from (-2, 5) to (3, 1)?', "average_rate_of_change_linear", [("x1", -2.0), ("x2", 3.0), ("y1", 5.0), ("y2", 1.0)]),
    ('Expand (x + 2)(x + 3).', "binomial_product", [("a", 1.0), ("b", 2.0), ("c", 1.0), ("d", 3.0)]),
    ('Expand (x + 3)(x + 3).', "binomial_product", [("a", 1.0), ("b", 3.0), ("c", 1.0), ("d", 3.0)]),
    ('Expand (x + 2)(x + 4).', "binomial_product", [("a", 1.0), ("b", 2.0), ("c", 1.0), ("d", 4.0)]),
    ('Multiply (x + 2) by (x + 3).', "binomial_product", [("a", 1.0), ("b", 2.0), ("c", 1.0), ("d", 3.0)]),
    ('Multiply (x + 3) by (x + 3).', "binomial_product", [("a", 1.0), ("b", 3.0), ("c", 1.0), ("d", 3.0)]),
    ('Multiply (x + 2) by (x + 4).', "binomial_product", [("a", 1.0), ("b", 2.0), ("c", 1.0), ("d", 4.0)]),
    ('Multiply (2x - 1) by (3x + 4).', "binomial_product", [("a", 2.0), ("b", -1.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (3x - 1) by (3x + 4).', "binomial_product", [("a", 3.0), ("b", -1.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (2x - 2) by (3x + 4).', "binomial_product", [("a", 2.0), ("b", -2.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (2x - 1) by (4x + 4).', "binomial_product", [("a", 2.0), ("b", -1.0), ("c", 4.0), ("d", 4.0)]),
    ('Multiply (2x - 1) by (3x + 5).', "binomial_product", [("a", 2.0), ("b", -1.0), ("c", 3.0), ("d", 5.0)]),
    ('Find the centre and radius of x^2 + y^2 - 4x + 6y - 3 = 0.', "circle_from_general_form", [("dd", -4.0), ("ee", 6.0), ("ff", -3.0)]),
    ('Find the centre and radius of x^2 + y^2 - 5x + 6y - 3 = 0.', "circle_from_general_form", [("dd", -5.0), ("ee", 6.0), ("ff", -3.0)]),
    ('Find the centre and radius of x^2 + y^2 - 4x + 7y - 3 = 0.', "circle_from_general_form", [("dd", -4.0), ("ee", 7.0), ("ff", -3.0)]),
    ('Find the centre and radius of x^2 + y^2 - 4x + 6y - 4 = 0.', "circle_from_general_form", [("dd", -4.0), ("ee", 6.0), ("ff", -4.0)]),
    ('Multiply (1 + 2i)(3 + 4i).', "complex_product_modulus", [("a", 1.0), ("b", 2.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (2 + 2i)(3 + 4i).', "complex_product_modulus", [("a", 2.0), ("b", 2.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (1 + 3i)(3 + 4i).', "complex_product_modulus", [("a", 1.0), ("b", 3.0), ("c", 3.0), ("d", 4.0)]),
    ('Multiply (1 + 2i)(4 + 4i).', "complex_product_modulus", [("a", 1.0), ("b", 2.0), ("c", 4.0), ("d", 4.0)]),
    ('Multiply (1 + 2i)(3 + 5i).', "complex_product_modulus", [("a", 1.0), ("b", 2.0), ("c", 3.0), ("d", 5.0)]),
    ('If f(x) = 2x + 1 and g(x) = 3x - 4, find f(g(x)).', "compose_linear_functions", [("a", 2.0), ("b", 1.0), ("c", 3.0), ("d", -4.0)]),
    ('If f(x) = 3x + 1 and g(x) = 3x - 4, find f(g(x)).', "compose_linear_functions", [("a", 3.0), ("b", 1.0), ("c", 3.0), ("d", -4.0)]),
    ('If f(x) = 2x + 2 and g(x) = 3x - 4, find f(g(x)).', "compose_linear_functions", [("a", 2.0), ("b", 2.0), ("c", 3.0), ("d", -4.0)]),
    ('If f(x) = 2x + 1 and g(x) = 4x - 4, find f(g(x)).', "compose_linear_functions", [("a", 2.0), ("b", 1.0), ("c", 4.0), ("d", -4.0)]),
    ('If f(x) = 2x + 1 and g(x) = 3x - 5, find f(g(x)).', "compose_linear_functions", [("a", 2.0), ("b", 1.0), ("c", 3.0), ("d", -5.0)]),
    ('Find the amount after 2 years if 1000 is invested at rate 0.05 compounded 1 times a year.', "compound_interest", [("n", 1.0), ("principal", 1000.0), ("r", 0.05), ("t", 2.0)]),
    ('Find the amount after 3 years if 1000 is invested at rate 0.05 compounded 1 times a year.', "compound_interest", [("n", 1.0), ("principal", 1000.0), ("r", 0.05), ("t", 3.0)]),
    ('Find the amount after 2 years if 1001 is invested at rate 0.05 compounded 1 times a year.', "compound_interest", [("n", 1.0), ("principal", 1001.0), ("r", 0.05), ("t", 2.0)]),
    ('Find the amount after 2 years if 1000 is invested at rate 0.169 compounded 1 times a year.', "compound_interest", [("n", 1.0), ("principal", 1000.0), ("r", 0.169), ("t", 2.0)]),
    ('Find the amount after 2 years if 1000 is invested at rate 0.05 compounded 2 times a year.', "compound_interest", [("n", 2.0), ("principal", 1000.0), ("r", 0.05), ("t", 2.0)]),
    ('A line with slope 4 passes through (3, 10). What is its y-intercept?', "convert_to_slope_intercept", [("m", 4.0), ("x1", 3.0), ("y1", 10.0)]),
    ('A line with slope 5 passes through (3, 10). What is its y-intercept?', "convert_to_slope_intercept", [("m", 5.0), ("x1", 3.0), ("y1", 10.0)]),
    ('A line with slope 4 passes through (4, 10). What is its y-intercept?', "convert_to_slope_intercept", [("m", 4.0), ("x1", 4.0), ("y1", 10.0)]),
    ('A line with slope 4 passes through (3, 11). What is its y-intercept?', "convert_to_slope_intercept", [("m", 4.0), ("x1", 3.0), ("y1", 11.0)]),
    ('Find the y-intercept of the line with slope 4 through the point (3, 10).', "convert_to_slope_intercept", [("m", 4.0), ("x1", 3.0), ("y1", 10.0)]),
    ('Find the y-intercept of the line with slope 5 through the point (3, 10).', "convert_to_slope_intercept", [("m", 5.0), ("x1", 3.0), ("y1", 10.0)]),
    ('Find the y-intercept of the line with slope 4 through the point (4, 10).', "convert_to_slope_intercept", [("m", 4.0), ("x1", 4.0), ("y1", 10.0)]),
    ('Find the y-intercept of the line with slope 4 through the point (3, 11).', "convert_to_slope_intercept", [("m", 4.0), ("x1", 3.0), ("y1", 11.0)]),
    ('Find the y-intercept of the line with slope 0.5 through the point (2, 4).', "convert_to_slope_intercept", [("m", 0.5), ("x1", 2.0), ("y1", 4.0)]),
    ('Find the y-intercept of the line with slope 0.79 through the point (2, 4).', "convert_to_slope_intercept", [("m", 0.79), ("x1", 2.0), ("y1", 4.0)]),
    ('Find the y-intercept of the line with slope 0.5 through the point (3, 4).', "convert_to_slope_intercept", [("m", 0.5), ("x1", 3.0), ("y1", 4.0)]),
    ('Find the y-intercept of the line with slope 0.5 through the point (2, 5).', "convert_to_slope_intercept", [("m", 0.5), ("x1", 2.0), ("y1", 5.0)]),
    ('Find the determinant of the matrix [[2, 3], [1, 4]].', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 1.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[3, 3], [1, 4]].', "determinant_2x2_formula", [("a", 3.0), ("b", 3.0), ("c", 1.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[2, 4], [1, 4]].', "determinant_2x2_formula", [("a", 2.0), ("b", 4.0), ("c", 1.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[2, 3], [2, 4]].', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 2.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[2, 3], [1, 5]].', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 1.0), ("d", 5.0)]),
    ('What is the value of the determinant for [[2, 3], [1, 4]]?', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 1.0), ("d", 4.0)]),
    ('What is the value of the determinant for [[3, 3], [1, 4]]?', "determinant_2x2_formula", [("a", 3.0), ("b", 3.0), ("c", 1.0), ("d", 4.0)]),
    ('What is the value of the determinant for [[2, 4], [1, 4]]?', "determinant_2x2_formula", [("a", 2.0), ("b", 4.0), ("c", 1.0), ("d", 4.0)]),
    ('What is the value of the determinant for [[2, 3], [2, 4]]?', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 2.0), ("d", 4.0)]),
    ('What is the value of the determinant for [[2, 3], [1, 5]]?', "determinant_2x2_formula", [("a", 2.0), ("b", 3.0), ("c", 1.0), ("d", 5.0)]),
    ('Find the determinant of the matrix [[3, 1], [2, 4]].', "determinant_2x2_formula", [("a", 3.0), ("b", 1.0), ("c", 2.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[4, 1], [2, 4]].', "determinant_2x2_formula", [("a", 4.0), ("b", 1.0), ("c", 2.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[3, 2], [2, 4]].', "determinant_2x2_formula", [("a", 3.0), ("b", 2.0), ("c", 2.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[3, 1], [3, 4]].', "determinant_2x2_formula", [("a", 3.0), ("b", 1.0), ("c", 3.0), ("d", 4.0)]),
    ('Find the determinant of the matrix [[3, 1], [2, 5]].', "determinant_2x2_formula", [("a", 3.0), ("b", 1.0), ("c", 2.0), ("d", 5.0)]),
    ('Find the distance between (0, 0) and (3, 4).', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 0.0), ("y2", 4.0)]),
    ('Find the distance between (1, 0) and (3, 4).', "distance_between_points", [("x1", 1.0), ("x2", 3.0), ("y1", 0.0), ("y2", 4.0)]),
    ('Find the distance between (0, 1) and (3, 4).', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 1.0), ("y2", 4.0)]),
    ('Find the distance between (0, 0) and (4, 4).', "distance_between_points", [("x1", 0.0), ("x2", 4.0), ("y1", 0.0), ("y2", 4.0)]),
    ('Find the distance between (0, 0) and (3, 5).', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 0.0), ("y2", 5.0)]),
    ('How far apart are the points (0, 0) and (3, 4)?', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 0.0), ("y2", 4.0)]),
    ('How far apart are the points (1, 0) and (3, 4)?', "distance_between_points", [("x1", 1.0), ("x2", 3.0), ("y1", 0.0), ("y2", 4.0)]),
    ('How far apart are the points (0, 1) and (3, 4)?', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 1.0), ("y2", 4.0)]),
    ('How far apart are the points (0, 0) and (4, 4)?', "distance_between_points", [("x1", 0.0), ("x2", 4.0), ("y1", 0.0), ("y2", 4.0)]),
    ('How far apart are the points (0, 0) and (3, 5)?', "distance_between_points", [("x1", 0.0), ("x2", 3.0), ("y1", 0.0), ("y2", 5.0)]),
    ('Find the distance between (1, 1) and (4, 5).', "distance_between_points", [("x1", 1.0), ("x2", 4.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the distance between (2, 1) and (4, 5).', "distance_between_points", [("x1", 2.0), ("x2", 4.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the distance between (1, 2) and (4, 5).', "distance_between_points", [("x1", 1.0), ("x2", 4.0), ("y1", 2.0), ("y2", 5.0)]),
    ('Find the distance between (1, 1) and (5, 5).', "distance_between_points", [("x1", 1.0), ("x2", 5.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the distance between (1, 1) and (4, 6).', "distance_between_points", [("x1", 1.0), ("x2", 4.0), ("y1", 1.0), ("y2", 6.0)]),
    ('What is the doubling time for a growth constant of 0.5?', "doubling_time", [("k", 0.5)]),
    ('What is the doubling time for a growth constant of 0.79?', "doubling_time", [("k", 0.79)]),
    ('What is the doubling time for a growth constant of 0.1?', "doubling_time", [("k", 0.1)]),
    ('What is the doubling time for a growth constant of 0.24?', "doubling_time", [("k", 0.24)]),
    ('Solve 2^x = 8.', "exponential_equation", [("b", 2.0), ("y", 8.0)]),
    ('Solve 3^x = 8.', "exponential_equation", [("b", 3.0), ("y", 8.0)]),
    ('Solve 2^x = 32.', "exponential_equation", [("b", 2.0), ("y", 32.0)]),
    ('Solve 3^x = 32.', "exponential_equation", [("b", 3.0), ("y", 32.0)]),
    ('Factor x^2 + 5x + 6.', "factor_monic_quadratic", [("b", 5.0), ("c", 6.0)]),
    ('Factor x^2 + 6x + 6.', "factor_monic_quadratic", [("b", 6.0), ("c", 6.0)]),
    ('Factor x^2 - x - 12.', "factor_monic_quadratic", [("b", -1.0), ("c", -12.0)]),
    ('Find term 5 and the sum of the first 5 terms of the geometric sequence with first term 3 and ratio 2.', "geometric_sequence", [("g1", 3.0), ("n", 5.0), ("q", 2.0)]),
    ('Find term 5 and the sum of the first 5 terms of the geometric sequence with first term 4 and ratio 2.', "geometric_sequence", [("g1", 4.0), ("n", 5.0), ("q", 2.0)]),
    ('Find term 4 and the sum of the first 4 terms of the geometric sequence with first term 2 and ratio 3.', "geometric_sequence", [("g1", 2.0), ("n", 4.0), ("q", 3.0)]),
    ('Find term 4 and the sum of the first 4 terms of the geometric sequence with first term 3 and ratio 3.', "geometric_sequence", [("g1", 3.0), ("n", 4.0), ("q", 3.0)]),
    ('Find the equation of the line through (1, 3) and (3, 7).', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 3.0), ("y2", 7.0)]),
    ('Find the equation of the line through (2, 3) and (3, 7).', "line_through_two_points", [("x1", 2.0), ("x2", 3.0), ("y1", 3.0), ("y2", 7.0)]),
    ('Find the equation of the line through (1, 4) and (3, 7).', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 4.0), ("y2", 7.0)]),
    ('Find the equation of the line through (1, 3) and (4, 7).', "line_through_two_points", [("x1", 1.0), ("x2", 4.0), ("y1", 3.0), ("y2", 7.0)]),
    ('Find the equation of the line through (1, 3) and (3, 8).', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 3.0), ("y2", 8.0)]),
    ('What is the slope-intercept form of the line through (1, 3) and (3, 7)?', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 3.0), ("y2", 7.0)]),
    ('What is the slope-intercept form of the line through (2, 3) and (3, 7)?', "line_through_two_points", [("x1", 2.0), ("x2", 3.0), ("y1", 3.0), ("y2", 7.0)]),
    ('What is the slope-intercept form of the line through (1, 4) and (3, 7)?', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 4.0), ("y2", 7.0)]),
    ('What is the slope-intercept form of the line through (1, 3) and (4, 7)?', "line_through_two_points", [("x1", 1.0), ("x2", 4.0), ("y1", 3.0), ("y2", 7.0)]),
    ('What is the slope-intercept form of the line through (1, 3) and (3, 8)?', "line_through_two_points", [("x1", 1.0), ("x2", 3.0), ("y1", 3.0), ("y2", 8.0)]),
    ('Find the equation of the line through (0, 1) and (2, 5).', "line_through_two_points", [("x1", 0.0), ("x2", 2.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the equation of the line through (1, 1) and (2, 5).', "line_through_two_points", [("x1", 1.0), ("x2", 2.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the equation of the line through (0, 2) and (2, 5).', "line_through_two_points", [("x1", 0.0), ("x2", 2.0), ("y1", 2.0), ("y2", 5.0)]),
    ('Find the equation of the line through (0, 1) and (3, 5).', "line_through_two_points", [("x1", 0.0), ("x2", 3.0), ("y1", 1.0), ("y2", 5.0)]),
    ('Find the equation of the line through (0, 1) and (2, 6).', "line_through_two_points", [("x1", 0.0), ("x2", 2.0), ("y1", 1.0), ("y2", 6.0)]),
    ('Solve 2x - 4 = 6.', "linear_equation_root", [("a", 2.0), ("b", -4.0), ("c", 6.0)]),
    ('Solve 3x - 4 = 6.', "linear_equation_root", [("a", 3.0), ("b", -4.0), ("c", 6.0)]),
    ('Solve 2x - 5 = 6.', "linear_equation_root", [("a", 2.0), ("b", -5.0), ("c", 6.0)]),
    ('Find x if 2x - 4 = 6.', "linear_equation_root", [("a", 2.0), ("b", -4.0), ("c", 6.0)]),
    ('Find x if 3x - 4 = 6.', "linear_equation_root", [("a", 3.0), ("b", -4.0), ("c", 6.0)]),
    ('Find x if 2x - 5 = 6.', "linear_equation_root", [("a", 2.0), ("b", -5.0), ("c", 6.0)]),
    ('Solve 3x + 6 = 0.', "linear_equation_root", [("a", 3.0), ("b", 6.0), ("c", 0.0)]),
    ('Solve 4x + 6 = 0.', "linear_equation_root", [("a", 4.0), ("b", 6.0), ("c", 0.0)]),
    ('Solve 3x + 7 = 0.', "linear_equation_root", [("a", 3.0), ("b", 7.0), ("c", 0.0)]),
    ('Solve x - 4 = 10.', "linear_equation_root", [("a", 1.0), ("b", -4.0), ("c", 10.0)]),
    ('Solve x - 5 = 10.', "linear_equation_root", [("a", 1.0), ("b", -5.0), ("c", 10.0)]),
    ('Find x if 5x + 1 = 2.', "linear_equation_root", [("a", 5.0), ("b", 1.0), ("c", 2.0)]),
    ('Find x if 6x + 1 = 2.', "linear_equation_root", [("a", 6.0), ("b", 1.0), ("c", 2.0)]),
    ('Find x if 5x + 2 = 2.', "linear_equation_root", [("a", 5.0), ("b", 2.0), ("c", 2.0)]),
    ('Solve the inequality 2x + 1 < 7.', "linear_inequality", [("a", 2.0), ("b", 1.0), ("c", 7.0)]),
    ('Solve the inequality 3x + 1 < 7.', "linear_inequality", [("a", 3.0), ("b", 1.0), ("c", 7.0)]),
    ('Solve the inequality 2x + 2 < 7.', "linear_inequality", [("a", 2.0), ("b", 2.0), ("c", 7.0)]),
    ('Solve the inequality -3x + 4 < 10.', "linear_inequality", [("a", -3.0), ("b", 4.0), ("c", 10.0)]),
    ('Solve the inequality -4x + 4 < 10.', "linear_inequality", [("a", -4.0), ("b", 4.0), ("c", 10.0)]),
    ('Solve the inequality -3x + 5 < 10.', "linear_inequality", [("a", -3.0), ("b", 5.0), ("c", 10.0)]),
    ('Solve the system x + y = 10, x - y = 2.', "linear_system_2x2", [("a", 1.0), ("b", 1.0), ("c", 10.0), ("d", 1.0), ("e", -1.0), ("f", 2.0)]),
    ('Solve the system x + y = 11, x - y = 2.', "linear_system_2x2", [("a", 1.0), ("b", 1.0), ("c", 11.0), ("d", 1.0), ("e", -1.0), ("f", 2.0)]),
    ('Solve the system 2x + 3y = 12, 4x - y = 10.', "linear_system_2x2", [("a", 2.0), ("b", 3.0), ("c", 12.0), ("d", 4.0), ("e", -1.0), ("f", 10.0)]),
    ('Solve the system 3x + 3y = 12, 4x - y = 10.', "linear_system_2x2", [("a", 3.0), ("b", 3.0), ("c", 12.0), ("d", 4.0), ("e", -1.0), ("f", 10.0)]),
    ('Solve the system 2x + 4y = 12, 4x - y = 10.', "linear_system_2x2", [("a", 2.0), ("b", 4.0), ("c", 12.0), ("d", 4.0), ("e", -1.0), ("f", 10.0)]),
    ('Solve the system 2x + 3y = 13, 4x - y = 10.', "linear_system_2x2", [("a", 2.0), ("b", 3.0), ("c", 13.0), ("d", 4.0), ("e", -1.0), ("f", 10.0)]),
    ('Solve the system 2x + 3y = 12, 5x - y = 10.', "linear_system_2x2", [("a", 2.0), ("b", 3.0), ("c", 12.0), ("d", 5.0), ("e", -1.0), ("f", 10.0)]),
    ('Solve log base 2 of x = 5.', "logarithmic_equation", [("b", 2.0), ("c", 5.0)]),
    ('Solve log base 3 of x = 5.', "logarithmic_equation", [("b", 3.0), ("c", 5.0)]),
    ('Solve log base 3 of x = 4.', "logarithmic_equation", [("b", 3.0), ("c", 4.0)]),
    ('Solve log base 4 of x = 4.', "logarithmic_equation", [("b", 4.0), ("c", 4.0)]),
    ('Find the inverse of the matrix [[2, 1], [5, 3]].', "matrix_2x2_inverse", [("a", 2.0), ("b", 1.0), ("c", 5.0), ("d", 3.0)]),
    ('Find the inverse of the matrix [[3, 1], [5, 3]].', "matrix_2x2_inverse", [("a", 3.0), ("b", 1.0), ("c", 5.0), ("d", 3.0)]),
    ('Find the inverse of the matrix [[2, 2], [5, 3]].', "matrix_2x2_inverse", [("a", 2.0), ("b", 2.0), ("c", 5.0), ("d", 3.0)]),
    ('Find the inverse of the matrix [[2, 1], [7, 3]].', "matrix_2x2_inverse", [("a", 2.0), ("b", 1.0), ("c", 7.0), ("d", 3.0)]),
    ('Find the inverse of the matrix [[2, 1], [5, 4]].', "matrix_2x2_inverse", [("a", 2.0), ("b", 1.0), ("c", 5.0), ("d", 4.0)]),
    ('Calculate 2 times the matrix [[1, 3], [-4, 5]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('Calculate 3 times the matrix [[1, 3], [-4, 5]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 3.0)]),
    ('Calculate 2 times the matrix [[2, 3], [-4, 5]].', "matrix_scalar_multiple_definition", [("a11", 2.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('Calculate 2 times the matrix [[1, 4], [-4, 5]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 4.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('Calculate 2 times the matrix [[1, 3], [-5, 5]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -5.0), ("a22", 5.0), ("s", 2.0)]),
    ('Calculate 2 times the matrix [[1, 3], [-4, 6]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 6.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[1, 3], [-4, 5]] is multiplied by 2?', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[2, 3], [-4, 5]] is multiplied by 2?', "matrix_scalar_multiple_definition", [("a11", 2.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[1, 4], [-4, 5]] is multiplied by 2?', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 4.0), ("a21", -4.0), ("a22", 5.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[1, 3], [-5, 5]] is multiplied by 2?', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -5.0), ("a22", 5.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[1, 3], [-4, 6]] is multiplied by 2?', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 6.0), ("s", 2.0)]),
    ('What is the resulting matrix when [[1, 3], [-4, 5]] is multiplied by 3?', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", -4.0), ("a22", 5.0), ("s", 3.0)]),
    ('Calculate 3 times the matrix [[1, 2], [3, 4]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 2.0), ("a21", 3.0), ("a22", 4.0), ("s", 3.0)]),
    ('Calculate 4 times the matrix [[1, 2], [3, 4]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 2.0), ("a21", 3.0), ("a22", 4.0), ("s", 4.0)]),
    ('Calculate 3 times the matrix [[2, 2], [3, 4]].', "matrix_scalar_multiple_definition", [("a11", 2.0), ("a12", 2.0), ("a21", 3.0), ("a22", 4.0), ("s", 3.0)]),
    ('Calculate 3 times the matrix [[1, 3], [3, 4]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 3.0), ("a21", 3.0), ("a22", 4.0), ("s", 3.0)]),
    ('Calculate 3 times the matrix [[1, 2], [4, 4]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 2.0), ("a21", 4.0), ("a22", 4.0), ("s", 3.0)]),
    ('Calculate 3 times the matrix [[1, 2], [3, 5]].', "matrix_scalar_multiple_definition", [("a11", 1.0), ("a12", 2.0), ("a21", 3.0), ("a22", 5.0), ("s", 3.0)]),
    ('Find the midpoint of the segment from (-4, 2) to (0, 6).', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 2.0), ("y2", 6.0)]),
    ('Find the midpoint of the segment from (-5, 2) to (0, 6).', "midpoint_of_segment", [("x1", -5.0), ("x2", 0.0), ("y1", 2.0), ("y2", 6.0)]),
    ('Find the midpoint of the segment from (-4, 3) to (0, 6).', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 3.0), ("y2", 6.0)]),
    ('Find the midpoint of the segment from (-4, 2) to (1, 6).', "midpoint_of_segment", [("x1", -4.0), ("x2", 1.0), ("y1", 2.0), ("y2", 6.0)]),
    ('Find the midpoint of the segment from (-4, 2) to (0, 7).', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 2.0), ("y2", 7.0)]),
    ('What is the midpoint of the line segment joining (-4, 2) and (0, 6)?', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 2.0), ("y2", 6.0)]),
    ('What is the midpoint of the line segment joining (-5, 2) and (0, 6)?', "midpoint_of_segment", [("x1", -5.0), ("x2", 0.0), ("y1", 2.0), ("y2", 6.0)]),
    ('What is the midpoint of the line segment joining (-4, 3) and (0, 6)?', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 3.0), ("y2", 6.0)]),
    ('What is the midpoint of the line segment joining (-4, 2) and (1, 6)?', "midpoint_of_segment", [("x1", -4.0), ("x2", 1.0), ("y1", 2.0), ("y2", 6.0)]),
    ('What is the midpoint of the line segment joining (-4, 2) and (0, 7)?', "midpoint_of_segment", [("x1", -4.0), ("x2", 0.0), ("y1", 2.0), ("y2", 7.0)]),
    ('What is the midpoint of the line segment joining (1, 1) and (5, 3)?', "midpoint_of_segment", [("x1", 1.0), ("x2", 5.0), ("y1", 1.0), ("y2", 3.0)]),
    ('What is the midpoint of the line segment joining (2, 1) and (5, 3)?', "midpoint_of_segment", [("x1", 2.0), ("x2", 5.0), ("y1", 1.0), ("y2", 3.0)]),
    ('What is the midpoint of the line segment joining (1, 2) and (5, 3)?', "midpoint_of_segment", [("x1", 1.0), ("x2", 5.0), ("y1", 2.0), ("y2", 3.0)]),
    ('What is the midpoint of the line segment joining (1, 1) and (6, 3)?', "midpoint_of_segment", [("x1", 1.0), ("x2", 6.0), ("y1", 1.0), ("y2", 3.0)]),
    ('What is the midpoint of the line segment joining (1, 1) and (5, 4)?', "midpoint_of_segment", [("x1", 1.0), ("x2", 5.0), ("y1", 1.0), ("y2", 4.0)]),
    ('Multiply 2/3 by 4/5.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 2.0), ("num2", 4.0)]),
    ('Multiply 3/3 by 4/5.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 3.0), ("num2", 4.0)]),
    ('Multiply 2/4 by 4/5.', "multiply_rational_expressions", [("den1", 4.0), ("den2", 5.0), ("num1", 2.0), ("num2", 4.0)]),
    ('Multiply 2/3 by 5/5.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 2.0), ("num2", 5.0)]),
    ('What is the product of the rational expressions 2/3 and 4/5?', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 2.0), ("num2", 4.0)]),
    ('What is the product of the rational expressions 3/3 and 4/5?', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 3.0), ("num2", 4.0)]),
    ('What is the product of the rational expressions 2/4 and 4/5?', "multiply_rational_expressions", [("den1", 4.0), ("den2", 5.0), ("num1", 2.0), ("num2", 4.0)]),
    ('What is the product of the rational expressions 2/3 and 5/5?', "multiply_rational_expressions", [("den1", 3.0), ("den2", 5.0), ("num1", 2.0), ("num2", 5.0)]),
    ('What is the product of the rational expressions 2/3 and 4/6?', "multiply_rational_expressions", [("den1", 3.0), ("den2", 6.0), ("num1", 2.0), ("num2", 4.0)]),
    ('Multiply 2/3 by 5/7.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 7.0), ("num1", 2.0), ("num2", 5.0)]),
    ('Multiply 3/3 by 5/7.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 7.0), ("num1", 3.0), ("num2", 5.0)]),
    ('Multiply 2/4 by 5/7.', "multiply_rational_expressions", [("den1", 4.0), ("den2", 7.0), ("num1", 2.0), ("num2", 5.0)]),
    ('Multiply 2/3 by 6/7.', "multiply_rational_expressions", [("den1", 3.0), ("den2", 7.0), ("num1", 2.0), ("num2", 6.0)]),
    ('What is the perimeter of a rectangle with width 6 and height 2?', "perimeter_of_rectangle", [("h", 2.0), ("w", 6.0)]),
    ('What is the perimeter of a rectangle with width 7 and height 2?', "perimeter_of_rectangle", [("h", 2.0), ("w", 7.0)]),
    ('What is the perimeter of a rectangle with width 6 and height 3?', "perimeter_of_rectangle", [("h", 3.0), ("w", 6.0)]),
    ('Find the perimeter of a rectangle of width 6 and height 2.', "perimeter_of_rectangle", [("h", 2.0), ("w", 6.0)]),
    ('Find the perimeter of a rectangle of width 7 and height 2.', "perimeter_of_rectangle", [("h", 2.0), ("w", 7.0)]),
    ('Find the perimeter of a rectangle of width 0 and height 3.', "perimeter_of_rectangle", [("h", 3.0), ("w", 0.0)]),
    ('Find the perimeter of a rectangle of width 1 and height 3.', "perimeter_of_rectangle", [("h", 3.0), ("w", 1.0)]),
    ('A line has slope 5. What is the slope of a line perpendicular to it?', "perpendicular_lines_slope_product", [("m", 5.0)]),
    ('Find the slope of a line perpendicular to a line with slope 5.', "perpendicular_lines_slope_product", [("m", 5.0)]),
    ('Find the asymptotes of f(x) = (2x + 1)/(x - 3).', "rational_function_asymptotes", [("a", 2.0), ("b", 1.0), ("c", 1.0), ("d", -3.0)]),
    ('Find the asymptotes of f(x) = (3x + 1)/(x - 3).', "rational_function_asymptotes", [("a", 3.0), ("b", 1.0), ("c", 1.0), ("d", -3.0)]),
    ('Find the asymptotes of f(x) = (2x + 2)/(x - 3).', "rational_function_asymptotes", [("a", 2.0), ("b", 2.0), ("c", 1.0), ("d", -3.0)]),
    ('Find the asymptotes of f(x) = (2x + 1)/(x - 4).', "rational_function_asymptotes", [("a", 2.0), ("b", 1.0), ("c", 1.0), ("d", -4.0)]),
    ('Write x^2 - 6x + 5 in vertex form.', "vertex_form", [("a", 1.0), ("b", -6.0), ("c", 5.0)]),
    ('Write x^2 - 7x + 5 in vertex form.', "vertex_form", [("a", 1.0), ("b", -7.0), ("c", 5.0)]),
    ('Write x^2 - 6x + 6 in vertex form.', "vertex_form", [("a", 1.0), ("b", -6.0), ("c", 6.0)]),
    ('Find the vertex of y = x^2 - 6x + 5.', "vertex_form", [("a", 1.0), ("b", -6.0), ("c", 5.0)]),
    ('Find the vertex of y = x^2 - 7x + 5.', "vertex_form", [("a", 1.0), ("b", -7.0), ("c", 5.0)]),
    ('Write 2x^2 + 8x + 1 in vertex form.', "vertex_form", [("a", 2.0), ("b", 8.0), ("c", 1.0)]),
    ('Write 3x^2 + 8x + 1 in vertex form.', "vertex_form", [("a", 3.0), ("b", 8.0), ("c", 1.0)]),
    ('Write 2x^2 + 9x + 1 in vertex form.', "vertex_form", [("a", 2.0), ("b", 9.0), ("c", 1.0)]),
    ('Write 2x^2 + 8x + 2 in vertex form.', "vertex_form", [("a", 2.0), ("b", 8.0), ("c", 2.0)]),
    ('d = 0 is accepted: both limits equal c', "abs_value_inequality_lower_bound", [("c", 2.0), ("d", 0.0)]),
    ('n = 1: the first term is the whole sum', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", 1.0)]),
    ('t = 0: the amount equals the principal', "compound_interest", [("principal", 1000.0), ("r", 0.05), ("n", 1.0), ("t", 0.0)]),
    ('a negative rate above -n', "compound_interest", [("principal", 2500.0), ("r", -0.5), ("n", 4.0), ("t", 1.5)]),
    ('the worked example', "logarithmic_equation", [("b", 2.0), ("c", 5.0)]),
    ('a tiny but normal solution stands', "logarithmic_equation", [("b", 10.0), ("c", -307.5)]),
    ('a base just outside the 1e-12 band around 1', "exponential_equation", [("b", 1.00000000001), ("y", 5.0)]),
    ('a coefficient just outside the 1e-12 band around 0', "linear_equation_root", [("a", 1e-11), ("b", 1.0), ("c", 2.0)]),
    ('a negative ratio with a whole n stays real', "geometric_sequence", [("g1", 3.0), ("q", -2.0), ("n", 5.0)]),
    ('a fractional ratio', "geometric_sequence", [("g1", -1.5), ("q", 0.75), ("n", 7.0)]),
    ('any finite entries; a zero entry times a negative scalar is 0, not -0', "matrix_scalar_multiple_definition", [("s", -0.5), ("a11", 1e+300), ("a12", -3.25), ("a21", 0.0), ("a22", 7e-300)]),
    ('mixed magnitudes', "distance_between_points", [("x1", -3.5), ("y1", 0.001), ("x2", 1e+154), ("y2", -2.0)]),
    ('fractional entries', "determinant_2x2_formula", [("a", 0.5), ("b", -0.25), ("c", 3.5), ("d", 0.001)]),
    ('fractional slope and point', "convert_to_slope_intercept", [("m", -0.1), ("x1", 0.3), ("y1", 1e-17)]),
    ('fractional and large coefficients', "compose_linear_functions", [("a", 1.5), ("b", -2.25), ("c", -4.0), ("d", 10000000000.0)]),
    ('large parts', "complex_product_modulus", [("a", -1.5), ("b", 0.25), ("c", 3e+100), ("d", -2e+100)]),
    ('fractional coefficients', "binomial_product", [("a", -0.5), ("b", 100000.0), ("c", 3.75), ("d", -2.0)]),
    ('a negative fractional slope', "perpendicular_lines_slope_product", [("m", -0.4)]),
    ('a fractional growth constant', "doubling_time", [("k", 0.0693)]),
    ('a negative leading coefficient', "vertex_form", [("a", -0.5), ("b", 3.0), ("c", -1.25)]),
    ('a circle through the origin', "circle_from_general_form", [("dd", -6.0), ("ee", 8.0), ("ff", 0.0)]),
    ("#", 'Steps past the double range (x1 + x2, a^2) with answers that fit: computed and judged'),
    ("#", 'with the exponents apart.'),
    ('huge coordinates: the sum of the ends overflows', "midpoint_of_segment", [("x1", 1e+308), ("y1", -2.5), ("x2", 1e+308), ("y2", 0.1)]),
    ('a slope whose square overflows', "linear_inequality", [("a", 1e+200), ("b", 1.0), ("c", 7.0)]),
]
REFUSED = [
    ('a singular matrix (6 = 2 * 3)', "matrix_2x2_inverse", [("a", 2.0), ("b", 1.0), ("c", 6.0), ("d", 3.0)]),
    ('a = 1e-13 counts as zero', "linear_equation_root", [("a", 1e-13), ("b", 1.0), ("c", 2.0)]),
    ('a NaN coefficient is refused by name', "linear_equation_root", [("a", NAN), ("b", 1.0), ("c", 2.0)]),
    ('a negative bound', "abs_value_inequality_upper_bound", [("c", 4.0), ("d", -1.0)]),
    ('a negative bound', "abs_value_inequality_lower_bound", [("c", 4.0), ("d", -1e-300)]),
    ('a negative right-hand side', "absolute_value_equation", [("a", 2.0), ("b", -1.0), ("c", -5.0)]),
    ('a zero coefficient is tested first', "absolute_value_equation", [("a", 0.0), ("b", -1.0), ("c", -5.0)]),
    ('a zero denominator', "add_rational_expressions_same_denom", [("num1", 3.0), ("num2", 4.0), ("den", 0.0)]),
    ('n = 0', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", 0.0)]),
    ('a fractional n is refused before the conditions', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", -0.5)]),
    ('a NaN n is refused by name', "arithmetic_sequence", [("a1", 3.0), ("d", 4.0), ("n", NAN)]),
    ('equal inputs', "average_rate_of_change_definition", [("x_start", 0.5), ("f_x_start", 1.0), ("x_end", 0.5), ("f_x_end", 2.0)]),
    ('a point circle', "circle_from_general_form", [("dd", -4.0), ("ee", 6.0), ("ff", 13.0)]),
    ('r = -1 with n = 1', "compound_interest", [("principal", 1000.0), ("r", -1.0), ("n", 1.0), ("t", 2.0)]),
    ('r below -1 though 1 + r/n is positive', "compound_interest", [("principal", 1000.0), ("r", -1.5), ("n", 2.0), ("t", 2.0)]),
    ('a zero principal', "compound_interest", [("principal", 0.0), ("r", 0.05), ("n", 1.0), ("t", 2.0)]),
    ('no compounding periods', "compound_interest", [("principal", 1000.0), ("r", 0.05), ("n", 0.0), ("t", 2.0)]),
    ('a negative time', "compound_interest", [("principal", 1000.0), ("r", 0.05), ("n", 1.0), ("t", -1.0)]),
    ('a fractional number of periods', "compound_interest", [("principal", 1000.0), ("r", 0.05), ("n", 2.5), ("t", 2.0)]),
    ('no growth', "doubling_time", [("k", 0.0)]),
    ('decay', "doubling_time", [("k", -0.5)]),
    ('b = 1 + 1e-13 counts as 1', "exponential_equation", [("b", 1.0000000000001), ("y", 5.0)]),
    ('a negative base', "exponential_equation", [("b", -2.0), ("y", 8.0)]),
    ('a zero power', "exponential_equation", [("b", 2.0), ("y", 0.0)]),
    ('ratio 1', "geometric_sequence", [("g1", 3.0), ("q", 1.0), ("n", 5.0)]),
    ('n = 0', "geometric_sequence", [("g1", 3.0), ("q", 2.0), ("n", 0.0)]),
    ('a fractional n', "geometric_sequence", [("g1", 3.0), ("q", 2.0), ("n", 1.5)]),
    ('the same x twice', "line_through_two_points", [("x1", 2.0), ("y1", 1.0), ("x2", 2.0), ("y2", 1.0)]),
    ('a = 0', "linear_inequality", [("a", 0.0), ("b", 1.0), ("c", 7.0)]),
    ('b = -2', "logarithmic_equation", [("b", -2.0), ("c", 5.0)]),
    ('b = 1 is tested after b > 0', "logarithmic_equation", [("b", 1.0), ("c", 5.0)]),
    ('a solution below the double range', "logarithmic_equation", [("b", 10.0), ("c", -400.0)]),
    ('a subnormal solution', "logarithmic_equation", [("b", 10.0), ("c", -310.0)]),
    ('a solution above the double range', "logarithmic_equation", [("b", 10.0), ("c", 400.0)]),
    ('a zero denominator', "multiply_rational_expressions", [("num1", 2.0), ("den1", 3.0), ("num2", 4.0), ("den2", 0.0)]),
    ('both denominators zero: the first is named', "multiply_rational_expressions", [("num1", 2.0), ("den1", 0.0), ("num2", 4.0), ("den2", 0.0)]),
    ('a negative width', "perimeter_of_rectangle", [("w", -1.0), ("h", 2.0)]),
    ('a negative height', "perimeter_of_rectangle", [("w", 6.0), ("h", -0.5)]),
    ('c = 0', "rational_function_asymptotes", [("a", 2.0), ("b", 1.0), ("c", 0.0), ("d", 3.0)]),
    ('a = 0', "vertex_form", [("a", 0.0), ("b", -6.0), ("c", 5.0)]),
    ('a product beyond the double range', "matrix_scalar_multiple_definition", [("s", 1e+200), ("a11", 1e+200), ("a12", 1.0), ("a21", 1.0), ("a22", 1.0)]),
    ('a NaN entry is refused by name', "determinant_2x2_formula", [("a", NAN), ("b", 1.0), ("c", 1.0), ("d", 1.0)]),
    ('a determinant below the double range', "determinant_2x2_formula", [("a", 2.409919865102884e-181), ("b", 1.1830521861667747e-271), ("c", 1.1830521861667747e-271), ("d", 2.409919865102884e-181)]),
    ('one input missing', "abs_value_inequality_lower_bound", [("c", 1.0)]),
    ('no inputs', "abs_value_inequality_lower_bound", []),
    ('several missing, listed in input order', "linear_system_2x2", [("e", 1.0), ("c", 2.0), ("a", 3.0)]),
    ('missing inputs are reported before a fractional n', "arithmetic_sequence", [("n", 2.5)]),
]
DOCUMENTED_REFUSALS = [
    ('Solve |x - 2| < 0.', "abs_value_inequality_upper_bound", [("c", 2.0), ("d", 0.0)]),
    ('Use the arithmetic sequence with a1 = 1, d = 2, n = 2.5.', "arithmetic_sequence", [("a1", 1.0), ("d", 2.0), ("n", 2.5)]),
    ('If f(2) = 7 and f(2) = 9, what is the average rate of change of f?', "average_rate_of_change_definition", [("x_start", 2.0), ("f_x_start", 7.0), ("x_end", 2.0), ("f_x_end", 9.0)]),
    ('What is the average rate of change from (1, 2) to (1, 8)?', "average_rate_of_change_linear", [("x1", 1.0), ("y1", 2.0), ("x2", 1.0), ("y2", 8.0)]),
    ('Find the centre and radius of x^2 + y^2 + 2x + 2y + 5 = 0.', "circle_from_general_form", [("dd", 2.0), ("ee", 2.0), ("ff", 5.0)]),
    ('Solve 1^x = 5.', "exponential_equation", [("b", 1.0), ("y", 5.0)]),
    ('Factor x^2 + 2x + 5.', "factor_monic_quadratic", [("b", 2.0), ("c", 5.0)]),
    ('Find the equation of the line through (3, 1) and (3, 4).', "line_through_two_points", [("x1", 3.0), ("y1", 1.0), ("x2", 3.0), ("y2", 4.0)]),
    ('Solve the linear equation with a = 0, b = 1, c = 2.', "linear_equation_root", [("a", 0.0), ("b", 1.0), ("c", 2.0)]),
    ('Solve the linear equation with a = 4, b = 1.', "linear_equation_root", [("a", 4.0), ("b", 1.0)]),
    ('Solve the system x + 2y = 3, 2x + 4y = 6.', "linear_system_2x2", [("a", 1.0), ("b", 2.0), ("c", 3.0), ("d", 2.0), ("e", 4.0), ("f", 6.0)]),
    ('Solve log base 1 of x = 2.', "logarithmic_equation", [("b", 1.0), ("c", 2.0)]),
    ('Find the inverse of the matrix [[1, 2], [2, 4]].', "matrix_2x2_inverse", [("a", 1.0), ("b", 2.0), ("c", 2.0), ("d", 4.0)]),
    ('A line has slope 0. What is the slope of a line perpendicular to it?', "perpendicular_lines_slope_product", [("m", 0.0)]),
    ('Find the asymptotes of f(x) = (2x + 4)/(x + 2).', "rational_function_asymptotes", [("a", 2.0), ("b", 4.0), ("c", 1.0), ("d", 2.0)]),
]


def sqrt(x):
    return mpmath.sqrt(mpf(x.numerator) / x.denominator if isinstance(x, Fraction) else x)


def ln(x):
    return mpmath.log(mpf(x.numerator) / x.denominator if isinstance(x, Fraction) else x)


def power(base, e):
    """base ** e for a rational base and a rational exponent, exactly when e is whole."""
    if e.denominator == 1 and abs(e.numerator) < 100000:
        return base ** int(e)
    return mpmath.power(mpf(base.numerator) / base.denominator, mpf(e.numerator) / e.denominator)


# The mathematics of each key: inputs as exact rationals, outputs in the record's order.
FORMULAS = {
    "abs_value_inequality_lower_bound": lambda c, d: [("left_limit", c - d), ("right_limit", c + d)],
    "abs_value_inequality_upper_bound": lambda c, d: [("lower", c - d), ("upper", c + d)],
    # |a x + b| = c: a x + b = c or a x + b = -c
    "absolute_value_equation": lambda a, b, c: [("x1", (c - b) / a), ("x2", (-c - b) / a)],
    "add_rational_expressions_same_denom": lambda num1, num2, den: [("sum_num", num1 + num2), ("sum_den", den)],
    "arithmetic_sequence": lambda a1, d, n: [("an", a1 + (n - 1) * d), ("sn", n * (2 * a1 + (n - 1) * d) / 2)],
    "average_rate_of_change_definition": lambda x_start, f_x_start, x_end, f_x_end: [
        ("arc", (f_x_end - f_x_start) / (x_end - x_start))],
    "average_rate_of_change_linear": lambda x1, y1, x2, y2: [("m", (y2 - y1) / (x2 - x1))],
    # (a x + b)(c x + d)
    "binomial_product": lambda a, b, c, d: [("p2", a * c), ("p1", a * d + b * c), ("p0", b * d)],
    # x^2 + y^2 + dd x + ee y + ff = 0
    "circle_from_general_form": lambda dd, ee, ff: [("h", -dd / 2), ("k", -ee / 2),
                                                    ("rad", sqrt(dd * dd / 4 + ee * ee / 4 - ff))],
    "complex_product_modulus": lambda a, b, c, d: [("re", a * c - b * d), ("im", a * d + b * c),
                                                   ("modulus", sqrt((a * a + b * b) * (c * c + d * d)))],
    # f(x) = a x + b, g(x) = c x + d: f(g(x)) = a c x + a d + b
    "compose_linear_functions": lambda a, b, c, d: [("m", a * c), ("k", a * d + b)],
    "compound_interest": lambda principal, r, n, t: [("amount", exact(principal) * exact(power(1 + r / n, n * t)))],
    "convert_to_slope_intercept": lambda m, x1, y1: [("b", y1 - m * x1)],
    "determinant_2x2_formula": lambda a, b, c, d: [("det", a * d - b * c)],
    "distance_between_points": lambda x1, y1, x2, y2: [("dist", sqrt((x2 - x1) ** 2 + (y2 - y1) ** 2))],
    "doubling_time": lambda k: [("td", mpmath.log(2) / mpf(k.numerator) * k.denominator)],
    "exponential_equation": lambda b, y: [("x", ln(y) / ln(b))],
    # x^2 + b x + c = (x + p)(x + q), p the larger: b = -1, c = -12 gives p = 3, q = -4
    "factor_monic_quadratic": lambda b, c: [("p", (exact(b) + sqrt(b * b - 4 * c)) / 2),
                                            ("q", (exact(b) - sqrt(b * b - 4 * c)) / 2)],
    "geometric_sequence": lambda g1, q, n: [("gn", g1 * power(q, n - 1)), ("sn", g1 * (1 - power(q, n)) / (1 - q))],  # n whole
    "line_through_two_points": lambda x1, y1, x2, y2: [("m", (y2 - y1) / (x2 - x1)),
                                                       ("k", (y1 * x2 - y2 * x1) / (x2 - x1))],
    # a x + b = c
    "linear_equation_root": lambda a, b, c: [("x", (c - b) / a)],
    # a x + b < c: x < x0 when a > 0, x > x0 when a < 0; s is the sign of a
    "linear_inequality": lambda a, b, c: [("x0", (c - b) / a), ("s", Fraction(1 if a > 0 else -1))],
    # a x + b y = c, d x + e y = f
    "linear_system_2x2": lambda a, b, c, d, e, f: [("x", (c * e - b * f) / (a * e - b * d)),
                                                   ("y", (a * f - c * d) / (a * e - b * d))],
    "logarithmic_equation": lambda b, c: [("x", power(b, c))],
    "matrix_2x2_inverse": lambda a, b, c, d: [("det", a * d - b * c), ("i11", d / (a * d - b * c)),
                                              ("i12", -b / (a * d - b * c)), ("i21", -c / (a * d - b * c)),
                                              ("i22", a / (a * d - b * c))],
    "matrix_scalar_multiple_definition": lambda s, a11, a12, a21, a22: [("b11", s * a11), ("b12", s * a12),
                                                                        ("b21", s * a21), ("b22", s * a22)],
    "midpoint_of_segment": lambda x1, y1, x2, y2: [("mx", (x1 + x2) / 2), ("my", (y1 + y2) / 2)],
    "multiply_rational_expressions": lambda num1, den1, num2, den2: [("prod_num", num1 * num2),
                                                                     ("prod_den", den1 * den2)],
    "perimeter_of_rectangle": lambda w, h: [("p", 2 * (w + h))],
    "perpendicular_lines_slope_product": lambda m: [("m_perp", -1 / m)],
    # (a x + b) / (c x + d)
    "rational_function_asymptotes": lambda a, b, c, d: [("va", -d / c), ("ha", a / c)],
    # a x^2 + b x + c = a (x - h)^2 + k
    "vertex_form": lambda a, b, c: [("h", -b / (2 * a)), ("k", c - b * b / (4 * a))],
}


class Refusal(Exception):
    def __init__(self, outcome, message, note=""):
        super().__init__(message)
        self.outcome, self.message, self.note = outcome, message, note


def exact(v):
    return mpf(v.numerator) / v.denominator if isinstance(v, Fraction) else mpf(v)


def condition_holds(text, values):
    lhs, op, rhs = re.split(r"\s*(>=|<=|!=|>|<)\s*", text)
    exact_values = {k: sympy.Rational(v.numerator, v.denominator) for k, v in values.items()}
    d = sympy.sympify(lhs, locals=exact_values) - sympy.sympify(rhs, locals=exact_values)
    d = Fraction(int(d.p), int(d.q))
    return {">": d > 0, ">=": d >= 0, "<": d < 0, "<=": d <= 0, "!=": abs(d) > Fraction(1, 10 ** 12)}[op]


def answer(key, inputs):
    """The outputs as doubles, or a Refusal."""
    record = RECORDS[key]
    name = record["name"]
    given = dict(inputs)
    missing = [i for i in record["inputs"] if i["required"] and i["symbol"] not in given]
    if missing:
        raise Refusal("NEEDS_INPUT", "%s needs %s (%s). Example: %s." % (
            key, ", ".join(i["symbol"] for i in missing), "; ".join(i["meaning"] for i in missing),
            record["structured_example"]))
    for i in record["inputs"]:
        if not math.isfinite(given[i["symbol"]]):
            raise Refusal("INVALID_INPUT", "%s: %s must be a finite number." % (name, i["symbol"]))
    for i in record["inputs"]:
        if i["kind"] == "integer" and given[i["symbol"]] != int(given[i["symbol"]]):
            raise Refusal("INVALID_INPUT", "%s: %s must be a whole number." % (name, i["symbol"]))
    values = {k: Fraction(v) for k, v in given.items()}
    for c in record["conditions"]:
        if not condition_holds(c["text"], values):
            raise Refusal("INVALID_INPUT", "%s: the condition %s does not hold for these inputs." % (name, c["text"]))
    outputs = []
    for symbol, v in FORMULAS[key](**values):
        v = exact(v)
        if abs(v) > mpf(sys.float_info.max):
            raise Refusal("INVALID_INPUT", "%s: with these inputs, %s cannot be computed within the range of numbers "
                          "this program can represent (about 1.8e308)." % (name, symbol), OUT_OF_RANGE_RULE)
        if v != 0 and abs(v) < mpf(sys.float_info.min) and mpmath.log10(abs(v)) < -307:
            raise Refusal("INVALID_INPUT", "%s: with these inputs, %s comes out at about 1e%d, smaller than the smallest "
                          "number this program can represent (about 1e-308): it is effectively zero."
                          % (name, symbol, int(mpmath.floor(mpmath.log10(abs(v))))))
        d = to_double(v)
        outputs.append((symbol, 0.0 if d == 0 else d))
    return outputs


def c_double(x):
    return "kNaN" if math.isnan(x) else repr(x)


def c_inputs(inputs):
    return "{%s}" % ", ".join('{"%s", %s}' % (k, c_double(v)) for k, v in inputs)


def main():
    out = sys.stdout
    out.write("// Written by closed_form_cases.py; do not edit. The closed-form capabilities of the built-in\n")
    out.write("// model, answered by the solve entry: every output the mathematics of its inputs (exact\n")
    out.write("// rationals or mpmath at 300 bits) rounded to the nearest double; every refusal the solve\n")
    out.write("// entry's, in its order. A row that follows a rule of this engine's names it.\n\n")
    out.write("// Every documented question and each of its variants, then further inputs worth covering.\n")
    out.write("const ClosedSolvedCase kClosedSolvedCases[] = {\n")
    for case in SOLVED:
        if case[0] == "#":
            out.write("    // %s\n" % case[1])
            continue
        label, key, inputs = case
        outputs = answer(key, inputs)
        out.write("    {%s, \"%s\",\n     %s,\n     %s},\n" % (c_string(label), key, c_inputs(inputs), c_inputs(outputs)))
    out.write("};\n")
    for title, name, cases in (
            ("Inputs that are refused, or that cannot be answered, with the outcome and its message.",
             "kClosedRefusalCases", REFUSED),
            ("The documented questions that are not answered, with the inputs their texts state.",
             "kClosedDocumentedRefusals", DOCUMENTED_REFUSALS)):
        out.write("\n// %s\nconst ClosedRefusalCase %s[] = {\n" % (title, name))
        for label, key, inputs in cases:
            try:
                answer(key, inputs)
                raise SystemExit("%s / %s is answered" % (key, label))
            except Refusal as r:
                note = "  // " + r.note if r.note else ""
                out.write("    {%s, \"%s\", %s,\n     \"%s\", %s},%s\n" % (c_string(label), key, c_inputs(inputs),
                                                                         r.outcome, c_string(r.message), note))
        out.write("};\n")


if __name__ == "__main__":
    main()
