#!/usr/bin/env python3
"""Questions whose words beside a number, or in the asking, relate a value to another: values given
relative to another ("the new price is 10% higher", "a height 20 cm longer than the width", "5 years
older") and percentages given for an input that is no percentage; numbers in words ("slope one",
"one over four", "4 and a half", "seven and three quarters"); an asked part that relates the result
to an input ("the sum of the series after its first term", "the percent change from the new value to
the old value"); a stated result placed where an input would go ("21 ways to choose 2 of them: how
many people?"); and assignment-style questions behind a prefix ("Homework question: Find the dot
product of u = <1, 2, 3> and v = <4, -5, 6>."). Every expected value comes from the oracles in caps.py.

The main set calls rows(g) from gen.py after wordings.py, with a random source of its own, so that
the earlier families' questions stay as they were; wordings.py --heldout adds the held-out share
(another seed and every third sentence form of each list) after its own questions.

Conventions (see README.md): a value given relative to another is intended as the changed value, so
a form holding the bare number is a wrong form; a percentage given for an input that is no
percentage, rate or share, and a stated result, are no input's value: the intended inputs leave that
input out and no answer is right; where the asked part gives an input another role ("after its first
term", "from the new value to the old value"), the intended inputs are those of the roles it gives."""
import itertools
import math
from fractions import Fraction as F

import caps
from caps import Bad
from common import fnum, ffrac, words, ordinal, pt, cx, terminating
from wordings import Writer


def none_exp(key, inputs, alts=()):
    """A question with no right answer: only a form holding no value but these is right."""
    out = [dict(cap=key, inputs={k: v for k, v in inputs.items() if v is not None}, outputs=None)]
    for k2, i2 in alts:
        out.append(dict(cap=k2, inputs=i2, outputs=None))
    return out


def with_alts(w, key, v, swaps=(), perms=None):
    """Expectations for v, with the readings that swap interchangeable inputs."""
    extra = []
    for a, b in swaps:
        extra.append((key, {**v, a: v[b], b: v[a]}))
    if perms:
        extra += caps.perms3(v, perms, key)
    opts = {"alts": (lambda _v, extra=extra: extra)} if extra else {}
    return w.plain(key, v, opts)


def cap1(t):
    return t[0].upper() + t[1:]


# ------------------------------------------------------------------ 1. values relative to another
UP_PCT = ["{p}% higher", "{p}% more", "{p}% greater", "{p} percent higher", "{p}% larger"]
DOWN_PCT = ["{p}% lower", "{p}% less", "{p}% smaller", "{p} percent lower"]
UP_ABS = ["{k} more", "{k} higher", "{k} greater", "{k} larger"]
DOWN_ABS = ["{k} less", "{k} lower", "{k} smaller"]


def pct_change_of(x, p, up):
    return x * (1 + F(p, 100)) if up else x * (1 - F(p, 100))


