// The procedure road of the solve entry, the outcome builders and the answer object.
#include "qz/solve/entry.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cfenv>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"
#include "text.hpp"
#include "formula_given.hpp"
#include "formula_slots.hpp"

namespace qz {

using namespace std::string_view_literals;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUnitRoundoff = 0x1p-52;  // the unit of eval_with_error's bounds

using detail::fill;
using detail::join;
using detail::spaced;

// Raised by a step whose result left the double range (an underflow is raised only where
// digits were lost): the plain evaluation of that formula is then not to be trusted.
constexpr int kRangeFlags = FE_UNDERFLOW | FE_OVERFLOW;

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A JSON number read back as a finite double.
std::optional<double> json_finite(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  double v = j.as_double();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

const std::string& output_unit(const Pack& pack, const OutputSpec& o) {
  return o.unit ? *o.unit : kind_unit(pack, o.kind);
}

// The output of that symbol; the one at `hint` is tried first (outputs are mostly given in
// the record's order).
const OutputSpec* find_output(const Procedure& p, std::string_view symbol, size_t hint = 0) {
  if (hint < p.outputs.size() && same_text(p.outputs[hint].symbol, symbol)) return &p.outputs[hint];
  for (const OutputSpec& o : p.outputs)
    if (same_text(o.symbol, symbol)) return &o;
  return nullptr;
}

// Plain-number reading of a raw input on the number road.
std::optional<double> read_plain_number(const InputValue& v) {
  switch (v.type()) {
    case InputValue::Type::Integer: return static_cast<double>(v.as_integer());
    case InputValue::Type::Float: return v.as_float();
    case InputValue::Type::Json:
      if (v.as_json().is_bool()) return v.as_json().as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    case InputValue::Type::Text: break;
  }
  std::string compact;
  bool alphabetic = false;
  const std::string& t = v.as_text();
  for (size_t i = 0; i < t.size();) {
    size_t start = i;
    char32_t c = utf8_next(t, i);
    if (is_white_space(c)) continue;
    if (c != 'e' && c != 'E' && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) alphabetic = true;
    compact.append(t, start, i - start);
  }
  if (size_t slash = compact.find('/'); slash != std::string::npos) {
    auto num = read_float_literal(std::string_view(compact).substr(0, slash));
    auto den = read_float_literal(std::string_view(compact).substr(slash + 1));
    if (!num || !den || *den == 0) return std::nullopt;
    return *num / *den;
  }
  if (compact.empty() || alphabetic) return std::nullopt;
  return read_float_literal(compact);
}

bool condition_holds(const Condition& c, const SlotEnv& env) {
  double d = kNaN;
  if (CValue r; eval_formula(c.diff, env, r)) {
    // Products past the range decide a sign wrongly (1e320 - 6e320 as inf - inf): again with
    // exponents apart. (The flags are cleared before the first condition; one raised by an
    // earlier condition costs only a second evaluation of the same value.)
    if (std::fetestexcept(kRangeFlags)) eval_formula_wide(c.diff, env, r);
    if (!(std::fabs(r.im) > 1e-12 * std::fmax(1.0, std::fabs(r.re)))) d = r.re;
  }
  // Compared in place: a comparison with a C string would measure it and call memcmp.
  if (same_text(c.op, ">"sv)) return d > 0;
  if (same_text(c.op, "<"sv)) return d < 0;
  if (same_text(c.op, ">="sv)) return d >= 0;
  if (same_text(c.op, "<="sv)) return d <= 0;
  if (same_text(c.op, "!="sv)) return std::fabs(d) > 1e-12;
  return false;
}

// hypot(x, 0) is exactly |x| (NaN for NaN): real values skip the library call.
double cmod(CValue z) { return z.im == 0 ? std::fabs(z.re) : std::hypot(z.re, z.im); }

// Largest relative discrepancy between the two sides of the equations, evaluated on env:
// the inputs in SI units (si) with the computed outputs.
double equation_residual(const Procedure& proc, const SlotEnv& si, const SlotEnv& env) {
  double residual = 0;
  for (const Equation& q : proc.equations) {
    CValue l, r;
    bool l_ok = eval_formula(q.lhs, env, l);
    bool r_ok = eval_formula(q.rhs, env, r);
    double term = kInf;
    if (l_ok && r_ok) {
      double scale = cmod(l) + cmod(r);
      double diff = cmod({l.re - r.re, l.im - r.im});
      term = diff / (std::isnan(scale) ? 1.0 : std::fmax(1.0, scale));
      if (term > 1e-9) {
        // Two sides that cancel large terms (p - 2h = 2w with h = 1e8) differ by the
        // rounding of those terms, not of their small result: judge the difference
        // against the size of every term, which the rounding bound over unit roundoff
        // measures. The inputs are exact; only the computed outputs carry rounding.
        // An unbounded size says nothing and is not used. (Only asked when the sides'
        // own size is not enough: the size is never the smaller scale.)
        SymbolValues env_map = env.to_map(), si_map = si.to_map();
        auto bl = eval_with_error(q.lhs, env_map, &si_map);
        auto br = eval_with_error(q.rhs, env_map, &si_map);
        if (bl && br) {
          double size = (bl->err + br->err) / kUnitRoundoff;
          if (std::isfinite(size) && size > scale) term = diff / std::fmax(1.0, size);
        }
      }
    }
    // A NaN residual means the answer could not be checked: never let it pass as solved.
    if (std::isnan(term)) return kNaN;
    if (term > residual) residual = term;
  }
  return residual;
}

// The equations judged relatively at every magnitude (wide_equation_term); nothing when one
// cannot be evaluated that way.
std::optional<double> wide_residual(const Procedure& proc, const SlotEnv& si, const SlotEnv& env) {
  double residual = 0;
  for (const Equation& q : proc.equations) {
    auto term = wide_equation_term(q.lhs, q.rhs, env, si);
    if (!term || std::isnan(*term)) return std::nullopt;
    residual = std::fmax(residual, *term);
  }
  return residual;
}

struct ReadState {
  // The numbers in SI units, in the order first given; a later value of the same input
  // replaces the earlier one.
  SiList numbers;
  ArgMap args;
  // A native procedure whose inputs are all numbers or choices first tries the dispatcher's
  // plain road, which needs no arguments: its choices are kept here instead, in the order
  // first given, and the arguments are made from the two lists only if it declines.
  bool plain_road = false;
  ChoiceList choices;  // the record's own texts
  // On the plain road, which of the inputs in the order first given were choices (bit i for
  // the i-th), so that the arguments keep that order.
  uint64_t choice_bits = 0;
  size_t plain_count = 0;

  const double* number(const std::string& symbol) const {
    for (const auto& [s, x] : numbers)
      if (same_text(s, symbol)) return &x;
    return nullptr;
  }
  // Which inputs were given, by their place in the record (the first 64 of them): the usual
  // answer to given() without a search by name.
  uint64_t given_bits = 0;

  bool given(const Procedure& proc, size_t i) const {
    if (i < 64 && (given_bits >> i & 1) != 0) return true;
    const std::string& symbol = proc.inputs[i].symbol;
    if (number(symbol) != nullptr || args.contains(symbol)) return true;
    for (const auto& [s, text] : choices)
      if (same_text(s, symbol)) return true;
    return false;
  }
};

// Reads one (name, value) pair, the input at `hint` tried first (inputs are mostly given in
// the record's order); an outcome when the request must stop there.
std::optional<Outcome> read_input(const Pack& pack, const Procedure& proc, std::string_view key, const std::string& name,
                                  const InputValue& value, ReadState& st, size_t hint) {
  const InputSpec* spec = nullptr;
  if (hint < proc.inputs.size() && same_text(proc.inputs[hint].symbol, name)) {
    spec = &proc.inputs[hint];
  } else {
    for (const InputSpec& in : proc.inputs) {
      if (same_text(in.symbol, name)) {
        spec = &in;
        break;
      }
    }
  }
  // A number given for the first time is appended without looking for an earlier value.
  bool first_time = true;
  if (spec) {
    if (size_t i = static_cast<size_t>(spec - proc.inputs.data()); i < 64) {
      first_time = (st.given_bits >> i & 1) == 0;
      st.given_bits |= uint64_t{1} << i;
    } else {
      first_time = false;
    }
  } else {
    std::vector<std::string> takes;
    for (const InputSpec& in : proc.inputs) takes.push_back(fill("{} ({})", {in.symbol, in.meaning}));
    return make_outcome("INVALID_INPUT",
                        fill("'{}' is not an input of {}. It takes: {}.", {name, key, join(takes, ", ")}));
  }
  bool number_road = spec->type.empty() || same_text(spec->type, "number"sv);
  if (!number_road && !same_text(spec->type, "choice"sv) && !proc.native)
    return make_outcome("INVALID_INPUT", fill("{}: a {} input is not supported by this build.", {name, spec->type}));
  if (!number_road) {
    // Every such input of a plain-road procedure is a choice, which find_choice names as
    // coerce_input would; the messages of one that names none are coerce_input's.
    if (st.plain_road) {
      if (const std::string* choice = find_choice(*spec, value)) {
        if (!first_time) {
          for (auto& [s, text] : st.choices) {
            if (same_text(s, spec->symbol)) {
              text = *choice;
              return std::nullopt;
            }
          }
        }
        st.choices.emplace_back(spec->symbol, *choice);
        st.choice_bits |= uint64_t{1} << st.plain_count++;
        return std::nullopt;
      }
    }
    auto r = coerce_input(*spec, value);
    if (!r) {
      if (r.error().kind == ErrorKind::Value) return make_outcome("INVALID_INPUT", r.error().message + ".");
      return make_outcome("INVALID_INPUT",
                          fill("{}: expected a {}, got {}.", {name, spec->type, input_value_text(value)}));
    }
    st.args.insert_or_assign(spec->symbol, std::move(*r));
    return std::nullopt;
  }
  double si_value = 0;
  auto kind_it = same_text(spec->kind, "number"sv) ? pack.kinds.end() : pack.kinds.find(spec->kind);
  if (kind_it != pack.kinds.end()) {
    const QuantityKind& kind = kind_it->second;
    auto read = read_value_with_unit(value, kind.unit);
    if (!read) return unit_error_outcome(name, value, kind);
    auto unit = parse_unit_text(read->second);
    if (!unit) return unit_error_outcome(name, value, kind);
    if (unit->dims != kind.dim)
      return make_outcome("INVALID_INPUT", fill("{} is a {}: its unit must be like {}, not '{}'.",
                                                {name, spaced(kind.name), kind.unit, read->second}));
    si_value = read->first * unit->factor;
    if (!kind.difference) si_value += unit->offset;
  } else {
    auto x = read_plain_number(value);
    if (!x) return make_outcome("INVALID_INPUT", fill("{}={} is not a number.", {name, input_value_text(value)}));
    si_value = *x;
  }
  bool seen = false;
  if (!first_time) {
    for (auto& [s, x] : st.numbers) {
      if (same_text(s, spec->symbol)) {
        x = si_value;
        seen = true;
        break;
      }
    }
  }
  if (!seen) {
    st.numbers.emplace_back(spec->symbol, si_value);
    if (st.plain_road) ++st.plain_count;
  }
  // Only a native procedure reads its numbers as arguments; the formulas read st.numbers.
  if (proc.native && !st.plain_road) st.args.insert_or_assign(spec->symbol, ArgValue::number(si_value));
  return std::nullopt;
}

// Every member of o is set: o becomes the outcome of the checked values.
void fill_verified(Outcome& o, const Procedure& proc, ValueList values, double residual, SiList si,
                   const Pack& pack) {
  bool accepted = residual <= 1e-9;
  if (accepted) {
    o.outcome = "SOLVED";
    o.message.clear();
  } else {
    o.outcome = "INTERNAL_ERROR";
    o.message = "I computed a value but it did not pass the checks, so I am not showing it.";
  }
  o.value.reset();
  o.values.clear();
  bool unit_known = false;
  if (accepted) {
    for (const ValueEntry& e : values) {
      if (same_text(e.symbol, proc.primary)) {
        o.value = json_finite(e.value);
        // The value's unit is its output's, the first output of that symbol.
        o.unit = e.unit;
        unit_known = true;
        break;
      }
    }
    o.values = std::move(values);
  }
  if (!unit_known) {
    const OutputSpec* primary = find_output(proc, proc.primary);
    o.unit = primary ? output_unit(pack, *primary) : std::string();
  }
  o.solved_for = proc.primary;
  o.target = proc.primary;
  if (proc.outputs.empty())
    o.phrase = {};
  else
    o.phrase = proc.outputs.front().meaning;
  o.name = proc.name;
  o.equation = proc.method;
  o.assumptions = proc.assumptions;
  o.si = std::move(si);
}

// The dispatcher's checked outputs with their units become the answer.
void finish_native(Outcome& out, const Pack& pack, const Procedure& proc, ValueList values,
                   double residual, SiList si) {
  for (size_t i = 0; i < values.size(); ++i)
    if (const OutputSpec* o = find_output(proc, values[i].symbol, i)) values[i].unit = output_unit(pack, *o);
  fill_verified(out, proc, std::move(values), residual, std::move(si), pack);
}

bool plain_inputs_only(const Procedure& proc) {
  for (const InputSpec& in : proc.inputs)
    if (!in.type.empty() && !same_text(in.type, "number"sv) && !same_text(in.type, "choice"sv)) return false;
  return true;
}

void solve_native(Outcome& out, const Pack& pack, const Procedure& proc, const ArgMap& args, SiList si) {
  if (!pack.native) {
    out = internal_error_outcome();
    return;
  }
  NativeOutcome r = pack.native(proc.key, args);
  if (auto* refused = std::get_if<NativeOutcome::Refused>(&r.v)) {
    out = invalid_input_outcome(proc, si, refused->message);
    return;
  }
  auto* checked = std::get_if<NativeOutcome::Checked>(&r.v);
  if (!checked) {
    out = internal_error_outcome();
    return;
  }
  finish_native(out, pack, proc, std::move(checked->entries), checked->residual, std::move(si));
}

// A native procedure's request once its inputs are read and hold: its plain road first when
// it has one, else the dispatcher with the arguments in the order first given.
void solve_native_request(Outcome& out, const Pack& pack, const Procedure& proc, ReadState& st) {
  if (st.plain_road) {
    ValueList values;
    double residual = kNaN;
    if (pack.native_plain(proc, PlainInputs{st.numbers, st.choices}, values, residual)) {
      finish_native(out, pack, proc, std::move(values), residual, std::move(st.numbers));
      return;
    }
    st.args.reserve(st.plain_count);
    size_t number = 0, choice = 0;
    for (size_t i = 0; i < st.plain_count; ++i) {
      if ((st.choice_bits >> i & 1) == 0) {
        const auto& [symbol, x] = st.numbers[number++];
        st.args.insert_or_assign(symbol, ArgValue::number(x));
      } else {
        const auto& [symbol, text] = st.choices[choice++];
        st.args.insert_or_assign(std::string(symbol), ArgValue::text(std::string(text)));
      }
    }
  }
  solve_native(out, pack, proc, st.args, std::move(st.numbers));
}

// Fills o with the outputs' closed forms on env (the inputs in SI units), checked
// against the equations.
void solve_formulas(Outcome& o, const Pack& pack, const Procedure& proc, const SlotEnv& env, SiList si) {
  ValueList values;
  values.reserve(proc.outputs.size());
  SlotEnv with_outputs = env;  // an output of an input's name replaces it
  // Set when an output was computed apart from the plain evaluation (or could not be): the
  // equations are then judged relatively, and an answer they cannot judge is withheld.
  bool rescaled = false;
  std::feclearexcept(kRangeFlags);
  for (const OutputSpec& out : proc.outputs) {
    CValue r;
    if (!out.expr || !eval_formula(*out.expr, env, r)) {
      o = internal_error_outcome();
      return;
    }
    if (std::fetestexcept(kRangeFlags)) {
      // A square or product on the way left the range (3e-160 squared keeps a few bits, 1e160
      // squared is infinite) although the result may fit: computed again with exponents apart.
      CValue w;
      if (!eval_formula_wide(*out.expr, env, w)) {
        rescaled = true;
      } else if (w.re != r.re || w.im != r.im) {
        r = w;
        rescaled = true;
      }
      std::feclearexcept(kRangeFlags);
    }
    // Finite inputs whose result (or a step to it) leaves the double range: out of range.
    if (!std::isfinite(r.re) || !std::isfinite(r.im)) {
      o = invalid_input_outcome(
          proc, si,
          fill("with these inputs, {} cannot be computed within the range of numbers this program can "
               "represent (about 1.8e308)",
               {out.symbol}));
      return;
    }
    if (std::fabs(r.im) > 1e-12 * std::fmax(1.0, std::fabs(r.re))) {
      o = invalid_input_outcome(proc, si, out.symbol + " has no real value for these inputs");
      return;
    }
    int cls = std::fpclassify(r.re);
    if (cls == FP_ZERO || cls == FP_SUBNORMAL) {
      auto m = log10_magnitude(*out.expr, env);
      if (m && std::isfinite(*m) && *m < -307) {
        char exp_text[32];
        std::snprintf(exp_text, sizeof exp_text, "%.0f", std::floor(*m));
        o = invalid_input_outcome(
            proc, si,
            fill("with these inputs, {} comes out at about 1e{}, smaller than the smallest number this program can "
                 "represent (about 1e-308): it is effectively zero",
                 {out.symbol, exp_text}));
        return;
      }
      std::feclearexcept(kRangeFlags);  // the estimate's own steps say nothing of the next output
    }
    double value = r.re + 0.0;
    values.push_back({out.symbol, Json::number(value), output_unit(pack, out)});
    with_outputs.set(proc, out.symbol, value, out.slot);
  }
  double residual = equation_residual(proc, env, with_outputs);
  if (rescaled || std::fetestexcept(kRangeFlags)) {
    // The plain residual of sides near or beyond the range's ends judges nothing (tiny sides
    // pass absolutely, huge ones are infinite).
    if (auto wide = wide_residual(proc, env, with_outputs)) {
      residual = *wide;
    } else if (rescaled) {
      residual = kNaN;
    }
  }
  if (proc.judged && pack.closed_form_judge != nullptr && !std::isnan(residual)) {
    const double judged = pack.closed_form_judge(proc, with_outputs.to_map());
    residual = std::isnan(judged) ? judged : std::fmax(residual, judged);
  }
  fill_verified(o, proc, std::move(values), residual, std::move(si), pack);
}

void write_string_list(Json& obj, const char* key, const std::vector<std::string>& items) {
  Json arr = Json::array();
  for (const std::string& s : items) arr.push(Json::string(s));
  obj.members().emplace_back(key, std::move(arr));
}

}  // namespace

// ---- builders ----

Outcome make_outcome(std::string code, std::string message) {
  Outcome o;
  o.outcome = std::move(code);
  o.message = std::move(message);
  return o;
}

Outcome internal_error_outcome() {
  return make_outcome("INTERNAL_ERROR",
                      "Internal error: this is a defect in the engine, not a property of your question. Please report "
                      "it with the question.");
}

Outcome invalid_input_outcome(const Procedure& proc, const SiList& si, std::string reason) {
  Outcome o = make_outcome("INVALID_INPUT", proc.name + ": " + std::move(reason) + ".");
  o.solved_for = proc.primary;
  o.si = si;
  return o;
}

Outcome unit_error_outcome(std::string_view input_name, const InputValue& value, const QuantityKind& kind) {
  return make_outcome("INVALID_INPUT", fill("cannot read {}={}: give a number and a unit of {} (e.g. '3 {}').",
                                            {input_name, input_value_text(value), spaced(kind.name), kind.unit}));
}

Outcome verify_answer(const Procedure& proc, ValueList values, double residual, const SiList& si,
                      const Pack& pack) {
  Outcome o;
  fill_verified(o, proc, std::move(values), residual, si, pack);
  return o;
}

const std::string& kind_unit(const Pack& pack, std::string_view kind) {
  static const std::string kNone;
  if (same_text(kind, "number"sv)) return kNone;
  auto it = pack.kinds.find(kind);
  return it == pack.kinds.end() ? kNone : it->second.unit;
}

ValueList native_values(const std::vector<std::pair<std::string, Json>>& entries, const Procedure& proc,
                                      const Pack& pack) {
  ValueList out;
  out.reserve(entries.size());
  for (const auto& [symbol, value] : entries) {
    const OutputSpec* o = find_output(proc, symbol);
    out.push_back({symbol, value, o ? output_unit(pack, *o) : std::string()});
  }
  return out;
}

// ---- texts ----

std::string json_value_text(const Json& j) {
  switch (j.type()) {
    case Json::Type::Null: return "None";
    case Json::Type::Bool: return j.as_bool() ? "True" : "False";
    case Json::Type::Number: {
      if (auto i = detail::read_decimal_i64(j.text())) return std::to_string(*i);
      return float_repr(json_finite(j).value_or(kNaN));
    }
    case Json::Type::String: return str_repr(j.text());
    case Json::Type::Array: {
      std::vector<std::string> parts;
      for (const Json& e : j.items()) parts.push_back(json_value_text(e));
      return "[" + join(parts, ", ") + "]";
    }
    case Json::Type::Object: {
      std::vector<std::string> parts;
      for (const auto& [k, v] : j.members()) parts.push_back(str_repr(k) + ": " + json_value_text(v));
      return "{" + join(parts, ", ") + "}";
    }
  }
  return "None";
}

std::string input_value_text(const InputValue& v) {
  switch (v.type()) {
    case InputValue::Type::Text: return str_repr(v.as_text());
    case InputValue::Type::Integer: return std::to_string(v.as_integer());
    case InputValue::Type::Float: return float_repr(v.as_float());
    case InputValue::Type::Json: return json_value_text(v.as_json());
  }
  return "None";
}

// ---- the answer object ----

Json outcome_to_json(const Outcome& o) {
  Json obj = Json::object();
  auto& m = obj.members();
  m.emplace_back("outcome", Json::string(o.outcome));
  m.emplace_back("message", Json::string(o.message));
  m.emplace_back("value", o.value ? Json::number(*o.value) : Json::null());
  m.emplace_back("unit", o.unit ? Json::string(*o.unit) : Json::null());
  if (o.solved_for) m.emplace_back("solved_for", Json::string(*o.solved_for));
  if (!o.si.empty()) {
    Json arr = Json::array();
    for (const auto& [sym, x] : o.si) arr.push(Json::array({Json::string(sym), Json::number(x)}));
    m.emplace_back("si", std::move(arr));
  }
  if (!o.values.empty()) {
    Json arr = Json::array();
    for (const ValueEntry& e : o.values) arr.push(Json::array({Json::string(e.symbol), e.value, Json::string(e.unit)}));
    m.emplace_back("values", std::move(arr));
  }
  if (o.target) m.emplace_back("target", Json::string(*o.target));
  if (!o.phrase.empty()) m.emplace_back("phrase", Json::string(o.phrase));
  if (!o.assumptions.empty()) write_string_list(obj, "assumptions", o.assumptions);
  if (!o.name.empty()) m.emplace_back("name", Json::string(o.name));
  if (!o.equation.empty()) m.emplace_back("equation", Json::string(o.equation));
  return obj;
}

std::string outcome_to_text(const Outcome& o) { return outcome_to_json(o).dump(); }

// ---- number reading ----

std::optional<double> read_float_literal(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::string word;
  for (size_t k = i; k < text.size(); ++k) word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
  bool special = word == "inf" || word == "infinity" || word == "nan";
  if (!special) {
    size_t digits = 0;
    while (i < text.size() && ascii_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && ascii_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      ++i;
      if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
      size_t exp_digits = 0;
      while (i < text.size() && ascii_digit(text[i])) ++i, ++exp_digits;
      if (exp_digits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
  }
  return parse_float_text(text);
}

std::optional<std::pair<double, std::string>> read_value_with_unit(const InputValue& v,
                                                                    std::string_view default_unit) {
  if (v.is_integer()) return std::pair{static_cast<double>(v.as_integer()), std::string(default_unit)};
  if (v.is_float()) return std::pair{v.as_float(), std::string(default_unit)};
  if (!v.is_text()) return std::nullopt;
  std::string_view t = v.as_text();
  size_t i = 0;
  while (i < t.size()) {
    size_t next = i;
    if (!is_white_space(utf8_next(t, next))) break;
    i = next;
  }
  if (i >= t.size()) return std::nullopt;
  size_t start = i;
  if (t[i] == '+' || t[i] == '-') ++i;
  if (i < t.size() && ascii_digit(t[i])) {
    while (i < t.size() && ascii_digit(t[i])) ++i;
    if (i < t.size() && t[i] == '.') {
      ++i;
      while (i < t.size() && ascii_digit(t[i])) ++i;
    }
  } else if (i + 1 < t.size() && t[i] == '.' && ascii_digit(t[i + 1])) {
    ++i;
    while (i < t.size() && ascii_digit(t[i])) ++i;
  } else {
    return std::nullopt;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t k = i + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    if (k < t.size() && ascii_digit(t[k])) {
      while (k < t.size() && ascii_digit(t[k])) ++k;
      i = k;
    }
  }
  auto x = read_float_literal(t.substr(start, i - start));
  if (!x) return std::nullopt;
  std::string_view unit = trim_white_space(t.substr(i));
  return std::pair{*x, std::string(unit.empty() ? default_unit : unit)};
}

// ---- solve ----

void solve(Outcome& out, const Pack& pack, std::string_view key, const InputPairs& inputs,
           const std::optional<std::string>& target) {
  const Procedure* proc = find_procedure(pack, key);
  if (!proc) {
    if (const Relation* rel = find_capability(pack.relations, key)) {
      solve_relation(out, pack, *rel, key, inputs, target);
      return;
    }
    // The key is quoted as given; bytes that are no UTF-8 would make the answer no text.
    out = make_outcome("INVALID_INPUT", fill("unknown capability '{}'", {utf8_repaired(key)}));
    return;
  }
  ReadState st;
  st.numbers.reserve(proc->inputs.size());
  // Each input first given takes a bit of choice_bits.
  st.plain_road = proc->native && proc->plain_road >= 0 && pack.native_plain != nullptr && proc->inputs.size() <= 64 &&
                  plain_inputs_only(*proc);
  if (proc->native && !st.plain_road) st.args.reserve(proc->inputs.size());
  size_t hint = 0;
  for (const auto& [name, value] : inputs) {
    if (auto stop = read_input(pack, *proc, key, name, value, st, hint++)) {
      out = std::move(*stop);
      return;
    }
  }
  auto absent = [&st, proc](size_t i) {
    return proc->inputs[i].required && !st.given(*proc, i);
  };
  size_t first_absent = 0;
  while (first_absent < proc->inputs.size() && !absent(first_absent)) ++first_absent;
  if (first_absent < proc->inputs.size()) {
    std::vector<std::string> missing, meanings;
    for (size_t i = first_absent; i < proc->inputs.size(); ++i) {
      if (absent(i)) {
        missing.push_back(proc->inputs[i].symbol);
        meanings.push_back(proc->inputs[i].meaning);
      }
    }
    out = make_outcome("NEEDS_INPUT", fill("{} needs {} ({}). Example: {}.",
                                           {key, join(missing, ", "), join(meanings, "; "), proc->structured_example}));
    return;
  }
  // "1e999" reads as an infinity: no formula or procedure answers for it.
  for (const auto& [symbol, x] : st.numbers) {
    if (!std::isfinite(x)) {
      out = invalid_input_outcome(*proc, st.numbers, symbol + " must be a finite number");
      return;
    }
  }
  for (const InputSpec& in : proc->inputs) {
    if (!same_text(in.kind, "integer"sv)) continue;
    const double* x = st.number(in.symbol);
    if (x == nullptr) continue;
    if (!(*x == std::trunc(*x))) {
      out = invalid_input_outcome(*proc, st.numbers, in.symbol + " must be a whole number");
      return;
    }
  }
  // The symbol table is only needed by the conditions and the formulas.
  if (!proc->conditions.empty() || !proc->native) {
    SlotEnv env(*proc);
    // Inputs are usually given in their order: the i-th number's place is tried first.
    int hint = 0;
    for (const auto& [symbol, x] : st.numbers) env.set(*proc, symbol, x, hint++);
    if (!proc->conditions.empty()) std::feclearexcept(kRangeFlags);
    for (const Condition& c : proc->conditions) {
      if (!condition_holds(c, env)) {
        out = invalid_input_outcome(*proc, st.numbers,
                                    fill("the condition {} does not hold for these inputs", {c.text}));
        return;
      }
    }
    if (!proc->native) {
      solve_formulas(out, pack, *proc, env, std::move(st.numbers));
      return;
    }
  }
  solve_native_request(out, pack, *proc, st);
}

}  // namespace qz
