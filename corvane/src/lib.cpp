// Native table, dispatcher and check harness of the built-in model.
#include "corvane/lib.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>

#include "corvane/package.hpp"
#include "qz/solve/boundary.hpp"
#include "qz/runtime/float_text.hpp"

namespace corvane {

using namespace qz;

namespace {

bool debug_enabled() { return std::getenv("QZ_DEBUG") != nullptr; }

void debug_line(const std::string& line) {
  if (!debug_enabled()) return;
  std::string l = line + "\n";
  std::fwrite(l.data(), 1, l.size(), stderr);
}

std::string quoted(std::string_view s) {
  // Same escaping as an error's debug text, without the kind.
  std::string d = PyError::value(std::string(s)).debug();  // Value("...")
  return d.substr(6, d.size() - 7);
}

const KeyIndex& row_index() {
  static const KeyIndex index = [] {
    KeyIndex k;
    const std::vector<NativeRow>& rows = native_rows();
    for (size_t i = 0; i < rows.size(); ++i) k.add(rows[i].key, i);
    return k;
  }();
  return index;
}

}  // namespace

const std::vector<NativeRow>& native_rows() {
  static const std::vector<NativeRow> rows = [] {
    std::vector<NativeRow> r;
    add_arithmetic_rows(r);
    add_ratio_rows(r);
    add_exponential_rows(r);
    add_counting_rows(r);
    add_algebra_rows(r);
    add_functions_rows(r);
    add_trigonometry_rows(r);
    add_precalculus_rows(r);
    return r;
  }();
  return rows;
}

std::string residual_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  DecimalDigits d = shortest_digits(x);
  std::string out = x < 0 ? "-" : "";
  int k = static_cast<int>(d.digits.size());
  if (d.exp < 0) {
    out += "0." + std::string(-d.exp - 1, '0') + d.digits;
  } else if (d.exp + 1 >= k) {
    out += d.digits + std::string(d.exp + 1 - k, '0');
  } else {
    out += d.digits.substr(0, d.exp + 1) + "." + d.digits.substr(d.exp + 1);
  }
  return out;
}

NativeOutcome run_check(PyResult result, const ArgMap& args, CheckBody body) {
  if (!result) {
    const PyError& e = result.error();
    if (e.kind == ErrorKind::Value) return {NativeOutcome::Refused{e.message}};
    debug_line("internal error: " + e.debug());
    return {NativeOutcome::NoAnswer{}};
  }
  PyValue outputs = std::move(result).value();
  if (!outputs.is(ValueKind::Dict)) return {NativeOutcome::NoAnswer{}};
  NativeOutcome::Checked checked;
  checked.entries.reserve(outputs.entries().size());
  for (const auto& [k, v] : outputs.entries()) checked.entries.push_back({value_str(k), value_to_json(v), {}});
  DictEntries in;
  in.reserve(args.size());
  for (const auto& [symbol, arg] : args) in.emplace_back(key_str(symbol), value_from_input(arg));
  PyValue inputs = PyValue::dict(std::move(in));
  double residual = std::numeric_limits<double>::quiet_NaN();
  PyResult r = body(inputs, outputs);
  Res<double> d = r ? value_to_f64(*r) : Res<double>(r.error());
  if (d) {
    residual = *d;
  } else {
    debug_line("check error: " + d.error().debug());
  }
  if (!(residual <= 1e-9)) debug_line("check failed: residual " + residual_text(residual));
  checked.residual = residual;
  return {std::move(checked)};
}

NativeOutcome dispatch_native(const std::string& key, const ArgMap& args) {
  size_t at = row_index().find(key);
  if (at == KeyIndex::npos) return {NativeOutcome::NoAnswer{}};
  return dispatch_row(native_rows()[at], args);
}

namespace {

// A text default ("degrees") lives here while the road reads it. Few rows have one, so
// nothing is made until one is kept.
class TextDefaults {
 public:
  TextDefaults() = default;
  TextDefaults(const TextDefaults&) = delete;
  TextDefaults& operator=(const TextDefaults&) = delete;
  ~TextDefaults() {
    for (size_t i = 0; i < n_; ++i) held()[i].~PyValue();
  }
  std::string_view keep(PyValue v) { return (new (&held()[n_++]) PyValue(std::move(v)))->text(); }

