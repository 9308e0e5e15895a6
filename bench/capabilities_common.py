"""What the CPython counterparts of the native capabilities share: the input
guard, exact fractions of float texts, the relative difference and the model's
expression language, written as the procedures use them."""
import math
import re
from fractions import Fraction

# ---- shared helpers ----


def require_finite_inputs(values):
    for name, v in values.items():
        if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
            raise ValueError(f"{name} must be a finite number")
    return None


def to_exact_fraction(x):
    return Fraction(repr(float(x)))


def quadratic_defect(a, b, c, roots):
    """The largest |a r^2 + b r + c| over the roots, each relative to the sum of its terms' sizes."""
    worst = 0.0
    for r in roots:
        terms = [(a * r) * r, b * r, c]
        scale = sum(abs(t) for t in terms) or 1.0
        worst = max(worst, abs(sum(terms)) / scale)
    return worst


def rel_diff(a, b):
    ca, cb = complex(a), complex(b)
    return abs(ca - cb) / max(1.0, abs(ca), abs(cb))


# ---- the expression language ----

SIGNS = (("\u2212", "-"), ("\u2013", "-"), ("\u00d7", "*"), ("\u00b7", "*"), ("\u00f7", " divided by "),
         ("\u03c0", "pi"), ("\u221a", "sqrt"), ("\u2264", "<="), ("\u2265", ">="), ("\u00b0", " degrees"))
TOKEN_PATTERN = re.compile(r"\s*(?:(\d+(?:\.\d+)?)|([a-z_]+)|(\*\*|[-+*/()]))")
FUNCTION_NAMES = ("sqrt", "abs", "ln")
DIGIT_LIMIT = 400
OPERATOR_PRECEDENCE = {"+": 10, "-": 10, "*": 20, "/": 20, "**": 30}
ARITH_CHARS = re.compile(r"^[\d\s.+\-*/^()\[\]]+$")
END = ("end", None)


def normalize_expression_text(text):
    s = text.strip()
    for sign, ascii_text in SIGNS:
        s = s.replace(sign, ascii_text)
    s = re.sub(r"\s+", " ", s)
    return s.strip()


def check_result_size(v):
    if isinstance(v, Fraction):
        if len(str(abs(v.numerator))) > DIGIT_LIMIT or len(str(v.denominator)) > DIGIT_LIMIT:
            raise ValueError("the numbers become too large")
    elif isinstance(v, float) and not math.isfinite(v):
        raise ValueError("the value is not finite")
    return v


def exact_sqrt(v):
    if v < 0:
        raise ValueError("square root of a negative number")
    if isinstance(v, Fraction):
        a, b = v.numerator, v.denominator
        ra, rb = math.isqrt(a), math.isqrt(b)
        if ra ** 2 == a and rb ** 2 == b:
            return Fraction(ra, rb)
    return math.sqrt(v)


def exact_power(b, e):
    if e.denominator == 1:
        if abs(e) > 64:
            raise ValueError("exponents are limited to 64 in size")
        if b == 0 and e < 0:
            raise ValueError("division by zero (zero to a negative power)")
        return check_result_size(b ** e)
    if e.denominator == 2 and b >= 0:
        r = exact_sqrt(b if isinstance(b, Fraction) else Fraction(b))
        return exact_power(r, Fraction(e.numerator))
    if b <= 0:
        raise ValueError("a non-integer power of a number that is not positive")
    return check_result_size(float(b) ** float(e))


def eval_expression_text(text, names, variable):
    names = names or {}
    s = normalize_expression_text(text).lower()
    for old, new in (("^", "**"), ("[", "("), ("]", ")"), (" divided by ", "/")):
        s = s.replace(old, new)
    s = re.sub(r"\bsqrt\s*(\d+(?:\.\d+)?)", r"sqrt(\1)", s)
    s = re.sub(r"(\d)\s*(?=[a-z(])", r"\1*", s)
    s = re.sub(r"\)\s*(?=[a-z0-9(])", ")*", s)
    if isinstance(variable, str) and variable:
        s = re.sub(r"\b" + variable + r"\s*(?=\()", variable + "*", s)
    s = s.strip()

    tokens = []
    p = 0
    while p < len(s):
        m = TOKEN_PATTERN.match(s, p)
        if m is None or m.end() == p:
            raise ValueError("cannot read the expression at " + repr(s[p:p + 10]))
        if m.group(1) is not None:
            tokens.append(("num", m.group(1)))
        elif m.group(2) is not None:
            tokens.append(("name", m.group(2)))
        else:
            tokens.append(("op", m.group(3)))
        p = m.end()
        while p < len(s) and s[p] == " ":
            p += 1

    pos = 0

    def peek_token():
        return tokens[pos] if pos < len(tokens) else END

    def next_token():
        nonlocal pos
        t = peek_token()
        pos += 1
        return t

    def apply_expression_function(name, v):
        if name == "sqrt":
            return exact_sqrt(v)
        if name == "abs":
            return abs(v)
        if v <= 0:
            raise ValueError("logarithm of a number that is not positive")
        return math.log(v)

    def parse_operand(t):
        kind, tok = t
        if kind == "num":
            return Fraction(tok)
        if kind == "name":
            if tok in names:
                v = names[tok]
                return Fraction(repr(v)) if isinstance(v, float) else Fraction(v)
            if tok in FUNCTION_NAMES:
                if next_token() != ("op", "("):
                    raise ValueError("a function needs parentheses")
                arg = parse_expression(0)
                if next_token() != ("op", ")"):
                    raise ValueError("unbalanced parentheses")
                return apply_expression_function(tok, arg)
            raise ValueError("unknown name " + repr(tok))
        if t == ("op", "("):
            v = parse_expression(0)
            if next_token() != ("op", ")"):
                raise ValueError("unbalanced parentheses")
            return v
        if t == ("op", "-"):
            return -parse_expression(25)
        if t == ("op", "+"):
            return parse_expression(25)
        raise ValueError("cannot read the expression")

    def parse_expression(min_precedence):
        left = parse_operand(next_token())
        while True:
            kind, op = peek_token()
            if kind != "op" or op not in OPERATOR_PRECEDENCE or OPERATOR_PRECEDENCE[op] <= min_precedence:
                break
            next_token()
            if op == "**":
                right = parse_expression(29)
                if not isinstance(right, Fraction):
                    right = Fraction(right)
                left = exact_power(left, right)
                continue
            right = parse_expression(OPERATOR_PRECEDENCE[op])
            if op == "+":
                left = check_result_size(left + right)
            elif op == "-":
                left = check_result_size(left - right)
            elif op == "*":
                left = check_result_size(left * right)
            else:
                if right == 0:
                    raise ValueError("division by zero")
                left = check_result_size(left / right)
        return left

    value = parse_expression(0)
    if pos != len(tokens):
        raise ValueError("cannot read the expression (unexpected text at the end)")
    return value


def fraction_result_dict(v):
    if isinstance(v, Fraction):
        return {"value": float(v), "numerator": float(v.numerator), "denominator": float(v.denominator)}
    return {"value": float(v)}
