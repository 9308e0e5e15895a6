#!/usr/bin/env python3
"""Writes sympy_cases.inc: str of sympify, expand, diff and integrate in x from sympy 1.14
for every text, and str of parse_expr with implicit multiplication and ^ for the
reader-style texts.

Every row is kept. A row where these rules answer otherwise by design holds their answer
and names the rule with what sympy gives. Which integrals the rules refuse is decided here
by the rules' own test; the other answers of KNOWN_BY_RULE were read against the rules by
hand, and each is checked here to have sympy's value (and, for a reordering, its names and
numbers). A row that differs without a rule is a fault.
Run: python3 sympy_cases.py > sympy_cases.inc
"""
import os
import re
import sys

import sympy
from sympy.parsing.sympy_parser import (convert_xor, implicit_multiplication_application, parse_expr,
                                        standard_transformations)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "runtime"))
from c_literal import c_text  # noqa: E402

TEXTS = [
    'x**2 + 2*x + 1',
    '(x + 1)**2',
    '(x + 1)*(x - 1)',
    '(x - 2)*(x + 3)*(x - 1)',
    '(2*x - 3)**3',
    '(x + y)**3',
    '(x - y)**2',
    '(x + y + 1)**2',
    'x**3 - 3*x**2 + 3*x - 1',
    '3*x**2 - 5*x + 7',
    'x**4 - 1',
    'x*(x + 1)*(x + 2)',
    '(x**2 + 1)*(x**2 - 1)',
    '(x + 1)**5',
    '(1 - x)**4',
    '(x/2 + 1/3)**2',
    '(3*x + 1)/2',
    'x/3 + x/6',
    'x + x + x',
    '2*x - 2*x',
    'x*x*x',
    'x**2*x**3',
    'x**(1/2)*x**(1/2)',
    'sqrt(x)*sqrt(x)',
    'x**2/x',
    'x/(x + 1)',
    '1/x + 1/x',
    '2/x',
    '1/(2*x)',
    '-1/x',
    '3*x/(4*y**2)',
    'x*y + x + y',
    'x*y*z',
    'x**2*y + x*y**2',
    '(x*y)**2',
    '(2*x*y)**3',
    'sqrt(8)',
    'sqrt(12)',
    'sqrt(18)/3',
    'sqrt(2)*sqrt(2)',
    'sqrt(2)*sqrt(3)',
    'sqrt(50)',
    '8**(2/3)',
    '4**(1/2)',
    '27**(1/3)',
    '(1/4)**(1/2)',
    '2**10',
    '(2/3)**(-2)',
    '(-2)**3',
    '2**(-1)',
    '16**(3/4)',
    '32**(1/5)',
    '1/3 + 1/6',
    '2/4',
    '-7',
    'pi',
    'pi + 1',
    '2*pi',
    'pi/2',
    'pi**2',
    'sin(pi)',
    'cos(pi)',
    'sin(pi/6)',
    'cos(pi/3)',
    'sin(pi/4)',
    'cos(pi/4)',
    'tan(pi/4)',
    'tan(pi/3)',
    'sin(2*pi/3)',
    'cos(2*pi/3)',
    'sin(7*pi/6)',
    'sin(-pi/2)',
    'cos(0)',
    'sin(0)',
    'tan(0)',
    'asin(1)',
    'acos(0)',
    'acos(1)',
    'acos(-1)',
    'atan(1)',
    'asin(0)',
    'atan(0)',
    'exp(0)',
    'exp(1)',
    'log(1)',
    'exp(log(x))',
    'log(exp(x))',
    'sin(-x)',
    'cos(-x)',
    'tan(-x)',
    'sin(x)**2 + cos(x)**2',
    'sin(x)*cos(x)',
    'exp(x)*exp(-x)',
    'exp(2*x)',
    'exp(x + 1)',
    'log(x) + log(y)',
    'sin(x + 1)',
    'cos(2*x)',
    'sin(x)/x',
    'x*sin(x)',
    'x**2*sin(x)',
    'x**2*exp(x)',
    'exp(x**2)',
    'sin(x**2)',
    'cos(3*x + 2)',
    'log(x**2)',
    'sqrt(x**2 + 1)',
    '1/sqrt(x)',
    'x**(3/2)',
    'x**(-2)',
    'x**(1/3)',
    '(x + 1)**(-1)',
    '(x + 1)**(-2)',
    '2**x',
    'x**x',
    'x**y',
    'sinh(x)',
    'cosh(x)',
    'tanh(x)',
    'sinh(0)',
    'cosh(0)',
    'atan(x)',
    'asin(x)',
    'acos(x)',
    'tan(x)',
    'sec(x)',
    'csc(x)',
    'cot(x)',
    'x**(1/2)',
    '(x + 1)**(1/2)',
    '5',
    '0',
    '1/2',
    '3*x**2 + 2',
    'x**3/3',
    't**2 + z',
    'y*z + t',
    '(x + 2)**2 - (x - 2)**2',
    '(x + 1)**3 - x**3',
    'x*(x + 1) - x**2',
    '(2*x + 1)*(3*x - 2)',
    '(x**2 + x + 1)*(x - 1)',
    'x**5 + x**4 + x**3 + x**2 + x + 1',
    '(x + 1)**2*(x - 1)**2',
    '4*x**3 - 6*x**2 + 2',
    '(-4*x**3 + 4*x + -6)*(2*x + -5)',
    '(3*x**3 + -6*x**2 + 2*x + -3)*(-5*x)',
    '(-5*x**4 + -3*x**3 + -5*x**2 + 2*x)*(3*x + -5)',
    '(4*x**2 + 4*x + 3)*(3*x + 3)',
    '(-6*x**4 + -3*x**3 + -6*x**2 + 2*x + -4)*(-4*x**2 + 2*x + -5)',
    '(2*x**3 + 4*x**2 + -4*x + -5)*(-1*x**2 + -5*x + 2)',
    '(3*x + -6)*(1*x**2 + 4*x + 2)',
    '(6*x**4 + -1*x**3 + 1*x**2 + 3*x + 1)*(-2*x**3 + -3*x**2 + 6*x + -4)',
    '(-5*x**2 + 3*x + -2)*(-1*x**4 + 5*x**3 + 1*x**2 + -2*x + 3)',
    '(-5*x + 2)*(-4*x**4 + 6*x**3 + -1*x**2 + -4*x + 1)',
    '(-6*x**4 + 4*x**3 + -5*x**2 + 6*x + 2)*(-1*x**3 + 5*x**2 + -1*x + 3)',
    '(3*x**4 + 6*x**3 + 1*x**2 + -5*x + -5)*(1*x**3 + 5*x**2 + 4*x + -5)',
    '(5*x + 5)*(4*x**3 + 3*x**2 + 4*x + 1)',
    '(5*x**3 + 4*x + -1)*(1*x + -1)',
    '(3*x**2 + -5*x + 1)*(-3*x + 6)',
    '(-4*x**3 + 5*x**2 + -3*x)*(1*x**4 + -5*x**3 + -4*x**2 + 1*x)',
    '(-4*x**3 + 2*x + -2)*(-1*x**4 + 4*x**3 + -3*x + -4)',
    '(-4*x + -4)*(4*x**2 + -3*x + -6)',
    '(3*x**4 + -4*x**3 + -2*x**2 + -2*x + -6)*(2*x + -1)',
    '(-4*x**3 + 5*x**2 + 2*x + 3)*(1*x + 6)',
    '(-5*x + 1)*(-6*x**4 + -3*x**3 + -5*x**2 + -3*x + 1)',
    '(-5*x**2 + -1*x + 3)*(-5*x + -6)',
    '(2*x**2 + -5*x + -1)*(-5*x + -3)',
    '(-4*x**4 + 4*x**3 + -2*x**2 + -1*x + 3)*(1*x**3 + -5*x**2 + -5*x + 1)',
    '(1*x**4 + 1*x**3 + -2*x**2 + -5*x + -4)*(5*x + -1)',
    '(1*x**3 + 5*x**2 + -4*x + 2)**2',
    '(2*x**2 + -1*x + -4)**4',
    '(6*x + 2)**3',
    '(5*x + -2)**4',
    '(-4*x**3 + -1*x**2 + 6*x + -3)**4',
    '(4*x**3 + -3*x**2 + 3*x + 6)**2',
    '(5*x + 6)**2',
    '(2*x**2 + 1*x + -1)**4',
    '(-6*x + 6)**3',
    '(-2*x**4 + -3*x**3 + 5*x**2 + 3*x + -1)**3',
]
READER_TEXTS = [
    '2x^2+3x',
    '2x^2 - 3x + 1',
    '3(x-1)/2',
    'x(x+1)',
    '(x+1)(x-1)',
    '2(x+1)',
    'xy',
    '2xy',
    'x^2 + 2x + 1',
    '(x+1)^2',
    'sqrt(x)',
    'sin(x)^2',
    '5x - 3',
    'x^3 - x',
    '(2x+1)(x-3)',
    '1/2x',
    'x/2 + 1/3',
    '3x^2/2',
    '(x^2+1)/(x-1)',
    '2pi',
    "sin(pi/6)",
    'pi/4',
    'cos(2x)',
    'tan(x)^2',
    '10^3',
    '2^-1',
    '-x^2',
    '(-x)^2',
    'x^-2',
    't^2 + 3t',
]