 private:
  PyValue* held() { return std::launder(reinterpret_cast<PyValue*>(storage_)); }
  alignas(PyValue) unsigned char storage_[RoadInputs::kMax * sizeof(PyValue)];
  size_t n_ = 0;
};

// Fills `in` for the row's road: read(i) puts the i-th input when it was given (1), says it
// was not (0) or declines (-1); the others take their defaults. The number of inputs given,
// or -1 when the road cannot take the request.
template <class Read>
long road_inputs(const NativeRow& row, RoadInputs& in, TextDefaults& text_defaults, Read&& read) {
  const size_t n = row.inputs.size();
  if (row.road == nullptr || n > RoadInputs::kMax) return -1;
  long given = 0;
  for (size_t i = 0; i < n; ++i) {
    in.integer[i] = false;
    in.none[i] = false;
    in.x[i] = std::numeric_limits<double>::quiet_NaN();
    // An input of another shape than the road expects reads as empty, and the road declines.
    in.text[i] = {};
    in.vector[i] = {};
    int r = read(i);
    if (r < 0) return -1;
    if (r > 0) {
      ++given;
      continue;
    }
    if (!row.inputs[i].make_default) return -1;
    // The defaults are constants: None, a float, an int or a text.
    PyValue d = row.inputs[i].make_default();
    if (d.is_none()) {
      in.none[i] = true;
    } else if (d.is(ValueKind::Float)) {
      in.x[i] = d.as_float();
    } else if (d.is(ValueKind::Int)) {
      in.x[i] = static_cast<double>(d.as_int());
      in.integer[i] = true;
    } else if (d.is(ValueKind::Str)) {
      in.text[i] = text_defaults.keep(std::move(d));
    } else {
      return -1;
    }
  }
  return given;
}

// Runs the road: its outputs appended to `entries` and its residual, or false (nothing
// appended) when it declines, its check fails or the work limit would stop the runtime road.
bool road_outputs(const NativeRow& row, const RoadInputs& in, ValueList& entries, double& residual) {
  FloatAnswer answer;
  if (!row.road(in, answer) || !(answer.residual <= 1e-9)) return false;
  WorkBudget& budget = work_budget();
  if (budget.steps > budget.limit || answer.steps > budget.limit - budget.steps) return false;
  for (size_t i = 0; i < answer.n; ++i)
    if (answer.out[i].kind == FloatAnswer::Kind::Float && !std::isfinite(answer.out[i].x)) return false;
  entries.reserve(entries.size() + answer.n);
  for (size_t i = 0; i < answer.n; ++i) {
    FloatAnswer::Out& o = answer.out[i];
    switch (o.kind) {
      case FloatAnswer::Kind::Json: entries.push_back({o.symbol, std::move(*o.json)}); break;
      case FloatAnswer::Kind::Int: entries.push_back({o.symbol, Json::number(static_cast<int64_t>(o.x))}); break;
      // As the runtime writes a float: no negative zero in an answer.
      case FloatAnswer::Kind::Float: entries.push_back({o.symbol, JsonNumber{o.x + 0.0}}); break;
    }
  }
  residual = answer.residual;
  budget.steps += answer.steps;
  return true;
}

}  // namespace

std::optional<NativeOutcome> take_float_road(const NativeRow& row, const ArgMap& args) {
  RoadInputs in;
  TextDefaults text_defaults;
  long given = road_inputs(row, in, text_defaults, [&](size_t i) {
    auto a = args.find(row.inputs[i].symbol);
    if (a == args.end()) return 0;
    const ArgValue& v = a->second;
    switch (v.type()) {
      case ArgValue::Type::Number: in.x[i] = v.as_number(); return 1;
      case ArgValue::Type::Integer: {
        // Beyond 2^53 an int has no double of its own value.
        int64_t k = v.as_integer();
        if (k > (int64_t{1} << 53) || k < -(int64_t{1} << 53)) return -1;
        in.x[i] = static_cast<double>(k);
        in.integer[i] = true;
        return 1;
      }
      case ArgValue::Type::Text: in.text[i] = v.as_text(); return 1;
      case ArgValue::Type::Vector: in.vector[i] = v.as_vector(); return 1;
      default: return -1;
    }
  });
  // An input the row does not take goes to the runtime road, which says what it does with it.
  if (given < 0 || static_cast<size_t>(given) != args.size()) return std::nullopt;
  NativeOutcome::Checked checked;
  if (!road_outputs(row, in, checked.entries, checked.residual)) return std::nullopt;
  return NativeOutcome{std::move(checked)};
}

