#!/usr/bin/env python3
"""Writes the regular-expression tables of re_test.cpp from CPython's re, in full.

    python3 qz-engine/tests/regex/make_re_cases.py

Every row holds CPython's result, except where this runtime follows a rule of its own on
purpose; such a row holds the result of that rule (worked out here with CPython's re doing the
matching) and names the rule, with CPython's own result in a comment above it. Error messages
are compared without Python's " at position N", which this runtime does not give.
"""
import os
import re
import sys
import warnings

warnings.simplefilter('ignore', FutureWarning)  # "possible nested set" of '[[:alpha:]]', meant

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- C++ literals ----


def c_string(s):
    """A C++ string literal of s in UTF-8."""
    if s.isprintable() and ')x"' not in s:
        return 'R"x(' + s + ')x"'
    out = '"'
    for ch in s:
        if ch.isprintable() and ch not in '"\\':
            out += ch
        elif ch in '"\\':
            out += '\\' + ch
        else:
            out += ''.join('\\x%02x""' % b for b in ch.encode())
    return out + '"'


def str_repr(t):
    """This runtime's repr of a str: as Python's, but every character from U+0080 up is kept."""
    quote = '"' if "'" in t and '"' not in t else "'"
    out = quote
    for ch in t:
        if ch == '\\':
            out += '\\\\'
        elif ch in '\t\n\r':
            out += {'\t': '\\t', '\n': '\\n', '\r': '\\r'}[ch]
        elif ch == quote:
            out += '\\' + ch
        elif ord(ch) < 0x20 or ord(ch) == 0x7f:
            out += '\\x%02x' % ord(ch)
        else:
            out += ch
    return out + quote


def our_repr(v):
    if isinstance(v, str):
        return str_repr(v)
    if isinstance(v, list):
        return '[' + ', '.join(our_repr(x) for x in v) + ']'
    if isinstance(v, tuple):
        return '(' + our_repr(v[0]) + ',)' if len(v) == 1 else '(' + ', '.join(our_repr(x) for x in v) + ')'
    if isinstance(v, re.Match):
        return '<re.Match object; span=(%d, %d), match=%s>' % (v.start(), v.end(), str_repr(v.group()))
    return repr(v)


REPR = "the repr of a str keeps every character from U+0080 up as it is"


def error_text(e):
    return 'Other: re.error: ' + re.sub(r' at position \d+( \(line \d+, column \d+\))?$', '', str(e))


def show(f, text=repr):
    try:
        return text(f())
    except re.error as e:
        return error_text(e)


def search_by_match(p, subject, *window):
    """search as the first place where match succeeds: CPython's search skips places by a
    shortcut of its own that reads a leading class with the pattern's flags, not the group's."""
    start = window[0] if window else 0
    for k in range(start, len(subject) + 1):
        m = p.match(subject, k, *window[1:])
        if m:
            return m
    return None


# ---- search, findall, split and sub over whole texts ----

PATTERNS = [
    r'\d+', r'[a-z]+', r'a|b', r'(a)(b)?', r'a(b)?', r'(\w+)@(\w+)\.com', r'\s*,\s*',
    r'(?P<k>\w+)=(?P<v>\d+)', r'[^\W\d_]+', r'é+', r'(?i)é[a-z]', r'\bfoo\b', r'\Bo', r'(?<=\$)\d+(?:\.\d\d)?',
    r'colou?r', r'[.!?]\s', r'^\w+', r'\w+$', r'(a|ab)(c|bcd)(d*)', r'(?:ab)+', r'\d{2,3}', r'a{,2}',
    r'[]x]', r'(?m)^\w+', r'\w+\Z', r'(\d)(?=(\d{3})+$)', r'(?<!\d)\d(?!\d)', r'(\w)\1',
    r'(?P<c>[aeiou])(?P=c)', r'(?i)(\w)\1', r'[-+]?\d*\.\d+', r'x{}', r'a{1, 2}', r'(?s)a.b', r'a.b',
    r'(?x) \d + # digits', r'[^]a]+', r'b*', r'', r'(?a)\w+', r'(?a:\w+)é', r'(?ai)[a-z]+',
]
SUBJECTS = [
    'abc 123 def 4567', 'k1=10, k2=20', 'Ünïcödé wörds 42', 'cost $12.50 or $3', '', 'line1\nline2\n',
    'a ab abb', 'john@example.com, jane@test.com', 'éé e éa Éb', 'foo foobar foo.', 'x{} a{1, 2}',
    'color colour', 'Hi! You? ok.', 'abcd', '1234567', 'x]y', 'a\nb axb', '-1.5 +.25 3.', 'aaa',
    'book keeper', 'Book kEEper KELVIN \u212aelvin', 'Straße ſtraße',
]