OPERATIONS = ["print", "expand", "diff", "integrate"]
X = sympy.Symbol("x")


def sympy_answer(op, text):
    if op == "reader":
        transformations = standard_transformations + (implicit_multiplication_application, convert_xor)
        return str(parse_expr(text, transformations=transformations))
    e = sympy.sympify(text)
    if op == "print":
        return str(e)
    if op == "expand":
        return str(sympy.expand(e))
    if op == "diff":
        return str(sympy.diff(e, X))
    return str(sympy.integrate(e, X))


def rows():
    for text in TEXTS:
        for op in OPERATIONS:
            yield op, text, sympy_answer(op, text)
    for text in READER_TEXTS:
        yield "print", text, sympy_answer("reader", text)


def main():
    out = sys.stdout
    out.write("// sympy 1.14 on every text and operation (sympy_cases.py writes it):\n")
    out.write("// {operation, input text, text of the result, how sympy differs or nullptr}.\n")
    for op, text, answer in rows():
        known = KNOWN.get((op, text))
        if known is None:
            out.write("{%s, %s, %s, nullptr},\n" % (c_text(op), c_text(text), c_text(answer)))
        else:
            want, why = known
            out.write("{%s, %s, %s,\n %s},\n" % (c_text(op), c_text(text), c_text(want),
                                                 c_text("sympy: %s; %s" % (answer, why))))


