#!/usr/bin/env python3
"""Writes str_method_cases.inc: str methods from CPython 3.11 over the whole grid of texts
and arguments of each method family.

Every row is kept. Where this runtime answers otherwise by design, the row holds its
answer, worked out here by the runtime's rule (its Unicode properties come from Perl's
Unicode database, the same Unicode 14 as CPython 3.11's), and names the rule and what
CPython gives.  Run: python3 str_method_cases.py > str_method_cases.inc
"""
import subprocess
import sys

from c_literal import c_text

CASE_TEXTS = ['', 'abc', 'Hello, World', 'straße', 'ΟΔΟΣ', 'ΟΔΟΣ ΟΔΟΣ.', 'ὈΔΥΣΣΕΎΣ', 'Σ', 'ΑΣ', 'ΑΣ́Β', 'ΑΣͅ', 'İstanbul', 'ǅungla Ǆ ǆ', 'ﬁnal ﬂow', 'ŉ', 'Ⅻ ⅻ', 'ᾳ ᾼ ῳ', 'Привет Мир', 'Ωμέγα', 'ǰ ΐ ΰ', 'Ꭰꭰ', '𐐀𐐨', 'Ａｂｃ', 'héllo wörld', 'ıIiİ', 'ẞß', 'Ⓐⓐ', 'MAΣ\xadΣ', 'abc 123 ÀÉÎ', 'ԵՒ և', '中文 ABC']
CASE_ARGS = [[]]
PRED_TEXTS = ['a', 'Z', '5', '²', '٣', 'Ⅷ', '中', 'ǅ', 'ª', '\xa0', '\u2028', '\u3000', '\x1c', '\x85', ' ', '\t', '\u200b', 'é', 'ß', 'ا', 'ก', 'あ', '🙂', '_', '-', 'ⓐ', 'Ⓐ', 'ʰ', 'ͅ', 'ा', 'का', 'Ⅰ', '０', '\u1680', '\u180e', 'Ab', 'AB1', 'ab1', '1A', '12', '', ' \t\n', 'ΑΣ', 'σς', 'Ǆ', 'ǆ', '𝐀', '𝐚', 'ß1', 'a b', 'Aª', 'ⅰ']
PRED_ARGS = [[]]
STRIP_TEXTS = ['  abc  ', '\x1c\x1dabc\x1e\x1f', '\u3000\xa0x y\u2028\n', '\t\r\n', '', 'xxhixx', 'ééaéé', 'abc']
STRIP_ARGS = [[], ['x'], ['é'], ['ax'], [''], ['hix']]
SPLIT_TEXTS = ['  a  b ', 'a\x1cb c\x1f', 'α\u3000β\u2029γ\x85δ', '', '   ', 'a,,b', 'héllo wörld', 'ab→cd→→', 'aaa']
SPLIT_ARGS = [[], [','], ['→'], ['aa'], [' '], ['ö']]
SEARCH_TEXTS = ['héllo', 'abcabc', '', 'ääää', 'a→b→c']
SEARCH_ARGS = [['l'], ['l', 1], ['l', -1], ['l', -10], ['l', 5], ['l', 6], [''], ['', 1], ['', -1], ['', -10], ['', 5], ['', 6], ['ä'], ['ä', 1], ['ä', -1], ['ä', -10], ['ä', 5], ['ä', 6], ['äa'], ['äa', 1], ['äa', -1], ['äa', -10], ['äa', 5], ['äa', 6], ['→'], ['→', 1], ['→', -1], ['→', -10], ['→', 5], ['→', 6], ['bc'], ['bc', 1], ['bc', -1], ['bc', -10], ['bc', 5], ['bc', 6]]
AFFIX_TEXTS = ['abc', 'héllo', '', 'ΟΔΟΣ']
AFFIX_ARGS = [['a'], ['a', 1], ['a', -1], ['a', -10], ['a', 3], ['a', 5], ['hé'], ['hé', 1], ['hé', -1], ['hé', -10], ['hé', 3], ['hé', 5], ['lo'], ['lo', 1], ['lo', -1], ['lo', -10], ['lo', 3], ['lo', 5], [''], ['', 1], ['', -1], ['', -10], ['', 3], ['', 5], ['ΟΣ'], ['ΟΣ', 1], ['ΟΣ', -1], ['ΟΣ', -10], ['ΟΣ', 3], ['ΟΣ', 5], [('x', 'c')], [('x', 'c'), 1], [('x', 'c'), -1], [('x', 'c'), -10], [('x', 'c'), 3], [('x', 'c'), 5], [()], [(), 1], [(), -1], [(), -10], [(), 3], [(), 5], [('llo', 'hé')], [('llo', 'hé'), 1], [('llo', 'hé'), -1], [('llo', 'hé'), -10], [('llo', 'hé'), 3], [('llo', 'hé'), 5]]
PAD_TEXTS = ['42', '-42', '+7', '', 'é', 'abc']
PAD_ARGS = [(name, [w] + fill) for w in (-1, 1, 5, 6) for name, fill in
            [("zfill", [])] + [(n, f) for n in ("ljust", "rjust", "center") for f in ([], ["*"], ["é"])]]
