// The unit circle: exact values, values from one ratio, equations over a turn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "corvane/precalculus.hpp"
#include "procedures/trigonometry.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/regex/re.hpp"

namespace corvane::trig {

using namespace qz;

namespace {

// Used only as 2 * kPi, the length of a full turn in radians, by the equation check and its road
// path.
const double kPi = 3.141592653589793;

// Builds a tuple of Python ints, used as the right-hand side of membership tests such as "q in (1,
// 2)".
PyValue ints(std::initializer_list<int64_t> xs) {
  ValueVec v;
  for (int64_t x : xs) v.push_back(pyint(x));
  return PyValue::tuple(std::move(v));
}

// ---- exact unit-circle values ----

// An exact value of a reference angle: its text and float; undefined has no float.
struct ExactForm {
  // The reference angle in degrees; exact_table keys its dict by it, and signed_form searches on
  // it.
  int64_t angle;
  const char* form;
  double value;
  // False only for the tangent at 90, whose value field is then never read as a number.
  bool defined = true;
};

// The exact sine and tangent of each reference angle, 0, 30, 45, 60 and 90 in turn.
constexpr ExactForm kSinForms[] = {
    {0, "0", 0.0}, {30, "1/2", 0.5}, {45, "sqrt(2)/2", 0.7071067811865476},
    {60, "sqrt(3)/2", 0.8660254037844386}, {90, "1", 1.0},
};
// The 90 entry is the only undefined one: exact_table turns it into ("undefined", None), and the
// road path never looks it up because it gives no answer when the reference angle is 90.
constexpr ExactForm kTanForms[] = {
    {0, "0", 0.0}, {30, "sqrt(3)/3", 0.5773502691896257}, {45, "1", 1.0},
    {60, "sqrt(3)", 1.7320508075688772}, {90, "undefined", 0.0, false},
};

// {angle: (text, float or None)}
PyValue exact_table(const ExactForm (&forms)[5]) {
  // Entries are added in table order, so the dict's keys run 0, 30, 45, 60, 90.
  DictEntries entries;
  for (const ExactForm& f : forms)
    entries.emplace_back(pyint(f.angle), PyValue::tuple({text(f.form), f.defined ? num(f.value) : PyValue::none()}));
  return PyValue::dict(std::move(entries));
}

const PyValue& unit_circle_sin_values() {
  // Built on the first call in each thread and kept for that thread's lifetime; callers get a
  // reference and never a copy. The cosine values are read from this same table at 90 - ref.
  thread_local const PyValue table = exact_table(kSinForms);
  return table;
}

const PyValue& unit_circle_tan_values() {
  // Same caching as the sine table; an entry's float is None where the tangent is undefined.
  thread_local const PyValue table = exact_table(kTanForms);
  return table;
}

// (text, value) with the sign applied; a zero and "undefined" stay unsigned.
PyResult signed_exact_pair(const PyValue& pair, const PyValue& sign) {
  // A table entry must unpack into exactly two items, (text, float or None); anything else fails
  // as a ValueError named "unpack".
  QZ_TRY(ValueVec parts, value_to_vec(pair));
  if (parts.size() != 2) return PyError::value("unpack");
  const PyValue &form = parts[0], &value = parts[1];
  // An undefined value keeps its bare text whatever the sign, so "-undefined" never appears.
  if (value_is(value, PyValue::none())) return PyValue::tuple({form, PyValue::none()});
  // Only a negative sign with a nonzero value gets a "-" prefix and a negated value. For example
  // sin 210: ref 30 and sine sign -1 give ("-1/2", -0.5), while the sine at 180 stays ("0", 0.0).
  QZ_TRY(bool negative, value_lt(sign, pyint(0)));
  if (negative && !value_eq(value, pyint(0))) {
    QZ_TRY(PyValue signed_form, value_add(text("-"), form));
    QZ_TRY(PyValue signed_value, value_neg(value));
    return PyValue::tuple({signed_form, signed_value});
  }
  // Adding 0.0 makes the returned value a float; signed_form repeats this with f.value + 0.0, so
  // both paths give the same number.
  QZ_TRY(PyValue plain, value_add(value, num(0.0)));
  return PyValue::tuple({form, plain});
}

struct Quadrant {
  // ref is the reference angle; ss and cs are the signs of sine and cosine, each 1 or -1.
  PyValue ref, ss, cs;
};

// The reference angle and the signs of sine and cosine of d in [0, 360).
Res<Quadrant> quadrant_of(const PyValue& d) {
  // The value -1 used for a negative sign, got by negating 1.
  QZ_TRY(PyValue minus, value_neg(pyint(1)));
  const PyValue one = pyint(1);
  // Each bound belongs to the lower quadrant: 90 gives ref 90 in the first, 180 gives ref 0 in the
  // second, and 270 gives ref 90 in the third. For example d = 300 falls through all three tests
  // and gives ref 60, sine sign -1, cosine sign 1.
  QZ_TRY(bool first, value_le(d, pyint(90)));
  if (first) return Quadrant{d, one, one};
  QZ_TRY(bool second, value_le(d, pyint(180)));
  if (second) {
    QZ_TRY(PyValue ref, value_sub(pyint(180), d));
    return Quadrant{ref, one, minus};
  }
  QZ_TRY(bool third, value_le(d, pyint(270)));
  if (third) {
    QZ_TRY(PyValue ref, value_sub(d, pyint(180)));
    return Quadrant{ref, minus, minus};
  }
  QZ_TRY(PyValue ref, value_sub(pyint(360), d));
  return Quadrant{ref, minus, one};
}

PyResult proc_unit_circle_exact(std::span<const PyValue> args) {
  // Only deg is read. It must be finite and whole, and a multiple of 30 or of 45.
  const PyValue& deg = args[0];
  QZ_CHECK(require_finite_inputs({{"deg", deg}}));
  QZ_TRY(PyValue whole, value_int(deg));
  // deg equals int(deg) only when it has no fractional part, so 30.5 is refused here.
  bool refused = !value_eq(deg, whole);
  if (!refused) {
    // A multiple of 30 passes at once; otherwise it must be a multiple of 45. For example 135 % 30
    // = 15, but 135 % 45 = 0, so 135 passes, while 100 fails both tests.
    QZ_TRY(PyValue m30, value_mod(whole, pyint(30)));
    if (value_truth(m30)) {
      QZ_TRY(PyValue m45, value_mod(whole, pyint(45)));
      refused = value_truth(m45);
    }
  }
  if (refused) return refuse("exact values are given for multiples of 30 or 45 degrees (pi/6 or pi/4)");
  // Python's modulo keeps the result in [0, 360) even for negative degrees: -30 becomes 330.
  QZ_TRY(PyValue d, value_mod(whole, pyint(360)));
  QZ_TRY(Quadrant q, quadrant_of(d));
  QZ_TRY(PyValue sin_entry, value_getitem(unit_circle_sin_values(), q.ref));
  QZ_TRY(PyValue sin_pair, signed_exact_pair(sin_entry, q.ss));
  // The cosine of the reference angle is the sine of its complement, so the sine table serves
  // both. At 180, ref 0 reads the sine entry "1" at 90, and the cosine sign -1 makes it "-1".
  QZ_TRY(PyValue co_ref, value_sub(pyint(90), q.ref));
  QZ_TRY(PyValue cos_entry, value_getitem(unit_circle_sin_values(), co_ref));
  QZ_TRY(PyValue cos_pair, signed_exact_pair(cos_entry, q.cs));
  QZ_TRY(PyValue tan_entry, value_getitem(unit_circle_tan_values(), q.ref));
  // The tangent's sign is the product of the sine and cosine signs, so it is positive in the first
  // and third quadrants.
  QZ_TRY(PyValue tan_sign, value_mul(q.ss, q.cs));
  QZ_TRY(PyValue tan_pair, signed_exact_pair(tan_entry, tan_sign));
  QZ_TRY(PyValue ref, value_float(q.ref));
  // Each pair holds the text at index 0 and the float or None at index 1.
  const ValueVec &s = sin_pair.items(), &c = cos_pair.items(), &t = tan_pair.items();
  return dict_of({{"sin", s[1]},
                  {"cos", c[1]},
                  {"tan", t[1]},
                  {"sin_exact", s[0]},
                  {"cos_exact", c[0]},
                  {"tan_exact", t[0]},
                  {"reference_angle", ref}});
}

PyResult match_group(const PyValue& match, int64_t group) {
  PyValue g = pyint(group);
  // Calls match.group(group) with the group number as its single argument.
  return call_method(match, "group", std::span<const PyValue>(&g, 1));
}

// An exact text read back as a number; None for "undefined".
// The groups of "(?:sqrt\((\d)\)|(\d))(?:/(\d))?" fully matched against an ASCII body: the
// digit under the root, the plain digit and the denominator, 0 where a group did not take
// part. Nothing for any other body, which is left to the regular expression.
std::optional<std::array<int, 3>> ascii_exact_form(std::string_view body) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Each group is stored as its digit plus one, so 0 means "did not take part" even though the
  // digit 0 is valid. For example "sqrt(3)/2" gives {4, 0, 3} and "1/2" gives {0, 2, 3}.
  std::array<int, 3> groups{0, 0, 0};
  size_t at;
  // The root form needs exactly "sqrt(", one digit and ")", which takes seven characters.
  if (body.size() >= 7 && body.substr(0, 5) == "sqrt(" && digit(body[5]) && body[6] == ')') {
    groups[0] = body[5] - '0' + 1;
    at = 7;
  } else if (!body.empty() && digit(body[0])) {
    groups[1] = body[0] - '0' + 1;
    at = 1;
  } else {
    return std::nullopt;
  }
  // After the numerator, the only accepted tail is "/" and one digit. Anything else, such as "12"
  // or "1/23", returns nothing and is left to the regular expression.
  if (at == body.size()) return groups;
  if (body.size() == at + 2 && body[at] == '/' && digit(body[at + 1])) {
    groups[2] = body[at + 1] - '0' + 1;
    return groups;
  }
  return std::nullopt;
}

PyResult read_exact_form(const PyValue& form) {
  if (form.is(ValueKind::Str)) {
    std::string_view t = form.text();
    // An undefined tangent reads back as None, matching the None float the procedure gives it.
    if (t == "undefined") return PyValue::none();
    // str.startswith("-") and str.lstrip("-"), then the match, for the texts the procedure writes.
    const bool negative = !t.empty() && t.front() == '-';
    // As with lstrip("-"), every leading dash is skipped, but the sign comes from the first
    // character alone, so "--1/2" reads as -0.5 on both paths. A text of only dashes leaves an
    // empty body, which falls through to the general path.
    size_t skip = t.find_first_not_of('-');
    std::string_view body = skip == std::string_view::npos ? std::string_view() : t.substr(skip);
    if (auto g = ascii_exact_form(body)) {
      PyValue sign = pyint(negative ? -1 : 1);
      PyValue numerator;
      if ((*g)[0] != 0) {
        // A root form's numerator is the float square root of its digit.
        QZ_TRY(numerator, math_call("sqrt", pyint((*g)[0] - 1)));
      } else {
        numerator = pyint((*g)[1] - 1);
      }
      // Without a denominator group the divisor is 1, so "sqrt(3)" reads as about 1.732.
      PyValue denominator = pyint((*g)[2] != 0 ? (*g)[2] - 1 : 1);
      QZ_TRY(PyValue ratio, value_truediv(numerator, denominator));
      return value_mul(sign, ratio);
    }
  }
  // This general path handles values that are not strings, and strings the fast parser rejects. It
  // follows the same steps through Python string methods and re.fullmatch.
  if (value_eq(form, text("undefined"))) return PyValue::none();
  PyValue minus = text("-");
  QZ_TRY(PyValue negative, call_method(form, "startswith", std::span<const PyValue>(&minus, 1)));
  PyValue sign = pyint(value_truth(negative) ? -1 : 1);
  QZ_TRY(PyValue body, call_method(form, "lstrip", std::span<const PyValue>(&minus, 1)));
  QZ_TRY(PyValue m, re_call("fullmatch", text("(?:sqrt\\((\\d)\\)|(\\d))(?:/(\\d))?"), std::span<const PyValue>(&body, 1)));
  QZ_TRY(PyValue root_of, match_group(m, 1));
  PyValue numerator;
  if (value_truth(root_of)) {
    QZ_TRY(PyValue radicand, value_int(root_of));
    QZ_TRY(numerator, math_call("sqrt", radicand));
  } else {
    QZ_TRY(PyValue digit, match_group(m, 2));
    QZ_TRY(numerator, value_int(digit));
  }
  QZ_TRY(PyValue below, match_group(m, 3));
  PyValue denominator = pyint(1);
  if (value_truth(below)) {
    QZ_TRY(denominator, value_int(below));
  }
  QZ_TRY(PyValue ratio, value_truediv(numerator, denominator));
  return value_mul(sign, ratio);
}

PyResult check_unit_circle_exact(const PyValue& in, const PyValue& out) {
  // Only deg is read from the input. The error is the sum of absolute sine and cosine differences
  // from math.sin and math.cos, plus a scaled tangent difference.
  QZ_TRY(PyValue deg, item(in, "deg"));
  QZ_TRY(PyValue t, math_call("radians", deg));
  QZ_TRY(PyValue sin_out, item(out, "sin"));
  QZ_TRY(PyValue sin_t, math_call("sin", t));
  QZ_TRY(PyValue e_sin, abs_diff(sin_out, sin_t));
  QZ_TRY(PyValue cos_out, item(out, "cos"));
  QZ_TRY(PyValue cos_t, math_call("cos", t));
  QZ_TRY(PyValue e_cos, abs_diff(cos_out, cos_t));
  QZ_TRY(PyValue err, value_add(e_sin, e_cos));
  QZ_TRY(PyValue tan_out, item(out, "tan"));
  const bool tan_missing = value_is(tan_out, PyValue::none());
  QZ_TRY(PyValue cos_abs, value_abs(cos_t));
  // A cosine below 1e-12 in magnitude marks the vertical axis: radians(90) has a cosine near
  // 6e-17. There, and only there, the tangent must be None.
  QZ_TRY(bool on_axis, value_lt(cos_abs, num(1e-12)));
  // A tangent that is None off the axis, or present on it, scores the worst error of 1.0.
  if (tan_missing != on_axis) return num(1.0);
  if (!tan_missing) {
    QZ_TRY(PyValue tan_t, math_call("tan", t));
    QZ_TRY(PyValue tan_abs, value_abs(tan_t));
    // The tangent difference is divided by max(1, |tan t|), so large tangents are judged
    // relatively.
    QZ_TRY(PyValue scale, max_with_one({tan_abs}));
    QZ_TRY(PyValue e_tan, abs_diff_over(tan_out, tan_t, scale));
    QZ_TRY(err, value_add(err, e_tan));
  }
  // Each exact text must read back to its float within 1e-15, and must be undefined exactly when
  // its float is None; any disagreement scores 1.0.
  for (const char* k : {"sin", "cos", "tan"}) {
    QZ_TRY(PyValue key, value_add(text(k), text("_exact")));
    QZ_TRY(PyValue form, value_getitem(out, key));
    QZ_TRY(PyValue v, read_exact_form(form));
    QZ_TRY(PyValue given, item(out, k));
    const bool v_missing = value_is(v, PyValue::none());
    if (v_missing != value_is(given, PyValue::none())) return num(1.0);
    if (!v_missing) {
      QZ_TRY(PyValue gap, abs_diff(v, given));
      QZ_TRY(bool off, value_lt(num(1e-15), gap));
      if (off) return num(1.0);
    }
  }
  // err stays below 1.0 only when every test above passed; the result is returned as a float.
  return value_float(err);
}

// An exact text as read_exact_form reads it back, for the texts the procedure writes.
bool exact_form_value(std::string_view form, double& v) {
  // Only one leading dash is taken off, which suffices for the single "-" that the procedure's
  // signing adds.
  const bool negative = form.starts_with('-');
  auto g = ascii_exact_form(form.substr(negative ? 1 : 0));
  // A text the fast parser rejects gives false, which makes the road path give no answer.
  if (!g) return false;
  // Decodes the same digit-plus-one groups as read_exact_form: a root digit gives its square root,
  // otherwise the plain digit is used.
  const double numerator = (*g)[0] != 0 ? std::sqrt(static_cast<double>((*g)[0] - 1)) : (*g)[1] - 1;
  v = (negative ? -1.0 : 1.0) * (numerator / ((*g)[2] != 0 ? (*g)[2] - 1 : 1));
  return true;
}

// signed_exact_pair of a defined entry of a table, on a double.
struct SignedForm {
  std::string form;
  double value;
};
SignedForm signed_form(const ExactForm (&forms)[5], int64_t angle, int64_t sign) {
  // A linear scan of the five entries. The angle is always 0, 30, 45, 60 or 90 here, because ref
  // is computed by the quadrant folding.
  for (const ExactForm& f : forms) {
    if (f.angle != angle) continue;
    // The same rule as signed_exact_pair: a zero value never takes a minus sign.
    if (sign < 0 && f.value != 0) return {std::string("-") + f.form, -f.value};
    return {f.form, f.value + 0.0};
  }
  return {"", 0.0};  // not reached: the reference angles are the table's
}

bool road_unit_circle_exact(const RoadInputs& in, FloatAnswer& o) {
  // Gives no answer unless the single input is a real number.
  if (!road::reals(in, 1)) return false;
  const double deg = in.x[0];
  // Refuses fractional degrees, and magnitudes beyond 2^53, before the cast to int64.
  if (deg != std::trunc(deg) || std::fabs(deg) > 0x1p53) return false;
  const int64_t whole = static_cast<int64_t>(deg);
  // C++ % keeps the dividend's sign, but a zero remainder means the same for negatives: -30 % 30
  // == 0.
  if (whole % 30 != 0 && whole % 45 != 0) return false;
  // Adding 360 before the second % makes the result the same as Python's modulo: -30 gives (-30 +
  // 360) % 360 = 330.
  const int64_t d = (whole % 360 + 360) % 360;
  int64_t ref = d, ss = 1, cs = 1;
  // The quadrant's comparisons up to the first that holds, and past 90 the reference's difference.
  uint64_t quadrant_steps = 1;
  // The tests run from the top, but each uses >, so the bounds 90, 180 and 270 fall into the same
  // quadrants as in quadrant_of. For example d = 200 takes the third branch with ref 20 and four
  // steps.
  if (d > 270) {
    ref = 360 - d, ss = -1, quadrant_steps = 4;
  } else if (d > 180) {
    ref = d - 180, ss = -1, cs = -1, quadrant_steps = 4;
  } else if (d > 90) {
    ref = 180 - d, cs = -1, quadrant_steps = 3;
  }
  // The tangent on the vertical axis is None: no float.
  if (ref == 90) return false;
  // Sine, cosine and tangent in that order: the cosine reads the sine table at the complement, and
  // the tangent's sign is ss * cs, as in the procedure.
  const SignedForm values[3] = {signed_form(kSinForms, ref, ss), signed_form(kSinForms, 90 - ref, cs),
                                 signed_form(kTanForms, ref, ss * cs)};
  static const char* const kNames[3] = {"sin", "cos", "tan"};
  static const char* const kExactNames[3] = {"sin_exact", "cos_exact", "tan_exact"};
  // Writes the same keys and values that proc_unit_circle_exact returns, before the check below
  // runs.
  for (int i = 0; i < 3; ++i) o.put(kNames[i], values[i].value);
  for (int i = 0; i < 3; ++i) o.put_text(kExactNames[i], values[i].form);
  o.put("reference_angle", static_cast<double>(ref));
  const double t = road::radians(deg);
  const double cos_t = std::cos(t);
  // The same error sum as check_unit_circle_exact, computed on doubles.
  double err = std::fabs(values[0].value - std::sin(t)) + std::fabs(values[1].value - cos_t);
  if (std::fabs(cos_t) < 1e-12) return false;  // the check wants no tangent there
  const double tan_t = std::tan(t);
  err = err + std::fabs(values[2].value - tan_t) / road::max_with_one({std::fabs(tan_t)});
  // Repeats the check's read-back of each exact text, within 1e-15.
  for (const SignedForm& v : values) {
    double back;
    if (!exact_form_value(v.form, back) || 1e-15 < std::fabs(back - v.value)) return false;
  }
  o.residual = err;
  o.steps = 31 + quadrant_steps;
  return true;
}

// ---- values from one ratio ----

// "sine is positive in quadrant 2": the sign the quadrant requires.
PyResult sign_refusal(const char* function_word, bool positive, const PyValue& q) {
  // Builds the message by concatenating strings, for example "cosine is " + "negative" + " in
  // quadrant " + "1".
  QZ_TRY(PyValue head, value_add(text(function_word), text(positive ? "positive" : "negative")));
  QZ_TRY(PyValue middle, value_add(head, text(" in quadrant ")));
  // Formats the quadrant number with an empty format spec, which gives its plain digits.
  QZ_TRY(PyValue digits, value_format(q, ""));
  QZ_TRY(PyValue message, value_add(middle, digits));
  return refuse(message.text());
}

// (0 < value) against (0 < sign): does the value's sign agree with the quadrant's?
Res<bool> sign_agrees(const PyValue& value, const PyValue& sign, bool* sign_positive) {
  // A zero value counts as not positive. The sine and cosine zero cases, and the tangent zero
  // case, are refused before this is called.
  QZ_TRY(bool value_positive, value_lt(pyint(0), value));
  // Reports the sign's direction through the pointer, so the refusal message can name the sign the
  // quadrant requires.
  QZ_TRY(*sign_positive, value_lt(pyint(0), sign));
  return value_positive == *sign_positive;
}

// sign * sqrt((1 - value) * (1 + value))
PyResult complement(const PyValue& value, const PyValue& sign) {
  // Uses the factored form of 1 - value^2. road_trig_values_from_one uses the same expression, so
  // both paths produce identical doubles.
  QZ_TRY(PyValue below, value_sub(pyint(1), value));
  QZ_TRY(PyValue above, value_add(pyint(1), value));
  QZ_TRY(PyValue product, value_mul(below, above));
  QZ_TRY(PyValue root, math_call("sqrt", product));
  return value_mul(sign, root);
}

PyResult proc_trig_values_from_one(std::span<const PyValue> args) {
  const PyValue &func = args[0], &value = args[1], &quadrant = args[2];
  QZ_CHECK(require_finite_inputs({{"value", value}}));
  // The quadrant goes through int(). The value is the only input tested for finiteness.
  QZ_TRY(PyValue q, value_int(quadrant));
  QZ_TRY(bool known, value_contains(trig_function_names(), func));
  if (known) {
    QZ_TRY(known, value_contains(ints({1, 2, 3, 4}), q));
  }
  if (!known) return refuse("func is sin, cos or tan; the quadrant is 1, 2, 3 or 4");
  QZ_TRY(PyValue minus, value_neg(pyint(1)));
  // Quadrants 1 and 2 give a positive sine, and 1 and 4 a positive cosine; the other two are
  // negative.
  QZ_TRY(bool upper, value_contains(ints({1, 2}), q));
  QZ_TRY(bool right, value_contains(ints({1, 4}), q));
  const PyValue ss = upper ? pyint(1) : minus;
  const PyValue cs = right ? pyint(1) : minus;
  QZ_TRY(bool sine_or_cosine, value_contains(PyValue::tuple({text("sin"), text("cos")}), func));
  if (sine_or_cosine) {
    QZ_TRY(PyValue magnitude, value_abs(value));
    // The bounds are strict, so 0 and ±1 are refused: those values put the angle on an axis.
    QZ_TRY(bool inside, strictly_between(pyint(0), magnitude, pyint(1)));
    if (!inside) return refuse("a sine or cosine strictly inside a quadrant lies strictly between -1 and 1 and is not 0");
  }
  if (value_eq(func, text("tan")) && value_eq(value, pyint(0))) {
    return refuse("tan = 0 is on an axis, not inside a quadrant");
  }
  PyValue s, c;
  bool positive = false;
  if (value_eq(func, text("sin"))) {
    QZ_TRY(bool agrees, sign_agrees(value, ss, &positive));
    if (!agrees) return sign_refusal("sine is ", positive, q);
    s = value;
    // For example sin = 0.6 in quadrant 2 gives c = -sqrt(0.4 * 1.6) = -0.8, then tan -0.75, sin2
    // -0.96 and cos2 0.28.
    QZ_TRY(c, complement(value, cs));
  } else if (value_eq(func, text("cos"))) {
    QZ_TRY(bool agrees, sign_agrees(value, cs, &positive));
    if (!agrees) return sign_refusal("cosine is ", positive, q);
    c = value;
    QZ_TRY(s, complement(value, ss));
  } else {
    // For example tan = -1 in quadrant 2 has the required sign -1; then c = -1/sqrt(2) and s = -1
    // * c, which is positive.
    QZ_TRY(PyValue ts, value_mul(ss, cs));
    QZ_TRY(bool agrees, sign_agrees(value, ts, &positive));
    if (!agrees) return sign_refusal("tangent is ", positive, q);
    QZ_TRY(PyValue square, value_mul(value, value));
    QZ_TRY(PyValue sec2, value_add(pyint(1), square));
    QZ_TRY(PyValue sec, math_call("sqrt", sec2));
    // sqrt(1 + t^2) of a t whose square overflows is |t|, as the doubles give it below.
    if (sec.is(ValueKind::Float) && std::isinf(sec.as_float())) {
      QZ_TRY(double t, value_to_f64(value));
      sec = num(std::fabs(t));
    }
    // The cosine is its quadrant sign over sec; the sine follows as tan * cos.
    QZ_TRY(c, value_truediv(cs, sec));
    QZ_TRY(s, value_mul(value, c));
  }
  QZ_TRY(PyValue tan, value_truediv(s, c));
  // sin 2t as 2 s c, and cos 2t as (c - s)(c + s), which equals c^2 - s^2.
  QZ_TRY(PyValue twice, value_mul(pyint(2), s));
  QZ_TRY(PyValue sin2, value_mul(twice, c));
  QZ_TRY(PyValue diff, value_sub(c, s));
  QZ_TRY(PyValue sum, value_add(c, s));
  QZ_TRY(PyValue cos2, value_mul(diff, sum));
  return dict_of({{"sin", s}, {"cos", c}, {"tan", tan}, {"sin2", sin2}, {"cos2", cos2}});
}

// What sin 2t's difference is judged against: its size, from the smallest normal double to 1.
double sin2_scale(double sin2) { return std::fmin(1.0, std::fmax(std::fabs(sin2), 0x1p-1022)); }

PyResult check_trig_values_from_one(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue quadrant, item(in, "quadrant"));
  QZ_TRY(PyValue q, value_int(quadrant));
  QZ_TRY(PyValue s, item(out, "sin"));
  QZ_TRY(PyValue c, item(out, "cos"));
  // A sine or cosine whose sign disagrees with the input quadrant scores the worst error of 1.0.
  QZ_TRY(bool s_positive, value_lt(pyint(0), s));
  QZ_TRY(bool upper, value_contains(ints({1, 2}), q));
  if (s_positive != upper) return num(1.0);
  QZ_TRY(bool c_positive, value_lt(pyint(0), c));
  QZ_TRY(bool right, value_contains(ints({1, 4}), q));
  if (c_positive != right) return num(1.0);
  QZ_TRY(PyValue tan, item(out, "tan"));
  PyValue vals = dict_of({{"sin", s}, {"cos", c}, {"tan", tan}});
  QZ_TRY(PyValue func, item(in, "func"));
  // The output ratio that corresponds to the input func, compared relatively with the input value.
  QZ_TRY(PyValue given, value_getitem(vals, func));
  QZ_TRY(PyValue ss, value_mul(s, s));
  QZ_TRY(PyValue cc, value_mul(c, c));
  QZ_TRY(PyValue unit, value_add(ss, cc));
  // The sum starts with the distance of s^2 + c^2 from 1. Relative gaps are then added for the
  // given ratio and for tan * cos against sin.
  QZ_TRY(PyValue err, abs_diff(unit, pyint(1)));
  QZ_TRY(PyValue value, item(in, "value"));
  QZ_TRY(PyValue e_given, rel_diff(given, value));
  QZ_TRY(err, value_add(err, e_given));
  QZ_TRY(PyValue tan_c, value_mul(tan, c));
  QZ_TRY(PyValue e_tan, rel_diff(tan_c, s));
  QZ_TRY(err, value_add(err, e_tan));
  QZ_TRY(PyValue sin2, item(out, "sin2"));
  QZ_TRY(PyValue twice, value_mul(pyint(2), s));
  QZ_TRY(PyValue double_sin, value_mul(twice, c));
  QZ_TRY(PyValue sin2_gap, abs_diff(sin2, double_sin));
  // Relative below 1 as well: sin 2t of a tangent of 1e300 is 2e-300.
  QZ_TRY(double gap, value_to_f64(sin2_gap));
  QZ_TRY(double product, value_to_f64(double_sin));
  QZ_TRY(err, value_add(err, num(gap / sin2_scale(product))));
  QZ_TRY(PyValue cos2, item(out, "cos2"));
  QZ_TRY(PyValue cc2, value_mul(c, c));
  QZ_TRY(PyValue ss2, value_mul(s, s));
  // cos 2t is compared absolutely with c^2 - s^2, since its size is at most 1.
  QZ_TRY(PyValue double_cos, value_sub(cc2, ss2));
  QZ_TRY(PyValue e_cos2, abs_diff(cos2, double_cos));
  QZ_TRY(err, value_add(err, e_cos2));
  return value_float(err);
}

