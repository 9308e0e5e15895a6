"""The value of a formula text of the expression language, worked out independently of the
evaluator: sympy's reader (implicit multiplication and application, ^ for powers, decimals
as exact rationals) turns the text into Python, CPython's parser gives the tree, and the
tree is worked with exact rationals (fractions) and mpmath at 200 bits.

The language's stated rules sit on top of the mathematics, each named where it applies:
a value stays an exact fraction until a square root that is not exact, a logarithm, or a
power whose exponent is neither an integer nor a half-integer makes it a float; a float
exponent is taken at its exact value; and the language's limits refuse what mathematics
would answer. A refusal is (message, rule): rule is None where mathematics has no real
value either (division by zero, the root of a negative number, ...).
"""
import ast
import math
from fractions import Fraction

import mpmath
import sympy
from sympy.parsing.sympy_parser import (convert_xor, implicit_application, implicit_multiplication, rationalize,
                                        standard_transformations, stringify_expr)

mpmath.mp.prec = 200
DOUBLE_MAX = mpmath.mpf(1.7976931348623157e308)

TRANSFORMATIONS = standard_transformations + (implicit_multiplication, implicit_application, convert_xor, rationalize)
FUNCTIONS = {"sqrt": sympy.sqrt, "abs": sympy.Abs, "ln": sympy.log}
SYMPY_NAMES = {}
exec("from sympy import *", SYMPY_NAMES)  # noqa: S102 - sympy's own namespace for its reader

# The rules of the language that refuse or change what mathematics gives.
NO_CONSTANTS = "the language has no constants and no functions but sqrt, abs and ln"
EXPONENT_LIMIT = "an integer exponent (or a half-integer's numerator) is at most 64 in size"
DIGIT_LIMIT = "a fraction made by an operation has at most 400 digits above and below"
ODD_ROOT = "a power with an exponent that is neither an integer nor a half-integer needs a positive base"
FLOAT_RANGE = "a float result must stay within the double range"
FLOAT_POWER_RANGE = "a float power beyond the double range is the runtime's Overflow error"


class Refused(Exception):
    def __init__(self, message, rule=None):
        super().__init__(message)
        self.message = message
        self.rule = rule


class Exact:
    """An exact rational value."""

    def __init__(self, q):
        self.q = Fraction(q)


class Inexact:
    """A float value of the language, carried as its mathematical value at 200 bits."""

    def __init__(self, v):
        self.v = mpmath.mpf(v)


# The language's notations, written as sympy reads them.
NOTATIONS = [("\u2212", "-"), ("\u2013", "-"), ("\u00d7", "*"), ("\u00b7", "*"), ("\u00f7", "/"), ("\u03c0", "pi"),
             (" divided by ", "/"), ("\u221a", "sqrt "), ("\u00b0", " degrees"), ("[", "("), ("]", ")")]


def notation(text):
    """The text in sympy's notation: small letters, ASCII signs, plain blanks."""
    t = " ".join(text.split()).lower()
    for sign, ascii_form in NOTATIONS:
        t = t.replace(sign, ascii_form)
    return t


def read(text, with_x):
    """The Python text sympy's reader makes of the formula, or None when it cannot read it."""
    text = notation(text)
    local = dict(FUNCTIONS)
    if with_x:
        local["x"] = sympy.Symbol("x")
    try:
        return stringify_expr(text, local, SYMPY_NAMES, TRANSFORMATIONS)
    except Exception:  # sympy's tokenizer refuses the text
        return None


def sympy_value(text, x):
    """What sympy itself makes of the text, as a short text for the rows that differ."""
    local = dict(FUNCTIONS)
    if x is not None:
        local["x"] = sympy.Rational(repr(x)) if math.isfinite(x) else sympy.Float(x)
    code = read(text, x is not None)
    if code is None:
        return "cannot read it"
    try:
        with sympy.evaluate(False):
            v = eval(code, dict(SYMPY_NAMES), local)  # noqa: S307 - sympy's reader output
        v = sympy.sympify(v).evalf(17) if isinstance(v, sympy.Basic) and v.is_number else v
    except Exception as e:
        return "cannot read it (%s)" % type(e).__name__
    if isinstance(v, sympy.Float):
        return repr(float(v)) if abs(v) <= DOUBLE_MAX else str(v)
    return str(v)


def digits_ok(q):
    return len(str(abs(q.numerator))) <= 400 and len(str(q.denominator)) <= 400


def sized(v):
    """The result of an operation between two operands or of a power."""
    if isinstance(v, Exact):
        if not digits_ok(v.q):
            raise Refused("the numbers become too large", DIGIT_LIMIT)
        return v
    if not (abs(v.v) <= DOUBLE_MAX):
        raise Refused("the value is not finite", FLOAT_RANGE)
    return v


def as_mpf(v):
    return mpmath.mpf(v.q.numerator) / v.q.denominator if isinstance(v, Exact) else v.v


def is_zero(v):
    return v.q == 0 if isinstance(v, Exact) else v.v == 0


def sign(v):
    x = v.q if isinstance(v, Exact) else v.v
    return (x > 0) - (x < 0)


def exact_root(q):
    """The square root of a rational when it is rational."""
    a, b = q.numerator, q.denominator
    ra, rb = math.isqrt(a), math.isqrt(b)
    return Fraction(ra, rb) if ra * ra == a and rb * rb == b else None