def relative_value(w, n):
    r = w.r

    def comp(up, pct, p=None, k=None, lst=None):
        lst = lst or ((UP_PCT if up else DOWN_PCT) if pct else (UP_ABS if up else DOWN_ABS))
        return w.pick(lst).format(p=fnum(p) if p is not None else "", k=fnum(k) if k is not None else "")

    def m_pchange():
        old = F(r.choice([40, 50, 60, 80, 120, 200, 250, 400, 500]))
        c = r.randrange(5)
        if c <= 1:
            p, up = r.choice([5, 10, 15, 20, 25, 30, 40, 50, 75]), r.random() < 0.55
            new = pct_change_of(old, p, up)
            ct = comp(up, True, p)
            members = comp(up, True, p, ["{p}% more", "{p} percent more", "{p}% more members"] if up else ["{p}% fewer", "{p} percent fewer", "{p}% fewer members"])
            q = w.pick([f"The old price is {fnum(old)} and the new price is {ct}. What is the percent change?",
                        f"Last year a club had {fnum(old)} members; this year it has {members}. By what percent did the membership change?",
                        f"A price of {fnum(old)} dollars is changed to one that is {ct}. Find the percentage change.",
                        f"The original value is {fnum(old)}, and the new value is {ct} than that. What is the percent change?",
                        f"Old value {fnum(old)}; the new value is {ct} than the old one. Find the percent change and the difference.",
                        f"A shop charged {fnum(old)} for a jacket and now charges a price {ct}. What is the percentage change in price?"])
            return "percent_change", q, w.plain("percent_change", {"old": old, "new": new}), True, "pct"
        if c == 2:
            k, up = F(r.randint(2, 30)), r.random() < 0.55
            new = old + k if up else old - k
            ct = comp(up, False, k=k)
            q = w.pick([f"The old price is {fnum(old)} and the new price is {fnum(k)} dollars {'higher' if up else 'lower'}. What is the percent change?",
                        f"A tree was {fnum(old)} cm tall and is now {fnum(k)} cm {'taller' if up else 'shorter'}. By what percentage did its height change?",
                        f"The old value is {fnum(old)} and the new value is {ct} than the old value. Find the percent change.",
                        f"A town had {fnum(old)} houses and now has {fnum(k)} {'more' if up else 'fewer'}. What is the percent change in the number of houses?",
                        f"A parcel weighed {fnum(old)} g and now weighs {fnum(k)} g {'more' if up else 'less'}. What is the percentage change in its weight?",
                        f"Tom was {fnum(old)} months old at his first check-up and is {fnum(k)} months older at the second. By what percent did his age change?"])
            return "percent_change", q, w.plain("percent_change", {"old": old, "new": new}), True, "abs"
        p = r.choice([20, 25, 40, 50, 75, 80, 120, 150])
        if c == 3:
            new = old * F(p, 100)
            q = w.pick([f"The old value is {fnum(old)} and the new value is {fnum(p)}% of the old value. What is the percent change?",
                        f"A price of {fnum(old)} is {'cut' if p < 100 else 'raised'} to {fnum(p)}% of what it was. Find the percentage change.",
                        f"The new price is {fnum(p)}% of the old price of {fnum(old)}. What is the percent change?",
                        f"After {'a sale' if p < 100 else 'a rise'} an item costs {fnum(p)} percent of its old price of {fnum(old)}. By what percent did the price change?"])
            return "percent_change", q, w.plain("percent_change", {"old": old, "new": new}), True, "pct-of"
        q = w.pick([f"The old value is {fnum(old)} and the new value is {fnum(p)}%. What is the percent change?",
                    f"A price moves from {fnum(old)} to a new price of {fnum(p)}%. Find the percent change.",
                    f"The old price is {fnum(old)} and the new price is {fnum(p)} percent. What is the percentage change?",
                    f"An old reading of {fnum(old)} becomes a new reading of {fnum(p)}%. What is the percent change?"])
        return "percent_change", q, none_exp("percent_change", {"old": old}), True, "bare-pct"

    def m_perim():
        wd = F(r.randint(3, 40))
        c = r.randrange(5)
        if c <= 1:
            k, up = F(r.randint(1, 12)), r.random() < 0.6
            h = wd + k if up else wd - k
            if h <= 0:
                raise Bad()
            u = r.choice(["cm", "m", "inches", "feet"])
            q = w.pick([f"A rectangle has width {fnum(wd)} {u} and a height {fnum(k)} {u} {'longer' if up else 'shorter'} than the width. What is its perimeter?",
                        f"The width of a rectangle is {fnum(wd)} {u} and its height is {fnum(k)} {u} {'more' if up else 'less'}. Find the perimeter.",
                        f"Find the perimeter of a rectangle {fnum(wd)} {u} wide whose height is {fnum(k)} {u} {'greater' if up else 'smaller'}.",
                        f"A rectangular card is {fnum(wd)} {u} wide and {fnum(k)} {u} {'taller' if up else 'shorter'} than it is wide. How long is its perimeter?",
                        f"What is the perimeter of a rectangle whose width is {fnum(wd)} {u} and whose height is {fnum(k)} {u} {'longer' if up else 'shorter'}?",
                        f"A rectangle's height is {fnum(k)} {u} {'more' if up else 'less'} than its width of {fnum(wd)} {u}. What is the perimeter?"])
            note = "abs"
        elif c <= 3:
            p, up = r.choice([10, 20, 25, 50, 75, 100, 150]), r.random() < 0.6
            if not up and p >= 100:
                p = 50
            h = pct_change_of(wd, p, up)
            lst = ["{p}% longer", "{p}% greater", "{p} percent more", "{p}% larger"] if up else ["{p}% shorter", "{p}% smaller", "{p} percent less", "{p}% lower"]
            ct = w.pick(lst).format(p=fnum(p))
            q = w.pick([f"A rectangle has width {fnum(wd)} and a height {ct} than the width. What is its perimeter?",
                        f"The width of a rectangle is {fnum(wd)} m and its height is {ct}. Find the perimeter.",
                        f"Find the perimeter of a rectangle {fnum(wd)} cm wide whose height is {ct} than its width.",
                        f"A rectangular garden is {fnum(wd)} m wide and its length is {ct} than the width. How much fencing goes around it?",
                        f"What is the perimeter of a rectangle whose height is {ct} than its width of {fnum(wd)}?",
                        f"A rectangle is {fnum(wd)} wide and {ct} in height than in width. What is its perimeter?"])
            note = "pct"
        else:
            p = r.choice([15, 20, 30, 40, 60])
            q = w.pick([f"A rectangle has width {fnum(wd)} and height {fnum(p)}%. What is its perimeter?",
                        f"Find the perimeter of a rectangle whose width is {fnum(wd)} cm and whose height is {fnum(p)} percent.",
                        f"The width of a rectangle is {fnum(wd)} and the height is {fnum(p)}%. How long is the perimeter?"])
            return "perimeter_of_rectangle", q, none_exp("perimeter_of_rectangle", {"w": wd}, [("perimeter_of_rectangle", {"h": wd})]), True, "bare-pct"
        return "perimeter_of_rectangle", q, with_alts(w, "perimeter_of_rectangle", {"w": wd, "h": h}, [("w", "h")]), True, note

    def m_legs():
        a = F(r.randint(3, 20))
        c = r.randrange(4)
        if c <= 1:
            k, up = F(r.randint(1, 9)), r.random() < 0.6
            b = a + k if up else a - k
            if b <= 0:
                raise Bad()
            q = w.pick([f"One leg of a right triangle is {fnum(a)} cm and the other leg is {fnum(k)} cm {'longer' if up else 'shorter'}. How long is the hypotenuse?",
                        f"A right triangle has a leg of {fnum(a)} and a second leg {fnum(k)} {'longer' if up else 'shorter'} than the first. Find the hypotenuse.",
                        f"The legs of a right triangle are {fnum(a)} m and {fnum(k)} m {'more' if up else 'less'} than that. What is the hypotenuse?",
                        f"What is the hypotenuse of a right triangle whose first leg is {fnum(a)} and whose second leg is {fnum(k)} {'greater' if up else 'smaller'}?"])
            note = "abs"
        else:
            p, up = r.choice([20, 25, 50, 75, 100]), r.random() < 0.7
            if not up and p >= 100:
                p = 25
            b = pct_change_of(a, p, up)
            ct = w.pick(["{p}% longer", "{p}% greater", "{p} percent longer"] if up else ["{p}% shorter", "{p}% smaller", "{p} percent shorter"]).format(p=fnum(p))
            q = w.pick([f"One leg of a right triangle is {fnum(a)} and the other leg is {ct}. How long is the hypotenuse?",
                        f"A right triangle has a leg of {fnum(a)} cm and a second leg {ct} than the first. Find the hypotenuse.",
                        f"The second leg of a right triangle is {ct} than its first leg of {fnum(a)}. What is the hypotenuse?"])
            note = "pct"
        return "right_triangle_legs", q, with_alts(w, "right_triangle_legs", {"a": a, "b": b}, [("a", "b")]), True, note

    def m_count():
        nn, k, c = r.randint(5, 14), r.randint(2, 5), r.randrange(3)
        kk = r.randint(2, 4)
        if c == 0:
            total = nn + k
            q = w.pick([f"A club had {nn} members last year and has {k} more this year. In how many ways can a committee of {kk} be chosen from this year's members?",
                        f"There were {nn} runners last season; this season there are {k} more. How many ways are there to choose {kk} of this season's runners?",
                        f"A shelf held {nn} books and now holds {k} more than that. How many ways are there to pick {kk} of the books now on the shelf?"])
        elif c == 1:
            total = nn + nn + k
            q = w.pick([f"A class has {nn} boys and {k} more girls than boys. How many ways are there to choose {kk} children from the class?",
                        f"A choir has {nn} tenors and {k} more sopranos than tenors, and no one else. In how many ways can {kk} singers be chosen?",
                        f"A box holds {nn} red pens and {k} more blue pens than red ones, and nothing else. How many ways are there to take {kk} pens?"])
        else:
            nn = 2 * r.randint(3, 8)
            total = nn + nn // 2
            q = w.pick([f"A team had {nn} players and now has 50% more. How many ways are there to choose {kk} of them now?",
                        f"Last year {nn} people entered; this year 50% more entered. In how many ways can {kk} of this year's entrants be chosen?",
                        f"A library had {nn} new books and now has 50 percent more. How many ways are there to pick {kk} of the books it has now?"])
        if total <= kk:
            raise Bad()
        return "counting_choices", q, w.plain("counting_choices", {"n": F(total), "k": F(kk)}), True, "abs" if c < 2 else "pct"

    def m_pofn():
        p, x = F(r.choice([5, 10, 15, 20, 25, 40])), F(r.choice([40, 60, 80, 120, 200, 300]))
        c = r.randrange(3)
        if c == 0:
            k = F(r.choice([10, 20, 40]))
            xx = x + k
            q = w.pick([f"What is {fnum(p)}% of a price that is {fnum(k)} dollars higher than {fnum(x)}?",
                        f"A bill was {fnum(x)} and the new bill is {fnum(k)} more. How much is {fnum(p)}% of the new bill?",
                        f"Find {fnum(p)}% of a number {fnum(k)} greater than {fnum(x)}."])
        elif c == 1:
            k = F(r.choice([10, 20]))
            xx = x - k
            q = w.pick([f"What is {fnum(p)}% of a price {fnum(k)} dollars lower than {fnum(x)}?",
                        f"A bill was {fnum(x)} and the new bill is {fnum(k)} less. How much is {fnum(p)}% of the new bill?",
                        f"Find {fnum(p)}% of a number {fnum(k)} smaller than {fnum(x)}."])
        else:
            g, up = r.choice([10, 20, 25, 50]), r.random() < 0.6
            xx = pct_change_of(x, g, up)
            ct = f"{fnum(g)}% {'higher' if up else 'lower'}"
            q = w.pick([f"A coat cost {fnum(x)} last year and the price is now {ct}. What is {fnum(p)}% of the new price?",
                        f"What is {fnum(p)}% of a salary that is {ct} than {fnum(x)}?",
                        f"A rent of {fnum(x)} becomes {ct}. How much is {fnum(p)}% of the new rent?"])
        return "percent_of_number", q, w.plain("percent_of_number", {"p": p, "x": xx}), True, "abs" if c < 2 else "pct"

    def m_wpct():
        a, k = F(r.randint(8, 40)), F(r.randint(2, 12))
        c = r.randrange(3)
        if c == 0:
            q = w.pick([f"Ann is {fnum(a)} years old and Ben is {fnum(k)} years older. What percentage of Ben's age is Ann's age?",
                        f"A girl is {fnum(a)} and her brother is {fnum(k)} years older. Her age is what percent of his?",
                        f"Sue is {fnum(a)}; her cousin is {fnum(k)} years older than Sue. What percent of the cousin's age is Sue's age?"])
            return "what_percent", q, w.plain("what_percent", {"part": a, "whole": a + k}), True, "older"
        if c == 1:
            if k >= a:
                raise Bad()
            q = w.pick([f"Sam scored {fnum(a)} points and Kim scored {fnum(k)} points fewer. What percent of Sam's score is Kim's score?",
                        f"A mother is {fnum(a)} years old and her son is {fnum(k)} years younger. The son's age is what percent of the mother's?",
                        f"A plank is {fnum(a)} cm long and a second plank is {fnum(k)} cm shorter. The second plank's length is what percentage of the first's?"])
            return "what_percent", q, w.plain("what_percent", {"part": a - k, "whole": a}), True, "fewer"
        p = r.choice([10, 20, 25, 50])
        whole = F(r.choice([40, 60, 80, 120]))
        q = w.pick([f"A jar holds {fnum(whole)} marbles and a second jar holds {fnum(p)}% more. What percentage of the second jar's count is the first jar's?",
                    f"Team A has {fnum(whole)} points; team B has {fnum(p)}% more points. Team A's points are what percent of team B's?",
                    f"A first field is {fnum(whole)} acres and a second field is {fnum(p)} percent larger. The first field is what percentage of the second?"])
        return "what_percent", q, w.plain("what_percent", {"part": whole, "whole": whole * (1 + F(p, 100))}), True, "pct"

    def m_arith():
        a1, k, nn = F(r.randint(2, 12)), F(r.randint(1, 6)), F(r.randint(6, 25))
        c = r.randrange(3)
        if c == 0:
            d = a1 + k
            q = w.pick([f"The first term of an arithmetic sequence is {fnum(a1)} and the common difference is {fnum(k)} more than that. What is the {ordinal(nn)} term?",
                        f"An arithmetic sequence has first term {fnum(a1)} and a common difference {fnum(k)} higher than the first term. Find the {ordinal(nn)} term.",
                        f"In an arithmetic progression the first term is {fnum(a1)} and the difference is {fnum(k)} greater than the first term. What is term {fnum(nn)}?"])
        elif c == 1:
            d = F(r.choice([2, 3, 4, 5]))
            a1 = d + k
            q = w.pick([f"An arithmetic sequence has common difference {fnum(d)} and a first term {fnum(k)} more than the common difference. Find the {ordinal(nn)} term.",
                        f"The common difference of an arithmetic sequence is {fnum(d)} and its first term is {fnum(k)} larger. What is the {ordinal(nn)} term?",
                        f"In an arithmetic progression with difference {fnum(d)}, the first term is {fnum(k)} higher than the difference. What is term {fnum(nn)}?"])
        else:
            d = a1 - k
            if d == 0:
                raise Bad()
            q = w.pick([f"The first term of an arithmetic sequence is {fnum(a1)} and the common difference is {fnum(k)} lower. What is the {ordinal(nn)} term?",
                        f"An arithmetic sequence starts at {fnum(a1)}, and its common difference is {fnum(k)} smaller than the first term. Find the {ordinal(nn)} term.",
                        f"In an arithmetic progression the first term is {fnum(a1)} and the difference is {fnum(k)} less. What is term {fnum(nn)}?"])
        return "arithmetic_sequence", q, w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": nn}), True, "abs"

    def m_half():
        n0, T = F(r.choice([40, 80, 100, 200, 500, 640])), F(r.randint(2, 12))
        c = r.randrange(3)
        u = r.choice(["day", "hour", "year"])
        if c == 0:
            k = F(r.randint(1, 10))
            t = T + k
            q = w.pick([f"A sample of {fnum(n0)} g has a half-life of {fnum(T)} {u}s. How much is left after a time {fnum(k)} {u}{'s' if k != 1 else ''} longer than the half-life?",
                        f"The half-life of an isotope is {fnum(T)} {u}s and the elapsed time is {fnum(k)} {u}{'s' if k != 1 else ''} more than that. How much of {fnum(n0)} mg remains?",
                        f"Starting with {fnum(n0)} grams of a substance whose half-life is {fnum(T)} {u}s, what remains after a period {fnum(k)} {u}{'s' if k != 1 else ''} longer?"])
            note = "abs"
        elif c == 1:
            p = r.choice([50, 25, 100, 150])
            t = T * (1 + F(p, 100))
            q = w.pick([f"A sample of {fnum(n0)} g has a half-life of {fnum(T)} {u}s. How much is left after a time {fnum(p)}% longer than the half-life?",
                        f"The half-life is {fnum(T)} {u}s, the starting amount is {fnum(n0)} mg and the elapsed time is {fnum(p)}% longer than the half-life. How much remains?",
                        f"An isotope with a half-life of {fnum(T)} {u}s starts at {fnum(n0)} g. What is left after a period {fnum(p)} percent longer than its half-life?"])
            note = "pct"
        else:
            t = F(r.randint(5, 30))
            k = F(r.randint(1, 4))
            if k >= T:
                raise Bad()
            q = w.pick([f"A sample of {fnum(n0)} g decays for {fnum(t)} {u}s and its half-life is {fnum(k)} {u}{'s' if k != 1 else ''} shorter than {fnum(T)} {u}s. How much is left?",
                        f"The half-life of a substance is {fnum(k)} {u}{'s' if k != 1 else ''} less than {fnum(T)} {u}s. How much of {fnum(n0)} mg remains after {fnum(t)} {u}s?",
                        f"Starting with {fnum(n0)} g, what remains after {fnum(t)} {u}s if the half-life is {fnum(k)} {u}{'s' if k != 1 else ''} lower than {fnum(T)} {u}s?"])
            T = T - k
            note = "abs"
        return "half_life_remaining", q, w.plain("half_life_remaining", {"n0": n0, "half_life": T, "t": t}), True, note

    def m_ci():
        P, rp, nn, t = F(r.choice([1000, 2000, 4000, 5000])), F(r.choice([2, 3, 4, 5, 6])), r.choice([1, 4, 12]), F(r.randint(2, 12))
        freq = caps.FREQ[nn][0]
        c = r.randrange(2)
        if c == 0:
            p = r.choice([10, 20, 25, 50])
            PP = P * (1 + F(p, 100))
            q = w.pick([f"A deposit {fnum(p)}% larger than {fnum(P)} dollars is invested at {fnum(rp)}% compounded {freq} for {fnum(t)} years. What is the balance?",
                        f"Last year Jo invested {fnum(P)}; this year she invests {fnum(p)}% more at {fnum(rp)}% compounded {freq}. What is this year's deposit worth after {fnum(t)} years?",
                        f"What is a principal {fnum(p)} percent higher than {fnum(P)} worth after {fnum(t)} years at {fnum(rp)}% interest compounded {freq}?"])
            return "compound_interest", q, w.plain("compound_interest", {"principal": PP, "r": rp / 100, "n": F(nn), "t": t}), True, "pct"
        k = F(r.randint(1, 5))
        q = w.pick([f"{fnum(P)} dollars is invested at {fnum(rp)}% compounded {freq} for a time {fnum(k)} year{'s' if k != 1 else ''} longer than {fnum(t)} years. What is it worth at the end?",
                    f"A deposit of {fnum(P)} earns {fnum(rp)}% a year compounded {freq}, and is left for {fnum(k)} year{'s' if k != 1 else ''} more than {fnum(t)} years. What is the final balance?",
                    f"What is {fnum(P)} worth at {fnum(rp)}% compounded {freq} after a term {fnum(k)} year{'s' if k != 1 else ''} longer than {fnum(t)} years?"])
        return "compound_interest", q, w.plain("compound_interest", {"principal": P, "r": rp / 100, "n": F(nn), "t": t + k}), True, "abs"

    def m_cg():
        n0, kk, t = F(r.choice([200, 500, 1000, 1200])), F(r.randint(1, 9)), F(r.randint(2, 12))
        c = r.randrange(2)
        if c == 0:
            m = F(r.randint(1, 6))
            q = w.pick([f"A population of {fnum(n0)} grows continuously at {fnum(kk)}% per year. How large is it after a period {fnum(m)} year{'s' if m != 1 else ''} longer than {fnum(t)} years?",
                        f"A culture of {fnum(n0)} cells grows continuously at {fnum(kk)}% per hour for {fnum(m)} hour{'s' if m != 1 else ''} more than {fnum(t)} hours. How many cells are there?",
                        f"Starting from {fnum(n0)}, a quantity grows continuously at {fnum(kk)}% a day. What is it after a time {fnum(m)} day{'s' if m != 1 else ''} longer than {fnum(t)} days?"])
            return "continuous_growth", q, w.plain("continuous_growth", {"n0": n0, "k": kk / 100, "t": t + m}), True, "abs"
        p = r.choice([10, 20, 25, 50])
        q = w.pick([f"A colony {fnum(p)}% larger than {fnum(n0)} bacteria grows continuously at {fnum(kk)}% per hour. How many are there after {fnum(t)} hours?",
                    f"A town had {fnum(n0)} people; a second town has {fnum(p)}% more and grows continuously at {fnum(kk)}% per year. How large is the second town after {fnum(t)} years?",
                    f"A starting amount {fnum(p)} percent greater than {fnum(n0)} grows continuously at {fnum(kk)}% a year. What is it after {fnum(t)} years?"])
        return "continuous_growth", q, w.plain("continuous_growth", {"n0": n0 * (1 + F(p, 100)), "k": kk / 100, "t": t}), True, "pct"

    def m_sas():
        b, k, A = F(r.randint(3, 12)), F(r.randint(1, 6)), F(r.choice([40, 50, 60, 70, 80, 100]))
        c = r.randrange(2)
        if c == 0:
            q = w.pick([f"Two sides of a triangle are {fnum(b)} and a side {fnum(k)} longer, and the angle between them is {fnum(A)} degrees. How long is the third side?",
                        f"A triangle has a side of {fnum(b)} cm and a second side {fnum(k)} cm longer, meeting at {fnum(A)}°. Find the side opposite that angle.",
                        f"In a triangle, one side is {fnum(b)}, another is {fnum(k)} more than that, and the included angle is {fnum(A)} degrees. What is the third side?"])
            v = {"b": b, "c": b + k, "A": A}
        else:
            m = F(r.randint(5, 30))
            c2 = F(r.randint(3, 12))
            q = w.pick([f"Two sides of a triangle are {fnum(b)} and {fnum(c2)}, and the angle between them is {fnum(m)} degrees larger than {fnum(A)} degrees. How long is the third side?",
                        f"A triangle has sides {fnum(b)} and {fnum(c2)} with an included angle {fnum(m)}° greater than {fnum(A)}°. Find the third side.",
                        f"The angle between sides {fnum(b)} and {fnum(c2)} of a triangle is {fnum(m)} degrees more than {fnum(A)} degrees. What is the side opposite it?"])
            v = {"b": b, "c": c2, "A": A + m}
            if v["A"] >= 180:
                raise Bad()
        return "law_of_cosines_sas", q, with_alts(w, "law_of_cosines_sas", v, [("b", "c")]), True, "abs"

    def m_heron():
        a, b, k = F(r.randint(4, 12)), F(r.randint(4, 12)), F(r.randint(1, 4))
        v = {"a": a, "b": b, "c": b + k}
        caps.o_heron(v)
        q = w.pick([f"A triangle has sides {fnum(a)} and {fnum(b)}, and a third side {fnum(k)} longer than the second. What is its area?",
                    f"Two sides of a triangle are {fnum(a)} cm and {fnum(b)} cm; the third side is {fnum(k)} cm longer than the {fnum(b)} cm side. Find the area.",
                    f"The sides of a triangle are {fnum(a)}, {fnum(b)} and a side {fnum(k)} greater than {fnum(b)}. What is the area of the triangle?"])
        return "heron_area", q, with_alts(w, "heron_area", v, perms="abc"), True, "abs"

    def m_angle():
        c = r.randrange(3)
        if c == 0:
            deg, k = F(r.choice([30, 45, 60, 90, 120])), F(r.choice([5, 10, 15, 20, 30]))
            q = w.pick([f"What is an angle {fnum(k)} degrees larger than {fnum(deg)} degrees, in radians?",
                        f"Convert to radians an angle that is {fnum(k)}° greater than {fnum(deg)}°.",
                        f"An angle is {fnum(k)} degrees more than {fnum(deg)} degrees. How many radians is it?"])
            return "deg_to_rad", q, w.plain("deg_to_rad", {"deg": deg + k}), True, "abs"
        if c == 1:
            deg, p = F(r.choice([40, 60, 80, 120])), r.choice([25, 50])
            q = w.pick([f"What is an angle {fnum(p)}% larger than {fnum(deg)} degrees, in radians?",
                        f"Convert to radians an angle {fnum(p)} percent greater than {fnum(deg)}°.",
                        f"An angle is {fnum(p)}% bigger than {fnum(deg)} degrees. How many radians is it?"])
            return "deg_to_rad", q, w.plain("deg_to_rad", {"deg": deg * (1 + F(p, 100))}), True, "pct"
        x, k = r.choice([F(3, 2), F(2), F(5, 2), F(3)]), r.choice([F(1, 2), F(1, 4), F(3, 10)])
        q = w.pick([f"An angle is {fnum(k)} radians more than {fnum(x)} radians. How many degrees is it?",
                    f"What is an angle {fnum(k)} rad larger than {fnum(x)} rad, in degrees?",
                    f"Convert to degrees an angle {fnum(k)} radians greater than {fnum(x)} radians."])
        return "rad_to_deg", q, w.plain("rad_to_deg", {"rad": x + k}), True, "abs"

    def m_dtp():
        rr, k = F(r.choice([2, 3, 4, 5, 6])), F(r.choice([1, 2, 3]))
        up = r.random() < 0.6
        if not up and k >= rr:
            raise Bad()
        q = w.pick([f"What is the doubling time at a growth rate {fnum(k)} percentage point{'s' if k != 1 else ''} {'higher' if up else 'lower'} than {fnum(rr)}% a year?",
                    f"Last year a fund grew {fnum(rr)}%; this year it grows {fnum(k)} percentage point{'s' if k != 1 else ''} {'more' if up else 'less'}. At this year's rate, how long until it doubles?",
                    f"How many years does money take to double at a yearly rate {fnum(k)} point{'s' if k != 1 else ''} {'above' if up else 'below'} {fnum(rr)}%?"])
        return "doubling_time_percent", q, w.plain("doubling_time_percent", {"r": rr + k if up else rr - k}), True, "points"

    def m_urc():
        n1, c1 = F(r.choice([6, 8, 10, 12, 20])), F(r.randint(300, 900), 100)
        c = r.randrange(2)
        thing = r.choice(["eggs", "pens", "cans", "rolls"])
        if c == 0:
            p = r.choice([25, 50, 100])
            n2 = n1 * (1 + F(p, 100))
            c2 = n2 * F(r.randint(25, 95), 100)
            q = w.pick([f"A box of {fnum(n1)} {thing} costs {caps.money(c1)} dollars, and a bigger box with {fnum(p)}% more {thing} costs {caps.money(c2)} dollars. Which is the better buy?",
                        f"Shop A sells {fnum(n1)} {thing} for ${caps.money(c1)}; shop B sells a pack {fnum(p)}% larger for ${caps.money(c2)}. Which is cheaper per item?",
                        f"Is a pack of {fnum(n1)} {thing} at {caps.money(c1)} a better deal than a pack with {fnum(p)} percent more {thing} at {caps.money(c2)}?"])
            note = "pct"
        else:
            k = F(r.choice([2, 4, 6, 10]))
            n2 = n1 + k
            c2 = n2 * F(r.randint(25, 95), 100)
            q = w.pick([f"A box of {fnum(n1)} {thing} costs {caps.money(c1)} dollars, and a bigger box with {fnum(k)} more {thing} costs {caps.money(c2)} dollars. Which is the better buy?",
                        f"Shop A sells {fnum(n1)} {thing} for ${caps.money(c1)}; shop B sells a pack of {fnum(k)} more for ${caps.money(c2)}. Which is cheaper per item?",
                        f"Is a pack of {fnum(n1)} {thing} at {caps.money(c1)} a better deal than a pack with {fnum(k)} more {thing} at {caps.money(c2)}?"])
            note = "abs"
        return "unit_rate_compare", q, w.plain("unit_rate_compare", {"n1": n1, "c1": c1, "n2": n2, "c2": c2}), True, note

    makers = [m_pchange, m_pchange, m_pchange, m_perim, m_perim, m_legs, m_count, m_pofn, m_wpct, m_arith, m_half, m_ci, m_cg, m_sas,
              m_heron, m_angle, m_dtp, m_urc]
    run(w, n, makers, "relative-value")