// rel_diff of two floats
double rel_diff_f(double a, double b) { return std::fabs(a - b) / road::max_with_one({std::fabs(a), std::fabs(b)}); }

bool road_trig_values_from_one(const RoadInputs& in, FloatAnswer& o) {
  const std::string_view func = in.text[0];
  const double value = in.x[1];
  // Gives no answer when the value is flagged as an integer or is not finite, or when the quadrant
  // is not flagged as an integer.
  if (in.integer[1] || !std::isfinite(value) || !in.integer[2]) return false;
  const double q = in.x[2];
  const bool sine = func == "sin", cosine = func == "cos";
  if (!(sine || cosine || func == "tan") || !(q == 1 || q == 2 || q == 3 || q == 4)) return false;
  const bool upper = q == 1 || q == 2, right = q == 1 || q == 4;
  const double ss = upper ? 1 : -1, cs = right ? 1 : -1;
  if ((sine || cosine) && !(0 < std::fabs(value) && std::fabs(value) < 1)) return false;
  if (!sine && !cosine && value == 0) return false;
  // The sign the quadrant gives the known ratio; a value of the other sign is refused.
  const double known_sign = sine ? ss : cosine ? cs : ss * cs;
  if ((0 < value) != (0 < known_sign)) return false;
  double s, c;
  if (sine || cosine) {
    // The same factored square root as complement, signed by the other ratio's quadrant sign.
    const double other = (cosine ? ss : cs) * std::sqrt((1.0 - value) * (1.0 + value));
    s = sine ? value : other;
    c = sine ? other : value;
  } else {
    const double sec = std::sqrt(1.0 + value * value);
    // An infinite sec is replaced by |value|, matching the procedure's handling of an overflowing
    // square.
    c = cs / (std::isinf(sec) ? std::fabs(value) : sec);
    s = value * c;
  }
  double tan;
  // Gives no answer when road::div declines the division s / c.
  if (!road::div(s, c, tan)) return false;
  const double sin2 = (2.0 * s) * c, cos2 = (c - s) * (c + s);
  o.put("sin", s);
  o.put("cos", c);
  o.put("tan", tan);
  o.put("sin2", sin2);
  o.put("cos2", cos2);
  // The outputs are already written when this sign test can still give no answer; the test mirrors
  // the check's first two refusals.
  if ((0 < s) != upper || (0 < c) != right) return false;
  // From here the check's error terms are repeated on doubles, in the same order.
  const double given = sine ? s : cosine ? c : tan;
  double err = std::fabs((s * s + c * c) - 1.0);
  err = err + rel_diff_f(given, value);
  err = err + rel_diff_f(tan * c, s);
  err = err + std::fabs(sin2 - (2.0 * s) * c) / sin2_scale((2.0 * s) * c);
  err = err + std::fabs(cos2 - (c * c - s * s));
  o.residual = err;
  // A sine or cosine is tested inside (-1, 1) by two comparisons, a tangent's sign is one product.
  o.steps = sine || cosine ? 40 : 39;
  return true;
}