PAIRS = [('a\r\nb\n', 'splitlines', []), ('a\n\nb', 'splitlines', []), ('', 'splitlines', []), ('\n', 'splitlines', []),
         ('x', 'splitlines', []), ('é\r\nü\r\n\n', 'splitlines', []), ('a\rb', 'splitlines', []),
         ('a\x0bb\x0cc', 'splitlines', []), ('a\x85b\u2028c\u2029', 'splitlines', []), ('a\x1cb\r\r', 'splitlines', []),
         ('héllo', 'replace', ['l', 'L']), ('aaaa', 'replace', ['aa', 'b']), ('ab', 'replace', ['', '-']),
         ('', 'replace', ['', 'x']), ('ΣΣΣ', 'replace', ['Σ', 'σσ']), ('abc', 'replace', ['x', 'y']),
         ('ééé', 'replace', ['é', '']), ('a→b', 'replace', ['→', '->']), ('-', 'join', ['abc']),
         (', ', 'join', [['a', 'b']]), ('', 'join', [['é', 'ü']]), ('→', 'join', [[]]), ('x', 'join', [['only']])]

GROUPS = [(CASE_TEXTS, ["upper", "lower", "capitalize", "title"], [[]]),
          (PRED_TEXTS, ["isdigit", "isalpha", "isspace", "isascii", "isupper", "islower"], [[]]),
          (STRIP_TEXTS, ["strip", "lstrip", "rstrip"], STRIP_ARGS),
          (SPLIT_TEXTS, ["split"], SPLIT_ARGS),
          (SEARCH_TEXTS, ["find", "count", "index"], SEARCH_ARGS),
          (AFFIX_TEXTS, ["startswith", "endswith"], AFFIX_ARGS)]


def rows():
    for texts, names, arg_lists in GROUPS:
        for name in names:
            for t in texts:
                for args in arg_lists:
                    yield t, name, args
    for t in PAD_TEXTS:
        for name, args in PAD_ARGS:
            yield t, name, args
    yield from PAIRS


# ---- the runtime's rules ----

# the White_Space property
WHITE = set("\t\n\x0b\x0c\r \x85\xa0\u1680\u2028\u2029\u202f\u205f\u3000") | {chr(c) for c in range(0x2000, 0x200B)}


def perl_properties(chars):
    """{character: (Alphabetic, Uppercase, Lowercase)} from Perl's Unicode database."""
    chars = sorted(chars)
    script = 'while (<STDIN>) { chomp; my $c = chr(hex($_)); ' \
             'print join(" ", map { $c =~ $_ ? 1 : 0 } (qr/\\p{Alphabetic}/, qr/\\p{Uppercase}/, ' \
             'qr/\\p{Lowercase}/)), "\\n"; }'
    out = subprocess.run(["perl", "-e", script], input="".join("%x\n" % ord(c) for c in chars),
                         capture_output=True, text=True, check=True).stdout.split("\n")
    return {c: tuple(f == "1" for f in line.split()) for c, line in zip(chars, out)}