# Where these rules answer otherwise by design: (operation, text) -> their answer, under the rule's name.
RULES = {
    'ORDER': 'terms print by degree, non-numbers before numbers, else in canonical order; factors in canonical order',
    'INT': 'integration takes polynomials, and sin, cos and exp of a linear argument, only',
    'POWCOEF': "the power rule's number stays outside the base's derivative",
    'INTEXPAND': 'an integral is expanded',
    'RADICALS': 'radicals of different numbers stay apart',
    'LOGEXP': 'log(exp(x)) simplifies to x',
    'EXPEXP': 'expansion leaves exponentials alone',
    'EXPNEG': 'expansion leaves negative powers alone',
    'POWRULE': 'a constant exponent is differentiated by the power rule',
}
KNOWN_BY_RULE = {
    'ORDER': {
        ('expand', '(x + y)**3'):
            '3*x*y**2 + 3*y*x**2 + x**3 + y**3',
        ('integrate', '(x + y)**3'):
            'x**4/4 + 3*x**2*y**2/2 + x*y**3 + y*x**3',
        ('expand', '(x - y)**2'):
            '-2*x*y + x**2 + y**2',
        ('diff', '(x - y)**2'):
            '-2*y + 2*x',
        ('integrate', '(x - y)**2'):
            '-y*x**2 + x**3/3 + x*y**2',
        ('expand', '(x + y + 1)**2'):
            '2*x*y + x**2 + y**2 + 2*x + 2*y + 1',
        ('print', '(1 - x)**4'):
            '(-x + 1)**4',
        ('diff', '(1 - x)**4'):
            '-4*(-x + 1)**3',
        ('integrate', 'x*y*z'):
            'y*z*x**2/2',
        ('print', 'x**2*y + x*y**2'):
            'x*y**2 + y*x**2',
        ('expand', 'x**2*y + x*y**2'):
            'x*y**2 + y*x**2',
        ('integrate', 'x**2*y + x*y**2'):
            'y*x**3/3 + x**2*y**2/2',
        ('integrate', 'sqrt(8)'):
            '2*x*sqrt(2)',
        ('integrate', 'sqrt(12)'):
            '2*x*sqrt(3)',
        ('integrate', 'sqrt(18)/3'):
            'x*sqrt(2)',
        ('integrate', 'sqrt(50)'):
            '5*x*sqrt(2)',
        ('print', 'pi + 1'):
            'pi + 1',
        ('expand', 'pi + 1'):
            'pi + 1',
        ('integrate', 'pi**2'):
            'x*pi**2',
        ('integrate', 'sin(pi/4)'):
            'x*sqrt(2)/2',
        ('integrate', 'cos(pi/4)'):
            'x*sqrt(2)/2',
        ('integrate', 'tan(pi/3)'):
            'x*sqrt(3)',
        ('integrate', 'sin(2*pi/3)'):
            'x*sqrt(3)/2',
        ('diff', 'x**x'):
            '(log(x) + 1)*x**x',
        ('diff', 'tanh(x)'):
            '-tanh(x)**2 + 1',
        ('diff', 'asin(x)'):
            '1/sqrt(-x**2 + 1)',
        ('diff', 'acos(x)'):
            '-1/sqrt(-x**2 + 1)',
        ('diff', 'csc(x)'):
            '-csc(x)*cot(x)',
        ('print', 'y*z + t'):
            'y*z + t',
        ('expand', 'y*z + t'):
            'y*z + t',
        ('print', '(2*x + 1)*(3*x - 2)'):
            '(3*x - 2)*(2*x + 1)',
        ('diff', '(x + 1)**2*(x - 1)**2'):
            '(2*x - 2)*(x + 1)**2 + (2*x + 2)*(x - 1)**2',
        ('print', '(-4*x**3 + 4*x + -6)*(2*x + -5)'):
            '(-4*x**3 + 4*x - 6)*(2*x - 5)',
        ('diff', '(-4*x**3 + 4*x + -6)*(2*x + -5)'):
            '-8*x**3 + 8*x + (2*x - 5)*(-12*x**2 + 4) - 12',
        ('diff', '(3*x**3 + -6*x**2 + 2*x + -3)*(-5*x)'):
            '-15*x**3 + 30*x**2 - 10*x - 5*x*(9*x**2 - 12*x + 2) + 15',
        ('diff', '(-6*x**4 + -3*x**3 + -6*x**2 + 2*x + -4)*(-4*x**2 + 2*x + -5)'):
            '(-4*x**2 + 2*x - 5)*(-24*x**3 - 9*x**2 - 12*x + 2) + (-6*x**4 - 3*x**3 - 6*x**2 + 2*x - 4)*(-8*x + 2)',
        ('print', '(2*x**3 + 4*x**2 + -4*x + -5)*(-1*x**2 + -5*x + 2)'):
            '(2*x**3 + 4*x**2 - 4*x - 5)*(-x**2 - 5*x + 2)',
        ('diff', '(2*x**3 + 4*x**2 + -4*x + -5)*(-1*x**2 + -5*x + 2)'):
            '(2*x**3 + 4*x**2 - 4*x - 5)*(-2*x - 5) + (6*x**2 + 8*x - 4)*(-x**2 - 5*x + 2)',
        ('diff', '(3*x + -6)*(1*x**2 + 4*x + 2)'):
            '3*x**2 + 12*x + (3*x - 6)*(2*x + 4) + 6',
        ('diff', '(6*x**4 + -1*x**3 + 1*x**2 + 3*x + 1)*(-2*x**3 + -3*x**2 + 6*x + -4)'):
            '(-2*x**3 - 3*x**2 + 6*x - 4)*(24*x**3 - 3*x**2 + 2*x + 3) + (6*x**4 - x**3 + x**2 + 3*x + 1)*(-6*x**2 - 6*x + 6)',
        ('diff', '(-5*x**2 + 3*x + -2)*(-1*x**4 + 5*x**3 + 1*x**2 + -2*x + 3)'):
            '(-5*x**2 + 3*x - 2)*(-4*x**3 + 15*x**2 + 2*x - 2) + (-10*x + 3)*(-x**4 + 5*x**3 + x**2 - 2*x + 3)',
        ('print', '(-5*x + 2)*(-4*x**4 + 6*x**3 + -1*x**2 + -4*x + 1)'):
            '(-4*x**4 + 6*x**3 - x**2 - 4*x + 1)*(-5*x + 2)',
        ('diff', '(-5*x + 2)*(-4*x**4 + 6*x**3 + -1*x**2 + -4*x + 1)'):
            '20*x**4 - 30*x**3 + 5*x**2 + 20*x + (-16*x**3 + 18*x**2 - 2*x - 4)*(-5*x + 2) - 5',
        ('print', '(-6*x**4 + 4*x**3 + -5*x**2 + 6*x + 2)*(-1*x**3 + 5*x**2 + -1*x + 3)'):
            '(-6*x**4 + 4*x**3 - 5*x**2 + 6*x + 2)*(-x**3 + 5*x**2 - x + 3)',
        ('diff', '(-6*x**4 + 4*x**3 + -5*x**2 + 6*x + 2)*(-1*x**3 + 5*x**2 + -1*x + 3)'):
            '(-3*x**2 + 10*x - 1)*(-6*x**4 + 4*x**3 - 5*x**2 + 6*x + 2) + (-x**3 + 5*x**2 - x + 3)*(-24*x**3 + 12*x**2 - 10*x + 6)',
        ('print', '(3*x**4 + 6*x**3 + 1*x**2 + -5*x + -5)*(1*x**3 + 5*x**2 + 4*x + -5)'):
            '(3*x**4 + 6*x**3 + x**2 - 5*x - 5)*(x**3 + 5*x**2 + 4*x - 5)',
        ('diff', '(3*x**4 + 6*x**3 + 1*x**2 + -5*x + -5)*(1*x**3 + 5*x**2 + 4*x + -5)'):
            '(3*x**4 + 6*x**3 + x**2 - 5*x - 5)*(3*x**2 + 10*x + 4) + (12*x**3 + 18*x**2 + 2*x - 5)*(x**3 + 5*x**2 + 4*x - 5)',
        ('print', '(5*x + 5)*(4*x**3 + 3*x**2 + 4*x + 1)'):
            '(4*x**3 + 3*x**2 + 4*x + 1)*(5*x + 5)',
        ('diff', '(5*x + 5)*(4*x**3 + 3*x**2 + 4*x + 1)'):
            '20*x**3 + 15*x**2 + 20*x + (12*x**2 + 6*x + 4)*(5*x + 5) + 5',
        ('print', '(3*x**2 + -5*x + 1)*(-3*x + 6)'):
            '(3*x**2 - 5*x + 1)*(-3*x + 6)',
        ('diff', '(3*x**2 + -5*x + 1)*(-3*x + 6)'):
            '-9*x**2 + 15*x + (6*x - 5)*(-3*x + 6) - 3',
        ('print', '(-4*x**3 + 5*x**2 + -3*x)*(1*x**4 + -5*x**3 + -4*x**2 + 1*x)'):
            '(x**4 - 5*x**3 - 4*x**2 + x)*(-4*x**3 + 5*x**2 - 3*x)',
        ('diff', '(-4*x**3 + 5*x**2 + -3*x)*(1*x**4 + -5*x**3 + -4*x**2 + 1*x)'):
            '(-12*x**2 + 10*x - 3)*(x**4 - 5*x**3 - 4*x**2 + x) + (4*x**3 - 15*x**2 - 8*x + 1)*(-4*x**3 + 5*x**2 - 3*x)',
        ('print', '(-4*x**3 + 2*x + -2)*(-1*x**4 + 4*x**3 + -3*x + -4)'):
            '(-x**4 + 4*x**3 - 3*x - 4)*(-4*x**3 + 2*x - 2)',
        ('diff', '(-4*x**3 + 2*x + -2)*(-1*x**4 + 4*x**3 + -3*x + -4)'):
            '(-x**4 + 4*x**3 - 3*x - 4)*(-12*x**2 + 2) + (-4*x**3 + 12*x**2 - 3)*(-4*x**3 + 2*x - 2)',
        ('print', '(-4*x + -4)*(4*x**2 + -3*x + -6)'):
            '(4*x**2 - 3*x - 6)*(-4*x - 4)',
        ('print', '(3*x**4 + -4*x**3 + -2*x**2 + -2*x + -6)*(2*x + -1)'):
            '(3*x**4 - 4*x**3 - 2*x**2 - 2*x - 6)*(2*x - 1)',
        ('diff', '(3*x**4 + -4*x**3 + -2*x**2 + -2*x + -6)*(2*x + -1)'):
            '6*x**4 - 8*x**3 - 4*x**2 - 4*x + (12*x**3 - 12*x**2 - 4*x - 2)*(2*x - 1) - 12',
        ('print', '(-4*x**3 + 5*x**2 + 2*x + 3)*(1*x + 6)'):
            '(-4*x**3 + 5*x**2 + 2*x + 3)*(x + 6)',
        ('diff', '(-4*x**3 + 5*x**2 + 2*x + 3)*(1*x + 6)'):
            '-4*x**3 + 5*x**2 + 2*x + (-12*x**2 + 10*x + 2)*(x + 6) + 3',
        ('print', '(-5*x + 1)*(-6*x**4 + -3*x**3 + -5*x**2 + -3*x + 1)'):
            '(-6*x**4 - 3*x**3 - 5*x**2 - 3*x + 1)*(-5*x + 1)',
        ('diff', '(-5*x + 1)*(-6*x**4 + -3*x**3 + -5*x**2 + -3*x + 1)'):
            '30*x**4 + 15*x**3 + 25*x**2 + 15*x + (-24*x**3 - 9*x**2 - 10*x - 3)*(-5*x + 1) - 5',
        ('diff', '(-5*x**2 + -1*x + 3)*(-5*x + -6)'):
            '25*x**2 + 5*x + (-5*x - 6)*(-10*x - 1) - 15',
        ('diff', '(2*x**2 + -5*x + -1)*(-5*x + -3)'):
            '-10*x**2 + 25*x + (4*x - 5)*(-5*x - 3) + 5',
        ('print', '(1*x**4 + 1*x**3 + -2*x**2 + -5*x + -4)*(5*x + -1)'):
            '(x**4 + x**3 - 2*x**2 - 5*x - 4)*(5*x - 1)',
        ('diff', '(1*x**4 + 1*x**3 + -2*x**2 + -5*x + -4)*(5*x + -1)'):
            '5*x**4 + 5*x**3 - 10*x**2 - 25*x + (4*x**3 + 3*x**2 - 4*x - 5)*(5*x - 1) - 20',
        ('print', '(-6*x + 6)**3'):
            '(-6*x + 6)**3',
        ('diff', '(-6*x + 6)**3'):
            '-18*(-6*x + 6)**2',
    },
    'POWCOEF': {
        ('diff', '(1*x**3 + 5*x**2 + -4*x + 2)**2'):
            '2*(3*x**2 + 10*x - 4)*(x**3 + 5*x**2 - 4*x + 2)',
        ('diff', '(2*x**2 + -1*x + -4)**4'):
            '4*(4*x - 1)*(2*x**2 - x - 4)**3',
        ('diff', '(-4*x**3 + -1*x**2 + 6*x + -3)**4'):
            '4*(-12*x**2 - 2*x + 6)*(-4*x**3 - x**2 + 6*x - 3)**3',
        ('diff', '(4*x**3 + -3*x**2 + 3*x + 6)**2'):
            '2*(12*x**2 - 6*x + 3)*(4*x**3 - 3*x**2 + 3*x + 6)',
        ('diff', '(2*x**2 + 1*x + -1)**4'):
            '4*(4*x + 1)*(2*x**2 + x - 1)**3',
        ('diff', '(-2*x**4 + -3*x**3 + 5*x**2 + 3*x + -1)**3'):
            '3*(-8*x**3 - 9*x**2 + 10*x + 3)*(-2*x**4 - 3*x**3 + 5*x**2 + 3*x - 1)**2',
    },
    'INTEXPAND': {
        ('integrate', '(x + y + 1)**2'):
            'x**3/3 + x*y**2 + y*x**2 + 2*x*y + x**2 + x',
        ('integrate', 'x*y + x + y'):
            'y*x**2/2 + x**2/2 + x*y',
        ('integrate', 'pi + 1'):
            'x + pi*x',
        ('integrate', 't**2 + z'):
            'x*t**2 + x*z',
        ('integrate', 'y*z + t'):
            'x*y*z + t*x',
    },
    'RADICALS': {
        ('print', 'sqrt(2)*sqrt(3)'):
            'sqrt(2)*sqrt(3)',
        ('expand', 'sqrt(2)*sqrt(3)'):
            'sqrt(2)*sqrt(3)',
        ('integrate', 'sqrt(2)*sqrt(3)'):
            'x*sqrt(2)*sqrt(3)',
    },
    'LOGEXP': {
        ('print', 'log(exp(x))'):
            'x',
        ('expand', 'log(exp(x))'):
            'x',
    },
    'EXPEXP': {
        ('expand', 'exp(x + 1)'):
            'exp(x + 1)',
    },
    'EXPNEG': {
        ('expand', '(x + 1)**(-2)'):
            '(x + 1)**(-2)',
    },
    'POWRULE': {
        ('diff', 'x**y'):
            'y*x**(y - 1)',
    },
}


