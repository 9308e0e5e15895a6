// The harness of the randomized capability properties: inputs drawn from ordinary, edge
// and invalid values (fixed seeds), every shown value judged against an evaluation at
// 256 bits to 1e-9 of its scale, a correct answer at ordinary magnitudes required to be
// shown, and a non-finite input required to be refused by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/package.hpp"
#include "oracle.hpp"

namespace corvane::property {

using oracle::Big;

// ---- drawing inputs ----

class Rng {
 public:
  explicit Rng(uint64_t seed) : g_(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g_); }
  int64_t integer(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(g_); }
  bool chance(double p) { return uniform(0, 1) < p; }
  template <class T>
  const T& pick(const std::vector<T>& xs) {
    return xs[static_cast<size_t>(integer(0, static_cast<int64_t>(xs.size()) - 1))];
  }

  // Whole numbers, short decimals, full doubles, wide magnitudes and edge values.
  double number() {
    static const std::vector<double> edges = {0.0,         1.0,   -1.0,   0.5,   1e-9,         1e9, 123456789.123,
                                              2147483648., -2e31, 1e15,   -7.25, 0.3400371355989997};
    switch (integer(0, 9)) {
      case 0:
      case 1: return static_cast<double>(integer(-20, 20));
      case 2:
      case 3: return static_cast<double>(integer(-999, 999)) / 10.0;
      case 4:
      case 5: return uniform(-1000, 1000);
      case 6:
      case 7: return (chance(0.5) ? 1 : -1) * uniform(1, 10) * std::pow(10.0, static_cast<double>(integer(-9, 12)));
      default: return pick(edges);
    }
  }
  double positive() {
    double x = std::fabs(number());
    return x == 0 ? 2.5 : x;
  }

 private:
  std::mt19937_64 g_;
};

// One drawn request: the inputs in order, numbers kept as doubles.
struct Drawn {
  std::vector<std::pair<std::string, qz::Json>> json;
  std::map<std::string, double> x;
  std::map<std::string, std::string> text;

  Drawn& num(const std::string& name, double v) {
    json.emplace_back(name, qz::Json::number(v));
    x[name] = v;
    return *this;
  }
  Drawn& str(const std::string& name, const std::string& v) {
    json.emplace_back(name, qz::Json::string(v));
    text[name] = v;
    return *this;
  }
  Big operator[](const std::string& name) const { return Big(x.at(name)); }
  double at(const std::string& name) const { return x.at(name); }
  std::string describe(const std::string& key) const {
    return key + " " + qz::Json::object(qz::Json::Object(json.begin(), json.end())).dump();
  }
};

// ---- what the mathematics says ----

struct Want {
  std::string name;
  double value;
  double scale;  // a shown value may differ from value by 1e-9 * scale
  std::optional<double> im;  // a complex value, shown as {"re": ..., "im": ...}
};

struct Expect {
  enum class Kind { Answer, Refuse, Skip };
  Kind kind = Kind::Skip;
  bool required = true;  // the answer must be shown, not withheld
  std::vector<Want> wants;
  // For answers that are not plain numbers (lists, texts, intervals): a description of
  // what is wrong with the shown answer, or nothing when it agrees with the mathematics.
  std::function<std::optional<std::string>(const qz::Outcome&)> judge;

  static Expect refuse() { return Expect{Kind::Refuse, false, {}, {}}; }
  static Expect skip() { return Expect{}; }
  static Expect answer() { return Expect{Kind::Answer, true, {}, {}}; }
  Expect& judged(std::function<std::optional<std::string>(const qz::Outcome&)> f) {
    judge = std::move(f);
    return *this;
  }
  // scale 0: max(1, |value|)
  Expect& want(const std::string& name, const Big& v, double scale = 0) {
    double d = v.d();
    wants.push_back({name, d, scale > 0 ? scale : std::fmax(1.0, std::fabs(d)), std::nullopt});
    return *this;
  }
  Expect& want_complex(const std::string& name, std::complex<double> z) {
    wants.push_back({name, z.real(), std::fmax(1.0, std::abs(z)), z.imag()});
    return *this;
  }
  // An answer the check may still withhold (values beyond the double range, conditioning).
  Expect& optional() {
    required = false;
    return *this;
  }
};

// Any result beyond about 1e300 may be refused as out of range instead.
inline bool huge(const Expect& e) {
  return std::any_of(e.wants.begin(), e.wants.end(), [](const Want& w) { return !(std::fabs(w.value) < 1e300); });
}

struct Property {
  const char* key;
  std::vector<const char*> numbers;  // the inputs that a non-finite text may replace
  std::function<Drawn(Rng&)> draw;
  std::function<Expect(const Drawn&)> oracle;
  int draws = 300;
};