def run(w, n, makers, family):
    r = w.r

    def one():
        key, q, exp, tr, note = r.choice(makers)()
        return w.add(key, family, q, exp, transformed=tr, note=note)

    w.loop(n, one)


# ------------------------------------------------------------------ 2. numbers in words
FRAC_WORDS = {F(1, 2): ["one half", "one over two"], F(1, 3): ["one third", "one over three"], F(2, 3): ["two thirds", "two over three"],
              F(1, 4): ["one quarter", "one over four", "one fourth"], F(3, 4): ["three quarters", "three over four", "three fourths"],
              F(3, 8): ["three over eight", "3 over 8"], F(5, 8): ["five over eight", "5 over 8"], F(1, 5): ["one fifth", "one over five"],
              F(2, 5): ["two fifths", "two over five", "2 over 5"], F(3, 2): ["three over two", "one and a half", "3 over 2"],
              F(5, 2): ["five over two", "two and a half"], F(5, 4): ["five over four", "one and a quarter"], F(7, 4): ["seven over four", "one and three quarters"],
              F(1): ["one"]}
TAIL = {F(1, 2): "and a half", F(1, 4): "and a quarter", F(3, 4): "and three quarters"}


def frac_text(x, r):
    return r.choice(FRAC_WORDS[x])


def mixed_words(x, r, digits=None):
    """"4 and a half", "seven and three quarters", "one and a half": x has a whole part and a half
    or quarter(s)."""
    whole, frac = divmod(F(x), 1)
    if frac not in TAIL or whole < 1:
        raise Bad()
    digits = r.random() < 0.5 if digits is None else digits
    return f"{fnum(whole) if digits else words(int(whole))} {TAIL[frac]}"