// ---- equations over one turn ----

// The math function of that name as a function value of one argument; a Key error for other names.
PyResult trig_function_by_name(const PyValue& name) {
  // The table is rebuilt on each call, and the lookup fails for any name other than sin, cos or
  // tan.
  DictEntries table;
  for (const char* fn : {"sin", "cos", "tan"}) {
    std::string fn_name = fn;
    // Each function captures its own copy of the name, so it stays valid after the loop ends.
    table.emplace_back(text(fn), PyValue::function([fn_name](std::span<const PyValue> xs) -> PyResult {
                         // With no argument it fails as a TypeError, rather than reading past the
                         // span.
                         if (xs.empty()) return PyError::type(fn_name + "() takes one argument");
                         return math_call(fn_name, xs[0]);
                       }));
  }
  return value_getitem(PyValue::dict(std::move(table)), name);
}

// The angles u in degrees with f(u) = k, at most two.
Res<ValueVec> base_angles(const PyValue& func, const PyValue& k) {
  // A tangent always has two bases a period of 180 apart. atan is called twice with the same k, so
  // both bases derive from the same result.
  if (value_eq(func, text("tan"))) {
    QZ_TRY(PyValue at, math_call("atan", k));
    QZ_TRY(PyValue a, math_call("degrees", at));
    QZ_TRY(PyValue at2, math_call("atan", k));
    QZ_TRY(PyValue a2, math_call("degrees", at2));
    QZ_TRY(PyValue b, value_add(a2, pyint(180)));
    return ValueVec{a, b};
  }
  QZ_TRY(PyValue magnitude, value_abs(k));
  QZ_TRY(bool beyond, value_lt(pyint(1), magnitude));
  // A sine or cosine above 1 in magnitude has no base angles, which leaves the solution list
  // empty.
  if (beyond) return ValueVec{};
  const bool sine = value_eq(func, text("sin"));
  PyValue a;
  // k = ±1 take their degree values directly, without going through asin or acos.
  if (value_eq(k, pyint(1))) {
    a = num(sine ? 90.0 : 0.0);
  } else if (value_eq(k, pyint(-1))) {
    a = num(sine ? -90.0 : 180.0);
  } else {
    QZ_TRY(PyValue principal, math_call(sine ? "asin" : "acos", k));
    QZ_TRY(a, math_call("degrees", principal));
  }
  // A sine's second base is 180 - a, and a cosine's is -a. For example sin = 0.5 gives 30 and 150,
  // and cos = 1 gives 0 and -0, which fold to one angle later.
  if (sine) {
    QZ_TRY(PyValue other, value_sub(pyint(180), a));
    return ValueVec{a, other};
  }
  QZ_TRY(PyValue other, value_neg(a));
  return ValueVec{a, other};
}