SUCCESSIVE = ("successive matches: an empty match that ends where the match before it ended is not "
              "reported, and after an empty match the search moves one character on (as Python before 3.7)")


def all_matches(p, text):
    """The matches this runtime takes one after another."""
    found, pos, last_end = [], 0, None
    while pos <= len(text):
        m = p.search(text, pos)
        if not m:
            break
        if m.end() > m.start():
            found.append(m)
            pos = last_end = m.end()
        else:
            if m.end() != last_end:
                found.append(m)
                last_end = m.end()
            pos = m.start() + 1
    return found


def items(p, matches):
    if p.groups == 0:
        return [m.group(0) for m in matches]
    if p.groups == 1:
        return [m.group(1) or '' for m in matches]
    return [tuple(g or '' for g in m.groups()) for m in matches]


def split(p, text):
    out, last = [], 0
    for m in all_matches(p, text):
        out.append(text[last:m.start()])
        out.extend(m.groups())
        last = m.end()
    return out + [text[last:]]


def sub(p, repl, text, count=0):
    out, last = [], 0
    for n, m in enumerate(all_matches(p, text)):
        if count > 0 and n >= count:
            break
        out.append(text[last:m.start()] + m.expand(repl))
        last = m.end()
    return ''.join(out) + text[last:]


def whole_text_rows():
    rows = []
    for pattern in PATTERNS:
        p = re.compile(pattern)
        repl = r'[\1]' if p.groups else r'<\g<0>>'
        for subject in SUBJECTS:
            python = [show(lambda: p.search(subject)), show(lambda: p.findall(subject)),
                      show(lambda: p.split(subject)), show(lambda: p.sub(repl, subject)),
                      show(lambda: p.sub(repl, subject, count=1))]
            ours = [python[0], repr(items(p, all_matches(p, subject))), repr(split(p, subject)),
                    repr(sub(p, repl, subject)), repr(sub(p, repl, subject, 1))]
            rows.append((pattern, subject, ours[:3], repl, ours[3:], python, SUCCESSIVE if ours != python else None))
    return rows


# ---- windows: search, match, fullmatch and findall with pos and endpos ----

WINDOW_PATTERNS = [r'\d+', r'b', r'^b', r'\w+$', r'(?<=a)b', r'x*', r'é.', r'', r'(a)(b)?']
WINDOW_SUBJECTS = ['a1b22', 'ab', 'aab', 'ab\n', 'abc', 'abxd', 'éab']
WINDOWS = [(0, None), (1, None), (2, 2), (1, 2), (-3, 2), (3, 1), (1, 100), (0, -1), (0, 2)]

WINDOW_FINDALL = ("findall in a window: after an empty match the search moves one character on, and an empty "
                  "match right after a match is reported")
WINDOW_REVERSED = "a window whose end lies before its start finds nothing"


def clamp(v, n):
    return 0 if v < 0 else min(v, n)


def window_findall(p, text, start, end):
    if start == 0 and end == len(text):
        return items(p, all_matches(p, text))
    found, pos = [], start
    while pos <= end:
        m = p.search(text, pos, end)
        if not m:
            break
        found.append(m)
        pos = m.end() if m.end() > m.start() else m.start() + 1
    return items(p, found)


