"""The polynomials of mpf_bench, timed with mpmath's polyroots, for the ratio."""
import timeit

from mpmath import mp, mpf, polyroots

mp.dps = 30
cases = {
    "PolyrootsCubic": ["2", "-3", "-11", "6"],
    "PolyrootsQuartic": ["2.5", "-1", "0", "3", "-4.75"],
}
for name, coeffs in cases.items():
    cs = [mpf(c) for c in coeffs]
    n = 200
    t = min(timeit.repeat(lambda: polyroots(cs, maxsteps=200, extraprec=60), number=n, repeat=5)) / n
    print(f"BM_{name:<22} {t * 1e6:10.1f} us (mpmath)")