def number_words(w, n):
    r = w.r
    MIX = [F(3, 2), F(9, 2), F(5, 2), F(9, 4), F(31, 4), F(13, 2), F(11, 4), F(7, 2), F(21, 4), F(15, 2), F(17, 4)]

    def word_val(pool):
        x = r.choice(pool)
        if x in FRAC_WORDS and (x.denominator != 1 or x == 1) and (x not in MIX or r.random() < 0.5):
            return frac_text(x, r), x
        return mixed_words(x, r), x

    def m_perp():
        t, m = word_val([F(1), F(1, 4), F(3, 8), F(1, 3), F(2, 3), F(3, 4), F(2, 5), F(3, 2), F(5, 2), F(9, 2), F(9, 4), F(1, 2), F(5, 8)])
        neg = r.random() < 0.25
        if neg:
            t, m = f"{r.choice(['negative', 'minus'])} {t}", -m
        q = w.pick([f"A line has slope {t}. Find the slope of a line perpendicular to it.",
                    f"What slope is perpendicular to a slope of {t}?",
                    f"Line L has a gradient of {t}. What is the gradient of a line at right angles to L?",
                    f"Find the slope of a line perpendicular to one with slope {t}.",
                    f"The slope of a road is {t}. What slope does a perpendicular line have?",
                    f"If a line's slope is {t}, what is the slope of any line perpendicular to it?"])
        return "perpendicular_lines_slope_product", q, w.plain("perpendicular_lines_slope_product", {"m": m}), "slope"

    def m_slope_int():
        t, m = word_val([F(1), F(1, 2), F(3, 4), F(3, 2), F(5, 2), F(1, 4), F(2, 3)])
        x1, y1 = F(r.choice([-4, -2, 2, 3, 4, 6, 8])), F(r.randint(-6, 12))
        q = w.pick([f"A line with slope {t} passes through {pt(x1, y1)}. What is its y-intercept?",
                    f"Where does the line of slope {t} through {pt(x1, y1)} cross the y-axis?",
                    f"Find b in y = mx + b for the line through {pt(x1, y1)} with a slope of {t}."])
        return "convert_to_slope_intercept", q, w.plain("convert_to_slope_intercept", {"m": m, "x1": x1, "y1": y1}), "slope"

    def m_half():
        n0 = F(r.choice([50, 80, 100, 200, 400]))
        T = r.choice([F(9, 2), F(5, 2), F(7, 2), F(3, 2), F(21, 4), F(11, 2), F(1)])
        t = r.choice([F(9), F(12), F(15, 2), F(6), F(10), F(27, 4)])
        tT = "one" if T == 1 else mixed_words(T, r)
        tt = fnum(t) if t.denominator == 1 else mixed_words(t, r)
        u = r.choice(["day", "hour", "year"])
        q = w.pick([f"The half-life is {tT} {u}{'s' if T != 1 else ''}, the starting amount is {fnum(n0)} g and the time is {tt} {u}s. How much is left?",
                    f"A {fnum(n0)} mg sample has a half-life of {tT} {u}{'s' if T != 1 else ''}. How much remains after {tt} {u}s?",
                    f"An isotope's half-life is {tT} {u}{'s' if T != 1 else ''}. Starting with {fnum(n0)} grams, what mass is left after {tt} {u}s?",
                    f"How much of {fnum(n0)} g is left after {tt} {u}s if the half-life is {tT} {u}{'s' if T != 1 else ''}?"])
        return "half_life_remaining", q, w.plain("half_life_remaining", {"n0": n0, "half_life": T, "t": t}), "mixed"

    def m_geo():
        t, qq = word_val([F(1, 2), F(3, 2), F(1, 4), F(1, 3), F(5, 2)])
        g1, nn = F(r.choice([16, 32, 48, 64, 81, 8])), F(r.randint(3, 7))
        q = w.pick([f"What is the {ordinal(nn)} term of a geometric sequence with first term {fnum(g1)} and common ratio {t}?",
                    f"A geometric sequence starts at {fnum(g1)}, and each term is the one before multiplied by {t}. Find term {fnum(nn)}.",
                    f"Find the {ordinal(nn)} term of the geometric progression whose first term is {fnum(g1)} and whose ratio is {t}."])
        return "geometric_sequence", q, w.plain("geometric_sequence", {"g1": g1, "q": qq, "n": nn}), "ratio"

    def m_inf():
        t, rr = word_val([F(1, 2), F(1, 3), F(1, 4), F(2, 3), F(3, 4), F(3, 8), F(2, 5), F(1, 5)])
        if r.random() < 0.3:
            ta, a = "one", F(1)
        elif r.random() < 0.4:
            a = r.choice([F(3, 2), F(9, 2), F(5, 2)])
            ta = mixed_words(a, r)
        else:
            a = F(r.randint(2, 40))
            ta = fnum(a)
        q = w.pick([f"What is the sum to infinity of a geometric series with first term {ta} and common ratio {t}?",
                    f"An infinite geometric series has first term {ta} and ratio {t}. What does it add up to?",
                    f"Find the sum of the infinite geometric series whose first term is {ta} and whose ratio is {t}.",
                    f"A geometric series begins with {ta} and has a common ratio of {t}. What is its sum to infinity?"])
        return "infinite_geometric_series", q, w.plain("infinite_geometric_series", {"a": a, "r": rr}), "ratio"

    def m_arith():
        d = r.choice([F(3, 2), F(5, 2), F(9, 4), F(7, 2), F(1), F(11, 4)])
        td = "one" if d == 1 else mixed_words(d, r)
        if r.random() < 0.35:
            a1, ta = F(1), "one"
        else:
            a1 = F(r.randint(2, 20))
            ta = fnum(a1)
        nn = F(r.randint(5, 20))
        q = w.pick([f"An arithmetic sequence has first term {ta} and common difference {td}. What is the {ordinal(nn)} term?",
                    f"Find the {ordinal(nn)} term of the arithmetic sequence that starts at {ta} and goes up by {td} each time.",
                    f"The first term of an arithmetic progression is {ta} and the common difference is {td}. What is term {fnum(nn)}?",
                    f"What is the {ordinal(nn)} term of an arithmetic sequence whose first term is {ta} and whose difference is {td}?"])
        return "arithmetic_sequence", q, w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": nn}), "mixed"

    def m_perim():
        x1, x2 = r.sample([F(9, 2), F(31, 4), F(9, 4), F(11, 2), F(13, 2), F(21, 4), F(7, 2), F(15, 2)], 2)
        if r.random() < 0.3:
            x2 = F(r.randint(2, 12))
            t2 = fnum(x2)
        else:
            t2 = mixed_words(x2, r)
        t1 = mixed_words(x1, r)
        u = r.choice(["m", "cm", "inches", "feet"])
        q = w.pick([f"A rectangle is {t1} {u} wide and {t2} {u} tall. What is its perimeter?",
                    f"Find the perimeter of a rectangle whose width is {t1} {u} and whose height is {t2} {u}.",
                    f"The width of a rectangle is {t1} and its height is {t2}. How long is its perimeter?",
                    f"What is the perimeter of a rectangular frame {t1} {u} wide and {t2} {u} high?"])
        return "perimeter_of_rectangle", q, with_alts(w, "perimeter_of_rectangle", {"w": x1, "h": x2}, [("w", "h")]), "mixed"

    def m_legs():
        x1, x2 = r.sample([F(9, 2), F(15, 2), F(5, 2), F(13, 4), F(11, 2), F(7, 2), F(1)], 2)
        t1 = "one" if x1 == 1 else mixed_words(x1, r)
        t2 = "one" if x2 == 1 else mixed_words(x2, r)
        q = w.pick([f"One leg of a right triangle is {t1} and the other leg is {t2}. How long is the hypotenuse?",
                    f"A right triangle has a first leg of {t1} cm and a second leg of {t2} cm. Find the hypotenuse.",
                    f"One leg of a right triangle measures {t1} m and the other measures {t2} m. What is the hypotenuse?",
                    f"What is the hypotenuse of a right triangle whose first leg is {t1} and whose second leg is {t2}?"])
        return "right_triangle_legs", q, with_alts(w, "right_triangle_legs", {"a": x1, "b": x2}, [("a", "b")]), "mixed"

    def m_rad():
        x = r.choice([F(3, 2), F(1), F(3, 4), F(9, 4), F(5, 2), F(1, 2), F(1, 4), F(7, 4)])
        t = frac_text(x, r) if x in FRAC_WORDS and r.random() < 0.6 else (mixed_words(x, r) if x > 1 else frac_text(x, r))
        unit = "radian" if x == 1 else "radians"
        q = w.pick([f"How many degrees is {t} {unit}?", f"Convert {t} {unit} to degrees.", f"What is an angle of {t} {unit} in degrees?",
                    f"An angle measures {t} {unit}. What is that in degrees?"])
        return "rad_to_deg", q, w.plain("rad_to_deg", {"rad": x}), "frac"

    def m_deg():
        x = r.choice([F(45, 2), F(15, 2), F(135, 2), F(75, 2), F(1), F(105, 2), F(225, 4)])
        t = "one" if x == 1 else mixed_words(x, r)
        unit = "degree" if x == 1 else "degrees"
        q = w.pick([f"Convert {t} {unit} to radians.", f"How many radians is an angle of {t} {unit}?", f"What is {t} {unit} in radians?",
                    f"Express an angle of {t} {unit} in radians."])
        return "deg_to_rad", q, w.plain("deg_to_rad", {"deg": x}), "mixed"

    def m_pofn():
        p = r.choice([F(25, 2), F(15, 2), F(5, 2), F(35, 2), F(1), F(1, 2), F(9, 2)])
        t = "one" if p == 1 else ("one half" if p == F(1, 2) else mixed_words(p, r))
        X = F(r.choice([40, 80, 120, 200, 360, 600]))
        q = w.pick([f"What is {t} percent of {fnum(X)}?", f"Find {t} percent of {fnum(X)}.", f"How much is {t} percent of {fnum(X)}?",
                    f"A fee is {t} percent of {fnum(X)} dollars. How much is the fee?"])
        return "percent_of_number", q, w.plain("percent_of_number", {"p": p, "x": X}), "mixed"

    def m_dtp():
        x = r.choice([F(5, 2), F(9, 2), F(7, 2), F(1), F(3, 2), F(13, 4), F(11, 2)])
        t = "one" if x == 1 else mixed_words(x, r)
        q = w.pick([f"What is the doubling time at a growth rate of {t} percent per year?", f"How many years does money take to double at {t} percent a year?",
                    f"At {t} percent annual growth, how long until a population doubles?", f"An economy grows {t} percent a year. How long until it is twice its size?"])
        return "doubling_time_percent", q, w.plain("doubling_time_percent", {"r": x}), "mixed"

    def m_ci():
        P, nn = F(r.choice([1000, 2500, 4000])), r.choice([1, 2, 4, 12])
        t = r.choice([F(7, 2), F(9, 2), F(5, 2), F(21, 4), F(1)])
        rp = r.choice([F(9, 2), F(7, 2), F(5, 2), F(13, 4), F(3), F(5)])
        tt = "one" if t == 1 else mixed_words(t, r)
        tr = fnum(rp) if rp.denominator == 1 else mixed_words(rp, r)
        freq = caps.FREQ[nn][0]
        q = w.pick([f"What is {fnum(P)} dollars worth after {tt} year{'s' if t != 1 else ''} at {tr} percent compounded {freq}?",
                    f"Find the balance when {fnum(P)} is invested for {tt} year{'s' if t != 1 else ''} at {tr} percent interest compounded {freq}.",
                    f"How much is in an account after {tt} year{'s' if t != 1 else ''} if {fnum(P)} is deposited at {tr} percent a year, compounded {freq}?"])
        return "compound_interest", q, w.plain("compound_interest", {"principal": P, "r": rp / 100, "n": F(nn), "t": t}), "mixed"

    def m_cg():
        n0 = F(r.choice([200, 500, 1000, 2400]))
        k = r.choice([F(3, 2), F(5, 2), F(1), F(9, 2), F(1, 2)])
        t = r.choice([F(7, 2), F(9, 2), F(10), F(6), F(15, 2)])
        tk = "one" if k == 1 else ("one half" if k == F(1, 2) else mixed_words(k, r))
        tt = fnum(t) if t.denominator == 1 else mixed_words(t, r)
        q = w.pick([f"A population of {fnum(n0)} grows continuously at {tk} percent per year. How large is it after {tt} years?",
                    f"Starting with {fnum(n0)} bacteria growing continuously at {tk} percent per hour, how many are there after {tt} hours?",
                    f"A quantity of {fnum(n0)} grows continuously by {tk} percent a day. How much is there after {tt} days?"])
        return "continuous_growth", q, w.plain("continuous_growth", {"n0": n0, "k": k / 100, "t": t}), "mixed"

    def m_wpct():
        x, whole = r.choice([(F(3, 2), F(6)), (F(9, 2), F(18)), (F(5, 2), F(10)), (F(1), F(8)), (F(11, 4), F(11)), (F(7, 2), F(14))])
        t = "one" if x == 1 else mixed_words(x, r)
        q = w.pick([f"What percent of {fnum(whole)} is {t}?", f"{cap1(t)} out of {fnum(whole)} is what percentage?", f"Express {t} as a percentage of {fnum(whole)}.",
                    f"A recipe needs {fnum(whole)} cups of flour and {t} {'cup is' if x == 1 else 'cups are'} already in the bowl. What percent of the flour is that?"])
        return "what_percent", q, w.plain("what_percent", {"part": x, "whole": whole}), "mixed"

    def m_count():
        nn = r.randint(5, 15)
        if r.random() < 0.5:
            q = w.pick([f"In how many ways can one book be chosen from {nn}?", f"How many ways are there to pick one card from {nn} cards?",
                        f"From {nn} students, how many ways are there to select one?"])
            return "counting_choices", q, w.plain("counting_choices", {"n": F(nn), "k": F(1)}), "one"
        k = r.randint(2, 4)
        q = w.pick([f"One shelf holds {nn} books. How many ways are there to choose {k} of them?",
                    f"One class has {nn} students. In how many ways can {words(k)} of them be picked?",
                    f"One club of {nn} people must choose {k} members for a committee. How many committees are possible?"])
        return "counting_choices", q, w.plain("counting_choices", {"n": F(nn), "k": F(k)}), "one-determiner"

    def m_log():
        b, x = r.choice([(2, F(1, 8)), (2, F(1, 4)), (4, F(1, 2)), (2, F(1, 2)), (3, F(1, 9)), (8, F(1, 2)), (4, F(1, 4)), (10, F(1, 10))])
        tx = frac_text(x, r) if x in FRAC_WORDS else f"one over {words(x.denominator)}"
        q = w.pick([f"What is log base {words(b)} of {tx}?", f"Evaluate the logarithm to base {b} of {tx}.", f"Compute log base {b} of {tx}."])
        return "log_evaluate", q, w.plain("log_evaluate", {"b": F(b), "x": x, "kind": 0}), "over"

    def m_det_one():
        # "one" as a determiner, with the values as digits: a control that no number is lost or added
        a, c = F(r.randint(3, 12)), F(r.randint(13, 25))
        q = w.pick([f"One leg of a right triangle is {fnum(a)} and the hypotenuse is {fnum(c)}. How long is the other leg?",
                    f"A right triangle has one leg of {fnum(a)} cm and a hypotenuse of {fnum(c)} cm. Find the other leg.",
                    f"The hypotenuse of a right triangle is {fnum(c)} and one of its legs is {fnum(a)}. What is the other one?"])
        return "right_triangle_leg_hypotenuse", q, w.plain("right_triangle_leg_hypotenuse", {"a": a, "c": c}), "one-determiner"

    makers = [m_perp, m_perp, m_perp, m_slope_int, m_half, m_half, m_geo, m_inf, m_inf, m_arith, m_perim, m_legs, m_rad, m_deg, m_pofn, m_dtp,
              m_ci, m_cg, m_wpct, m_count, m_log, m_det_one]

    def one():
        key, q, exp, note = r.choice(makers)()
        return w.add(key, "number-words", cap1(q), exp, transformed=False, note=note)

    w.loop(n, one)