PyResult proc_trig_equation_interval(std::span<const PyValue> args) {
  // args[2] is n, the multiple of x, converted with int(). Only k is tested for finiteness.
  const PyValue &func = args[0], &k = args[1], &unit = args[3];
  QZ_CHECK(require_finite_inputs({{"k", k}}));
  QZ_TRY(PyValue n, value_int(args[2]));
  QZ_TRY(bool known, value_contains(trig_function_names(), func));
  if (known) {
    QZ_TRY(known, value_contains(angle_unit_words(), unit));
  }
  if (!known) return refuse("func is sin, cos or tan; unit is degrees or radians");
  QZ_TRY(bool n_ok, value_le(pyint(1), n));
  if (n_ok) {
    QZ_TRY(n_ok, value_le(n, pyint(12)));
  }
  if (!n_ok) return refuse("the multiple n of x must be a whole number from 1 to 12");
  QZ_TRY(ValueVec base, base_angles(func, k));
  PyValue turn = PyValue::list();
  for (const PyValue& b : base) {
    // The float modulo folds each base into one turn; for example -90 becomes 270.
    QZ_TRY(PyValue u, value_mod(b, num(360.0)));
    // A tiny negative angle wraps to 360.0 itself: that is the turn's start.
    QZ_TRY(PyValue end, value_sub(pyint(360), num(1e-9)));
    QZ_TRY(bool at_end, value_lt(end, u));
    if (at_end) u = num(0.0);
    // Bases within 1e-9 of an angle already kept are dropped, so k = ±1 leaves one angle.
    bool repeated = false;
    for (const PyValue& t : turn.items()) {
      QZ_TRY(PyValue gap, abs_diff(u, t));
      QZ_TRY(repeated, value_lt(gap, num(1e-9)));
      if (repeated) break;
    }
    if (!repeated) QZ_CHECK(call_method(turn, "append", std::span<const PyValue>(&u, 1)));
  }
  PyValue solutions = PyValue::list();
  for (const PyValue& u : turn.items()) {
    // Each base angle u gives n solutions x = (u + 360 m) / n for m = 0 .. n-1, all inside [0,
    // 360). For example sin x2 = 0.5 with n = 2 gives 15, 195, 75 and 255.
    for (int64_t m = 0; m < n.as_int(); ++m) {
      QZ_TRY(PyValue turns, value_mul(num(360.0), pyint(m)));
      QZ_TRY(PyValue angle, value_add(u, turns));
      QZ_TRY(PyValue x, value_truediv(angle, n));
      QZ_CHECK(call_method(solutions, "append", std::span<const PyValue>(&x, 1)));
    }
  }
  // Sorted ascending in degrees; the conversion to radians below keeps that order.
  QZ_TRY(solutions, value_sorted(solutions, false));
  if (value_eq(unit, text("radians"))) {
    ValueVec converted;
    for (const PyValue& x : solutions.items()) {
      QZ_TRY(PyValue r, math_call("radians", x));
      converted.push_back(r);
    }
    solutions = PyValue::list(std::move(converted));
  }
  QZ_TRY(PyValue count, value_len(solutions));
  // The count is returned as a float, not an int.
  QZ_TRY(PyValue count_f, value_float(count));
  return dict_of({{"count", count_f}, {"solutions", solutions}});
}

