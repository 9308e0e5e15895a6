// The closed forms that the model judges by its own mathematics as well as by their
// records' equations.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "corvane/lib.hpp"

namespace corvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class Big {
 public:
  explicit Big(mpfr_prec_t bits) { mpfr_init2(v_, bits); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  ~Big() { mpfr_clear(v_); }
  mpfr_ptr operator*() { return v_; }

 private:
  mpfr_t v_;
};

// MPFR's exponent range widened for one judgement, and put back.
class WideExponents {
 public:
  WideExponents() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  WideExponents(const WideExponents&) = delete;
  WideExponents& operator=(const WideExponents&) = delete;
  ~WideExponents() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }

 private:
  mpfr_exp_t emin_, emax_;
};

mpfr_exp_t binary_exponent(mpfr_ptr x) { return mpfr_zero_p(x) ? 0 : mpfr_get_exp(x); }

// |amount - principal (1 + r/n)^(n t)| relative to the power form, which is worked in MPFR
// at a precision that keeps its error below 2^-70 however large n t grows: the base's
// rounding is magnified n t times, and 1/(1 + r/n) times more as r nears -n. The record's
// formula and equation both take the exponential of n t log1p(r/n); this is another road.
double compound_interest_miss(double principal, double r, double n, double t, double amount) {
  if (!(std::isfinite(principal) && std::isfinite(r) && std::isfinite(n) && std::isfinite(t) &&
        std::isfinite(amount) && n != 0))
    return kNaN;
  WideExponents wide;
  Big periods(128);  // n t exactly: 106 bits hold the product of two doubles
  mpfr_set_d(*periods, n, MPFR_RNDN);
  mpfr_mul_d(*periods, *periods, t, MPFR_RNDN);
  Big estimate(64);  // |r/n| / (1 + r/n), roughly, for the base's magnification
  Big base_estimate(64);
  mpfr_set_d(*estimate, r, MPFR_RNDN);
  mpfr_div_d(*estimate, *estimate, n, MPFR_RNDN);
  mpfr_add_ui(*base_estimate, *estimate, 1, MPFR_RNDN);
  if (mpfr_sgn(*base_estimate) <= 0) return kNaN;
  mpfr_abs(*estimate, *estimate, MPFR_RNDN);
  mpfr_div(*estimate, *estimate, *base_estimate, MPFR_RNDN);
  mpfr_add_ui(*estimate, *estimate, 1, MPFR_RNDN);
  const mpfr_prec_t bits = 72 + std::max<mpfr_exp_t>(0, binary_exponent(*periods)) +
                           std::max<mpfr_exp_t>(0, binary_exponent(*estimate));
  Big value(bits);
  mpfr_set_d(*value, r, MPFR_RNDN);
  mpfr_div_d(*value, *value, n, MPFR_RNDN);
  mpfr_add_ui(*value, *value, 1, MPFR_RNDN);
  mpfr_pow(*value, *value, *periods, MPFR_RNDN);
  mpfr_mul_d(*value, *value, principal, MPFR_RNDN);
  if (!mpfr_number_p(*value) || mpfr_zero_p(*value)) return kNaN;
  Big miss(bits);
  mpfr_set_d(*miss, amount, MPFR_RNDN);
  mpfr_sub(*miss, *miss, *value, MPFR_RNDN);
  mpfr_div(*miss, *miss, *value, MPFR_RNDN);
  mpfr_abs(*miss, *miss, MPFR_RNDN);
  return mpfr_get_d(*miss, MPFR_RNDU);
}

double value_of(const qz::SymbolValues& values, const char* symbol) {
  auto it = values.find(symbol);
  return it == values.end() ? kNaN : it->second;
}

}  // namespace

bool judges_closed_form(std::string_view key) { return key == "compound_interest"; }

double judge_closed_form(const qz::Procedure& proc, const qz::SymbolValues& values) {
  if (proc.key == "compound_interest")
    return compound_interest_miss(value_of(values, "principal"), value_of(values, "r"), value_of(values, "n"),
                                  value_of(values, "t"), value_of(values, "amount"));
  return kNaN;
}

}  // namespace corvane