# ------------------------------------------------------------------ 3. the asked part relates the result to an input
def asked_relation(w, n):
    r = w.r

    def m_inf():
        a = F(r.choice([4, 8, 12, 16, 20, 24, 30, 36, 40, 48, 60]))
        rr = r.choice([F(1, 2), F(1, 4), F(1, 3), F(3, 4), F(2, 3), F(1, 5), F(-1, 2), F(1, 10)])
        ta, tr = fnum(a), (fnum(rr) if terminating(rr) and r.random() < 0.5 else ffrac(rr))
        c = r.randrange(5)
        if c <= 2:
            q = w.pick([f"The first term is {ta} and the ratio is {tr}. What is the sum of the infinite geometric series after its first term?",
                        f"An infinite geometric series has first term {ta} and common ratio {tr}. What do all the terms after the first add up to?",
                        f"What is the sum of the terms of an infinite geometric series with first term {ta} and ratio {tr}, leaving out the first term?",
                        f"Find the infinite sum of a geometric series with first term {ta} and ratio {tr}, excluding its first term.",
                        f"A geometric series starts at {ta} with ratio {tr}. What is the sum to infinity of every term except the first?",
                        f"Ignoring the first term, what is the sum of the infinite geometric series whose first term is {ta} and whose ratio is {tr}?",
                        f"Find the sum of the infinite geometric series with first term {ta} and common ratio {tr} without its first term.",
                        f"For the infinite geometric series with a = {ta} and r = {tr}, what is the sum of all terms after the first term?",
                        f"What is the sum to infinity of the geometric series with first term {ta} and ratio {tr}, not counting the first term?"])
            return "infinite_geometric_series", q, w.plain("infinite_geometric_series", {"a": a * rr, "r": rr}), True, "after-first"
        if c == 3:
            q = w.pick([f"What is the sum of the terms from the third term on of the infinite geometric series with first term {ta} and ratio {tr}?",
                        f"An infinite geometric series has first term {ta} and common ratio {tr}. What is the sum of all its terms after the second?",
                        f"Leaving out the first two terms, what does the infinite geometric series with first term {ta} and ratio {tr} add up to?"])
            return "infinite_geometric_series", q, w.plain("infinite_geometric_series", {"a": a * rr * rr, "r": rr}), True, "after-second"
        q = w.pick([f"What is the sum of the infinite geometric series with first term {ta} and ratio {tr}, including its first term?",
                    f"An infinite geometric series has first term {ta} and common ratio {tr}. What do all its terms, the first one included, add up to?",
                    f"Find the sum to infinity of the geometric series with first term {ta} and ratio {tr}, starting from the first term."])
        return "infinite_geometric_series", q, w.plain("infinite_geometric_series", {"a": a, "r": rr}), False, "with-first"

    def m_pchange():
        o = F(r.choice([20, 25, 30, 40, 50, 60, 75, 80, 120, 150, 200]))
        nn = F(r.choice([15, 24, 30, 36, 45, 50, 60, 90, 100, 160, 240, 300]))
        if o == nn:
            raise Bad()
        c = r.randrange(3)
        if c <= 1:
            q = w.pick([f"An old value is {fnum(o)} and a new value is {fnum(nn)}. Find the percent change from the new value to the old value.",
                        f"Last month's bill was {fnum(o)} and this month's bill is {fnum(nn)}. What is the percent change from this month's bill to last month's?",
                        f"The original price was {fnum(o)} and the current price is {fnum(nn)}. What is the percentage change going from the current price back to the original price?",
                        f"The old value is {fnum(o)} and the new value is {fnum(nn)}. What is the percent change if we go from the new value to the old one?",
                        f"A stock was worth {fnum(o)} yesterday and is worth {fnum(nn)} today. By what percent would it change going from today's value to yesterday's?",
                        f"Old: {fnum(o)}. New: {fnum(nn)}. Find the percent change from new to old.",
                        f"The price before the sale was {fnum(o)} and the sale price is {fnum(nn)}. What is the percent change from the sale price to the price before the sale?",
                        f"Given an old value of {fnum(o)} and a new value of {fnum(nn)}, compute the percentage change from the new value to the old value.",
                        f"The first reading was {fnum(o)} and the latest reading is {fnum(nn)}. What percent change takes the latest reading to the first one?"])
            return "percent_change", q, w.plain("percent_change", {"old": nn, "new": o}), True, "new-to-old"
        q = w.pick([f"An old value is {fnum(o)} and a new value is {fnum(nn)}. Find the percent change from the old value to the new value.",
                    f"Last month's bill was {fnum(o)} and this month's bill is {fnum(nn)}. What is the percent change from last month's bill to this month's?",
                    f"The original price was {fnum(o)} and the current price is {fnum(nn)}. What is the percentage change going from the original price to the current price?",
                    f"The old value is {fnum(o)} and the new value is {fnum(nn)}. What is the percent change if we go from the old value to the new one?",
                    f"Old: {fnum(o)}. New: {fnum(nn)}. Find the percent change from old to new.",
                    f"Given an old value of {fnum(o)} and a new value of {fnum(nn)}, compute the percentage change from the old value to the new value."])
        return "percent_change", q, w.plain("percent_change", {"old": o, "new": nn}), False, "old-to-new"

    def m_arith():
        a1, d, nn = F(r.randint(-5, 20)), F(r.choice([-3, -2, 2, 3, 4, 5, 6])), r.randint(6, 25)
        c = r.randrange(4)
        if c <= 1:
            q = w.pick([f"What is the sum of the first {nn} terms of the arithmetic sequence with first term {fnum(a1)} and common difference {fnum(d)}, not counting the first term?",
                        f"An arithmetic sequence has first term {fnum(a1)} and common difference {fnum(d)}. Add up its first {nn} terms, leaving out the first one.",
                        f"Excluding the first term, what is the sum of the first {nn} terms of an arithmetic series with a1 = {fnum(a1)} and d = {fnum(d)}?",
                        f"Find the sum of the first {nn} terms of the arithmetic progression with first term {fnum(a1)} and difference {fnum(d)}, without its first term."])
            return "arithmetic_sequence", q, w.plain("arithmetic_sequence", {"a1": a1 + d, "d": d, "n": F(nn - 1)}), True, "without-first"
        if c == 2:
            q = w.pick([f"Find the sum of the {nn} terms that follow the first term of the arithmetic sequence with first term {fnum(a1)} and difference {fnum(d)}.",
                        f"An arithmetic sequence starts at {fnum(a1)} with common difference {fnum(d)}. What is the sum of the {nn} terms after the first term?",
                        f"What do the {nn} terms coming after the first term add up to, in the arithmetic sequence with first term {fnum(a1)} and common difference {fnum(d)}?"])
            return "arithmetic_sequence", q, w.plain("arithmetic_sequence", {"a1": a1 + d, "d": d, "n": F(nn)}), True, "after-first"
        q = w.pick([f"What is the sum of the first {nn} terms of the arithmetic sequence with first term {fnum(a1)} and common difference {fnum(d)}, including the first term?",
                    f"An arithmetic sequence has first term {fnum(a1)} and common difference {fnum(d)}. Add up its first {nn} terms, the first one included.",
                    f"Counting the first term too, what is the sum of the first {nn} terms of an arithmetic series with first term {fnum(a1)} and difference {fnum(d)}?"])
        return "arithmetic_sequence", q, w.plain("arithmetic_sequence", {"a1": a1, "d": d, "n": F(nn)}), False, "with-first"

    def m_geo():
        g1, qq, nn = F(r.choice([1, 2, 3, 5, 4])), F(r.choice([2, 3, -2])), r.randint(4, 8)
        c = r.randrange(3)
        if c <= 1:
            q = w.pick([f"What is the sum of the first {nn} terms of the geometric sequence with first term {fnum(g1)} and common ratio {fnum(qq)}, not counting the first term?",
                        f"A geometric sequence has first term {fnum(g1)} and ratio {fnum(qq)}. Add up its first {nn} terms, leaving out the first one.",
                        f"Excluding the first term, what is the sum of the first {nn} terms of a geometric series with first term {fnum(g1)} and ratio {fnum(qq)}?",
                        f"Find the sum of the first {nn} terms of the geometric progression with first term {fnum(g1)} and ratio {fnum(qq)}, without its first term."])
            return "geometric_sequence", q, w.plain("geometric_sequence", {"g1": g1 * qq, "q": qq, "n": F(nn - 1)}), True, "without-first"
        q = w.pick([f"What is the sum of the first {nn} terms of the geometric sequence with first term {fnum(g1)} and common ratio {fnum(qq)}, including the first term?",
                    f"A geometric sequence has first term {fnum(g1)} and ratio {fnum(qq)}. Add up its first {nn} terms, the first one included.",
                    f"Counting the first term too, what is the sum of the first {nn} terms of a geometric series with first term {fnum(g1)} and ratio {fnum(qq)}?"])
        return "geometric_sequence", q, w.plain("geometric_sequence", {"g1": g1, "q": qq, "n": F(nn)}), False, "with-first"

    def m_dist():
        v = caps.s_pts(r)
        if (v["x1"] + v["x2"]) % 2 or (v["y1"] + v["y2"]) % 2:
            raise Bad()
        mx, my = (v["x1"] + v["x2"]) / 2, (v["y1"] + v["y2"]) / 2
        A, B = pt(v["x1"], v["y1"]), pt(v["x2"], v["y2"])
        q, end = w.pick([(f"What is the distance from the midpoint of the segment joining A{A} and B{B} to B?", 2),
                         (f"How far is the point A{A} from the midpoint of the segment from A to B{B}?", 1),
                         (f"Segment PQ runs from P{A} to Q{B}. How far is its midpoint from Q?", 2),
                         (f"Find the distance between B{B} and the midpoint of AB, where A is {A}.", 2),
                         (f"How far is P{A} from the midpoint of PQ, with Q at {B}?", 1),
                         (f"The segment from A{A} to B{B} is cut in half. How long is each half?", 0)])
        ends = [end] if end else [1, 2]
        readings = []
        for e in ends:
            readings += [{"x1": mx, "y1": my, "x2": v[f"x{e}"], "y2": v[f"y{e}"]}, {"x1": v[f"x{e}"], "y1": v[f"y{e}"], "x2": mx, "y2": my}]
        exp = w.plain("distance_between_points", readings[0], {"alts": lambda d: [("distance_between_points", x, "dist") for x in readings[1:]]})
        return "distance_between_points", q, exp, True, "to-midpoint"

    makers = [m_inf, m_inf, m_inf, m_pchange, m_pchange, m_pchange, m_arith, m_geo, m_dist]
    run(w, n, makers, "asked-relation")