// Solutions of f(u) = k in one period of u: 2, 1 or 0.
Res<int64_t> solutions_per_turn(const PyValue& func, const PyValue& k) {
  // A tangent takes every real value twice per 360 degrees of u, at bases 180 apart.
  if (value_eq(func, text("tan"))) return 2;
  QZ_TRY(PyValue magnitude, value_abs(k));
  QZ_TRY(bool inside, value_lt(magnitude, pyint(1)));
  if (inside) return 2;
  QZ_TRY(PyValue magnitude2, value_abs(k));
  // |k| == 1 counts one solution, matching the procedure's merging of its two equal bases.
  return value_eq(magnitude2, pyint(1)) ? 1 : 0;
}

PyResult check_trig_equation_interval(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue func, item(in, "func"));
  QZ_TRY(PyValue k, item(in, "k"));
  // n and unit fall back to 1 and "degrees" when the input lacks them, as in the row's defaults.
  QZ_TRY(PyValue n_given, dict_get(in, "n", pyint(1)));
  QZ_TRY(PyValue n, value_int(n_given));
  QZ_TRY(PyValue unit, dict_get(in, "unit", text("degrees")));
  QZ_TRY(int64_t per_turn, solutions_per_turn(func, k));
  QZ_TRY(PyValue sols, item(out, "solutions"));
  QZ_TRY(PyValue count, item(out, "count"));
  QZ_TRY(PyValue len, value_len(sols));
  // The reported count must equal the list length, and that length must be per_turn * n.
  if (!value_eq(count, len)) return num(1.0);
  QZ_TRY(PyValue expected, value_mul(pyint(per_turn), n));
  if (!value_eq(len, expected)) return num(1.0);
  const bool degrees = value_eq(unit, text("degrees"));
  PyValue full = num(360.0);
  if (!degrees) {
    // In radians the turn is 2 * kPi.
    QZ_TRY(full, value_mul(pyint(2), num(kPi)));
  }
  PyValue worst = num(0.0);
  QZ_TRY(PyValue numbered, value_enumerate(sols, 0));
  for (const PyValue& entry : numbered.items()) {
    const PyValue &i = entry.items()[0], &x = entry.items()[1];
    // Every solution must lie in [0, full).
    QZ_TRY(bool inside, value_le(pyint(0), x));
    if (inside) {
      QZ_TRY(inside, value_lt(x, full));
    }
    if (!inside) return num(1.0);
    QZ_TRY(bool later, value_lt(pyint(0), i));
    if (later) {
      QZ_TRY(PyValue before, value_sub(i, pyint(1)));
      QZ_TRY(PyValue prev, value_getitem(sols, before));
      // Each solution must exceed the previous one by more than 1e-12 of a turn, so the list is
      // strictly ascending without near-duplicates.
      QZ_TRY(PyValue spacing, value_mul(num(1e-12), full));
      QZ_TRY(PyValue floor, value_add(prev, spacing));
      QZ_TRY(bool crowded, value_le(x, floor));
      if (crowded) return num(1.0);
    }
    PyValue xr = x;
    if (degrees) {
      QZ_TRY(xr, math_call("radians", x));
    }
    // Looks up the function by name, then evaluates it at n * x in radians.
    QZ_TRY(PyValue f, trig_function_by_name(func));
    QZ_TRY(PyValue nx, value_mul(n, xr));
    QZ_TRY(PyValue fx, value_call(f, std::span<const PyValue>(&nx, 1)));
    QZ_TRY(PyValue k_abs, value_abs(k));
    QZ_TRY(PyValue scale, max_with_one({k_abs}));
    // The error is |f(n x) - k| over max(1, |k|); worst keeps it across every solution.
    QZ_TRY(PyValue e, abs_diff_over(fx, k, scale));
    PyValue pair[] = {worst, e};
    QZ_TRY(worst, value_min_max(pair, true));
  }
  return worst;
}

