// Domain of f(x) = sqrt(a x + b) / (c x + d): the boundary, its side, the removed
// zero of the denominator and the interval text, all decided on exact fractions.
#include <string>

#include "procedures/functions.hpp"
#include "qz/runtime/format.hpp"

namespace corvane::fn {

using namespace qz;

namespace {

struct Domain {
  PyValue boundary;  // Fraction
  const char* side;
  PyValue excluded;  // Fraction or None
  std::string text;
};

// format(float(v), ".10g")
Res<std::string> domain_number_text(const PyValue& v) {
  QZ_TRY(PyValue f, value_float(v));
  QZ_TRY(PyValue s, value_format(f, ".10g"));
  return value_str(s);
}

// (-F(p)) / F(q), exactly.
PyResult exact_zero(const PyValue& p, const PyValue& q) {
  QZ_TRY(PyValue fp, to_exact_fraction(p));
  QZ_TRY(PyValue neg, value_neg(fp));
  QZ_TRY(PyValue fq, to_exact_fraction(q));
  return value_truediv(neg, fq);
}

// The procedure and the check both decide through this one function. flag: the root
// stands in a denominator, so the radicand must be strictly positive.
Res<Domain> sqrt_linear_domain(const PyValue& a, const PyValue& b, const PyValue& c, const PyValue& d, bool flag) {
  Domain r;
  QZ_TRY(r.boundary, exact_zero(b, a));
  QZ_TRY(bool up, value_lt(pyint(0), a));
  r.side = up ? (flag ? ">" : ">=") : (flag ? "<" : "<=");
  if (!value_eq(c, pyint(0))) {
    QZ_TRY(PyValue z, exact_zero(d, c));
    QZ_TRY(bool inside, up ? value_lt(r.boundary, z) : value_lt(z, r.boundary));
    // A zero on the boundary only matters while the boundary itself belongs to the domain.
    if (inside || (value_eq(z, r.boundary) && !flag)) r.excluded = z;
  }
  QZ_TRY(std::string B, domain_number_text(r.boundary));
  std::string Z;
  if (!r.excluded.is_none()) {
    QZ_TRY(Z, domain_number_text(r.excluded));
  }
  bool on_boundary = !r.excluded.is_none() && value_eq(r.excluded, r.boundary);
  if (up) {
    std::string L = flag ? "(" : "[";
    if (r.excluded.is_none())
      r.text = L + B + ", inf)";
    else if (on_boundary)
      r.text = "(" + B + ", inf)";
    else
      r.text = L + B + ", " + Z + ") U (" + Z + ", inf)";
  } else {
    std::string R = flag ? ")" : "]";
    if (r.excluded.is_none())
      r.text = "(-inf, " + B + R;
    else if (on_boundary)
      r.text = "(-inf, " + B + ")";
    else
      r.text = "(-inf, " + Z + ") U (" + Z + ", " + B + R;
  }
  return r;
}

PyResult proc_domain_sqrt_over_linear(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &d = args[3], &root_in_denominator = args[4];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}, {"d", d}}));
  if (value_eq(a, pyint(0))) return refuse("a must not be 0 (no x under the root)");
  if (value_eq(c, pyint(0)) && value_eq(d, pyint(0))) return refuse("the denominator is 0 for every x");
  QZ_TRY(Domain dom, sqrt_linear_domain(a, b, c, d, value_truth(root_in_denominator)));
  QZ_TRY(PyValue boundary, value_float(dom.boundary));
  PyValue excluded;
  if (!dom.excluded.is_none()) {
    QZ_TRY(excluded, value_float(dom.excluded));
  }
  return dict_of({{"boundary", boundary}, {"side", text(dom.side)}, {"excluded", excluded},
                  {"domain", PyValue::str(dom.text)}});
}

// The boundary put into the radicand, the side and text compared with a fresh decision
// (1 each when they differ), the excluded point's presence (1 when it disagrees), and
// the excluded point put into the denominator.
PyResult domain_sqrt_residual(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue d, item(in, "d"));
  QZ_TRY(PyValue flag, dict_get(in, "root_in_denominator", PyValue::none()));
  QZ_TRY(Domain fresh, sqrt_linear_domain(a, b, c, d, value_truth(flag)));
  QZ_TRY(PyValue boundary, item(out, "boundary"));
  QZ_TRY(PyValue gap, abs_mul_add(a, boundary, b));
  QZ_TRY(PyValue abs_b, value_abs(b));
  QZ_TRY(PyValue ab, value_mul(a, boundary));
  QZ_TRY(PyValue abs_ab, value_abs(ab));
  QZ_TRY(PyValue err, over_floor(gap, {abs_b, abs_ab}));
  QZ_TRY(PyValue side, item(out, "side"));
  QZ_TRY(PyValue domain, item(out, "domain"));
  PyValue side_differs = PyValue::boolean(!value_eq(side, text(fresh.side)));
  PyValue text_differs = PyValue::boolean(!value_eq(domain, PyValue::str(fresh.text)));
  QZ_TRY(PyValue differs, value_add(side_differs, text_differs));
  QZ_TRY(err, value_add(err, differs));
  QZ_TRY(PyValue excluded, item(out, "excluded"));
  if (fresh.excluded.is_none() != excluded.is_none()) return value_add(err, num(1.0));
  if (!fresh.excluded.is_none()) {
    QZ_TRY(PyValue miss, abs_mul_add(c, excluded, d));
    QZ_TRY(PyValue abs_d, value_abs(d));
    QZ_TRY(PyValue t, over_floor(miss, {abs_d}));
    QZ_TRY(err, value_add(err, t));
  }
  return err;
}

}  // namespace

void add_domain_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"domain_sqrt_over_linear",
                  {{"a"}, {"b"}, {"c"}, {"d"}, {"root_in_denominator", default_false}},
                  proc_domain_sqrt_over_linear,
                  domain_sqrt_residual});
}

}  // namespace corvane::fn
