// Checks that hold at every magnitude of the double range: the mathematics' answer (MPFR at
// 256 bits, rounded to the nearest double) passes from 1e-300 to 1e300, the procedure's answer
// is shown and agrees with it, and any one output moved by 1 part in 1e7 fails.
#include <gtest/gtest.h>
#include <gmpxx.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "property.hpp"

namespace corvane {
namespace {

using oracle::Big;

struct Output {
  std::string name;
  double value;
};

const NativeRow& row_of(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return r;
  ADD_FAILURE() << "no row " << key;
  return native_rows().front();
}

double check_of(const std::string& key, const qz::PyValue& inputs, const std::vector<Output>& outputs) {
  qz::DictEntries d;
  for (const Output& o : outputs) d.emplace_back(qz::PyValue::str(o.name), qz::PyValue::flt(o.value));
  qz::PyResult r = row_of(key).check(inputs, qz::PyValue::dict(std::move(d)));
  if (!r) return std::numeric_limits<double>::quiet_NaN();
  qz::Res<double> x = qz::value_to_f64(*r);
  return x ? *x : std::numeric_limits<double>::quiet_NaN();
}

// Below this an output is a subnormal double or near one: exact only absolutely, so a
// change of 1 in 1e7 need not be seen.
constexpr double kRelativeFloor = 1e-300;

struct Asked {
  std::string key;
  std::vector<std::pair<std::string, qz::Json>> inputs;
  std::vector<Output> want;  // the mathematics, rounded; infinite where beyond the range