bool road_trig_equation_interval(const RoadInputs& in, FloatAnswer& o) {
  const std::string_view func = in.text[0], unit = in.text[3];
  const double k = in.x[1], n = in.x[2];
  // k must be real and n flagged as an integer; the bounds test on n follows.
  if (!road::real(in, 1) || !in.integer[2]) return false;
  const bool sine = func == "sin", tan = func == "tan", degrees = unit == "degrees";
  if (!(sine || tan || func == "cos") || !(degrees || unit == "radians") || !(1 <= n && n <= 12)) return false;
  // The proc's two bounds of n, then its base angles: a tangent's second is one sum, a
  // sine's one compare and one difference, a cosine's one compare.
  uint64_t steps = 2 + (sine && !(1 < std::fabs(k)) ? 2 : 1);
  // At most two bases, as in base_angles; bases is set to 0 when a sine or cosine has |k| > 1.
  double base[2];
  size_t bases = 2;
  if (tan) {
    base[0] = road::degrees(std::atan(k));
    base[1] = base[0] + 180.0;
  } else if (1 < std::fabs(k)) {
    bases = 0;
  } else {
    if (k == 1) {
      base[0] = sine ? 90.0 : 0.0;
    } else if (k == -1) {
      base[0] = sine ? -90.0 : 180.0;
    } else {
      base[0] = road::degrees(sine ? std::asin(k) : std::acos(k));
    }
    base[1] = sine ? 180.0 - base[0] : -base[0];
  }
  double turn[2];
  size_t turns = 0;
  for (size_t b = 0; b < bases; ++b) {
    double u = road::mod(base[b], 360.0);
    steps += 2;
    // The same wrap as the procedure: an angle within 1e-9 of 360 becomes 0.
    if (360.0 - 1e-9 < u) u = 0.0;
    bool repeated = false;
    for (size_t t = 0; t < turns && !repeated; ++t) {
      steps += 2;
      repeated = std::fabs(u - turn[t]) < 1e-9;
    }
    if (!repeated) turn[turns++] = u;
  }
  // At most two turn angles times n ≤ 12 gives at most 24 solutions.
  double solutions[24];
  size_t count = 0;
  for (size_t t = 0; t < turns; ++t)
    for (int m = 0; m < n; ++m) solutions[count++] = (turn[t] + 360.0 * m) / n;
  steps += 3 * count;
  std::sort(solutions, solutions + count);
  if (!degrees)
    for (size_t i = 0; i < count; ++i) solutions[i] = road::radians(solutions[i]);
  o.put("count", static_cast<double>(count));
  o.put_json("solutions", road::float_list(std::span<const double>(solutions, count)));
  // The check: as many solutions as the period gives, inside the turn, ascending apart,
  // each f(n x) within its scale of k.
  const size_t per_turn = tan || std::fabs(k) < 1 ? 2 : std::fabs(k) == 1 ? 1 : 0;
  if (count != per_turn * static_cast<size_t>(n)) return false;
  const double full = degrees ? 360.0 : 2 * kPi;
  steps += (tan ? 0 : 1) + 1 + (degrees ? 0 : 1);
  double worst = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double x = solutions[i];
    // The check's range and spacing tests on doubles; any failure gives no answer.
    if (!(0 <= x && x < full) || (i > 0 && x <= solutions[i - 1] + 1e-12 * full)) return false;
    const double nx = n * (degrees ? road::radians(x) : x);
    const double fx = sine ? std::sin(nx) : tan ? std::tan(nx) : std::cos(nx);
    // The same scaled error as the check, keeping the largest over all solutions.
    worst = std::max(worst, std::fabs(fx - k) / road::max_with_one({std::fabs(k)}));
    steps += i > 0 ? 12 : 8;
  }
  o.residual = worst;
  o.steps = steps;
  return true;
}

}  // namespace

void add_circle_rows(std::vector<NativeRow>& rows) {
  // Each row holds a procedure's name, its parameter names with defaults for n and unit, then its
  // procedure, its check and its road function.
  rows.push_back({"unit_circle_exact", {{"deg"}}, proc_unit_circle_exact, check_unit_circle_exact,
                  road_unit_circle_exact});
  rows.push_back({"trig_values_from_one", {{"func"}, {"value"}, {"quadrant"}}, proc_trig_values_from_one,
                  check_trig_values_from_one, road_trig_values_from_one});
  rows.push_back({"trig_equation_interval", {{"func"}, {"k"}, {"n", default_int_one}, {"unit", default_degrees}},
                  proc_trig_equation_interval, check_trig_equation_interval, road_trig_equation_interval});
}

}  // namespace corvane::trig