def window_rows():
    rows = []
    for pattern in WINDOW_PATTERNS:
        p = re.compile(pattern)
        for subject in WINDOW_SUBJECTS:
            for pos, endpos in WINDOWS:
                args = (subject, pos) if endpos is None else (subject, pos, endpos)
                python = [repr(p.search(*args)), repr(p.match(*args)), repr(p.fullmatch(*args)),
                          repr(p.findall(*args))]
                start = clamp(pos, len(subject))
                end = len(subject) if endpos is None else clamp(endpos, len(subject))
                if end < start:
                    ours = ['None', 'None', 'None', '[]']
                else:
                    ours = python[:3] + [repr(window_findall(p, subject, start, end))]
                reasons = []
                if end < start and ours != python:
                    reasons.append(WINDOW_REVERSED)
                elif ours[3] != python[3]:
                    reasons.append(SUCCESSIVE if (start, end) == (0, len(subject)) else WINDOW_FINDALL)
                rows.append((pattern, subject, pos, endpos, ours, python, '; '.join(reasons) or None))
    return rows


# ---- escapes, flags, letter case and error messages ----

# (pattern, flags, subject); flags 2 ignores case, as re.I.
SYNTAX = [
    ('\\u00e9', 0, 'café'),
    ('[\\u00e0-\\u00ff]+', 0, 'voilà ça'),
    ('\\U0001F600', 0, 'x😀'),
    ('\\N{DIGIT ONE}', 0, 'a1'),
    ('\\N{digit one}+', 0, 'a11'),
    ('\\N{LATIN SMALL LETTER E WITH ACUTE}', 0, 'é'),
    ('[\\N{DIGIT ONE}-\\N{DIGIT THREE}]+', 0, '0123456'),
    ('\\N{HANGUL SYLLABLE GA}', 0, '가'),
    ('\\x41+', 0, 'zAA'),
    ('[\\x41-\\x43]+', 0, 'xABCD'),
    ('\\v', 0, 'a\nb\x0bc'),
    ('[\\v]', 0, '\n\x0b'),
    ('\\101', 0, 'zA'),
    ('[\\101-\\103]+', 0, 'xABCD'),
    ('\\01', 0, 'a\x01'),
    ('[\\1]', 0, 'a\x01'),
    ('a\\12', 0, 'a\n'),
    ('(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10', 0, 'abcdefghijj'),
    ('(a)\\1', 0, 'aa'),
    ('\\t\\n\\r\\f\\a', 0, '\t\n\r\x0c\x07'),
    ('[\\b]', 0, 'a\x08'),
    ('\\d\\b', 0, 'a1 '),
    ('\\s', 0, 'a\x1c'),
    ('\\s', 0, '\u180e'),
    ('[\\s]', 0, 'a\x1f'),
    ('\\S', 0, '\x1c'),
    ('[\\S]', 0, '\u180e'),
    ('[^\\s]+', 0, 'a\x1db'),
    ('(?a)\\s', 0, '\x1c'),
    ('[\\d-]+', 0, '1-'),
    ('[\\s-z]', 0, 'a'),
    ('[\\S-z]', 0, 'a'),
    ('[a-\\d]', 0, 'a'),
    ('(?u)\\w+', 0, 'é1_'),
    ('(?a)\\w+', 0, 'éa1_'),
    ('(?a)\\d+', 0, '٣3'),
    ('(?a)\\s', 0, '\u2003 '),
    ('(?a)\\bx', 0, 'éx'),
    ('(?ai)k', 0, 'K'),
    ('(?i)i', 0, 'ı'),
    ('(?i)i', 0, 'İ'),
    ('(?i)[a-z]', 0, 'İ'),
    ('(?i)[a-z]', 0, 'ı'),
    ('(?i)I', 0, 'ı'),
    ('(?i)ı', 0, 'I'),
    ('(?i)İ', 0, 'i'),
    ('(?i)[^i]', 0, 'İ'),
    ('(?i)[h-j]+', 0, 'ıİ'),
    ('(?i:i)İ', 0, 'iİ'),
    ('(?i:i)İ', 0, 'İi'),
    ('(?i)(?-i:i)', 0, 'İi'),
    ('(?i)\\u0131', 0, 'I'),
    ('(?i)ΐ', 0, 'ΐ'),
    ('(?i)ﬅ', 0, 'ﬆ'),
    ('(?i)k', 0, 'K'),
    ('(?i)[\\u0100-\\u017f]', 0, 'i'),
    ('(?i)[\\u0100-\\u012f]', 0, 'i'),
    ('(?i)\\N{LATIN CAPITAL LETTER I WITH DOT ABOVE}', 0, 'ı'),
    ('(?i)ΰ', 0, 'ΰ'),
    ('(?i)[^\\u0131]', 0, 'I'),
    ('(?i)[\\x49]', 0, 'İ'),
    ('(?i)x\\u0130+', 0, 'XIiıİ'),
    ('[\\Z]', 0, 'Z'),
    ('(?i)[^\\W\\d]+', 0, 'İıx'),
    ('(?i)(i)\\1', 0, 'iİ'),
    ('(?i)(?P<a>s)(?P=a)', 0, 'sS'),
    ('(?i:(a))\\1', 0, 'aA'),
    ('(?i)(?m)^a$', 0, 'b\nA\n'),
    ('(?x) (?i) A # (comment', 0, 'a'),
    ('(?#a(b)c', 0, 'c'),
    ('(?(1)a|b)', 0, 'b'),
    ('(a)?(?(1)b|c)', 0, 'ab'),
    ('(?P<x>a)(?P=x)', 0, 'aa'),
    ('a++b', 0, 'aab'),
    ('(?>a+)b', 0, 'aab'),
    ('[[:alpha:]]', 0, 'x:]'),
    ('a{,2}', 0, 'aaa'),
    ('\\z', 0, 'a'),
    ('\\G', 0, 'a'),
    ('\\e', 0, 'a'),
    ('\\Q', 0, 'a'),
    ('\\K', 0, 'a'),
    ('\\h', 0, 'a'),
    ('\\R', 0, 'a'),
    ('\\X', 0, 'a'),
    ('\\p{L}', 0, 'a'),
    ('\\k<n>', 0, 'a'),
    ('\\c', 0, 'a'),
    ('[\\z]', 0, 'a'),
    ('[\\A]', 0, 'a'),
    ('[\\8]', 0, 'a'),
    ('\\x4', 0, 'a'),
    ('\\x', 0, 'a'),
    ('\\u12', 0, 'a'),
    ('\\U00110000', 0, 'a'),
    ('\\N', 0, 'a'),
    ('\\N{}', 0, 'a'),
    ('\\N{NO SUCH NAME}', 0, 'a'),
    ('\\N{DIGIT ONE', 0, '1'),
    ('\\400', 0, 'a'),
    ('\\10', 0, 'a'),
    ('(?U)a', 0, 'a'),
    ('(?J)a', 0, 'a'),
    ('(?L)a', 0, 'a'),
    ('(?au)a', 0, 'a'),
    ('(?-i)a', 0, 'a'),
    ('(?-a:a)', 0, 'a'),
    ('(?a:\\w)', 0, 'a'),
    ('(?<n>a)', 0, 'a'),
    ('(?P>n)', 0, 'a'),
    ('(*UTF)a', 0, 'a'),
    ('(?|a)', 0, 'a'),
    ('(?R)', 0, 'a'),
    ('(?1)', 0, 'a'),
    ('(?(R)a|b)', 0, 'a'),
    ('a(?i)b', 0, 'ab'),
    ('a|(?i)b', 0, 'b'),
    ('(?i-i:a)', 0, 'a'),
    # Ignoring case by the flags argument joins the same letters.
    ('[a-z]', 2, 'İ'), ('i$', 10, 'xı\n'), ('(?-i:k)K', 2, 'k\u212a'),
    # Messages that quote a character quote it whole.
    ('(?é)', 0, 'a'), ('(?Pé)', 0, 'a'), ('(?<é)', 0, 'a'), ('(?Péx)', 0, 'a'), ('(?😀)', 0, 'a'),
    ('(?P', 0, 'a'), ('(?<', 0, 'a'), ('(?Px', 0, 'a'), ('\\é', 0, 'é'), ('[\\é]', 0, 'é'), ('\\😀+', 0, '😀😀'),
    ('(?P<a>a)(?P=é)', 0, 'a'), ('\\N{é}', 0, 'a'), ('(?ié)', 0, 'a'), ('(?(1é)a|b)', 0, 'a'),
    ('(?#é', 0, 'a'), ('\\xé', 0, 'a'), ('\\u12é4', 0, 'a'),
    # Back-references: to a group not yet closed, not there, or by name.
    ('(a)\\2', 0, 'aa'), ('(a\\1)', 0, 'aa'), ('(?P=x)(?P<x>a)', 0, 'aa'), ('(?P<x>a(?P=x))', 0, 'aa'),
    ('(?i)(a)\\2', 0, 'aa'), ('(?i)(a\\1)', 0, 'aa'), ('(?i)(?P<x>a(?P=x))', 0, 'aa'),
    ('(?i)(\\w)\\1', 0, 'aa'), ('(?i)(\\w)\\1', 0, 'aA'), ('(\\w)\\1', 2, 'Aa'), ('(?i)(\\w+) \\1', 0, 'İstanbul istanbul'),
    ('(?i)(a)?b\\1', 0, 'b'), ('(?i)(?:(a)|b)\\1', 0, 'bA'), ('(?i)(?:(a)|(b))+\\1', 0, 'abA'),
    ('(?i)(?:(\\w)\\1)+', 0, 'aAbBcd'), ('(?i)(\\w+)\\1', 0, 'abcABCab'), ('(?i)(?=(\\w))\\1\\1', 0, 'Kk'),
    ('(?i)(ab)\\1', 0, 'abA'), ('(?i)(ab)\\1', 0, 'xabAbAB'), ('(?i)(\\w)\\1$', 0, 'ab\u212a\u212ak'),
    ('(?i)(?P<l>.)(?P=l)+', 0, 'xSsſS'), ('(?i:(a))\\1', 0, 'aA'), ('(?i)(a)(?-i:\\1)', 0, 'aA'),
    ('(?i)(a)(?-i:\\1)', 0, 'Aa'), ('(?i)(é)\\1{2}', 0, 'éÉé'), ('(?x)(?i) (a) \\1', 0, 'aA'),
    ('(?i)(a)|\\1b', 0, 'b'), ('(?i)(a)(?<=\\1)', 0, 'aa'), ('(?i)(\\w)\\1', 0, 'x' * 30 + 'yY'),
    # ASCII-only classes for a part of a pattern, and ignoring ASCII case only.
    ('(?a:\\w+)', 0, 'éa_1'), ('(?a:\\W)', 0, 'éa'), ('(?a:\\d+)', 0, '٣3'), ('(?a:\\D)', 0, '٣3'),
    ('(?a:\\s)', 0, '\u2003 '), ('(?a:\\S)', 0, '\u2003 '), ('(?a:\\bx)', 0, 'éx'), ('(?a:\\Bx)', 0, 'éx'),
    ('(?a:[\\w]+)', 0, 'éa1'), ('(?a:[^\\W\\d]+)', 0, 'éa1b'), ('(?a:[\\s\\d]+)', 0, '\u20031 2'),
    ('(?a:[\\S]+)', 0, '\u2003a'), ('(?a:[\\D])', 0, '٣3'), ('(?a:\\w)\\w', 0, 'éé'), ('\\w(?a:\\w)', 0, 'éé'),
    ('(?a:(?u:\\w))', 0, 'é'), ('(?ai)k', 0, 'K'), ('(?ai)k', 0, '\u212a'), ('(?ai)K', 0, 'k'),
    ('(?ai)é', 0, 'É'), ('(?ai)ſ', 0, 'S'), ('(?a)k', 2, '\u212a'), ('(?a)k', 2, 'K'),
    ('(?ai)[a-z]+', 0, 'AbC\u212a'), ('(?ai)[Z-a]+', 0, 'zA_`'), ('(?ai)[^a]', 0, 'A'), ('(?ai)[^a]', 0, 'Ab'),
    ('(?ai)[^k]', 0, '\u212a'), ('(?ai)[k]', 0, '\u212a'), ('(?ai)[\\x41-\\x43]+', 0, 'abcd'),
    ('(?ai)[é]', 0, 'É'), ('(?ai)\\w', 0, '\u212a'), ('(?ai)\\W', 0, '\u212a'), ('(?ai)[\\W]', 0, '\u017f'),
    ('(?ai)[^\\w]', 0, '\u212a'), ('(?ai)\\bk', 0, '\u212ak'), ('(?ai)\\Bk', 0, 'kk'),
    ('(?i)(?a:k)', 0, '\u212a'), ('(?a:(?i:k))', 0, '\u212a'), ('(?a:(?i:k))', 0, 'K'), ('(?a)(?i:\\w)', 0, '\u212a'),
    ('(?ai:x)(?u:y)', 0, 'XY'), ('(?ai:x)y', 0, 'Xy'), ('(?i)(?a:[a-z])[a-z]', 0, '\u212a\u212a'),
    ('(?i)(?a:[a-z])[a-z]', 0, 'k\u212a'), ('\\B', 0, ''), ('(?a)\\B', 0, ''), ('\\B', 0, 'ab'),
    ('(?ai)(k)\\1', 0, 'kK'), ('(?ai)(k)\\1', 0, 'k\u212a'), ('(?a)(é)\\1', 2, 'éÉ'), ('(?a)(é)\\1', 2, 'éé'),
    ('(?a:\\w+)(?i:é)', 0, 'aÉ'), ('(?a:(?u:\\w))x', 0, 'éx'), ('(?a)(?u:\\w)', 0, 'é'),
    ('(?i)(a)(?=\\1)', 0, 'aA'), ('(?i)(a)(?!\\1)', 0, 'aA'), ('(?i)(a)(?=\\1)', 0, 'ab'), ('(?i)(?<=(a))\\1', 0, 'aA'),
    ('(a)(?<=\\1)', 0, 'aa'), ('(?i)(?P<n>ǅ)(?P=n)', 0, 'ǅǆ'), ('(?i)(ss)\\1', 0, 'ssß'), ('(?i)(ß)\\1', 0, 'ßss'),
    ('(?i)(ﬅ)\\1', 0, 'ﬅst'),
    # Ranges and conditions that Python refuses, with its words.
    ('[z-a]', 0, 'a'), ('[é-a]', 0, 'a'), ('(?i)[z-a]', 0, 'a'), ('[\\d-\\w]', 0, 'a'), ('[a-\\w]', 0, 'a'),
    ('[\\w-a]', 0, 'a'), ('[a-]', 0, '-'), ('[\\w-]', 0, '-'), ('[--a]', 0, '-'), ('(?(2)a|b)(x)(y)', 0, 'bxy'),
    ('(?(x)a|b)', 0, 'b'), ('(?(1)a|b)', 0, 'b'), ('(?P<x>a)?(?(x)b|c)', 0, 'ab'), ('(?(3)a|b)(x)(y)', 0, 'bxy'),
    ('(?P<DEFINE>a)?(?(DEFINE)b|c)', 0, 'ab'), ('(?P<DEFINE>a)?(?(DEFINE)b|c)', 0, 'c'), ('(?P<R>a)?(?(R)b|c)', 0, 'c'),
    ('(?P<R1>a)?(?(R1)b|c)', 0, 'ab'), ('(?(DEFINE)a|b)', 0, 'b'), ('(?P<x>a)?(?(x)b|c)', 0, 'c'),
]