PROPS = perl_properties({c for t, _, _ in rows() for c in t})


def capitalize(t):
    # the rest is lowered in the context of the whole text, so a word's final sigma stays final
    return t[:1].upper() + t.lower()[len(t[:1].lower()):]


def split_white(t):
    pieces, cur = [], ""
    for c in t:
        if c in WHITE:
            if cur:
                pieces.append(cur)
            cur = ""
        else:
            cur += c
    return pieces + ([cur] if cur else [])


def splitlines(t):
    lines = t.split("\n")
    if lines[-1] == "":
        lines.pop()
    return [ln[:-1] if ln.endswith("\r") and i < t.count("\n") else ln for i, ln in enumerate(lines)]


def runtime_rule(t, name, args):
    """(the runtime's result, the rule's name) where a rule of its own applies; else None."""
    letter = [PROPS[c][0] for c in t]
    if name == "capitalize":
        return capitalize(t), "capitalize upper-cases the first character, not title-cases it"
    if name == "title":
        return " ".join(capitalize(p) for p in t.split(" ")), "title capitalizes the pieces between spaces"
    if name == "isdigit":
        return bool(t) and all("0" <= c <= "9" for c in t), "isdigit takes the ASCII digits only"
    if name == "isspace":
        return bool(t) and all(c in WHITE for c in t), "isspace takes the White_Space property"
    if name == "isalpha":
        return bool(t) and all(letter), "isalpha takes the Alphabetic property"
    if name == "isupper":
        return any(letter) and not any(PROPS[c][2] for c in t), \
            "isupper: some Alphabetic character and no Lowercase one"
    if name == "islower":
        return any(letter) and not any(PROPS[c][1] for c in t), \
            "islower: some Alphabetic character and no Uppercase one"
    if name in ("strip", "lstrip", "rstrip") and not args:
        chars = "".join(sorted(WHITE))
        return getattr(t, name)(chars), "white space is the White_Space property"
    if name == "split" and not args:
        return split_white(t), "white space is the White_Space property"
    if name == "splitlines":
        return splitlines(t), "only a line feed ends a line"
    return None


# ---- writing the table ----

def c_arg(a):
    if isinstance(a, int):
        return "A::i(%d)" % a
    if isinstance(a, str):
        return "A::s(%s)" % c_text(a)
    return "A::%s({%s})" % ("tup" if isinstance(a, tuple) else "list", ", ".join(c_text(x) for x in a))


def c_result(r):
    if isinstance(r, bool):
        return "R::b(%s)" % ("true" if r else "false")
    if isinstance(r, int):
        return "R::i(%d)" % r
    if isinstance(r, str):
        return "R::s(%s)" % c_text(r)
    return "R::strs({%s})" % ", ".join(c_text(x) for x in r)


def main():
    out = sys.stdout
    out.write("// str methods from CPython 3.11 over the whole grid (str_method_cases.py writes it):\n")
    out.write("// {receiver, method, arguments, result, error or nullptr, how CPython differs or nullptr}.\n")
    for t, name, args in rows():
        try:
            want, err = getattr(t, name)(*args), None
        except ValueError as e:
            want, err = None, 'Value("%s")' % e
        why = None
        rule = runtime_rule(t, name, args)
        if rule is not None and rule[0] != want:
            why = "CPython: %r; %s" % (want, rule[1])
            want = rule[0]
        head = "{%s, %s, {%s}, " % (c_text(t), c_text(name), ", ".join(c_arg(a) for a in args))
        if err is not None:
            out.write(head + "R::none(), %s},\n" % c_text(err))
        elif why is not None:
            out.write(head + "%s, nullptr,\n %s},\n" % (c_result(want), c_text(why)))
        else:
            out.write(head + "%s},\n" % c_result(want))


if __name__ == "__main__":
    main()