bool take_plain_road(const Procedure& proc, const PlainInputs& inputs, ValueList& values,
                     double& residual) {
  // The record keeps its row's place; a record that names another row is not answered here.
  const std::vector<NativeRow>& rows = native_rows();
  if (proc.plain_road < 0 || static_cast<size_t>(proc.plain_road) >= rows.size()) return false;
  const NativeRow& row = rows[static_cast<size_t>(proc.plain_road)];
  if (std::strcmp(row.key, proc.key.c_str()) != 0) return false;
  RoadInputs in;
  TextDefaults text_defaults;
  // The row's names are C texts: compared without measuring them first.
  auto named = [](std::string_view s, const char* symbol) {
    size_t k = 0;
    while (k < s.size() && symbol[k] != '\0' && s[k] == symbol[k]) ++k;
    return k == s.size() && symbol[k] == '\0';
  };
  // Numbers are mostly given in the row's order: the one after the last found is tried first.
  size_t next = 0;
  long given = road_inputs(row, in, text_defaults, [&](size_t i) {
    const char* symbol = row.inputs[i].symbol;
    if (next < inputs.numbers.size() && named(inputs.numbers[next].first, symbol)) {
      in.x[i] = inputs.numbers[next++].second;
      return 1;
    }
    for (size_t k = 0; k < inputs.numbers.size(); ++k) {
      if (named(inputs.numbers[k].first, symbol)) {
        in.x[i] = inputs.numbers[k].second;
        next = k + 1;
        return 1;
      }
    }
    for (const auto& [s, choice] : inputs.choices) {
      if (named(s, symbol)) {
        in.text[i] = choice;
        return 1;
      }
    }
    return 0;
  });
  if (given < 0 || static_cast<size_t>(given) != inputs.numbers.size() + inputs.choices.size()) return false;
  return road_outputs(row, in, values, residual);
}

NativeOutcome dispatch_row(const NativeRow& row, const ArgMap& args) {
  if (auto fast = take_float_road(row, args)) return std::move(*fast);
  // The arguments in call order; a procedure takes a handful, kept on the stack.
  constexpr size_t kOnStack = 8;
  PyValue on_stack[kOnStack];
  ValueVec on_heap;
  const size_t n = row.inputs.size();
  PyValue* values = on_stack;
  if (n > kOnStack) {
    on_heap.resize(n);
    values = on_heap.data();
  }
  for (size_t i = 0; i < n; ++i) {
    const InputSlot& slot = row.inputs[i];
    auto a = args.find(slot.symbol);
    if (a != args.end()) {
      values[i] = value_from_input(a->second);
    } else if (slot.make_default) {
      values[i] = slot.make_default();
    } else {
      return {NativeOutcome::NoAnswer{}};
    }
  }
  // A procedure that fails outside the runtime's error values (out of memory, say)
  // is an internal failure of this answer, not of the program.
  try {
    PyResult result = row.proc(std::span<const PyValue>(values, n));
    return run_check(std::move(result), args, row.check);
  } catch (const std::exception& e) {
    debug_line(std::string("internal error: ") + e.what());
    return {NativeOutcome::NoAnswer{}};
  }
}

Pack build_native_table(std::string_view package) {
  Res<Pack> pack = load_pack(package);
  if (!pack) throw std::runtime_error("the bundled model data is valid: \"" + quoted(pack.error().message) + "\"");
  Pack table = std::move(pack).value();
  table.native = dispatch_native;
  table.native_plain = take_plain_road;
  table.closed_form_judge = judge_closed_form;
  // Only a row with a float road takes the plain road: the others would only decline it.
  for (Procedure& p : table.procedures) {
    size_t at = row_index().find(p.key);
    p.plain_road = at != KeyIndex::npos && native_rows()[at].road != nullptr ? static_cast<int>(at) : -1;
    p.judged = !p.native && judges_closed_form(p.key);
  }
  return table;
}

const Pack& native_table() {
  static std::once_flag flag;
  static Pack* table = nullptr;
  // call_once leaves the flag unset when the initialiser throws, so the next caller retries.
  std::call_once(flag, [] {
    table = new Pack(build_native_table(package_text()));
    keep_records_forever(*table);
  });
  return *table;
}

}  // namespace corvane