# Letters whose cases Python and the engine's case folding join differently: the long s, the
# Kelvin and Ohm signs, sharp s, the sigmas, the Turkish i's, micro and mu, the thetas, a
# titlecase digraph, e acute, the st ligatures and Greek letters with diaeresis and tonos.
LETTERS = ['s', 'S', 'ſ', 'k', 'K', '\u212a', 'ß', 'ẞ', 'σ', 'ς', 'Σ', 'i', 'I', 'İ', 'ı', 'µ', 'μ', 'Μ',
           'θ', 'ϑ', 'ϴ', 'ǅ', 'ǆ', 'é', 'É', 'ﬅ', 'ﬆ', 'ΐ', 'ΐ', 'Ω', '\u2126', '1']


def case_rows():
    for mode in ('(?i)', '(?ai)'):
        for x in LETTERS:
            for y in LETTERS:
                yield (mode + '(' + x + ')\\1', 0, x + y)
                yield (mode + x, 0, y)
                yield (mode + '[' + x + ']', 0, y)


# Rows where this runtime's result differs from CPython's on purpose: the result and the reason.
ENGINE_WORDING = "the message is the engine's (its wording is left to the implementation)"
LOOKBEHIND = ("a back-reference that ignores case inside a look-behind is refused: the engine looks behind by a "
              "fixed length only")
