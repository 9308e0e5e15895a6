"""Plain questions in fresh wordings for every capability: no word changes a value, so the stated
numbers are the intended inputs. Sentence shapes vary more than in the first plain family: settings
with nouns ("A farmer's field ..."), statements followed by a question, requests, short notes.
Each entry: fn(v, r) -> text, or (fn, opts) with the opts of gen.expectations. Every third form of a
list is kept for the held-out set."""
from fractions import Fraction as F

import caps
from caps import lin, poly, mtx, vec, eq_axby, circ, ell, hyp, par, shift
from common import fnum, ffrac, pt, cx, ordinal, words

N = fnum


def ch(r, *xs):
    return r.choice(xs)


def rel_w(rel, r):
    return r.choice(caps.REL_WORDS[rel])


def _logname(v):
    return "ln" if v["b"] is None else "log" if v["b"] == 10 else f"log_{N(v['b'])}"


def swap_legs(v):
    return [("right_triangle_legs", {"a": v["b"], "b": v["a"]}, "c")]


PLAIN = {
    "abs_linear_inequality": [
        lambda v, r: f"I need every x that makes |{lin(v['a'], v['b'])}| {v['rel']} {N(v['c'])} true.",
        lambda v, r: f"Which real numbers x satisfy |{lin(v['a'], v['b'])}| {v['rel']} {N(v['c'])}?",
        lambda v, r: f"Solve this inequality: |{lin(v['a'], v['b'])}| {v['rel']} {N(v['c'])}",
    ],
    "abs_value_inequality_lower_bound": [
        lambda v, r: f"Give the solution set of |{shift('x', v['c'])}| > {N(v['d'])}.",
        lambda v, r: f"Which x make |{shift('x', v['c'])}| greater than {N(v['d'])}?",
        lambda v, r: f"|{shift('x', v['c'])}| > {N(v['d'])}: for which x is this true?",
    ],
    "abs_value_inequality_upper_bound": [
        lambda v, r: f"Which x make |{shift('x', v['c'])}| less than {N(v['d'])}?",
        lambda v, r: f"Give the interval where |{shift('x', v['c'])}| < {N(v['d'])}.",
        lambda v, r: f"|{shift('x', v['c'])}| < {N(v['d'])}. Solve for x.",
    ],
    "absolute_value_equation": [
        lambda v, r: f"Both solutions of |{lin(v['a'], v['b'])}| = {N(v['c'])}, please.",
        lambda v, r: f"Which two numbers x satisfy |{lin(v['a'], v['b'])}| = {N(v['c'])}?",
        lambda v, r: f"|{lin(v['a'], v['b'])}| = {N(v['c'])}. What is x?",
    ],
    "add_rational_expressions_same_denom": [
        lambda v, r: f"A recipe uses {N(v['num1'])}/{N(v['den'])} of a cup of flour and then another {N(v['num2'])}/{N(v['den'])} of a cup. How much flour in total?",
        lambda v, r: f"Add the fractions {N(v['num1'])}/{N(v['den'])} and {N(v['num2'])}/{N(v['den'])}.",
        lambda v, r: f"What do {N(v['num1'])}/{N(v['den'])} and {N(v['num2'])}/{N(v['den'])} add up to?",
    ],
    "arithmetic_sequence": [
        (lambda v, r: f"Seats in a theatre: row 1 has {N(v['a1'])} seats and each row has {N(v['d'])} more than the row in front. How many seats are in row {N(v['n'])}?",
         {"fix": {"a1": F(20), "d": F(2)}}),
        lambda v, r: f"Take the arithmetic sequence with first term {N(v['a1'])} and common difference {N(v['d'])}. What is its {ordinal(v['n'])} term?",
        lambda v, r: f"First term {N(v['a1'])}, common difference {N(v['d'])}: find the {ordinal(v['n'])} term and the sum of the first {N(v['n'])} terms.",
        lambda v, r: f"I have an arithmetic progression a1 = {N(v['a1'])}, d = {N(v['d'])}. What is term number {N(v['n'])}?",
    ],
    "average_rate_of_change_definition": [
        lambda v, r: f"f({N(v['x_start'])}) = {N(v['f_x_start'])} and f({N(v['x_end'])}) = {N(v['f_x_end'])}. What is the average rate of change of f on that interval?",
        lambda v, r: f"Find the average rate of change of a function f with f({N(v['x_start'])}) = {N(v['f_x_start'])} and f({N(v['x_end'])}) = {N(v['f_x_end'])}.",
        lambda v, r: f"Between x = {N(v['x_start'])} and x = {N(v['x_end'])}, f goes from {N(v['f_x_start'])} to {N(v['f_x_end'])}. Average rate of change?",
    ],
    "average_rate_of_change_linear": [
        lambda v, r: f"Find the average rate of change from {pt(v['x1'], v['y1'])} to {pt(v['x2'], v['y2'])}.",
        lambda v, r: f"What is the average rate of change between the points {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?",
        lambda v, r: f"Points {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}: what is the average rate of change between them?",
    ],
    "binomial_coefficient_term": [
        lambda v, r: f"Expand ({lin(v['a'], v['b'])})^{int(v['n'])}. What is the coefficient of the {caps.xpow(v['k']) if v['k'] else 'x^0'} term?",
        lambda v, r: f"Find the number in front of {caps.xpow(v['k']) if v['k'] else 'x^0'} when ({lin(v['a'], v['b'])})^{int(v['n'])} is multiplied out.",
        lambda v, r: f"What coefficient does {caps.xpow(v['k']) if v['k'] else 'x^0'} have in ({lin(v['a'], v['b'])})^{int(v['n'])}?",
    ],
    "binomial_product": [
        lambda v, r: f"Expand the brackets ({lin(v['a'], v['b'])})({lin(v['c'], v['d'])}).",
        lambda v, r: f"Multiply {lin(v['a'], v['b'])} by {lin(v['c'], v['d'])} and simplify.",
        lambda v, r: f"What is ({lin(v['a'], v['b'])}) times ({lin(v['c'], v['d'])})?",
    ],
    "circle_from_general_form": [
        lambda v, r: f"A circle has equation {circ(v)}. Where is its centre and what is its radius?",
        lambda v, r: f"Give the center and radius of {circ(v)}.",
        lambda v, r: f"The equation {circ(v)} describes a circle. Find its centre and radius.",
    ],
    "complex_arithmetic": [
        lambda v, r: {"+": f"Find the sum of {cx(v['a'], v['b'])} and {cx(v['c'], v['d'])}.", "-": f"What is {cx(v['a'], v['b'])} minus ({cx(v['c'], v['d'])})?",
                      "*": f"Find the product ({cx(v['a'], v['b'])})({cx(v['c'], v['d'])}).", "/": f"What is ({cx(v['a'], v['b'])}) divided by ({cx(v['c'], v['d'])})?"}[v["op"]],
        lambda v, r: f"Work out ({cx(v['a'], v['b'])}) {v['op']} ({cx(v['c'], v['d'])}) and give the answer as a + bi.",
        lambda v, r: f"Compute ({cx(v['a'], v['b'])}) {v['op']} ({cx(v['c'], v['d'])}).",
    ],
    "complex_modulus_argument": [
        lambda v, r: f"Give the modulus and argument of z = {cx(v['a'], v['b'])}.",
        lambda v, r: f"z = {cx(v['a'], v['b'])}. What are |z| and arg(z)?",
        lambda v, r: f"Find the modulus and the argument of the complex number {cx(v['a'], v['b'])}.",
    ],
    "complex_nth_roots": [
        lambda v, r: f"List the {caps.ROOTW[int(v['n'])]} roots of z = {cx(v['a'], v['b'])}.",
        lambda v, r: f"Solve w^{int(v['n'])} = {cx(v['a'], v['b'])} for the complex number w.",
        lambda v, r: f"Find every complex {caps.ROOTW[int(v['n'])]} root of {cx(v['a'], v['b'])}.",
    ],
    "complex_product_modulus": [
        lambda v, r: f"Multiply {cx(v['a'], v['b'])} and {cx(v['c'], v['d'])}, then give the modulus of the product.",
        (lambda v, r: f"How big is |({cx(v['a'], v['b'])})({cx(v['c'], v['d'])})|?", {}),
        lambda v, r: f"Find the product of z = {cx(v['a'], v['b'])} and w = {cx(v['c'], v['d'])} and its modulus.",
    ],
    "compose_linear_functions": [
        lambda v, r: f"f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}. Write f(g(x)) in the form mx + k.",
        lambda v, r: f"With f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}, simplify f(g(x)).",
        lambda v, r: f"Find f of g of x when f(x) = {lin(v['a'], v['b'])} and g(x) = {lin(v['c'], v['d'])}.",
    ],
    "composite_function_value": [
        lambda v, r: f"Take f(x) = {v['f']} and g(x) = {v['g']}. What does {caps.call(v)} equal?",
        lambda v, r: f"Work out {caps.call(v)}, given f(x) = {v['f']} and g(x) = {v['g']}.",
        lambda v, r: f"f(x) = {v['f']}, g(x) = {v['g']}. Find {caps.call(v)}.",
    ],
    "compound_interest": [
        lambda v, r: f"Maria puts {N(v['principal'])} dollars in a savings account paying {N(v['r'] * 100)}% a year, compounded {caps.FREQ[int(v['n'])][0]}. How much is there after {N(v['t'])} years?",
        lambda v, r: f"What will {N(v['principal'])} become after {N(v['t'])} years at {N(v['r'] * 100)}% interest compounded {caps.FREQ[int(v['n'])][-1]}?",
        lambda v, r: f"A bond of {N(v['principal'])} earns {N(v['r'] * 100)}% per year, compounded {caps.FREQ[int(v['n'])][0]}. Find its value after {N(v['t'])} years.",
    ],
    "continuous_growth": [
        lambda v, r: f"A colony starts with {N(v['n0'])} cells and {'grows' if v['grow'] else 'shrinks'} continuously at {N(abs(v['k']) * 100)}% per {v['unit']}. How many are there after {N(v['t'])} {v['unit']}s?",
        lambda v, r: f"Continuous {'growth' if v['grow'] else 'decay'}: start {N(v['n0'])}, rate {N(abs(v['k']) * 100)}% per {v['unit']}, time {N(v['t'])} {v['unit']}s. What is the final amount?",
        lambda v, r: f"An amount of {N(v['n0'])} {'grows' if v['grow'] else 'decays'} continuously by {N(abs(v['k']) * 100)}% each {v['unit']}. What is it after {N(v['t'])} {v['unit']}s?",
    ],
    "convert_to_slope_intercept": [
        lambda v, r: f"A line goes through {pt(v['x1'], v['y1'])} and has slope {N(v['m'])}. What is its y-intercept?",
        lambda v, r: f"Slope {N(v['m'])}, point {pt(v['x1'], v['y1'])}: where does the line meet the y-axis?",
        lambda v, r: f"What is b if y = {N(v['m'])}x + b passes through {pt(v['x1'], v['y1'])}?",
    ],
    "counting_choices": [
        lambda v, r: f"A pizzeria offers {N(v['n'])} toppings. How many different pizzas with {N(v['k'])} different toppings can be made?",
        lambda v, r: f"A teacher must pick {N(v['k'])} of her {N(v['n'])} students for a trip. How many different groups are possible?",
        lambda v, r: f"From a shelf of {N(v['n'])} novels I want to take {N(v['k'])} on holiday. How many choices do I have?",
    ],
    "cubic_roots": [
        lambda v, r: f"Solve for x: {caps.eq3(v)}",
        lambda v, r: f"Find the three roots of the cubic {caps.eq3(v)}.",
        lambda v, r: f"{caps.eq3(v)}. What are the values of x?",
    ],
    "de_moivre_power": [
        lambda v, r: f"Find ({cx(v['a'], v['b'])}) to the power {int(v['n'])}.",
        lambda v, r: f"Compute z^{int(v['n'])} for z = {cx(v['a'], v['b'])}.",
        lambda v, r: f"What do you get when you raise {cx(v['a'], v['b'])} to the {ordinal(v['n'])} power?",
    ],
    "deg_to_rad": [
        lambda v, r: f"A wheel turns through {N(v['deg'])} degrees. How many radians is that?",
        lambda v, r: f"Write {N(v['deg'])}° in radians.",
        lambda v, r: f"{N(v['deg'])} degrees equals how many radians?",
    ],
    "determinant_2x2_formula": [
        lambda v, r: f"Find det {mtx(v)}.",
        lambda v, r: f"The matrix A has rows [{N(v['a'])}, {N(v['b'])}] and [{N(v['c'])}, {N(v['d'])}]. What is its determinant?",
        lambda v, r: f"What is the determinant of A = {mtx(v)}?",
    ],
    "distance_between_points": [
        lambda v, r: f"On a map, a school is at {pt(v['x1'], v['y1'])} and a park at {pt(v['x2'], v['y2'])}. How far apart are they in a straight line?",
        lambda v, r: f"Find the distance between P{pt(v['x1'], v['y1'])} and Q{pt(v['x2'], v['y2'])}.",
        lambda v, r: f"How long is the line segment from {pt(v['x1'], v['y1'])} to {pt(v['x2'], v['y2'])}?",
    ],
    "distance_point_to_line": [
        lambda v, r: f"Find the distance between the point {pt(v['x0'], v['y0'])} and the line {caps.dpl_line(v)}.",
        lambda v, r: f"How close does the line {caps.dpl_line(v)} come to the point {pt(v['x0'], v['y0'])}?",
        lambda v, r: f"Point {pt(v['x0'], v['y0'])}, line {caps.dpl_line(v)}: what is the perpendicular distance?",
    ],
    "domain_sqrt_over_linear": [
        lambda v, r: f"Find the domain of f(x) = {caps.q_domain(v)}.",
        lambda v, r: f"What x values can go into y = {caps.q_domain(v)}?",
        lambda v, r: f"Where is {caps.q_domain(v)} defined?",
    ],
    "doubling_time": [
        lambda v, r: f"A culture grows as N = N0 e^({N(v['k'])}t) with t in {v['unit']}s. After how long has it doubled?",
        lambda v, r: f"Find the doubling time when the continuous growth rate is k = {N(v['k'])} per {v['unit']}.",
        lambda v, r: f"With continuous growth constant {N(v['k'])} per {v['unit']}, how many {v['unit']}s does it take to double?",
    ],
    "doubling_time_percent": [
        lambda v, r: f"A savings account pays {N(v['r'])}% per {v['unit']}, compounded every {v['unit']}. How many {v['unit']}s until the money doubles?",
        lambda v, r: f"Prices rise {N(v['r'])}% each {v['unit']}. How long until they have doubled?",
        lambda v, r: f"Find the doubling time for growth of {N(v['r'])}% per {v['unit']}.",
    ],
    "ellipse_parameters": [
        lambda v, r: f"For the ellipse {ell(v)}, find the foci and the eccentricity.",
        (lambda v, r: f"How eccentric is the ellipse {ell(v)}? Give its eccentricity.", {}),
        lambda v, r: f"The ellipse {ell(v)}: where are its foci?",
    ],
    "evaluate_function": [
        lambda v, r: f"Plug x = {N(v['x'])} into {v['name']}(x) = {v['expression']}. What do you get?",
        lambda v, r: f"{v['name']}(x) = {v['expression']}. Find {v['name']}({N(v['x'])}).",
        lambda v, r: f"What is the value of {v['expression']} when x = {N(v['x'])}?",
    ],
    "exponential_equation": [
        lambda v, r: f"What power of {N(v['b'])} gives {N(v['y'])}? Solve {N(v['b'])}^x = {N(v['y'])}.",
        lambda v, r: f"Solve the equation {N(v['b'])}^x = {N(v['y'])}.",
        lambda v, r: f"{N(v['b'])}^x = {N(v['y'])}. What is x?",
    ],
    "exponential_equation_general": [
        lambda v, r: f"Find the value of x for which {caps.expgen_text(v)}.",
        lambda v, r: f"Solve for x: {caps.expgen_text(v)}",
        lambda v, r: f"{caps.expgen_text(v)}. What is x?",
    ],
    "factor_monic_quadratic": [
        lambda v, r: f"Factor {poly([1, v['b'], v['c']])} into two brackets.",
        lambda v, r: f"How does {poly([1, v['b'], v['c']])} factorise?",
        lambda v, r: f"Break {poly([1, v['b'], v['c']])} into linear factors.",
    ],
    "factor_quadratic_integer": [
        lambda v, r: f"Factor {poly([v['a'], v['b'], v['c']])} fully.",
        lambda v, r: f"Write {poly([v['a'], v['b'], v['c']])} in factored form with integer coefficients.",
        lambda v, r: f"How does {poly([v['a'], v['b'], v['c']])} factor over the integers?",
    ],
    "fraction_arithmetic": [
        lambda v, r: f"Simplify {ffrac(v['a'])}/{ffrac(v['b'])} {v['op']} {ffrac(v['c'])}/{ffrac(v['d'])}.",
        lambda v, r: f"What is {ffrac(v['a'])}/{ffrac(v['b'])} {r.choice(caps.OPW[v['op']])} {ffrac(v['c'])}/{ffrac(v['d'])}, in lowest terms?",
        lambda v, r: f"Calculate ({ffrac(v['a'])}/{ffrac(v['b'])}) {v['op']} ({ffrac(v['c'])}/{ffrac(v['d'])}).",
    ],
    "geometric_sequence": [
        lambda v, r: f"The first term of a geometric sequence is {N(v['g1'])} and the common ratio is {N(v['q'])}. What is the {ordinal(v['n'])} term?",
        lambda v, r: f"Geometric progression: first term {N(v['g1'])}, ratio {N(v['q'])}. Find term {N(v['n'])} and the sum of the first {N(v['n'])} terms.",
        lambda v, r: f"Find g_{int(v['n'])} for a geometric sequence with g_1 = {N(v['g1'])} and ratio {N(v['q'])}.",
    ],
    "graph_transformation_point": [
        lambda v, r: f"y = f(x) goes through {pt(v['x0'], v['y0'])}. What is the image of that point on the graph of {caps.gt_text(v)}?",
        lambda v, r: f"Where does the point {pt(v['x0'], v['y0'])} of y = f(x) end up on {caps.gt_text(v)}?",
        lambda v, r: f"The point {pt(v['x0'], v['y0'])} lies on y = f(x). Which point lies on {caps.gt_text(v)}?",
    ],
    "half_life_remaining": [
        lambda v, r: f"A hospital has {N(v['n0'])} {v['mass']} of a tracer with a half-life of {N(v['half_life'])} {v['unit']}s. How much is left after {N(v['t'])} {v['unit']}s?",
        lambda v, r: f"Half-life {N(v['half_life'])} {v['unit']}s, starting amount {N(v['n0'])} {v['mass']}. What remains after {N(v['t'])} {v['unit']}s?",
        lambda v, r: f"How much of {N(v['n0'])} {v['mass']} of an isotope is left after {N(v['t'])} {v['unit']}s if its half-life is {N(v['half_life'])} {v['unit']}s?",
    ],
    "heron_area": [
        lambda v, r: f"A triangular garden has sides {N(v['a'])} m, {N(v['b'])} m and {N(v['c'])} m. What is its area?",
        lambda v, r: f"How much area does a triangle with sides {N(v['a'])}, {N(v['b'])} and {N(v['c'])} cover?",
        lambda v, r: f"Sides {N(v['a'])}, {N(v['b'])}, {N(v['c'])}: find the area of the triangle.",
    ],
    "hyperbola_parameters": [
        lambda v, r: f"For the hyperbola {hyp(v)}, give the foci and the eccentricity.",
        (lambda v, r: f"Find the eccentricity of {hyp(v)}.", {}),
        lambda v, r: f"The hyperbola {hyp(v)}: what are its foci and asymptotes?",
    ],
    "infinite_geometric_series": [
        lambda v, r: f"Add up the infinite geometric series with first term {N(v['a'])} and ratio {ffrac(v['r'])}.",
        lambda v, r: f"What is the total of the never-ending geometric series that starts at {N(v['a'])} with common ratio {ffrac(v['r'])}?",
        lambda v, r: f"First term {N(v['a'])}, ratio {ffrac(v['r'])}: what is the sum to infinity?",
    ],
    "inverse_linear_function": [
        (lambda v, r: f"f(x) = {lin(v['a'], v['b'])}. Find the inverse function.", {"inputs": lambda v: {"a": v["a"], "b": v["b"]}, "drop": ["value"]}),
        (lambda v, r: f"What is f^-1({N(v['y'])}) if f(x) = {lin(v['a'], v['b'])}?", {}),
        (lambda v, r: f"Give the inverse of f(x) = {lin(v['a'], v['b'])}.", {"inputs": lambda v: {"a": v["a"], "b": v["b"]}, "drop": ["value"]}),
    ],
    "law_of_cosines_sas": [
        (lambda v, r: f"Two sides of a triangular plot are {N(v['b'])} m and {N(v['c'])} m, and they meet at an angle of {N(v['A'])} degrees. How long is the third side?",
         {"alts": caps.swap_bc}),
        lambda v, r: f"In triangle ABC, b = {N(v['b'])}, c = {N(v['c'])} and A = {N(v['A'])}°. How long is a?",
        lambda v, r: f"Find side a of triangle ABC when b = {N(v['b'])}, c = {N(v['c'])} and the angle A is {N(v['A'])} degrees.",
    ],
    "law_of_cosines_sss": [
        lambda v, r: f"Triangle ABC has sides a = {N(v['a'])}, b = {N(v['b'])} and c = {N(v['c'])}. Find all three angles.",
        lambda v, r: f"Find every angle of the triangle with sides a = {N(v['a'])}, b = {N(v['b'])}, c = {N(v['c'])}.",
        lambda v, r: f"Use the law of cosines to find the angles of triangle ABC with a = {N(v['a'])}, b = {N(v['b'])} and c = {N(v['c'])}.",
    ],
    "law_of_sines_aas": [
        lambda v, r: f"Triangle ABC: A = {N(v['A'])}°, B = {N(v['B'])}°, a = {N(v['a'])}. Find C, b and c.",
        lambda v, r: f"In triangle ABC the angles A and B are {N(v['A'])} and {N(v['B'])} degrees, and side a is {N(v['a'])}. Solve the triangle.",
        lambda v, r: f"Use the law of sines: A = {N(v['A'])} degrees, B = {N(v['B'])} degrees, a = {N(v['a'])}. What are the other sides?",
    ],
    "law_of_sines_ssa": [
        lambda v, r: f"Solve triangle ABC with a = {N(v['a'])}, b = {N(v['b'])} and A = {N(v['A'])}°.",
        lambda v, r: f"In triangle ABC, side a = {N(v['a'])}, side b = {N(v['b'])} and angle A = {N(v['A'])} degrees. Find B and c.",
        lambda v, r: f"Given a = {N(v['a'])}, b = {N(v['b'])}, A = {N(v['A'])} degrees, how many triangles ABC are there, and what are they?",
    ],
    "line_intercepts": [
        lambda v, r: f"Give the x- and y-intercepts of the line {eq_axby(v)}.",
        lambda v, r: f"Where does {eq_axby(v)} meet the x-axis and the y-axis?",
        lambda v, r: f"The line {eq_axby(v)}: find its intercepts.",
    ],
    "line_through_two_points": [
        lambda v, r: f"Find the equation of the straight line through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.",
        lambda v, r: f"A line passes through {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}. Write it as y = mx + b.",
        lambda v, r: f"Which straight line joins {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}?",
    ],
    "linear_equation_root": [
        lambda v, r: f"What is x when {lin(v['a'], v['b'])} = {N(v['c'])}?",
        lambda v, r: f"Find the value of x: {lin(v['a'], v['b'])} = {N(v['c'])}",
        lambda v, r: f"{lin(v['a'], v['b'])} = {N(v['c'])}. Solve it.",
    ],
    "linear_inequality": [
        lambda v, r: f"Which x satisfy {lin(v['a'], v['b'])} {v['rel']} {N(v['c'])}?",
        lambda v, r: f"Solve the inequality {lin(v['a'], v['b'])} {v['rel']} {N(v['c'])}.",
        lambda v, r: f"{lin(v['a'], v['b'])} {v['rel']} {N(v['c'])}: what are the solutions?",
    ],
    "linear_system_2x2": [
        lambda v, r: f"Solve the system {caps.eq2(v['a'], v['b'], v['c'])}, {caps.eq2(v['d'], v['e'], v['f'])}.",
        lambda v, r: f"Which x and y satisfy both {caps.eq2(v['a'], v['b'], v['c'])} and {caps.eq2(v['d'], v['e'], v['f'])}?",
        lambda v, r: f"{caps.eq2(v['a'], v['b'], v['c'])} and {caps.eq2(v['d'], v['e'], v['f'])}. Find x and y.",
    ],
    "linear_system_3x3": [
        lambda v, r: f"Solve the system of equations {'; '.join(caps.eq3v(x) for x in v['matrix'])}.",
        lambda v, r: f"Find x, y and z: {', '.join(caps.eq3v(x) for x in v['matrix'])}.",
        lambda v, r: f"What are x, y, z if {caps.eq3v(v['matrix'][0])}, {caps.eq3v(v['matrix'][1])} and {caps.eq3v(v['matrix'][2])}?",
    ],
    "log_equation_linear_argument": [
        lambda v, r: f"Find x: {_logname(v)}({lin(v['c'], v['d'])}) = {N(v['k'])}",
        lambda v, r: f"Which x makes {_logname(v)}({lin(v['c'], v['d'])}) equal to {N(v['k'])}?",
        lambda v, r: f"{_logname(v)}({lin(v['c'], v['d'])}) = {N(v['k'])}. What is x?",
    ],
    "log_evaluate": [
        lambda v, r: f"Find the value of {'ln ' + N(v['x']) if v['b'] is None else 'log base ' + N(v['b']) + ' of ' + N(v['x'])}.",
        lambda v, r: f"What is {'the natural log of ' + N(v['x']) if v['b'] is None else 'log_' + N(v['b']) + '(' + N(v['x']) + ')'}?",
        lambda v, r: f"Evaluate {'ln(' + N(v['x']) + ')' if v['b'] is None else 'the base ' + N(v['b']) + ' logarithm of ' + N(v['x'])}.",
    ],
    "log_laws_combine": [
        lambda v, r: f"log_b(M) = {N(v['u'])} and log_b(N) = {N(v['v'])}. Find log_b({caps.loglaw_arg(v)}).",
        lambda v, r: f"Using log_b M = {N(v['u'])} and log_b N = {N(v['v'])}, what is log_b({caps.loglaw_arg(v)})?",
        lambda v, r: f"What is log_b({caps.loglaw_arg(v)}) if log_b(M) = {N(v['u'])} and log_b(N) = {N(v['v'])}?",
    ],
    "logarithmic_equation": [
        lambda v, r: f"Find x if log_{N(v['b'])}(x) = {N(v['c'])}.",
        lambda v, r: f"What number has a base {N(v['b'])} logarithm of {N(v['c'])}?",
        lambda v, r: f"log_{N(v['b'])} x = {N(v['c'])}. What is x?",
    ],
    "matrix_2x2_inverse": [
        lambda v, r: f"Find A^-1 for A = {mtx(v)}.",
        lambda v, r: f"Give the inverse matrix of {mtx(v)}.",
        lambda v, r: f"A = {mtx(v)}. What is its inverse?",
    ],
    "matrix_scalar_multiple_definition": [
        lambda v, r: f"Find {N(v['s'])} * {mtx(v, ['a11', 'a12', 'a21', 'a22'])}.",
        lambda v, r: f"Multiply every entry of {mtx(v, ['a11', 'a12', 'a21', 'a22'])} by {N(v['s'])}.",
        lambda v, r: f"What is the scalar multiple {N(v['s'])}A of A = {mtx(v, ['a11', 'a12', 'a21', 'a22'])}?",
    ],
    "midpoint_of_segment": [
        lambda v, r: f"Two friends live at {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}. Where is the point exactly halfway between them?",
        lambda v, r: f"Give the midpoint of the segment from {pt(v['x1'], v['y1'])} to {pt(v['x2'], v['y2'])}.",
        lambda v, r: f"Find the midpoint of {pt(v['x1'], v['y1'])} and {pt(v['x2'], v['y2'])}.",
    ],
    "multiply_rational_expressions": [
        lambda v, r: f"What is the product of {N(v['num1'])}/{N(v['den1'])} and {N(v['num2'])}/{N(v['den2'])}?",
        lambda v, r: f"Multiply the fractions {N(v['num1'])}/{N(v['den1'])} and {N(v['num2'])}/{N(v['den2'])}.",
        lambda v, r: f"Find {N(v['num1'])}/{N(v['den1'])} times {N(v['num2'])}/{N(v['den2'])}.",
    ],
    "order_of_operations": [
        lambda v, r: f"Find the value of {v['expression']}.",
        lambda v, r: f"Evaluate {v['expression']}.",
        lambda v, r: f"{v['expression']} = ?",
    ],
    "parabola_focus_directrix": [
        lambda v, r: f"For the parabola {par(v)}, find the focus and directrix.",
        lambda v, r: f"Where are the focus and the directrix of {par(v)}?",
        lambda v, r: f"The parabola {par(v)}: give its focus and its directrix.",
    ],
    "partial_fractions_linear": [
        lambda v, r: f"Decompose ({lin(v['p'], v['q'])})/(({shift('x', v['r1'])})({shift('x', v['r2'])})) into partial fractions.",
        lambda v, r: f"Split ({lin(v['p'], v['q'])})/(({shift('x', v['r1'])})({shift('x', v['r2'])})) into partial fractions.",
        lambda v, r: f"Write ({lin(v['p'], v['q'])})/(({shift('x', v['r1'])})({shift('x', v['r2'])})) as A/({shift('x', v['r1'])}) + B/({shift('x', v['r2'])}).",
    ],
    "percent_change": [
        lambda v, r: f"A bike cost {N(v['old'])} last year and costs {N(v['new'])} now. What is the percentage change in price?",
        lambda v, r: f"Attendance went from {N(v['old'])} to {N(v['new'])}. What percent change is that?",
        lambda v, r: f"By what percentage does {N(v['old'])} change when it becomes {N(v['new'])}?",
    ],
    "percent_of_number": [
        lambda v, r: f"In a school of {N(v['x'])} pupils, {N(v['p'])}% cycle to school. How many pupils is that?",
        lambda v, r: f"Work out {N(v['p'])}% of {N(v['x'])}.",
        lambda v, r: f"What number is {N(v['p'])} percent of {N(v['x'])}?",
    ],
    "percent_of_what": [
        lambda v, r: f"{N(v['part'])} people is {N(v['p'])}% of a crowd. How big is the crowd?",
        lambda v, r: f"{N(v['p'])}% of a number is {N(v['part'])}. Find the number.",
        lambda v, r: f"What is the whole if {N(v['part'])} is {N(v['p'])} percent of it?",
    ],
    "perimeter_of_rectangle": [
        (lambda v, r: f"A farmer's field is a rectangle {N(v['h'])} m long and {N(v['w'])} m wide. How much fence does he need to go all the way round?", {"alts": caps.swap_wh}),
        lambda v, r: f"A picture frame is {N(v['w'])} cm wide and {N(v['h'])} cm high. What is its perimeter?",
        (lambda v, r: f"How far do you walk going once around a rectangular pool {N(v['h'])} m by {N(v['w'])} m?", {"alts": caps.swap_wh}),
        lambda v, r: f"Width {N(v['w'])}, height {N(v['h'])}: what is the perimeter of the rectangle?",
    ],
    "perpendicular_lines_slope_product": [
        lambda v, r: f"Two lines are perpendicular. One has slope {caps.mtext(v['m'])}. What is the slope of the other?",
        lambda v, r: f"Find the slope of the line perpendicular to one with slope {caps.mtext(v['m'])}.",
        lambda v, r: f"What gradient is at right angles to a gradient of {caps.mtext(v['m'])}?",
    ],
    "piecewise_evaluate": [
        lambda v, r: f"Given f(x) = {v['e1']} if x {v['left_rel']} {N(v['c'])} and f(x) = {v['e2']} if x {caps.other_rel(v['left_rel'])} {N(v['c'])}, what is f({N(v['x'])})?",
        lambda v, r: f"The function f equals {v['e1']} for x {v['left_rel']} {N(v['c'])} and {v['e2']} for x {caps.other_rel(v['left_rel'])} {N(v['c'])}. Find f({N(v['x'])}).",
        lambda v, r: f"Piecewise: f(x) = {v['e1']} (x {v['left_rel']} {N(v['c'])}), f(x) = {v['e2']} (x {caps.other_rel(v['left_rel'])} {N(v['c'])}). What is f({N(v['x'])})?",
    ],
    "polar_to_rectangular": [
        lambda v, r: f"Find the Cartesian coordinates of the polar point r = {N(v['r'])}, θ = {caps.ang(v, _S(r))}.",
        lambda v, r: f"What are x and y for the polar point ({N(v['r'])}, {caps.ang(v, _S(r))})?",
        lambda v, r: f"Convert polar r = {N(v['r'])}, theta = {caps.ang(v, _S(r))} to rectangular coordinates.",
    ],
    "polynomial_long_division": [
        lambda v, r: f"Find the quotient and remainder when {poly(v['dividend'])} is divided by {poly(v['divisor'])}.",
        lambda v, r: f"Do the long division ({poly(v['dividend'])}) ÷ ({poly(v['divisor'])}).",
        lambda v, r: f"What is ({poly(v['dividend'])}) divided by ({poly(v['divisor'])})? Give quotient and remainder.",
    ],
    "proportion_solve": [
        lambda v, r: f"Find x in {caps.prop_text(v)}.",
        lambda v, r: f"{caps.prop_text(v)}. What is x?",
        lambda v, r: f"Solve the proportion {caps.prop_text(v)}.",
    ],
    "quadratic_discriminant": [
        lambda v, r: f"Find b^2 - 4ac for {poly([v['a'], v['b'], v['c']])} = 0.",
        lambda v, r: f"What is the discriminant of the equation {poly([v['a'], v['b'], v['c']])} = 0?",
        lambda v, r: f"Discriminant of {poly([v['a'], v['b'], v['c']])}?",
    ],
    "quadratic_inequality": [
        lambda v, r: f"Which x satisfy {poly([v['a'], v['b'], v['c']])} {v['rel']} 0?",
        lambda v, r: f"Find all x for which {poly([v['a'], v['b'], v['c']])} {v['rel']} 0.",
        lambda v, r: f"{poly([v['a'], v['b'], v['c']])} {v['rel']} 0. Solve for x.",
    ],
    "quadratic_roots": [
        lambda v, r: f"Find the roots of {poly([v['a'], v['b'], v['c']])} = 0.",
        lambda v, r: f"Which values of x make {poly([v['a'], v['b'], v['c']])} equal zero?",
        lambda v, r: f"{poly([v['a'], v['b'], v['c']])} = 0. Find x.",
    ],
    "quartic_roots": [
        lambda v, r: f"Find the roots of {poly([v[s] for s in 'abcde'])} = 0.",
        lambda v, r: f"Which x solve {poly([v[s] for s in 'abcde'])} = 0?",
        lambda v, r: f"{poly([v[s] for s in 'abcde'])} = 0. Solve for x.",
    ],
    "rad_to_deg": [
        lambda v, r: f"A pendulum swings through {N(v['rad'])} radians. How many degrees is that?",
        lambda v, r: f"Change {N(v['rad'])} radians into degrees.",
        lambda v, r: f"{N(v['rad'])} rad = how many degrees?",
    ],
    "radical_equation": [
        lambda v, r: f"Find x if sqrt({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}.",
        lambda v, r: f"Solve for x: sqrt({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}",
        lambda v, r: f"sqrt({lin(v['a'], v['b'])}) = {lin(v['c'], v['d'])}. What are the real solutions?",
    ],
    "ratio_split": [
        lambda v, r: f"{N(v['total'])} marbles are shared in the ratio {caps.ratio_txt(v)}. How many does each person get?",
        lambda v, r: f"Divide {N(v['total'])} into parts in the ratio {caps.ratio_txt(v)}.",
        lambda v, r: f"Share {N(v['total'])} in the ratio {caps.ratio_txt(v, ' to ')}.",
    ],
    "rational_equation": [
        lambda v, r: f"Find x: {N(v['a'])}/({caps.den(v['b'])}) = {N(v['c'])}/({caps.den(v['d'])})",
        lambda v, r: f"Which x satisfies {N(v['a'])}/({caps.den(v['b'])}) = {N(v['c'])}/({caps.den(v['d'])})?",
        lambda v, r: f"{N(v['a'])}/({caps.den(v['b'])}) = {N(v['c'])}/({caps.den(v['d'])}). Solve for x.",
    ],
    "rational_function_asymptotes": [
        lambda v, r: f"Give the asymptotes of f(x) = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])}).",
        lambda v, r: f"Where are the vertical and horizontal asymptotes of y = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])})?",
        lambda v, r: f"y = ({lin(v['a'], v['b'])})/({lin(v['c'], v['d'])}): what are its asymptotes?",
    ],
    "rational_roots": [
        lambda v, r: f"Find all rational roots of {poly(v['coefficients'])} = 0.",
        lambda v, r: f"What rational numbers make {poly(v['coefficients'])} zero?",
        lambda v, r: f"List the rational zeros of the polynomial {poly(v['coefficients'])}.",
    ],
    "rectangular_to_polar": [
        lambda v, r: f"Write the point {pt(v['x'], v['y'])} in polar coordinates.",
        lambda v, r: f"Give r and theta for the Cartesian point {pt(v['x'], v['y'])}.",
        lambda v, r: f"Convert {pt(v['x'], v['y'])} to polar form.",
    ],
    "right_triangle_angle_side": [
        (lambda v, r: f"A kite string {N(v['side'])} m long makes an angle of {N(v['A'])} degrees with the ground. How high is the kite?",
         {"fix": {"which": "hypotenuse"}}),
        lambda v, r: f"In a right triangle, angle A = {N(v['A'])}° and {caps.RAS_SIDE[v['which']][0]} {N(v['side'])}. Find the other sides.",
        lambda v, r: f"Right triangle: acute angle {N(v['A'])} degrees, {caps.RAS_SIDE[v['which']][1]} {N(v['side'])}. What are the remaining sides?",
    ],
    "right_triangle_leg_hypotenuse": [
        lambda v, r: f"A {N(v['c'])} m ladder leans against a wall with its foot {N(v['a'])} m from the wall. How high does it reach?",
        lambda v, r: f"Hypotenuse {N(v['c'])}, one leg {N(v['a'])}: find the other leg.",
        lambda v, r: f"A right triangle has a hypotenuse of {N(v['c'])} and a leg of {N(v['a'])}. What is the other leg?",
    ],
    "right_triangle_legs": [
        (lambda v, r: f"A TV screen is {N(v['a'])} inches wide and {N(v['b'])} inches tall. How long is its diagonal?", {"alts": swap_legs}),
        (lambda v, r: f"A car drives {N(v['a'])} km east and then {N(v['b'])} km north. How far is it from where it started?", {"alts": swap_legs}),
        (lambda v, r: f"Legs {N(v['a'])} and {N(v['b'])}: how long is the hypotenuse?", {"alts": swap_legs}),
    ],
    "round_decimal_places": [
        lambda v, r: f"Round off {N(v['x'])} to {caps.PLACE[int(v['n'])][0]}.",
        lambda v, r: f"{N(v['x'])} rounded to {caps.PLACE[int(v['n'])][-1]} is what?",
        lambda v, r: f"Write {N(v['x'])} to {caps.PLACE[int(v['n'])][0]}.",
    ],
    "round_significant_figures": [
        lambda v, r: f"Round {N(v['x'])} to {N(v['n'])} s.f.",
        lambda v, r: f"Write {N(v['x'])} correct to {N(v['n'])} significant figures.",
        lambda v, r: f"{N(v['x'])} to {N(v['n'])} significant figures is?",
    ],
    "scientific_notation": [
        lambda v, r: f"Write {N(v['x'])} in scientific notation.",
        lambda v, r: f"Put {N(v['x'])} into standard form.",
        lambda v, r: f"What is {N(v['x'])} in scientific notation?",
    ],
    "synthetic_division": [
        lambda v, r: f"Divide {poly(v['coefficients'])} by {shift('x', v['r'])} using synthetic division.",
        lambda v, r: f"Use synthetic division: ({poly(v['coefficients'])}) ÷ ({shift('x', v['r'])}).",
        lambda v, r: f"Find the quotient and the remainder of {poly(v['coefficients'])} divided by {shift('x', v['r'])}.",
    ],
    "trig_equation_interval": [
        lambda v, r: f"Find every solution of {caps.trig_lhs(v)} with {caps.trig_iv(v)}.",
        lambda v, r: f"Which x in {'[0, 360) degrees' if v['unit'] == 'degrees' else '[0, 2pi)'} satisfy {caps.trig_lhs(v)}?",
        lambda v, r: f"Solve {caps.trig_lhs(v)} where {caps.trig_iv(v)}.",
    ],
    "trig_values_from_one": [
        lambda v, r: f"{v['func']}(x) = {ffrac(v['value'])} and x is in {caps.quadtxt(v, _S(r))}. Find sin x, cos x and tan x.",
        lambda v, r: f"If {v['func']} A = {ffrac(v['value'])} with A in {caps.quadtxt(v, _S(r))}, what are the other trig ratios of A?",
        lambda v, r: f"Given {v['func']}(θ) = {ffrac(v['value'])}, θ in {caps.quadtxt(v, _S(r))}, find the remaining trigonometric values.",
    ],
    "unit_circle_exact": [
        lambda v, r: f"What are sin, cos and tan of {N(v['deg'])} degrees, exactly?",
        lambda v, r: f"Give the exact sine, cosine and tangent of {N(v['deg'])}°.",
        lambda v, r: f"Find exact values of the trig functions at {N(v['deg'])} degrees.",
    ],
    "unit_rate_compare": [
        lambda v, r: f"A box of {N(v['n1'])} {v['thing']} costs {caps.money(v['c1'])} and a box of {N(v['n2'])} costs {caps.money(v['c2'])}. Which box is better value?",
        lambda v, r: f"{N(v['n1'])} {v['thing']} for {caps.money(v['c1'])}, or {N(v['n2'])} {v['thing']} for {caps.money(v['c2'])}: which is cheaper per item?",
        lambda v, r: f"Compare the unit prices of {N(v['n1'])} {v['thing']} at {caps.money(v['c1'])} and {N(v['n2'])} {v['thing']} at {caps.money(v['c2'])}.",
    ],
    "vector_dot_angle": [
        lambda v, r: f"Find u · v and the angle between u = {vec(v['u'])} and v = {vec(v['v'])}.",
        lambda v, r: f"What angle do the vectors {vec(v['u'])} and {vec(v['v'])} make, and what is their dot product?",
        lambda v, r: f"Vectors {vec(v['u'])} and {vec(v['v'])}: dot product and angle?",
    ],
    "vector_magnitude_direction": [
        lambda v, r: f"A boat's velocity is the vector {vec([v['x'], v['y']])}. What are its speed and direction?",
        lambda v, r: f"Give the magnitude and direction of {vec([v['x'], v['y']])}.",
        lambda v, r: f"How long is the vector {vec([v['x'], v['y']])} and which way does it point?",
    ],
    "vertex_form": [
        lambda v, r: f"Where is the vertex of y = {poly([v['a'], v['b'], v['c']])}?",
        lambda v, r: f"Write y = {poly([v['a'], v['b'], v['c']])} in the form a(x - h)^2 + k.",
        lambda v, r: f"y = {poly([v['a'], v['b'], v['c']])}. Find its vertex.",
    ],
    "what_percent": [
        lambda v, r: f"A student scored {N(v['part'])} out of {N(v['whole'])} on a test. What is that as a percentage?",
        lambda v, r: f"{N(v['part'])} is what percent of {N(v['whole'])}?",
        lambda v, r: f"Give {N(v['part'])} as a percentage of {N(v['whole'])}.",
    ],
}


class _S:
    """A stand-in for common.Style where the caps' text helpers want one (digits, no changes)."""

    def __init__(self, r):
        from common import Style
        self._s = Style(r)

    def __getattr__(self, name):
        return getattr(self._s, name)