# ------------------------------------------------------------------ 4. a stated result placed as an input
HERONIAN = [(3, 4, 5, 6), (5, 12, 13, 30), (6, 8, 10, 24), (13, 14, 15, 84), (5, 5, 6, 12), (5, 5, 8, 12), (9, 10, 17, 36), (10, 13, 13, 60),
            (7, 15, 20, 42), (8, 15, 17, 60)]


def pair_alts(key, vals, syms):
    """Readings that put the two given values on any two of the interchangeable symbols."""
    out = []
    for s1, s2 in itertools.permutations(syms, 2):
        d = {s1: vals[0], s2: vals[1]}
        out.append((key, d))
    return out


def result_given(w, n):
    r = w.r

    def m_count():
        nn, k = r.randint(5, 16), r.choice([2, 2, 2, 3, 3, 4])
        C = math.comb(nn, k)
        th = r.choice(["books", "people", "students", "players", "cards", "songs"])
        c = r.randrange(3)
        if c <= 1:
            q = w.pick([f"How many people are in a club if there are {C} ways to choose {k} of them?",
                        f"There are {C} ways to choose {k} {th} from a shelf. How many {th} are there?",
                        f"If {C} different committees of {k} can be formed, how many people are there to choose from?",
                        f"Choosing {k} of the {th} can be done in {C} ways. How many {th} are there?",
                        f"A teacher finds {C} ways to pick {k} {th}. How many {th} does she pick from?",
                        f"There are {C} combinations of {k} {th}. How many {th} are there in all?",
                        f"The number of ways to choose {k} {th} is {C}. How many {th} are there?",
                        f"How many {th} are there if {k} of them can be chosen in {C} different ways?",
                        f"{C} ways to pick {k} {th}: how many {th} are there to pick from?"])
            return "counting_choices", q, none_exp("counting_choices", {"k": F(k)}), True, "ways"
        P = math.perm(nn, 2)
        C2 = math.comb(nn, 2)
        q = w.pick([f"{C2} handshakes take place when everyone in a room shakes hands once with everyone else. How many people are in the room?",
                    f"A coach can pick a pair of players in {C2} ways. How many players are there?",
                    f"There are {P} ways to award a gold and a silver medal among the runners. How many runners are there?",
                    f"In a league every team plays every other team once, and {C2} games are played. How many teams are there?",
                    f"A president and a secretary can be chosen from a club in {P} ways. How many members does the club have?",
                    f"Two of the students can be paired in {C2} ways. How many students are there?"])
        return "counting_choices", q, none_exp("counting_choices", {"k": F(2)}), True, "pairs"

    def m_perim():
        wd, h = F(r.randint(2, 20)), F(r.randint(2, 20))
        p = 2 * (wd + h)
        q = w.pick([f"A rectangle has a perimeter of {fnum(p)} and a width of {fnum(wd)}. What is its height?",
                    f"The perimeter of a rectangle is {fnum(p)} cm and its width is {fnum(wd)} cm. How tall is it?",
                    f"A rectangular field is {fnum(wd)} m wide and needs {fnum(p)} m of fencing all round. How long is it?",
                    f"Find the height of a rectangle with width {fnum(wd)} if the perimeter is {fnum(p)}.",
                    f"A rectangle whose perimeter is {fnum(p)} has width {fnum(wd)}; find its height.",
                    f"What is the height of a rectangle {fnum(wd)} wide with a perimeter of {fnum(p)}?"])
        return "perimeter_of_rectangle", q, none_exp("perimeter_of_rectangle", {"w": wd}, [("perimeter_of_rectangle", {"h": wd})]), True, "perimeter"

    def m_arith():
        a1, d, nn = F(r.randint(-5, 15)), F(r.choice([-3, -2, 2, 3, 4, 5, 7])), F(r.randint(5, 20))
        an = a1 + (nn - 1) * d
        sn = nn * (a1 + an) / 2
        c = r.randrange(3)
        if c == 0:
            q = w.pick([f"The {ordinal(nn)} term of an arithmetic sequence is {fnum(an)} and the first term is {fnum(a1)}. What is the common difference?",
                        f"An arithmetic sequence starts at {fnum(a1)} and its {ordinal(nn)} term is {fnum(an)}. Find the common difference.",
                        f"If the first term of an arithmetic progression is {fnum(a1)} and term {fnum(nn)} is {fnum(an)}, what is the difference?"])
            return "arithmetic_sequence", q, none_exp("arithmetic_sequence", {"a1": a1, "n": nn}), True, "term"
        if c == 1:
            q = w.pick([f"An arithmetic sequence with common difference {fnum(d)} has {ordinal(nn)} term {fnum(an)}. What is its first term?",
                        f"The {ordinal(nn)} term of an arithmetic sequence is {fnum(an)} and the common difference is {fnum(d)}. Find the first term.",
                        f"What is the first term of an arithmetic progression whose difference is {fnum(d)} and whose {ordinal(nn)} term is {fnum(an)}?"])
            return "arithmetic_sequence", q, none_exp("arithmetic_sequence", {"d": d, "n": nn}), True, "term"
        q = w.pick([f"The sum of the first {fnum(nn)} terms of an arithmetic sequence is {fnum(sn)} and the first term is {fnum(a1)}. What is the common difference?",
                    f"An arithmetic series with first term {fnum(a1)} has a sum of {fnum(sn)} over its first {fnum(nn)} terms. Find the common difference.",
                    f"The first {fnum(nn)} terms of an arithmetic progression starting at {fnum(a1)} add up to {fnum(sn)}. What is the difference?"])
        return "arithmetic_sequence", q, none_exp("arithmetic_sequence", {"a1": a1, "n": nn}), True, "sum"

    def m_geo():
        g1, qq, nn = F(r.choice([1, 2, 3, 5])), F(r.choice([2, 3, 4])), F(r.randint(3, 6))
        gn = g1 * qq ** int(nn - 1)
        c = r.randrange(2)
        if c == 0:
            q = w.pick([f"A geometric sequence has first term {fnum(g1)} and its {ordinal(nn)} term is {fnum(gn)}. What is the common ratio?",
                        f"The first term of a geometric progression is {fnum(g1)} and term {fnum(nn)} is {fnum(gn)}. Find the ratio.",
                        f"What is the common ratio of a geometric sequence whose first term is {fnum(g1)} and whose {ordinal(nn)} term is {fnum(gn)}?"])
            return "geometric_sequence", q, none_exp("geometric_sequence", {"g1": g1, "n": nn}), True, "term"
        q = w.pick([f"A geometric sequence with ratio {fnum(qq)} has {ordinal(nn)} term {fnum(gn)}. What is its first term?",
                    f"The {ordinal(nn)} term of a geometric sequence is {fnum(gn)} and the common ratio is {fnum(qq)}. Find the first term.",
                    f"What is the first term of a geometric progression whose ratio is {fnum(qq)} and whose {ordinal(nn)} term is {fnum(gn)}?"])
        return "geometric_sequence", q, none_exp("geometric_sequence", {"q": qq, "n": nn}), True, "term"

    def m_inf():
        a, rr = F(r.choice([2, 3, 4, 6, 8, 10, 12])), r.choice([F(1, 2), F(1, 3), F(1, 4), F(2, 3), F(3, 4)])
        S = a / (1 - rr)
        c = r.randrange(2)
        if c == 0:
            q = w.pick([f"An infinite geometric series has sum {ffrac(S)} and first term {fnum(a)}. What is its common ratio?",
                        f"The sum to infinity of a geometric series is {ffrac(S)} and its first term is {fnum(a)}. Find the ratio.",
                        f"What ratio gives an infinite geometric series with first term {fnum(a)} a sum of {ffrac(S)}?"])
            return "infinite_geometric_series", q, none_exp("infinite_geometric_series", {"a": a}), True, "sum"
        q = w.pick([f"An infinite geometric series has sum {ffrac(S)} and common ratio {ffrac(rr)}. What is its first term?",
                    f"The sum to infinity of a geometric series with ratio {ffrac(rr)} is {ffrac(S)}. Find the first term.",
                    f"What first term gives an infinite geometric series with ratio {ffrac(rr)} a sum of {ffrac(S)}?"])
        return "infinite_geometric_series", q, none_exp("infinite_geometric_series", {"r": rr}), True, "sum"

    def m_half():
        n0, T, m = F(r.choice([80, 160, 320, 640, 1000])), F(r.randint(2, 12)), r.choice([1, 2, 3, 4])
        t = T * m
        rem = n0 / 2 ** m
        u = r.choice(["day", "hour", "year"])
        if r.random() < 0.5:
            q = w.pick([f"A {fnum(n0)} g sample decays to {fnum(rem)} g in {fnum(t)} {u}s. What is its half-life?",
                        f"In {fnum(t)} {u}s, {fnum(n0)} mg of an isotope decays to {fnum(rem)} mg. Find the half-life.",
                        f"What is the half-life of a substance if {fnum(n0)} grams become {fnum(rem)} grams after {fnum(t)} {u}s?"])
            return "half_life_remaining", q, none_exp("half_life_remaining", {"n0": n0, "t": t}), True, "remaining"
        q = w.pick([f"A substance with a half-life of {fnum(T)} {u}s decays from {fnum(n0)} g to {fnum(rem)} g. How long did that take?",
                    f"How many {u}s does it take {fnum(n0)} mg of an isotope with a half-life of {fnum(T)} {u}s to decay to {fnum(rem)} mg?",
                    f"The half-life is {fnum(T)} {u}s. After how long is a {fnum(n0)} g sample down to {fnum(rem)} g?"])
        return "half_life_remaining", q, none_exp("half_life_remaining", {"n0": n0, "half_life": T}), True, "remaining"

    def m_ci():
        P, rp, nn = F(r.choice([1000, 2000, 5000])), F(r.choice([3, 4, 5, 6, 8])), r.choice([1, 4, 12])
        A = P * r.choice([F(3, 2), F(2), F(5, 2)])
        freq = caps.FREQ[nn][0]
        if r.random() < 0.5:
            q = w.pick([f"How many years does it take {fnum(P)} dollars at {fnum(rp)}% compounded {freq} to grow to {fnum(A)}?",
                        f"{fnum(P)} is invested at {fnum(rp)}% interest compounded {freq}. After how many years is it worth {fnum(A)}?",
                        f"At {fnum(rp)}% compounded {freq}, how long does a deposit of {fnum(P)} take to reach {fnum(A)}?"])
            return "compound_interest", q, none_exp("compound_interest", {"principal": P, "r": rp / 100, "n": F(nn)}), True, "amount"
        t = F(r.randint(3, 15))
        q = w.pick([f"What principal grows to {fnum(A)} in {fnum(t)} years at {fnum(rp)}% compounded {freq}?",
                    f"How much must be deposited now at {fnum(rp)}% interest compounded {freq} to have {fnum(A)} after {fnum(t)} years?",
                    f"An account paying {fnum(rp)}% compounded {freq} holds {fnum(A)} after {fnum(t)} years. How much was put in?"])
        return "compound_interest", q, none_exp("compound_interest", {"r": rp / 100, "n": F(nn), "t": t}), True, "amount"

    def m_cg():
        n0, N, t = F(r.choice([200, 500, 1000])), None, F(r.randint(3, 12))
        N = n0 * r.choice([2, 3, F(3, 2), F(5, 2)])
        q = w.pick([f"A population grows continuously from {fnum(n0)} to {fnum(N)} in {fnum(t)} years. What is the growth rate?",
                    f"A culture of {fnum(n0)} bacteria grows continuously to {fnum(N)} in {fnum(t)} hours. Find the rate constant.",
                    f"At what continuous rate does {fnum(n0)} grow to {fnum(N)} over {fnum(t)} years?"])
        return "continuous_growth", q, none_exp("continuous_growth", {"n0": n0, "t": t}), True, "amount"

    def m_dt():
        td = F(r.randint(5, 30))
        if r.random() < 0.5:
            q = w.pick([f"A quantity growing continuously doubles every {fnum(td)} years. What is its growth constant?",
                        f"Continuous growth doubles a population in {fnum(td)} hours. What is the rate constant k?",
                        f"What continuous growth rate makes an amount double in {fnum(td)} days?"])
            return "doubling_time", q, none_exp("doubling_time", {}), True, "doubling"
        q = w.pick([f"An investment doubles in {fnum(td)} years. What yearly interest rate does that take?",
                    f"Money compounded yearly doubles in {fnum(td)} years. What is the annual percentage rate?",
                    f"At what yearly percentage rate does a population double in {fnum(td)} years?"])
        return "doubling_time_percent", q, none_exp("doubling_time_percent", {}), True, "doubling"

    def m_pchange():
        old, p = F(r.choice([40, 50, 80, 120, 200])), r.choice([10, 20, 25, 50])
        up = r.random() < 0.6
        new = pct_change_of(old, p, up)
        q = w.pick([f"A price {'rose' if up else 'fell'} by {fnum(p)}% to {fnum(new)}. What was the old price?",
                    f"After a {fnum(p)}% {'increase' if up else 'decrease'}, a price is {fnum(new)}. What was it before?",
                    f"A value changed by {'+' if up else '-'}{fnum(p)}% and is now {fnum(new)}. Find the old value.",
                    f"The percent change is {'' if up else '-'}{fnum(p)}% and the new value is {fnum(new)}. What was the original value?"])
        return "percent_change", q, none_exp("percent_change", {"new": new}), True, "percent"

    def m_pofw():
        p, whole = F(r.choice([10, 20, 25, 40, 50, 75])), F(r.choice([40, 60, 80, 120, 200]))
        part = p * whole / 100
        q = w.pick([f"{fnum(p)}% of a number is {fnum(part)}. What is the number?",
                    f"A discount of {fnum(p)}% takes {fnum(part)} dollars off. What was the original price?",
                    f"{fnum(part)} students are {fnum(p)}% of a school. How many students are in the school?",
                    f"If {fnum(p)} percent of the total is {fnum(part)}, what is the total?"])
        exp = w.plain("percent_of_what", {"part": part, "p": p}) + none_exp("percent_of_number", {"p": p})
        return "percent_of_what", q, exp, True, "answerable"

    def m_legs():
        a, c = r.choice([(3, 5), (5, 13), (8, 17), (6, 10), (9, 15), (7, 25), (12, 13), (20, 29)])
        a, c = F(a), F(c)
        q = w.pick([f"A right triangle has a hypotenuse of {fnum(c)} and one leg of {fnum(a)}. What is the other leg?",
                    f"The hypotenuse of a right triangle is {fnum(c)} cm and one leg is {fnum(a)} cm. Find the missing leg.",
                    f"A {fnum(c)} m ladder reaches {fnum(a)} m up a wall. How far is its foot from the wall?"])
        exp = w.plain("right_triangle_leg_hypotenuse", {"a": a, "c": c}) + none_exp("right_triangle_legs", {"a": a}, [("right_triangle_legs", {"b": a})])
        return "right_triangle_leg_hypotenuse", q, exp, True, "answerable"

    def m_heron():
        s = list(r.choice(HERONIAN))
        area = F(s[3])
        sides = [F(x) for x in s[:3]]
        r.shuffle(sides)
        a, b = sides[0], sides[1]
        q = w.pick([f"A triangle has area {fnum(area)} and two sides {fnum(a)} and {fnum(b)}. How long is the third side?",
                    f"Two sides of a triangle are {fnum(a)} cm and {fnum(b)} cm and its area is {fnum(area)} square cm. Find the third side.",
                    f"The area of a triangle is {fnum(area)}; two of its sides are {fnum(a)} and {fnum(b)}. What is the third side?"])
        alts = pair_alts("heron_area", [a, b], "abc")
        exp = [dict(cap="heron_area", inputs=dict(alts[0][1]), outputs=None)] + [dict(cap=k, inputs=d, outputs=None) for k, d in alts[1:]]
        return "heron_area", q, exp, True, "area"

    def m_dist():
        x1, y1 = F(r.randint(-5, 5)), F(r.randint(-5, 5))
        dx, dy, d = r.choice([(3, 4, 5), (6, 8, 10), (5, 12, 13), (8, 15, 17)])
        x2, y2 = x1 + dx, y1 + dy
        q = w.pick([f"The distance between {pt(x1, y1)} and ({fnum(x2)}, y) is {d}, with y greater than {fnum(y1)}. Find y.",
                    f"A point ({fnum(x2)}, y) above {pt(x1, y1)} is {d} units from it. What is y?",
                    f"How far up must the point ({fnum(x2)}, y) be so that its distance from {pt(x1, y1)} is {d}? Find y."])
        exp = none_exp("distance_between_points", {"x1": x1, "y1": y1, "x2": x2}, [("distance_between_points", {"x2": x1, "y2": y1, "x1": x2})])
        return "distance_between_points", q, exp, True, "distance"

    makers = [m_count, m_count, m_count, m_perim, m_perim, m_arith, m_geo, m_inf, m_half, m_ci, m_cg, m_dt, m_pchange, m_pofw, m_legs, m_heron, m_dist]
    run(w, n, makers, "result-given")