def same_value(a, b):
    """Equal at a few points where every symbol is positive (log(exp(x)) is x there)."""
    d = sympy.sympify(a) - sympy.sympify(b)
    for point in (0.37, 1.3, 2.9):
        values = {s: point + 0.11 * i for i, s in enumerate(sorted(d.free_symbols, key=str))}
        if abs(complex(d.evalf(30, subs=values))) > 1e-20:
            return False
    return True


def tokens(t):
    return sorted(re.findall(r"[A-Za-z_]\w*|\d+", t))


def checked_known():
    """(operation, text) -> (answer, rule); a rule may change the form of sympy's answer, never its value."""
    known = {}
    for rule, rows in KNOWN_BY_RULE.items():
        for (op, text), want in rows.items():
            answer = sympy_answer(op, text)
            assert same_value(want, answer), (op, text, want, answer)
            # a reordering keeps every name and number
            assert rule != "ORDER" or tokens(want) == tokens(answer), (op, text, want, answer)
            known[(op, text)] = (want, RULES[rule])
    for text in TEXTS:
        if not integrates(text):
            known[("integrate", text)] = ('error Unsupported("integrate of a non-polynomial")', RULES["INT"])
    return known


def integrates(text):
    """Whether these rules integrate the text: each term of its expansion a polynomial in x, or
    constants times one sin, cos or exp of an argument linear in x."""
    e = sympy.sympify(text)
    # these rules build log(exp(u)) as u
    e = e.replace(lambda f: isinstance(f, sympy.log) and isinstance(f.args[0], sympy.exp), lambda f: f.args[0].args[0])
    for term in sympy.Add.make_args(sympy.expand(e)):
        if term.is_polynomial(X):
            continue
        with_x = [f for f in sympy.Mul.make_args(term) if f.has(X)]
        if len(with_x) != 1:
            return False
        f = with_x[0]
        if not isinstance(f, (sympy.sin, sympy.cos, sympy.exp)):
            return False
        u = sympy.expand(f.args[0])
        if not (u.is_polynomial(X) and sympy.degree(u, X) == 1):
            return False
    return True


KNOWN = checked_known()

if __name__ == "__main__":
    main()