SYNTAX_DIFFERENCES = {
    ('[\\Z]', 0): ('re.error', ENGINE_WORDING),
    ('(?i)(a)(?<=\\1)', 0): ('Other: re.error: a back-reference that ignores case in a look-behind is not supported',
                            LOOKBEHIND),
}


SEARCH_SHORTCUT = ("CPython's search skips the place by a shortcut that reads a leading class with the pattern's "
                   "flags instead of its group's (?a) or (?u); CPython's match at that place agrees with this row")


def syntax_rows():
    rows = []
    for pattern, flags, subject in SYNTAX + list(case_rows()):
        python = show(lambda: re.search(pattern, subject, flags))
        reasons = []
        if (pattern, flags) in SYNTAX_DIFFERENCES:
            ours, why = SYNTAX_DIFFERENCES[(pattern, flags)]
            reasons.append(why)
        elif python.startswith('Other: re.error: '):
            ours = python
        else:
            p = re.compile(pattern, flags)
            ours = show(lambda: search_by_match(p, subject), our_repr)
            if show(lambda: search_by_match(p, subject)) != python:
                reasons.append(SEARCH_SHORTCUT)
            if ours != show(lambda: search_by_match(p, subject)):
                reasons.append(REPR)
        rows.append((pattern, flags, subject, ours, python, '; '.join(reasons) or None))
    return rows


