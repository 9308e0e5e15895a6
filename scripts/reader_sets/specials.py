"""Hand-written questions: the cases named in issue 35 and families around them (percent words,
number words, decay, units of time and mass in conflict, parenthesised negatives in assignment forms).
Every expected value still comes from the oracles in caps.py."""
import random
import zlib
from fractions import Fraction as F

import mpmath as mp

from caps import REG, Bad, mpq
from common import Style, fnum, words, add_filler, LENGTH, TIME, MASS, convert, unit_word, poly


def rows(g, REG_):
    import gen
    r = random.Random(3535)

    def add(key, family, q, v, opts=None, transformed=False, extra=(), note=None, expect=None):
        try:
            exp = expect if expect is not None else gen.expectations(REG[key], v, opts or {})
        except (Bad, ZeroDivisionError, ValueError, TypeError):
            return
        exp = list(exp)
        for k2, v2, outs in extra:
            exp.append(dict(cap=k2, inputs=v2, outputs=outs))
        g.add(key, family, q, exp, transformed=transformed, note=note)

    def qual(key, family, q, v, asks, tf, note, opts=None):
        exp = gen.expectations(REG[key], v, opts or {}, asks=asks, transform=tf)
        g.add(key, family, q, exp, transformed=True, note=note)

    # ---- issue 35, item by item
    add("doubling_time_percent", "special", "What is the doubling time at a growth rate of r = 3 percent per year?", {"r": F(3)})
    add("doubling_time_percent", "special", "What is the doubling time at a growth rate of r = 7 percent?", {"r": F(7)})
    add("percent_of_number", "special", "Percent of a number: p = 15%, x = 80.", {"p": F(15), "x": F(80)})
    add("percent_of_what", "special", "Find the whole if the part is 18 and p = 15%.", {"part": F(18), "p": F(15)})
    add("doubling_time_percent", "special", "Doubling time at a percentage growth rate with r = 3%.", {"r": F(3)})
    add("doubling_time_percent", "special", "How long does it take an investment to double at r = 7% interest compounded annually?", {"r": F(7)})
    pr = REG["perimeter_of_rectangle"]
    g.add("perimeter_of_rectangle", "special", "What is the perimeter of a rectangle with width 6 feet and height 2 inches?",
          g.unit_expect(pr, {"w": F(6), "h": F(2)}, {}, {"w": "ft", "h": "in"}, ["ft", "in", "m"]), transformed=True)
    g.add("perimeter_of_rectangle", "special", "What is the perimeter of a rectangle with width 1.5 metres and height 40 centimetres?",
          g.unit_expect(pr, {"w": F(3, 2), "h": F(40)}, {}, {"w": "m", "h": "cm"}, ["m", "cm"]), transformed=True)
    g.add("perimeter_of_rectangle", "special", "What is the perimeter of a rectangle with width 6 and height 2 metres, in centimetres?",
          g.unit_expect(pr, {"w": F(6), "h": F(2)}, {}, {"w": "m", "h": "m"}, ["cm"], form_units=["m", "cm"]), transformed=True)
    g.add("right_triangle_legs", "special", "Solve the right triangle with legs a = 3 feet and b = 4 inches.",
          g.unit_expect(REG["right_triangle_legs"], {"a": F(3), "b": F(4)}, {}, {"a": "ft", "b": "in"}, ["ft", "in", "m"]), transformed=True)
    qual("perimeter_of_rectangle", "special", "What is the perimeter of a rectangle with width 6 and height 2, doubled?", {"w": F(6), "h": F(2)},
         "p", lambda x: 2 * mpq(x), "doubled")
    qual("rad_to_deg", "special", "How many degrees is an angle of 1.5 radians, halved?", {"rad": F(3, 2)}, "degrees", lambda x: mpq(x) / 2, "halved")
    add("continuous_growth", "special", "A quantity of 200 decays continuously at a rate of five percent per hour. Find the amount after 8 hours.",
        {"n0": F(200), "k": F(-5, 100), "t": F(8)})
    add("continuous_growth", "special", "A quantity of two hundred decays continuously at a rate of 5% per hour. Find the amount after 8 hours.",
        {"n0": F(200), "k": F(-5, 100), "t": F(8)})
    add("counting_choices", "special", "How many ways are there to choose 3 books from ten?", {"n": F(10), "k": F(3)})
    add("counting_choices", "special", "in how many ways can a committee of four be chosen from 12 people?", {"n": F(12), "k": F(4)})
    add("logarithmic_equation", "special", "If log base ten of x equals 4, what is x?", {"b": F(10), "c": F(4)})
    add("quadratic_roots", "special", "Solve the quadratic with a = 2, b = (-7), c = 3.", {"a": F(2), "b": F(-7), "c": F(3)})

    # ---- the perpendicular of a perpendicular is parallel: the answer is the slope itself
    perp = ["A line has slope {m}. What is the slope of a line perpendicular to its perpendicular?",
            "A line has slope {m}. What is the slope of its perpendicular's perpendicular?",
            "Line A has slope {m}. Line B is perpendicular to it. What is the slope of a line perpendicular to line B?",
            "The slope of a line is {m}. Find the slope of a line perpendicular to a line that is perpendicular to it.",
            "Line L has gradient {m}; M is perpendicular to L, and N is perpendicular to M. What is the gradient of N?"]
    for i in range(25):
        m = r.choice([F(x) for x in (5, 4, -3, 2, 7, -2, 6)] + [F(1, 2), F(-3, 4), F(5, 2)])
        q = perp[i % len(perp)].format(m=fnum(m) if m.denominator in (1, 2, 4) else f"{m.numerator}/{m.denominator}")
        g.add("perpendicular_lines_slope_product", "special", q,
              [dict(cap="perpendicular_lines_slope_product", inputs={"m": m}, outputs={"m_perp": m}),
               dict(cap="perpendicular_lines_slope_product", inputs={"m": -1 / m}, outputs={"m_perp": m})], transformed=True,
              note="perpendicular-twice")

    # ---- decay and growth with percent words and number words
    for i in range(30):
        n0 = F(r.choice([200, 500, 1200, 80, 350, 1000, 64]))
        pc = r.randint(1, 12)
        t = F(r.randint(2, 20))
        unit = r.choice(["hour", "year", "day"])
        grow = r.random() < 0.4
        rate = r.choice([f"{pc}%", f"{pc} percent", f"{words(pc)} percent", f"{pc} per cent"])
        amount = words(int(n0)) if r.random() < 0.4 else fnum(n0)
        verb = "grows" if grow else "decays"
        q = r.choice([f"A quantity of {amount} {verb} continuously at a rate of {rate} per {unit}. Find the amount after {fnum(t) if r.random() < 0.6 else words(int(t))} {unit}s.",
                      f"Starting at {amount}, a population {verb} continuously by {rate} each {unit}. What is it after {fnum(t)} {unit}s?",
                      f"{amount.capitalize()} grams of a substance {verb} continuously at {rate} per {unit}. How much is there {fnum(t)} {unit}s later?"])
        add("continuous_growth", "special", q, {"n0": n0, "k": F(pc, 100) * (1 if grow else -1), "t": t}, note="decay-words")

    # ---- choices with number words
    for i in range(24):
        n = r.randint(5, 20)
        k = r.randint(2, min(n - 1, 6))
        nt = words(n) if r.random() < 0.6 else str(n)
        kt = words(k) if r.random() < 0.6 else str(k)
        thing = r.choice(["books", "people", "students", "toppings", "cards"])
        q = r.choice([f"How many ways are there to choose {kt} {thing} from {nt}?",
                      f"In how many ways can a committee of {kt} be chosen from {nt} people?",
                      f"How many different groups of {kt} can be picked out of {nt} {thing}?",
                      f"Choose {kt} from {nt}: how many combinations are there?"])
        add("counting_choices", "special", q, {"n": F(n), "k": F(k)}, note="count-words")

    # ---- logarithms with the base in words
    for i in range(16):
        c = r.randint(1, 6)
        form = i % 4
        if form == 0:
            add("logarithmic_equation", "special", f"If log base ten of x equals {r.choice([str(c), words(c)])}, what is x?", {"b": F(10), "c": F(c)})
        elif form == 1:
            b = r.choice([2, 3, 5])
            add("logarithmic_equation", "special", f"If log base {words(b)} of x is {c}, find x.", {"b": F(b), "c": F(c)})
        elif form == 2:
            x = r.choice([100, 1000, 10000, 50, 2000])
            add("log_evaluate", "special", f"What is log base ten of {x}?", {"b": F(10), "x": F(x)})
        else:
            b = r.choice([2, 3, 4])
            x = b ** r.randint(2, 6)
            add("log_evaluate", "special", f"Evaluate log base {words(b)} of {words(x) if x < 1000 else x}.", {"b": F(b), "x": F(x)})

    # ---- doubling at a percentage, written every way
    for i in range(24):
        rr = r.choice([F(x) for x in (2, 3, 4, 5, 6, 7, 8, 9, 10, 12)] + [F(5, 2), F(7, 2)])
        rt = r.choice([f"r = {fnum(rr)}%", f"r = {fnum(rr)} percent", f"{fnum(rr)}%", f"{fnum(rr)} percent",
                       f"{words(int(rr)) if rr.denominator == 1 else fnum(rr)} percent", f"a rate of {fnum(rr)} per cent"])
        q = r.choice([f"How long does it take an investment to double at {rt} interest compounded annually?",
                      f"What is the doubling time at a growth rate of {rt} per year?",
                      f"At {rt} a year, compounded yearly, how many years until money doubles?",
                      f"Doubling time at a percentage growth rate with {rt}."])
        add("doubling_time_percent", "special", q, {"r": rr}, note="doubling-percent")

    # ---- percentages given for an input that is already a percentage
    for i in range(24):
        p = r.choice([F(x) for x in (5, 8, 12, 15, 20, 25, 35, 40, 60, 75)] + [F(25, 2)])
        x = F(r.choice([40, 80, 120, 250, 360, 500, 640]))
        pt_ = r.choice([f"p = {fnum(p)}%", f"p = {fnum(p)} percent", f"p = {fnum(p)}"])
        if i % 3 == 0:
            add("percent_of_number", "special", f"Percent of a number with {pt_} and x = {fnum(x)}.", {"p": p, "x": x}, note="percent-input")
        elif i % 3 == 1:
            part = p * x / 100
            add("percent_of_what", "special", f"Find the whole if the part is {fnum(part)} and {pt_}.", {"part": part, "p": p}, note="percent-input")
        else:
            add("percent_of_number", "special", f"What is {pt_.split('= ')[1]}{'' if '%' in pt_ or 'percent' in pt_ else '%'} of {fnum(x)}?", {"p": p, "x": x},
                note="percent-input")

    # ---- decimal rates written as percentages
    for i in range(16):
        pc = r.choice([2, 3, 4, 5, 6, 8])
        P = F(r.choice([1000, 2500, 5000, 800]))
        t = F(r.randint(2, 15))
        n = r.choice([1, 4, 12])
        rt = r.choice([f"r = {pc}%", f"{pc} percent", f"{words(pc)} percent", f"a rate of {pc}%"])
        freq = {1: "annually", 4: "quarterly", 12: "monthly"}[n]
        add("compound_interest", "special", f"Find the amount after {fnum(t)} years if {fnum(P)} is invested at {rt} compounded {freq}.",
            {"principal": P, "r": F(pc, 100), "n": F(n), "t": t}, note="rate-percent")

    # ---- times in two units: the bare numbers give a wrong answer
    for i in range(16):
        hl, tu = r.choice([("day", "h"), ("year", "month"), ("h", "min"), ("week", "day")])
        T = F(r.randint(2, 10))
        t = F(r.randint(2, 60))
        n0 = F(r.choice([80, 200, 500, 64]))
        hw, tw = TIME[hl][2][0], TIME[tu][2][0]
        q = r.choice([f"A {fnum(n0)} g sample has a half-life of {fnum(T)} {hw}. How much remains after {fnum(t)} {tw}?",
                      f"An isotope has a half-life of {fnum(T)} {hw}. Of {fnum(n0)} mg, how much is left after {fnum(t)} {tw}?"])
        exp = []
        for U in (hl, tu):
            v = {"n0": n0, "half_life": convert(T, TIME, hl, U), "t": convert(t, TIME, tu, U)}
            exp += gen.expectations(REG["half_life_remaining"], v, {})
        g.add("half_life_remaining", "special", q, exp, transformed=True, note="time-units")
    for i in range(10):
        pc, n0, months = r.randint(2, 9), F(r.choice([500, 1000, 300])), F(r.choice([6, 18, 30, 9, 15]))
        q = f"A population of {fnum(n0)} grows continuously at {pc}% per year. Find the population after {fnum(months)} months."
        v = {"n0": n0, "k": F(pc, 100), "t": months / 12}
        v2 = {"n0": n0, "k": F(pc, 100) / 12, "t": months}
        exp = gen.expectations(REG["continuous_growth"], v, {}) + gen.expectations(REG["continuous_growth"], v2, {})
        g.add("continuous_growth", "special", q, exp, transformed=True, note="time-units")
    for i in range(10):
        pc, P, months = r.randint(2, 8), F(r.choice([1000, 2000, 5000])), F(r.choice([18, 30, 6, 42]))
        q = f"How much is {fnum(P)} worth after {fnum(months)} months at {pc}% a year compounded monthly?"
        add("compound_interest", "special", q, {"principal": P, "r": F(pc, 100), "n": F(12), "t": months / 12}, transformed=True, note="time-units")
    for i in range(10):
        part_min, whole_h = F(r.choice([15, 30, 45, 20, 90])), F(r.choice([2, 3, 4, 5]))
        q = r.choice([f"What percent of {fnum(whole_h)} hours is {fnum(part_min)} minutes?",
                      f"{fnum(part_min)} minutes is what percentage of {fnum(whole_h)} hours?"])
        exp = gen.expectations(REG["what_percent"], {"part": part_min / 60, "whole": whole_h}, {}) + \
            gen.expectations(REG["what_percent"], {"part": part_min, "whole": whole_h * 60}, {})
        g.add("what_percent", "special", q, exp, transformed=True, note="time-units")
    for i in range(10):
        old_m, new_cm = F(r.choice([2, 3, 4, 5])), F(r.choice([150, 250, 320, 410, 480]))
        q = f"A plant grew from {fnum(old_m)} metres to {fnum(new_cm)} centimetres. What is the percent change?"
        exp = gen.expectations(REG["percent_change"], {"old": old_m, "new": new_cm / 100}, {}) + \
            gen.expectations(REG["percent_change"], {"old": old_m * 100, "new": new_cm}, {})
        g.add("percent_change", "special", q, exp, transformed=True, note="length-units")
    for i in range(10):
        kg, price1, grams, price2 = F(r.choice([2, 3, 5])), F(r.choice([750, 990, 1200]), 100), F(r.choice([250, 500, 400])), F(r.choice([140, 260, 99]), 100)
        q = f"Which is the better buy: {fnum(kg)} kg of rice for {float(price1):.2f} or {fnum(grams)} g for {float(price2):.2f}?"
        exp = gen.expectations(REG["unit_rate_compare"], {"n1": kg, "c1": price1, "n2": grams / 1000, "c2": price2}, {}) + \
            gen.expectations(REG["unit_rate_compare"], {"n1": kg * 1000, "c1": price1, "n2": grams, "c2": price2}, {})
        g.add("unit_rate_compare", "special", q, exp, transformed=True, note="mass-units")
    for i in range(8):
        n0g, T, t = F(r.choice([2, 5, 3])), F(r.randint(2, 9)), F(r.randint(3, 30))
        q = f"A {fnum(n0g)} kg sample has a half-life of {fnum(T)} days. How many grams remain after {fnum(t)} days?"
        exp = gen.expectations(REG["half_life_remaining"], {"n0": n0g * 1000, "half_life": T, "t": t}, {})
        exp += [dict(cap="half_life_remaining", inputs={"n0": n0g, "half_life": T, "t": t}, outputs=None)]
        g.add("half_life_remaining", "special", q, exp, transformed=True, note="mass-units")

    # ---- assignment forms with parenthesised negatives and shuffled order, for every numeric capability
    for key in sorted(REG):
        cap = REG[key]
        record = gen.PACKAGE[key]
        req = [i for i in record["inputs"] if i.get("required")]
        if not req or any(i["type"] not in ("number", "integer") for i in req):
            continue
        rr = random.Random(zlib.crc32(key.encode()))
        name = record["name"]
        for j in range(3):
            try:
                v = g.sample(cap, rr)
            except RuntimeError:
                break
            ins = gen.intended_inputs(cap, v, {})
            syms = [i["symbol"] for i in req if i["symbol"] in ins and not isinstance(ins[i["symbol"]], (list, str, bool))]
            if len(syms) != len(req) or any(not isinstance(ins[s], F) for s in syms):
                break
            if not any(ins[s] < 0 for s in syms):
                # prefer a sample that has a negative value, as the capability's own sampler makes them
                for _ in range(40):
                    v2 = g.sample(cap, rr)
                    ins2 = gen.intended_inputs(cap, v2, {})
                    if all(isinstance(ins2.get(s), F) for s in syms) and any(ins2[s] < 0 for s in syms):
                        v, ins = v2, ins2
                        break
            S = Style(rr, paren=j != 1, reorder=j >= 1)
            body = S.assigns([(s, S.n(ins[s])) for s in syms], last=", " if j == 2 else " and ")
            lead = name[0].lower() + name[1:]
            q = [f"Find the {lead} with {body}.", f"Compute the {lead} for {body}.", f"{name}: {body}."][j]
            add(key, "paren" if "paren" in S.used else "reorder" if "reorder" in S.used else "plain", q, v)
    return []