def square_root(v):
    if sign(v) < 0:
        raise Refused("square root of a negative number")
    if isinstance(v, Exact):
        r = exact_root(v.q)
        if r is not None:
            return Exact(r)
    return Inexact(mpmath.sqrt(as_mpf(v)))


def double_of(v):
    """The exact value of the double nearest v (a float entering an exact step)."""
    return Fraction(float(as_mpf(v)))


def power(b, e):
    if isinstance(e, Inexact):
        e = Exact(double_of(e))
    k = e.q
    if k.denominator == 1:
        if abs(k) > 64:
            raise Refused("exponents are limited to 64 in size", EXPONENT_LIMIT)
        if is_zero(b) and k < 0:
            raise Refused("division by zero (zero to a negative power)")
        if isinstance(b, Exact):
            return sized(Exact(b.q ** int(k)))
        r = as_mpf(b) ** int(k)
        if not abs(r) <= DOUBLE_MAX:
            raise Refused("!Overflow", FLOAT_POWER_RANGE)
        return sized(Inexact(r))
    if k.denominator == 2 and sign(b) >= 0:
        base = b.q if isinstance(b, Exact) else double_of(b)
        return power(square_root(Exact(base)), Exact(k.numerator))
    if sign(b) <= 0:
        rule = None if sign(b) < 0 and k.denominator % 2 == 0 else ODD_ROOT
        raise Refused("a non-integer power of a number that is not positive", rule)
    if isinstance(b, Exact) and not (abs(as_mpf(b)) <= DOUBLE_MAX):
        raise Refused("the value is not finite", "a base beyond the double range is taken as infinity")
    return sized(Inexact(as_mpf(b) ** (mpmath.mpf(k.numerator) / k.denominator)))


def arith(op, a, b):
    if isinstance(op, ast.Div) and is_zero(b):
        raise Refused("division by zero")
    if isinstance(a, Exact) and isinstance(b, Exact):
        q = {ast.Add: a.q + b.q, ast.Sub: a.q - b.q, ast.Mult: a.q * b.q}.get(type(op))
        return sized(Exact(q if q is not None else a.q / b.q))
    x, y = as_mpf(a), as_mpf(b)
    return sized(Inexact({ast.Add: x + y, ast.Sub: x - y, ast.Mult: x * y, ast.Div: x / y if y else 0}[type(op)]))


class Walker:
    def __init__(self, x):
        self.x = x

    def name(self, n):
        if n == "x" and self.x is not None:
            if isinstance(self.x, Fraction):
                return Exact(self.x)
            try:
                return Exact(Fraction(repr(self.x)))
            except ValueError as e:  # CPython's own refusal of 'inf' and 'nan'
                raise Refused(str(e)) from None
        if n in FUNCTIONS:
            raise Refused("a function needs parentheses")
        known = n in SYMPY_NAMES and isinstance(SYMPY_NAMES[n], sympy.Basic)
        raise Refused("unknown name '%s'" % n, NO_CONSTANTS if known else None)

    def walk(self, node):
        if isinstance(node, ast.Expression):
            return self.walk(node.body)
        if isinstance(node, ast.BinOp):
            a = self.walk(node.left)
            b = self.walk(node.right)
            if isinstance(node.op, ast.Pow):
                return power(a, b)
            return arith(node.op, a, b)
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.USub, ast.UAdd)):
            v = self.walk(node.operand)
            if isinstance(node.op, ast.UAdd):
                return v
            return Exact(-v.q) if isinstance(v, Exact) else Inexact(-v.v)
        if isinstance(node, ast.Name):
            return self.name(node.id)
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Name):
            f = node.func.id
            args = node.args
            if f in ("Integer", "Rational") and len(args) == 1 and isinstance(args[0], ast.Constant):
                return Exact(Fraction(str(args[0].value)))
            if f == "Symbol":
                return self.name(args[0].value)
            if f in FUNCTIONS and len(args) == 1:
                v = self.walk(args[0])
                if f == "sqrt":
                    return square_root(v)
                if f == "abs":
                    return Exact(abs(v.q)) if isinstance(v, Exact) else Inexact(abs(v.v))
                if sign(v) <= 0:
                    raise Refused("logarithm of a number that is not positive")
                return Inexact(mpmath.log(as_mpf(v)))
            if f in SYMPY_NAMES:
                raise Refused("unknown name '%s'" % f, NO_CONSTANTS)
        raise Refused("cannot read the expression", "unreadable")


def value_text(v):
    """The repr the language gives the value: Fraction(n, d), or the float nearest the mathematics."""
    if isinstance(v, Exact):
        return "Fraction(%d, %d)" % (v.q.numerator, v.q.denominator)
    return repr(float(v.v))


def value_of(text, x):
    """The value (Exact or Inexact) of the text at x; Refused when the language refuses it."""
    code = read(text, True)
    if code is None:
        raise Refused("cannot read the expression")
    return Walker(x).walk(ast.parse(code, mode="eval"))


def evaluate(text, x=None):
    """(outcome text, rule or None): the value's repr, or "!Value:message" / "!Overflow" refused."""
    code = read(text, x is not None)
    if code is None:
        return None, None
    try:
        tree = ast.parse(code, mode="eval")
    except SyntaxError:
        return None, None
    try:
        return value_text(Walker(x).walk(tree)), None
    except Refused as r:
        if r.message.startswith("!"):
            return r.message, r.rule
        return "!Value:" + r.message, r.rule