// A shown value as a complex number (a real one with imaginary part 0).
inline std::optional<std::complex<double>> shown_number(const qz::Outcome& out, const std::string& name) {
  for (const qz::ValueEntry& e : out.values) {
    if (e.symbol != name) continue;
    if (e.value.is_number()) return std::complex<double>(e.value.as_double(), 0);
    const qz::Json* re = e.value.is_object() ? e.value.find("re") : nullptr;
    const qz::Json* im = e.value.is_object() ? e.value.find("im") : nullptr;
    if (re && im && re->is_number() && im->is_number()) return std::complex<double>(re->as_double(), im->as_double());
  }
  return std::nullopt;
}

// Runs one property; the number of failures, each reported with its reproducing input.
// A property whose oracle skips, or lets the answer be withheld, on most of its draws
// would pass while judging nothing: it must compare a shown answer on a tenth of its
// draws, and compare an answer or confirm a refusal on half of them.
inline int run_property(const Property& p, uint64_t seed) {
  Rng rng(seed);
  int failures = 0;
  int compared = 0, refused = 0;
  auto fail = [&](const Drawn& d, const std::string& what, const qz::Outcome& out) {
    if (++failures <= 6) ADD_FAILURE() << d.describe(p.key) << ": " << what << " [" << out.outcome << " " << out.message << "]";
  };
  for (int i = 0; i < p.draws; ++i) {
    Drawn d = p.draw(rng);
    std::optional<std::string> bad;
    if (!p.numbers.empty() && rng.chance(0.06)) {
      static const std::vector<std::string> texts = {"1e999", "-1e999", "nan", "inf", "-Infinity"};
      std::string name = rng.pick(p.numbers);
      for (auto& [n, j] : d.json)
        if (n == name) j = qz::Json::string(rng.pick(texts));
      bad = name;
    }
    qz::Json inputs = qz::Json::object(qz::Json::Object(d.json.begin(), d.json.end()));
    qz::Outcome out = solve_json(p.key, inputs);
    if (bad) {
      if (out.outcome != "INVALID_INPUT" || out.message.find(*bad) == std::string::npos)
        fail(d, "a non-finite " + *bad + " must be refused by name", out);
      continue;
    }
    Expect e = p.oracle(d);
    if (e.kind == Expect::Kind::Refuse) {
      if (out.outcome != "INVALID_INPUT") fail(d, "must be refused", out);
      ++refused;
      continue;
    }
    if (e.kind == Expect::Kind::Skip) continue;
    if (out.outcome != "SOLVED") {
      if (e.required && !huge(e)) fail(d, "a correct answer is withheld", out);
      continue;
    }
    if (e.judge || !e.wants.empty()) ++compared;
    if (e.judge)
      if (std::optional<std::string> wrong = e.judge(out)) fail(d, *wrong, out);
    for (const Want& w : e.wants) {
      auto shown = shown_number(out, w.name);
      if (!shown) {
        fail(d, w.name + " is missing", out);
      } else if (!(std::abs(*shown - std::complex<double>(w.value, w.im.value_or(0))) <= 1e-9 * w.scale) ||
                 (!w.im && shown->imag() != 0)) {
        fail(d, w.name + " = " + qz::value_repr(qz::PyValue::complex(shown->real(), shown->imag())) +
                    ", the mathematics gives " + qz::value_repr(qz::PyValue::complex(w.value, w.im.value_or(0))),
             out);
      }
    }
  }
  if (compared < p.draws / 10 || compared + refused < p.draws / 2) {
    ADD_FAILURE() << p.key << " judged too few of its " << p.draws << " draws: " << compared << " answers compared, "
                  << refused << " refusals confirmed";
    ++failures;
  }
  return failures;
}

// ---- the properties ----

// Runs each property on its own seed, counting up from the first: a failure names its key.
inline void run_properties(const std::vector<Property>& properties, uint64_t first_seed) {
  uint64_t seed = first_seed;
  for (const Property& p : properties) EXPECT_EQ(run_property(p, seed++), 0) << p.key;
}

// Conditions written "x != 0" hold beyond 1e-12, as the records state them.
inline bool zero12(double x) { return std::fabs(x) <= 1e-12; }

inline Drawn numbers(Rng& rng, std::initializer_list<const char*> names) {
  Drawn d;
  for (const char* n : names) d.num(n, rng.number());
  return d;
}

// A property whose inputs are all drawn from the mixture of numbers.
inline Property plain_property(const char* key, std::vector<const char*> names, std::function<Expect(const Drawn&)> oracle) {
  return {key, names,
          [names](Rng& r) {
            Drawn d;
            for (const char* n : names) d.num(n, r.number());
            return d;
          },
          std::move(oracle)};
}

}  // namespace corvane::property
