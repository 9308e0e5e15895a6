// Polynomial roots by the Durand-Kerner (Weierstrass) iteration: on pairs of
// multiprecision numbers above 53 bits, in complex doubles otherwise.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "internal.hpp"

namespace qz {

using mp::RangeGuard;

namespace {

// Raised by both roads for an all-zero constant polynomial and by the double road for a zero
// leading coefficient.
PyError zero_polynomial() { return PyError::value("Input to polyroots must not be the zero polynomial"); }

// Stable insertion sort; `less` need not be a strict weak order (NaN compares equal).
template <class T, class Less>
void stable_insertion_sort(std::vector<T>& v, Less less) {
  // An element moves left only while it compares strictly less than its neighbour, so equal
  // elements keep their input order.
  for (size_t i = 1; i < v.size(); ++i) {
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
  }
}

// ---------------- extended road ----------------

struct MpComplex {
  // One complex number as two mpfr values at the same precision.
  MpNum re, im;
  explicit MpComplex(uint64_t bits) : re(bits), im(bits) {}
};

// from_complex marks coefficients given as complex doubles; real ones carry a +0 imaginary part,
// and normalise skips dividing it.
struct Coefficient {
  MpComplex c;
  bool from_complex;
};

// is_real decides whether the root is returned as an mpf/float or as a complex.
struct Root {
  MpComplex z;
  bool is_real = false;
};

// Scratch numbers of the complex division and modulus at P bits.
struct Scratch {
  // The division works at P + 10 bits and the modulus sum at P + 4, both rounded up to whole
  // words.
  MpNum mod2, num_re, num_im, sum;
  explicit Scratch(uint64_t P)
      : mod2(mp_word_bits(P + 10)), num_re(mp_word_bits(P + 10)), num_im(mp_word_bits(P + 10)),
        sum(mp_word_bits(P + 4)) {}
};

// a / b at P bits: exact products, numerators and |b|² truncated at P + 10 bits.
Status mp_complex_div(mpfr_ptr out_re, mpfr_ptr out_im, mpfr_srcptr a_re, mpfr_srcptr a_im, mpfr_srcptr b_re,
                      mpfr_srcptr b_im, Scratch& s) {
  // |b|² is rounded toward zero; only an exactly zero divisor raises ZeroDivisionError.
  mpfr_fmma(s.mod2.get(), b_re, b_re, b_im, b_im, MPFR_RNDZ);
  if (mpfr_zero_p(s.mod2.get())) return PyError::zero_division();
  // a·conj(b): real part ar·br + ai·bi, imaginary part ai·br − ar·bi; e.g. 1/(i) gives mod2 1,
  // num_re 0, num_im −1, hence −i.
  mpfr_fmma(s.num_re.get(), a_re, b_re, a_im, b_im, MPFR_RNDZ);
  mpfr_fmms(s.num_im.get(), a_im, b_re, a_re, b_im, MPFR_RNDZ);
  // Both numerators and the modulus are finished in scratch before either output is written, so
  // out may alias a or b, as the Durand-Kerner loop does.
  mpfr_div(out_re, s.num_re.get(), s.mod2.get(), MPFR_RNDN);
  mpfr_div(out_im, s.num_im.get(), s.mod2.get(), MPFR_RNDN);
  return ok_status();
}

// |z| at P bits into out.
void mp_complex_abs(mpfr_ptr out, mpfr_srcptr re, mpfr_srcptr im, uint64_t P, Scratch& s) {
  // On an axis, |z| is just |re| or |im|, taken exactly at P bits; mpfr_set_prec discards out's
  // old value, which is not needed.
  if (mpfr_zero_p(im) || mpfr_zero_p(re)) {
    mpfr_set_prec(out, static_cast<mpfr_prec_t>(P));
    mpfr_abs(out, mpfr_zero_p(im) ? re : im, MPFR_RNDN);
    return;
  }
  // Otherwise the square root of a fused re² + im² at word-rounded P bits.
  mpfr_fmma(s.sum.get(), re, re, im, im, MPFR_RNDZ);
  mpfr_set_prec(out, static_cast<mpfr_prec_t>(mp_word_bits(P)));
  mpfr_sqrt(out, s.sum.get(), MPFR_RNDN);
}

// The first element, replaced only by one that compares strictly greater.
mpfr_srcptr mp_max(const std::vector<MpNum>& v) {
  // v must be non-empty; because comparisons with NaN are false, a NaN first element stays the
  // maximum.
  mpfr_srcptr m = v[0].get();
  for (const MpNum& x : v) {
    if (mpfr_greater_p(x.get(), m)) m = x.get();
  }
  return m;
}

// False when either value is NaN.
bool abs_less(mpfr_srcptr x, mpfr_srcptr bound) {
  return !mpfr_nan_p(x) && !mpfr_nan_p(bound) && mpfr_cmpabs(x, bound) < 0;
}

// (0.4 + 0.9i)^n in complex doubles, as the runtime's power computes it.
std::pair<double, double> initial_point(int64_t n) {
  // The runtime's complex power gives the starting points; an error or an unexpected result kind
  // falls back to 1 + 0i.
  PyResult r = complex_pow(0.4, 0.9, static_cast<double>(n), 0.0);
  if (!r) return {1.0, 0.0};
  if (r->is(ValueKind::Complex)) return {r->re(), r->im()};
  if (r->is(ValueKind::Float)) return {r->as_float(), 0.0};
  return {1.0, 0.0};
}

Status normalise(std::vector<Coefficient>& cs, uint64_t workprec, Scratch& scratch) {
  const MpComplex& lead = cs[0].c;
  // The NaN test comes first because mpfr_cmp_ui returns 0 for NaN, which would let a NaN lead
  // pass as 1.
  if (!mpfr_nan_p(lead.re.get()) && mpfr_cmp_ui(lead.re.get(), 1) == 0 && mpfr_zero_p(lead.im.get())) {
    return ok_status();
  }
  uint64_t w = mp_word_bits(workprec);
  // d is a copy because the loop overwrites cs[0], which `lead` refers to.
  MpComplex d = lead;
  // A complex lead needs full complex division; a real lead divides each part by d.re, and an
  // exactly zero real lead raises ZeroDivisionError.
  if (cs[0].from_complex) {
    for (Coefficient& c : cs) {
      MpComplex q(w);
      QZ_CHECK(mp_complex_div(q.re.get(), q.im.get(), c.c.re.get(), c.c.im.get(), d.re.get(), d.im.get(), scratch));
      c.c = std::move(q);
    }
    return ok_status();
  }
  if (mpfr_zero_p(d.re.get())) return PyError::zero_division();
  for (Coefficient& c : cs) {
    MpComplex q(w);
    mpfr_div(q.re.get(), c.c.re.get(), d.re.get(), MPFR_RNDN);
    if (c.from_complex) {
      mpfr_div(q.im.get(), c.c.im.get(), d.re.get(), MPFR_RNDN);
    } else {
      mpfr_set_zero(q.im.get(), 1);
    }
    c.c = std::move(q);
  }
  return ok_status();
}

PyResult mp_durand_kerner(std::vector<Coefficient>& cs, uint64_t maxsteps, uint64_t workprec, bool error) {
  // deg is at least 1, since mp_polyroots answers constant polynomials itself.
  const uint64_t prec = mp_prec();
  const size_t deg = cs.size() - 1;
  const uint64_t W = mp_word_bits(workprec);
  Scratch scratch(workprec);
  MpNum tol(64);
  // tol = 2^(1 - prec); prec is at most 1000 here, so 2^-999 is still exact in a double. For prec
  // 100, tol is 2^-99.
  mpfr_set_d(tol.get(), std::ldexp(1.0, 1 - static_cast<int>(prec)), MPFR_RNDN);
  QZ_CHECK(normalise(cs, workprec, scratch));

  std::vector<MpComplex> roots;
  std::vector<MpNum> errors;
  roots.reserve(deg);
  errors.reserve(deg);
  // Errors start at 1, so at least one sweep runs unless tol exceeds 1.
  for (size_t n = 0; n < deg; ++n) {
    auto [re, im] = initial_point(static_cast<int64_t>(n));
    roots.emplace_back(W);
    mpfr_set_d(roots.back().re.get(), re, MPFR_RNDN);
    mpfr_set_d(roots.back().im.get(), im, MPFR_RNDN);
    errors.emplace_back(64);
    mpfr_set_ui(errors.back().get(), 1, MPFR_RNDN);
  }

  // Temporaries at W bits, reused by every step to avoid reallocation.
  MpNum xr(W), xi(W), tr(W), ti(W), pr(W), pi(W), dr(W), di(W);
  for (uint64_t step = 0; step < maxsteps; ++step) {
    // Stops once every correction from the last sweep is below tol.
    if (mpfr_less_p(mp_max(errors), tol.get())) break;
    // roots[i] is replaced at once, so later roots in the same sweep already use the new value.
    for (size_t i = 0; i < deg; ++i) {
      mpfr_set(pr.get(), roots[i].re.get(), MPFR_RNDN);
      mpfr_set(pi.get(), roots[i].im.get(), MPFR_RNDN);
      mpfr_set(xr.get(), cs[0].c.re.get(), MPFR_RNDN);
      mpfr_set(xi.get(), cs[0].c.im.get(), MPFR_RNDN);
      // Horner: each part of x·p is rounded once from exact products
      for (size_t k = 1; k <= deg; ++k) {
        // tr = xr·pr − xi·pi and ti = xr·pi + xi·pr, then coefficient k is added: one Horner step
        // for P(z_i).
        mpfr_fmms(tr.get(), xr.get(), pr.get(), xi.get(), pi.get(), MPFR_RNDN);
        mpfr_fmma(ti.get(), xr.get(), pi.get(), xi.get(), pr.get(), MPFR_RNDN);
        mpfr_add(xr.get(), tr.get(), cs[k].c.re.get(), MPFR_RNDN);
        mpfr_add(xi.get(), ti.get(), cs[k].c.im.get(), MPFR_RNDN);
      }
      // Divides P(z_i) by each z_i − z_j; a coincident root is skipped instead of dividing by
      // zero.
      for (size_t j = 0; j < deg; ++j) {
        if (j == i) continue;
        mpfr_sub(dr.get(), pr.get(), roots[j].re.get(), MPFR_RNDN);
        mpfr_sub(di.get(), pi.get(), roots[j].im.get(), MPFR_RNDN);
        if (mpfr_zero_p(dr.get()) && mpfr_zero_p(di.get())) continue;
        QZ_CHECK(mp_complex_div(xr.get(), xi.get(), xr.get(), xi.get(), dr.get(), di.get(), scratch));
      }
      // The Weierstrass update z_i − P(z_i)/∏(z_i − z_j); the size of that correction becomes the
      // root's error.
      mpfr_sub(roots[i].re.get(), pr.get(), xr.get(), MPFR_RNDN);
      mpfr_sub(roots[i].im.get(), pi.get(), xi.get(), MPFR_RNDN);
      mp_complex_abs(errors[i].get(), xr.get(), xi.get(), workprec, scratch);
    }
  }
  // With maxsteps 0, the initial errors of 1 fail this test unless tol exceeds 1.
  if (mpfr_greaterequal_p(mp_max(errors), tol.get())) return PyError::other("NoConvergence");

  std::vector<Root> found;
  found.reserve(deg);
  MpNum modulus(W);
  // Clean-up: a modulus below tol gives an exact real zero; a tiny imaginary part makes the root
  // real; a tiny real part leaves a pure imaginary, still complex.
  for (MpComplex& z : roots) {
    Root r{std::move(z), false};
    mp_complex_abs(modulus.get(), r.z.re.get(), r.z.im.get(), workprec, scratch);
    if (mpfr_less_p(modulus.get(), tol.get())) {
      mpfr_set_zero(r.z.re.get(), 1);
      mpfr_set_zero(r.z.im.get(), 1);
      r.is_real = true;
    } else if (abs_less(r.z.im.get(), tol.get())) {
      mpfr_set_zero(r.z.im.get(), 1);
      r.is_real = true;
    } else if (abs_less(r.z.re.get(), tol.get())) {
      mpfr_set_zero(r.z.re.get(), 1);
    }
    found.push_back(std::move(r));
  }
  // Sorted by |im|, then by real part, so real roots come first in ascending order, while
  // conjugates with equal parts keep their iteration order.
  stable_insertion_sort(found, [](const Root& a, const Root& b) {
    if (!mpfr_nan_p(a.z.im.get()) && !mpfr_nan_p(b.z.im.get())) {
      int c = mpfr_cmpabs(a.z.im.get(), b.z.im.get());
      if (c != 0) return c < 0;
    }
    return mpfr_less_p(a.z.re.get(), b.z.re.get()) != 0;
  });

  ValueVec out;
  out.reserve(deg);
  // Each part is rounded to the working precision; real roots go through value_from_mpf and
  // complex ones become complex doubles.
  for (const Root& r : found) {
    if (r.is_real) {
      out.push_back(value_from_mpf(mp::reround(r.z.re.get(), prec)));
    } else {
      out.push_back(PyValue::complex(mpf_to_f64(mp::reround(r.z.re.get(), prec)),
                                     mpf_to_f64(mp::reround(r.z.im.get(), prec))));
    }
  }
  PyValue list = value_new_list(std::move(out));
  if (!error) return list;
  mpfr_srcptr m = mp_max(errors);
  // The reported error is the larger of tol and the largest correction; a NaN maximum makes
  // greater_p false, so the NaN is returned.
  mpfr_srcptr e = mpfr_greater_p(tol.get(), m) ? tol.get() : m;
  return value_new_tuple({list, value_from_mpf(mp::reround(e, prec))});
}

// ---------------- double road ----------------

struct Cx {
  double re, im;
};

// Plain complex arithmetic on doubles for the fallback road.
Cx cmul(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Cx cadd(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
Cx csub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
bool cis_zero(Cx a) { return a.re == 0 && a.im == 0; }
bool cfinite(Cx a) { return std::isfinite(a.re) && std::isfinite(a.im); }

// Smith's division.
Cx cdiv(Cx x, Cx d) {
  // Dividing by the larger component of d keeps r within [−1, 1], which limits overflow in den.
  double ar = std::fabs(d.re), ai = std::fabs(d.im);
  if (ar >= ai) {
    double r = d.im / d.re, den = d.re + d.im * r;
    return {(x.re + x.im * r) / den, (x.im - x.re * r) / den};
  }
  if (ar < ai) {
    double r = d.re / d.im, den = d.re * r + d.im;
    return {(x.re * r + x.im) / den, (x.im * r - x.re) / den};
  }
  // Reached only when a component of d is NaN, since both comparisons are then false.
  double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

// cs is ordered from the highest degree down.
Cx horner(const std::vector<Cx>& cs, Cx z) {
  Cx x{0.0, 0.0};
  for (Cx c : cs) x = cadd(cmul(x, z), c);
  return x;
}

// IEEE total order as a signed key.
int64_t total_key(double d) {
  int64_t i;
  std::memcpy(&i, &d, sizeof i);
  // For negatives, all bits except the sign are flipped, so integer order matches float order,
  // with −0.0 below +0.0 and a NaN with its sign clear above +inf.
  return i ^ static_cast<int64_t>(static_cast<uint64_t>(i >> 63) >> 1);
}

// The derivative's coefficients are (deg − k)·c_k, one fewer than cs, in the same order.
void newton_polish(const std::vector<Cx>& cs, Cx& z) {
  const size_t deg = cs.size() - 1;
  std::vector<Cx> dcs;
  for (size_t k = 0; k < deg; ++k) {
    double f = static_cast<double>(deg - k);
    dcs.push_back({cs[k].re * f, cs[k].im * f});
  }
  // At most three Newton steps, stopping early on a zero derivative or a non-finite step.
  for (int step = 0; step < 3; ++step) {
    Cx dp = horner(dcs, z);
    if (cis_zero(dp)) return;
    Cx q = cdiv(horner(cs, z), dp);
    if (!cfinite(q)) return;
    z = csub(z, q);
  }
}

}  // namespace

OptResult mp_polyroots(std::span<const PyValue> coeffs, uint64_t maxsteps, uint64_t extraprec, bool error) {
  // nullopt declines: extraprec or maxsteps out of range, or prec + extraprec would overflow.
  if (extraprec >= 4097 || maxsteps >= 100001) return std::nullopt;
  const uint64_t prec = mp_prec();
  if (prec > std::numeric_limits<uint64_t>::max() - extraprec) return std::nullopt;
  const uint64_t workprec = prec + extraprec;
  RangeGuard range;
  std::vector<Coefficient> cs;
  cs.reserve(coeffs.size());
  for (const PyValue& v : coeffs) {
    if (v.is(ValueKind::Complex)) {
      // A complex double converts exactly at 64 bits; real coefficients keep the precision
      // value_to_mpf gives them.
      Coefficient c{MpComplex(64), true};
      mpfr_set_d(c.c.re.get(), v.re(), MPFR_RNDN);
      mpfr_set_d(c.c.im.get(), v.im(), MPFR_RNDN);
      cs.push_back(std::move(c));
      continue;
    }
    std::optional<MpNum> x = value_to_mpf(v);
    if (!x) return std::nullopt;
    Coefficient c{MpComplex(64), false};
    c.c.re = std::move(*x);
    mpfr_set_zero(c.c.im.get(), 1);
    cs.push_back(std::move(c));
  }
  // An empty input is treated as the zero polynomial; a lone nonzero constant has no roots.
  if (cs.empty()) return PyResult(zero_polynomial());
  if (cs.size() == 1) {
    if (mpfr_zero_p(cs[0].c.re.get()) && mpfr_zero_p(cs[0].c.im.get())) return PyResult(zero_polynomial());
    return PyResult(value_new_list({}));
  }
  if (prec > 1000) return std::nullopt;
  // A zero leading coefficient of degree 1 or more surfaces as ZeroDivisionError from normalise.
  return mp_durand_kerner(cs, maxsteps, workprec, error);
}

PyResult polyroots_double(std::span<const PyValue> coeffs, int64_t maxsteps, bool error) {
  std::vector<Cx> cs;
  cs.reserve(coeffs.size());
  for (const PyValue& v : coeffs) {
    if (v.is(ValueKind::Complex)) {
      cs.push_back({v.re(), v.im()});
    } else {
      QZ_TRY(double x, value_to_f64(v));
      cs.push_back({x, 0.0});
    }
  }
  // Unlike the multiprecision road, no coefficients give an empty list, and so does a single
  // coefficient even when it is zero.
  if (cs.empty()) return value_new_list({});
  if (cis_zero(cs[0]) && cs.size() >= 2) return zero_polynomial();
  if (cs.size() == 1) return value_new_list({});

  // Making the polynomial monic sets scale to max(1, largest |c|): for x² − 4, scale is 4 and
  // tolerance 4e-15.
  const Cx lead = cs[0];
  double scale = 1.0;
  for (Cx& c : cs) {
    c = cdiv(c, lead);
    double m = std::hypot(c.re, c.im);
    if (m > scale) scale = m;
  }
  const double tolerance = 1e-15 * scale;
  const size_t deg = cs.size() - 1;
  std::vector<Cx> roots(deg);
  std::vector<double> errors(deg, 1.0);
  // Start points are successive powers of 0.4 + 0.9i: 1, 0.4 + 0.9i, −0.65 + 0.72i, …
  Cx point{1.0, 0.0};
  for (size_t n = 0; n < deg; ++n) {
    roots[n] = point;
    point = cmul(point, Cx{0.4, 0.9});
  }

  // At least 50 steps and a budget of four times that, capped against overflow: maxsteps 10 allows
  // 200 sweeps.
  const uint64_t steps = static_cast<uint64_t>(std::max<int64_t>(maxsteps, 50));
  const uint64_t budget = steps > std::numeric_limits<uint64_t>::max() / 4 ? std::numeric_limits<uint64_t>::max()
                                                                          : 4 * steps;
  bool converged = false;
  for (uint64_t sweep = 0; sweep < budget; ++sweep) {
    double m = 0.0;
    for (double e : errors) {
      if (e > m) m = e;
    }
    // NaN errors never exceed m, so they do not hold off convergence.
    if (tolerance > m) {
      converged = true;
      break;
    }
    for (size_t i = 0; i < deg; ++i) {
      Cx z = roots[i];
      Cx x = horner(cs, z);
      for (size_t j = 0; j < deg; ++j) {
        if (j == i) continue;
        Cx d = csub(z, roots[j]);
        if (cis_zero(d)) continue;
        x = cdiv(x, d);
      }
      roots[i] = csub(z, x);
      errors[i] = std::hypot(x.re, x.im);
    }
  }
  // Unconverged roots are only polished by Newton steps; an error is raised only if a root stays
  // non-finite.
  if (!converged) {
    for (Cx& z : roots) newton_polish(cs, z);
  }
  for (Cx z : roots) {
    if (!cfinite(z)) return PyError::unsupported("polyroots did not converge");
  }
  // Roots with |z| < 1e-14 become zero; a part below 1e-10·max(|z|, 1) is dropped, so 3 + 1e-11i
  // becomes 3.
  for (Cx& z : roots) {
    double m = std::hypot(z.re, z.im);
    double threshold = std::max(m, 1.0) * 1e-10;
    if (m < 1e-14) {
      z = {0.0, 0.0};
    } else if (std::fabs(z.im) < threshold) {
      z.im = 0.0;
    } else if (std::fabs(z.re) < threshold) {
      z.re = 0.0;
    }
  }
  // The same ordering as the multiprecision road, but total_key gives NaN a fixed place.
  stable_insertion_sort(roots, [](Cx a, Cx b) {
    int64_t ka = total_key(std::fabs(a.im)), kb = total_key(std::fabs(b.im));
    if (ka != kb) return ka < kb;
    return total_key(a.re) < total_key(b.re);
  });
  ValueVec out;
  out.reserve(deg);
  // An imaginary part of zero, including −0.0, returns a float.
  for (Cx z : roots) out.push_back(z.im == 0 ? PyValue::flt(z.re) : PyValue::complex(z.re, z.im));
  PyValue list = value_new_list(std::move(out));
  if (!error) return list;
  // The error is the largest last correction, never below 2^-52.
  double e = 0x1p-52;
  for (double x : errors) {
    if (x > e) e = x;
  }
  return value_new_tuple({list, PyValue::flt(e)});
}

}  // namespace qz