  std::string where() const { return key + " " + qz::Json::object(qz::Json::Object(inputs.begin(), inputs.end())).dump(); }
  bool in_range() const {
    for (const Output& o : want)
      if (!std::isfinite(o.value)) return false;
    return true;
  }
};

// The check on the mathematics' answer and on answers moved by 1e-7; the solve entry's answer.
void expect_sound(const Asked& a) {
  SCOPED_TRACE(a.where());
  qz::DictEntries in;
  for (const auto& [name, v] : a.inputs)
    in.emplace_back(qz::PyValue::str(name), v.is_number() ? qz::PyValue::flt(v.as_double()) : qz::PyValue::str(v.text()));
  qz::PyValue inputs = qz::PyValue::dict(std::move(in));
  qz::Outcome out = solve_json(a.key, qz::Json::object(qz::Json::Object(a.inputs.begin(), a.inputs.end())));
  if (!a.in_range()) {
    EXPECT_NE(out.outcome, "SOLVED") << "an answer beyond the double range is shown";
    return;
  }
  EXPECT_LE(check_of(a.key, inputs, a.want), 1e-9) << "the right answer fails the check";
  for (size_t i = 0; i < a.want.size(); ++i) {
    if (std::fabs(a.want[i].value) < kRelativeFloor) continue;
    std::vector<Output> moved = a.want;
    moved[i].value *= 1 + 1e-7;
    double r = check_of(a.key, inputs, moved);
    EXPECT_FALSE(r <= 1e-9) << a.want[i].name << " moved by 1e-7 passes: " << r;
  }
  ASSERT_EQ(out.outcome, "SOLVED") << out.message;
  for (const Output& w : a.want) {
    auto shown = property::shown_number(out, w.name);
    ASSERT_TRUE(shown) << w.name;
    double scale = std::fmax(std::fabs(w.value), kRelativeFloor);
    EXPECT_LE(std::fabs(shown->real() - w.value), 1e-9 * scale) << w.name << " = " << shown->real() << ", want " << w.value;
  }
}

qz::Json number(double x) { return qz::Json::number(x); }

// Beyond the double range the rounded value is infinite.
double rounded(const Big& x) { return x.d(); }

std::vector<double> magnitudes() {
  std::vector<double> ks;
  for (int e = -300; e <= 300; e += 25) ks.push_back(std::pow(10.0, e));
  return ks;
}

Asked heron(double a, double b, double c) {
  // s - a of a needle 1e300, 1e300, 1e-300 needs 2000 bits: the product is taken exactly.
  mpq_class qa(a), qb(b), qc(c);
  mpq_class q = (qa + qb + qc) * (qb + qc - qa) * (qa + qc - qb) * (qa + qb - qc) / 16;
  Big square, s;
  mpfr_set_q(square.get(), q.get_mpq_t(), MPFR_RNDN);
  mpq_class half = (qa + qb + qc) / 2;
  mpfr_set_q(s.get(), half.get_mpq_t(), MPFR_RNDN);
  Big area = oracle::sqrt(square);
  return {"heron_area", {{"a", number(a)}, {"b", number(b)}, {"c", number(c)}}, {{"area", rounded(area)}, {"s", rounded(s)}}};
}

TEST(Magnitudes, HeronAreaAtEveryScale) {
  // Shapes: equilateral, right, obtuse, needles; each scaled by k.
  const double shapes[][3] = {{1, 1, 1}, {3, 4, 5}, {2, 1.5, 3.4}, {1, 1, 1e-12}, {1e-12, 1, 1}, {7, 7.000001, 1e-9}};
  for (double k : magnitudes())
    for (const auto& s : shapes) expect_sound(heron(s[0] * k, s[1] * k, s[2] * k));
  // Needles whose area is near 1 whatever the sides: 1e6, 1e6, 1e-6 up to 1e300, 1e300, 1e-300.
  for (double k : magnitudes())
    if (k >= 1) expect_sound(heron(k, k, 1 / k));
}

Asked modulus_argument(double a, double b) {
  Big A(a), B(b);
  Big t = oracle::degrees(oracle::atan2(B, A));
  return {"complex_modulus_argument",
          {{"a", number(a)}, {"b", number(b)}},
          {{"modulus", rounded(oracle::hypot(A, B))},
           {"argument_deg", rounded(t)},
           {"argument_rad", rounded(t * oracle::pi() / Big(180))}}};
}

TEST(Magnitudes, ComplexModulusArgumentAtEveryScale) {
  const double shapes[][2] = {{1, 1}, {3, -4}, {-1, 0.3}, {0.25, -1}, {0, -1}, {-1, 0}, {1, 1e-5}};
  for (double k : magnitudes())
    for (const auto& s : shapes) expect_sound(modulus_argument(s[0] * k, s[1] * k));
}

Asked angle_side(double A, double side, const char* which) {
  Big t = Big(A) * oracle::pi() / Big(180);
  Big sn = oracle::sin(t), cs = oracle::cos(t), x(side);
  std::string w = which;
  Big hyp = w == "hypotenuse" ? x : w == "opposite" ? x / sn : x / cs;
  return {"right_triangle_angle_side",
          {{"A", number(A)}, {"side", number(side)}, {"which", qz::Json::string(which)}},
          {{"opposite", rounded(hyp * sn)},
           {"adjacent", rounded(hyp * cs)},
           {"hypotenuse", rounded(hyp)},
           {"B", rounded(Big(90) - Big(A))}}};
}

// Near 90 degrees the squares of Pythagoras no longer see the short adjacent side: each side
// is judged on its own.
TEST(Magnitudes, RightTriangleFromAngleAndSideAtEveryAngle) {
  const double angles[] = {1e-12, 1e-9,        1e-3, 1,           30,           44.99999999, 45,
                           45.000001, 60,      89,   89.999,      90 - 1e-7,    90 - 1e-10,  90 - 1e-12,
                           std::nextafter(90.0, 0.0)};
  for (double A : angles)
    for (double side : {1e-300, 1e-10, 1.0, 83.1, 1e10, 1e300})
      for (const char* which : {"hypotenuse", "opposite", "adjacent"}) expect_sound(angle_side(A, side, which));
}

TEST(Magnitudes, RightTrianglesFromTwoSidesAtEveryScale) {
  const double legs[][2] = {{3, 4}, {1, 1}, {1, 1e-5}, {2.5, 0.7}};
  for (double k : magnitudes())
    for (const auto& l : legs) {
      Big a(l[0] * k), b(l[1] * k);
      Big A = oracle::degrees(oracle::atan2(a, b));
      expect_sound({"right_triangle_legs",
                    {{"a", number(l[0] * k)}, {"b", number(l[1] * k)}},
                    {{"c", rounded(oracle::hypot(a, b))}, {"A", rounded(A)}, {"B", rounded(Big(90) - A)}}});
      // The longer leg as the hypotenuse's partner: c = 1.5 times the longer leg.
      const double leg = l[0] * k, hyp = std::fmax(l[0], l[1]) * 1.5 * k;
      Big x(leg), h(hyp);
      Big Ah = oracle::degrees(oracle::asin(x / h));
      expect_sound({"right_triangle_leg_hypotenuse",
                    {{"a", number(leg)}, {"c", number(hyp)}},
                    {{"b", rounded(oracle::sqrt(h * h - x * x))}, {"A", rounded(Ah)}, {"B", rounded(Big(90) - Ah)}}});
    }
}

TEST(Magnitudes, VectorsAtEveryScale) {
  const double shapes[][2] = {{3, 4}, {-1, 0.3}, {0.25, -1}, {-2, -7}};
  for (double k : magnitudes())
    for (const auto& v : shapes) {
      Big x(v[0] * k), y(v[1] * k);
      Big d = oracle::degrees(oracle::atan2(y, x));
      if (d.d() < 0) d = d + Big(360);
      expect_sound({"vector_magnitude_direction",
                    {{"x", number(v[0] * k)}, {"y", number(v[1] * k)}},
                    {{"magnitude", rounded(oracle::hypot(x, y))}, {"direction_deg", rounded(d)}}});
    }
}

TEST(Magnitudes, PercentOfANumberAtEveryScale) {
  for (double k : magnitudes())
    for (double p : {15.0, 0.3, 250.0}) {
      Big r = Big(p) * Big(k) / Big(100);
      expect_sound({"percent_of_number", {{"p", number(p)}, {"x", number(k)}}, {{"result", rounded(r)}}});
      expect_sound({"percent_of_number", {{"p", number(k)}, {"x", number(p)}}, {{"result", rounded(r)}}});
    }
}

TEST(Magnitudes, DistanceToALineAtEveryScaleOfItsCoefficients) {
  for (double k : magnitudes()) {
    Big a(3 * k), b(-4 * k), c(2 * k);
    Big d = oracle::abs(a * Big(1.5) + b * Big(-2.0) + c) / oracle::hypot(a, b);
    expect_sound({"distance_point_to_line",
                  {{"x0", number(1.5)}, {"y0", number(-2.0)}, {"a", number(3 * k)}, {"b", number(-4 * k)}, {"c", number(2 * k)}},
                  {{"distance", rounded(d)}}});
  }
}

}  // namespace
}  // namespace corvane