def main():
    with open(os.path.join(HERE, 're_cases.inc'), 'w') as f:
        f.write('// Written by make_re_cases.py from CPython %s; do not edit. Per row: pattern, subject, then\n'
                '// the reprs of search, findall and split, the sub template, the reprs of sub without and\n'
                '// with count 1, and the rule that makes the row differ from CPython (nullptr: it does not).\n'
                % sys.version.split()[0])
        for pattern, subject, first, repl, subs, python, note in whole_text_rows():
            if note:
                f.write('    // CPython: %s\n' % ' | '.join(python[1:]).replace('\n', '\\n'))
            values = [pattern, subject] + first + [repl] + subs
            f.write('    {%s, %s},\n' % (', '.join(c_string(v) for v in values), c_string(note) if note else 'nullptr'))
    with open(os.path.join(HERE, 're_window_cases.inc'), 'w') as f:
        f.write('// Written by make_re_cases.py from CPython %s; do not edit. Per row: pattern, subject, pos,\n'
                '// endpos, the reprs of search, match, fullmatch and findall over that window, and the rule\n'
                '// that makes the row differ from CPython (nullptr: it does not).\n' % sys.version.split()[0])
        for pattern, subject, pos, endpos, ours, python, note in window_rows():
            if note:
                f.write('    // CPython: %s\n' % ' | '.join(python).replace('\n', '\\n'))
            f.write('    {%s, %s, %d, %s, %s, %s},\n' % (
                c_string(pattern), c_string(subject), pos, 'kNoEnd' if endpos is None else str(endpos),
                ', '.join(c_string(v) for v in ours), c_string(note) if note else 'nullptr'))
    with open(os.path.join(HERE, 're_syntax_cases.inc'), 'w') as f:
        f.write('// Written by make_re_cases.py from CPython %s; do not edit. Per row: pattern, flags, subject,\n'
                '// the repr of search (or the error, without its position), and the rule that makes the row\n'
                '// differ from CPython (nullptr: it does not). "re.error" alone: any of the engine\'s messages.\n'
                % sys.version.split()[0])
        for pattern, flags, subject, ours, python, note in syntax_rows():
            if note:
                f.write('    // CPython: %s\n' % python.replace('\n', '\\n'))
            f.write('    {%s, %d, %s, %s, %s},\n' % (c_string(pattern), flags, c_string(subject), c_string(ours),
                                                  c_string(note) if note else 'nullptr'))


if __name__ == '__main__':
    main()
