"""C literals for the generated case tables."""
import math


def c_text(s):
    """The UTF-8 bytes of s as a C string literal; bytes outside printable ASCII as three-digit octal."""
    out = []
    for b in s.encode("utf-8"):
        if b == 0x22 or b == 0x5C:
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def c_double(d):
    """A double as the tables write it: its repr, or kNaN, kInf, -kInf."""
    if math.isnan(d):
        return "kNaN"
    if math.isinf(d):
        return "kInf" if d > 0 else "-kInf"
    return repr(d)