# ------------------------------------------------------------------ 5. assignments behind a prefix
PREFIXES = ["Homework question: ", "Quick one: ", "Q3: ", "Exercise: ", "Exercise 4: ", "Problem 2. ", "Question 7: ", "Practice problem: ",
            "Warm-up: ", "Review: ", "Task: ", "Q12) ", "Worksheet 5, question 3: ", "Bonus question: ", "Last one: ", "Homework: ",
            "Test prep: ", "Quiz question: "]


def prefixed(w, n):
    r = w.r

    def brackets():
        return r.choice(["<>", "<>", "()", "[]"])

    def m_dot():
        v = caps.s_vecdot(r)
        n1, n2 = r.choice([("u", "v"), ("a", "b"), ("p", "q"), ("v", "w")])
        br = brackets()
        U, V = caps.vec(v["u"], br), caps.vec(v["v"], br)
        c = r.randrange(3)
        if c == 0:
            q = w.pick([f"Find the dot product of {n1} = {U} and {n2} = {V}.", f"Compute {n1} · {n2} for {n1} = {U} and {n2} = {V}.",
                        f"Let {n1} = {U} and {n2} = {V}. Find {n1} · {n2}.", f"What is the dot product of {n1} = {U} and {n2} = {V}?",
                        f"Given {n1} = {U}, {n2} = {V}, find the scalar product.", f"With {n1} = {U} and {n2} = {V}, what is {n1} · {n2}?"])
            opts = {}
        elif c == 1:
            q = w.pick([f"Find the angle between {n1} = {U} and {n2} = {V}.", f"What is the angle between the vectors {n1} = {U} and {n2} = {V}?",
                        f"Let {n1} = {U} and {n2} = {V}. Find the angle between them in degrees."])
            opts = {}
        else:
            q = w.pick([f"Given {n1} = {U} and {n2} = {V}, find the dot product and the angle between them.",
                        f"{n1} = {U}, {n2} = {V}: compute {n1} · {n2} and the angle between the vectors.",
                        f"For the vectors {n1} = {U} and {n2} = {V}, find their dot product and the angle they make."])
            opts = {}
        return "vector_dot_angle", q, w.plain("vector_dot_angle", v, opts), "vector"

    def m_vmd():
        v = caps.s_vmd(r)
        nm = r.choice(["v", "w", "u", "a"])
        V = caps.vec([v["x"], v["y"]], brackets())
        q = w.pick([f"Find the magnitude of {nm} = {V}.", f"What are the length and direction of {nm} = {V}?",
                    f"Let {nm} = {V}. Find |{nm}|.", f"Give the magnitude and direction angle of the vector {nm} = {V}."])
        return "vector_magnitude_direction", q, w.plain("vector_magnitude_direction", v), "vector"

    def mtxt(vals):
        a, b, c, d = (fnum(x) for x in vals)
        return r.choice([f"[[{a}, {b}], [{c}, {d}]]", f"[[{a},{b}],[{c},{d}]]"])

    def m_det():
        v = caps.s_mat(r)
        nm = r.choice(["A", "M", "B"])
        T = mtxt([v[s] for s in "abcd"])
        key = r.choice(["determinant_2x2_formula", "determinant_2x2_formula", "matrix_2x2_inverse"])
        if key == "determinant_2x2_formula":
            q = w.pick([f"Find the determinant of {nm} = {T}.", f"Compute det({nm}) where {nm} = {T}.", f"Let {nm} = {T}. What is det {nm}?",
                        f"What is the determinant of the matrix {nm} = {T}?"])
        else:
            q = w.pick([f"Find the inverse of {nm} = {T}.", f"Invert {nm} = {T}.", f"Let {nm} = {T}. What is {nm}^-1?",
                        f"Compute the inverse matrix of {nm} = {T}."])
        return key, q, w.plain(key, v), "matrix"

    def m_msc():
        v = caps.s_msc(r)
        nm = r.choice(["A", "M"])
        kn = r.choice(["k", "s", "c"])
        T = mtxt([v[s] for s in ("a11", "a12", "a21", "a22")])
        q = w.pick([f"Compute {kn}{nm} for {kn} = {fnum(v['s'])} and {nm} = {T}.", f"Let {kn} = {fnum(v['s'])} and {nm} = {T}; find {kn}{nm}.",
                    f"Given {nm} = {T} and {kn} = {fnum(v['s'])}, what is {kn}{nm}?", f"Multiply {nm} = {T} by the scalar {kn} = {fnum(v['s'])}."])
        return "matrix_scalar_multiple_definition", q, w.plain("matrix_scalar_multiple_definition", v), "matrix"

    def m_sys2():
        v = caps.s_sys2(r)
        q = w.pick([f"Solve the system {caps.eq2(v['a'], v['b'], v['c'])}, {caps.eq2(v['d'], v['e'], v['f'])}.",
                    f"Solve the simultaneous equations {caps.eq2(v['a'], v['b'], v['c'])} and {caps.eq2(v['d'], v['e'], v['f'])}.",
                    f"Find x and y: {caps.eq2(v['a'], v['b'], v['c'])}; {caps.eq2(v['d'], v['e'], v['f'])}."])
        return "linear_system_2x2", q, w.plain("linear_system_2x2", v), "system"

    def m_sys3():
        v = caps.s_sys3(r)
        q = w.pick([f"Solve {', '.join(caps.eq3v(x) for x in v['matrix'])} for x, y and z.",
                    f"Find x, y and z: {'; '.join(caps.eq3v(x) for x in v['matrix'])}.",
                    f"Solve the system {caps.eq3v(v['matrix'][0])}, {caps.eq3v(v['matrix'][1])} and {caps.eq3v(v['matrix'][2])}."])
        exp = w.plain("linear_system_3x3", v)
        exp[0]["inputs"] = {"augmented": [list(row) for row in v["matrix"]]}
        return "linear_system_3x3", q, exp, "system"

    def m_pts():
        v = caps.s_pts(r)
        n1, n2 = r.choice([("A", "B"), ("P", "Q")])
        A, B = pt(v["x1"], v["y1"]), pt(v["x2"], v["y2"])
        key = r.choice(["distance_between_points", "midpoint_of_segment"])
        if key == "distance_between_points":
            q = w.pick([f"Find the distance between {n1} = {A} and {n2} = {B}.", f"How far apart are {n1} = {A} and {n2} = {B}?",
                        f"Let {n1} = {A} and {n2} = {B}. Find the length of {n1}{n2}.", f"What is the distance from {n1} = {A} to {n2} = {B}?"])
        else:
            q = w.pick([f"Find the midpoint of {n1} = {A} and {n2} = {B}.", f"What is the midpoint of segment {n1}{n2} with {n1} = {A} and {n2} = {B}?",
                        f"Let {n1} = {A} and {n2} = {B}. Where is the midpoint of {n1}{n2}?", f"Given {n1} = {A} and {n2} = {B}, find the midpoint."])
        swap = {"alts": lambda d, key=key: [(key, {"x1": d["x2"], "y1": d["y2"], "x2": d["x1"], "y2": d["y1"]})]}
        return key, q, w.plain(key, v, swap), "points"

    def m_polar():
        v = caps.s_r2p(r)
        nm = r.choice(["P", "A", "Q"])
        q = w.pick([f"Convert {nm} = {pt(v['x'], v['y'])} to polar coordinates.", f"Let {nm} = {pt(v['x'], v['y'])}. What are its polar coordinates?",
                    f"Write the point {nm} = {pt(v['x'], v['y'])} in polar form."])
        return "rectangular_to_polar", q, w.plain("rectangular_to_polar", v), "points"

    def m_cmod():
        v = caps.s_cmod(r)
        if v["b"] == 0:
            raise Bad()
        q = w.pick([f"Find |z| for z = {cx(v['a'], v['b'])}.", f"Let z = {cx(v['a'], v['b'])}. What is the modulus of z?",
                    f"Given z = {cx(v['a'], v['b'])}, find its modulus and argument."])
        return "complex_modulus_argument", q, w.plain("complex_modulus_argument", v), "complex"

    def m_quad():
        v = caps.s_quad(r)
        body = f"a = {fnum(v['a'])}, b = {fnum(v['b'])} and c = {fnum(v['c'])}"
        key = r.choice(["quadratic_roots", "quadratic_discriminant"])
        if key == "quadratic_roots":
            q = w.pick([f"Solve ax^2 + bx + c = 0 with {body}.", f"Find the roots of the quadratic with {body}.",
                        f"Let {body}. Solve ax^2 + bx + c = 0."])
        else:
            q = w.pick([f"Find the discriminant of ax^2 + bx + c with {body}.", f"Compute b^2 - 4ac for {body}.",
                        f"Let {body}. What is the discriminant?"])
        return key, q, w.plain(key, v), "coefficients"

    makers = [m_dot, m_dot, m_dot, m_dot, m_vmd, m_vmd, m_det, m_det, m_det, m_msc, m_msc, m_sys2, m_sys3, m_pts, m_pts, m_polar, m_cmod, m_quad]

    def one():
        key, q, exp, note = r.choice(makers)()
        pre = w.pick(PREFIXES)
        return w.add(key, "prefixed", pre + q, exp, transformed=False, note=note)

    w.loop(n, one)


# ------------------------------------------------------------------ the sets
COUNTS = dict(relative=320, words=320, asked=300, given=300, prefixed=300)
HELD = dict(relative=110, words=110, asked=100, given=100, prefixed=100)


def rows(g, heldout=False, seed=4444):
    w = Writer(g, heldout, seed)
    c = HELD if heldout else COUNTS
    relative_value(w, c["relative"])
    number_words(w, c["words"])
    asked_relation(w, c["asked"])
    result_given(w, c["given"])
    prefixed(w, c["prefixed"])
    return []
