// The native side of the built-in model: what every capability family provides
// (procedure, check body, inputs in call order) and the helpers they share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/runtime/value.hpp"
#include "qz/solve/json.hpp"

namespace corvane {

using qz::PyError;
using qz::PyResult;
using qz::PyValue;

// proc_<key>: one runtime value per input, in the capability's call order.
using ProcFn = PyResult (*)(std::span<const PyValue> args);
// The body of check_<key>: from the inputs dict and the outputs dict, one residual.
using CheckBody = PyResult (*)(const PyValue& inputs, const PyValue& outputs);

struct InputSlot {
  const char* symbol;
  PyValue (*make_default)() = nullptr;  // null: required
};

// What a float road is given, in call order: a number input in x, an int input in x with
// integer set (the runtime computes on it as an int), a text input (a choice) in text, a
// vector input in vector (the runtime's list of floats); an optional input not given has
// its default there, or none set when that is None.
// Only the places of the row's inputs are set, each of them in full: the rest is not cleared.
struct RoadInputs {
  static constexpr size_t kMax = 8;
  RoadInputs() {}
  double x[kMax];
  bool integer[kMax];
  bool none[kMax];
  union {
    std::string_view text[kMax];
  };
  union {
    std::span<const double> vector[kMax];
  };
};

// What a float road gives: the outputs in the order the procedure's result has them,
// and the check's residual.
struct FloatAnswer {
  static constexpr size_t kMax = 12;
  enum class Kind : uint8_t { Float, Int, Json };
  struct Out {
    const char* symbol;
    double x;
    Kind kind;
    std::optional<qz::Json> json;  // a text or a list: few outputs have one, the others cost nothing
  };
  FloatAnswer() {}
  FloatAnswer(const FloatAnswer&) = delete;
  FloatAnswer& operator=(const FloatAnswer&) = delete;
  ~FloatAnswer() {
    for (size_t i = 0; i < n; ++i) out[i].~Out();
  }
  // The first n are made, by the puts: an answer of one number makes one.
  union {
    Out out[kMax];
  };
  size_t n = 0;
  double residual = 0.0;
  // The work steps the runtime road charges for the same request, so that budgets and the
  // work an answer is known to take stay the same whichever road answers.
  uint64_t steps = 0;
  void put(const char* symbol, double x) { new (&out[n++]) Out{symbol, x, Kind::Float, std::nullopt}; }
  // The runtime's int: x is whole and within 2^53.
  void put_int(const char* symbol, double x) { new (&out[n++]) Out{symbol, x, Kind::Int, std::nullopt}; }
  void put_text(const char* symbol, std::string text) {
    new (&out[n++]) Out{symbol, 0.0, Kind::Json, qz::Json::string(std::move(text))};
  }
  // Any other value, written as the runtime writes it (lists of floats: `float_list`).
  void put_json(const char* symbol, qz::Json value) {
    new (&out[n++]) Out{symbol, 0.0, Kind::Json, std::move(value)};
  }
};

// A float road: the procedure and its check on plain doubles. The runtime's boxed values
// cost more than the arithmetic of the light capabilities, so these compute the same
// operations in the same order on doubles. It returns false to leave the request to the
// runtime road: a refusal, an error, a failed check, or any step it does not reproduce
// bit for bit.
using FloatRoad = bool (*)(const RoadInputs& in, FloatAnswer& answer);

struct NativeRow {
  const char* key;
  std::vector<InputSlot> inputs;
  ProcFn proc;
  CheckBody check;
  FloatRoad road = nullptr;
};

// Defaults of optional inputs.
inline PyValue default_none() { return PyValue::none(); }
inline PyValue default_false() { return PyValue::boolean(false); }
inline PyValue default_int_one() { return PyValue::integer(1); }
inline PyValue default_zero() { return PyValue::flt(0.0); }
inline PyValue default_one() { return PyValue::flt(1.0); }
inline PyValue default_degrees() { return PyValue::str("degrees"); }

// Each capability family appends its rows (procedures/<family>.cpp).
void add_arithmetic_rows(std::vector<NativeRow>& rows);    // percentages, order of operations, rounding, fractions
void add_ratio_rows(std::vector<NativeRow>& rows);         // ratio split, proportions, unit rates
void add_exponential_rows(std::vector<NativeRow>& rows);   // logarithms, exponential equations, growth and decay
void add_counting_rows(std::vector<NativeRow>& rows);      // combinations and permutations
void add_algebra_rows(std::vector<NativeRow>& rows);       // inequalities, systems, equations, division, roots, series
void add_functions_rows(std::vector<NativeRow>& rows);     // functions, lines, domains, quadratic to quartic roots
void add_trigonometry_rows(std::vector<NativeRow>& rows);  // angles, triangles, unit circle, trigonometric equations
void add_precalculus_rows(std::vector<NativeRow>& rows);   // vectors, polar form, conics, binomial terms, complex numbers

// ---- helpers shared by procedures and checks ----
// None, or a Value error naming the first input that is not a finite real number.
PyResult require_finite_inputs(const PyValue& values);
// The same for named values in their order, without making the dict.
PyResult require_finite_inputs(std::initializer_list<std::pair<const char*, PyValue>> values);
// The Fraction of a number's shortest decimal text: 0.1 gives 1/10.
PyResult to_exact_fraction(const PyValue& x);
// |a - b| / max(1, |a|, |b|), over complex numbers.
PyResult rel_diff(const PyValue& a, const PyValue& b);

// Small conveniences for writing procedures.
// A str for a dict key (an input or output name), shared by the dicts of this thread.
PyValue key_str(std::string_view name);
PyValue dict_of(std::initializer_list<std::pair<const char*, PyValue>> entries);
PyResult item(const PyValue& dict, const char* key);
inline PyValue num(double x) { return PyValue::flt(x); }
inline PyValue text(const char* s) { return PyValue::str(s); }
inline PyResult refuse(std::string message) { return PyError::value(std::move(message)); }

}  // namespace corvane
