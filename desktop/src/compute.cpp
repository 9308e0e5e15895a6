/*
 * Builds the input form for a capability from a pack, then runs a filled form through the solver
 * and shapes the result for display. `capability_form` makes one field per relation symbol or
 * procedure input and fills in example values from the model data. `compute_capability` turns the
 * non-blank fields into solver inputs and writes the request text. It records the step count and
 * time, and stores a solved outcome in the engine's answer cache slot when one exists. It then
 * maps the answer's rows through `display_row` and fills an explanation template with the same
 * inputs and rows.
 */
#include "compute.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "qz/solve/entry.hpp"
#include "qz/figures/explain.hpp"
#include "qz/figures/entry.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"

namespace velqor {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is folded to lower case, so `lower` must already be lower case: "TRUE" matches
// "true", but "true" never matches "TRUE".
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != lower[i]) return false;
  return true;
}

// The position of a built-in model with this id, if any.
std::optional<size_t> builtin_position(std::string_view id) {
  // A linear scan that gives the first match when ids repeat.
  for (size_t i = 0; i < BUILTIN_MODELS.size(); ++i)
    if (BUILTIN_MODELS[i].id == id) return i;
  return std::nullopt;
}

}  // namespace

// Typed text becomes a JSON value for explanation templates. Only type "boolean" turns "True" or
// "FALSE" into a boolean; under any other type they stay strings. Text that reads as no number
// also stays a string.
qz::Json explanation_value(std::string_view text, std::string_view type) {
  if (type == "boolean") {
    if (equals_ascii_lower(text, "true")) return qz::Json::boolean(true);
    if (equals_ascii_lower(text, "false")) return qz::Json::boolean(false);
  }
  bool negative = !text.empty() && text[0] == '-';
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  // A lone sign such as "-" or "+" is kept as the string it is.
  if (body.empty()) return qz::Json::string(std::string(text));

  bool all_digits = true;
  for (char c : body) all_digits = all_digits && is_digit(c);
  if (all_digits) {
    // Leading zeros go, but the integer keeps its digits as text: "-007" gives "-7", "000" gives
    // "0", and "-0" gives "-0".
    size_t first = body.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? "0" : std::string(body.substr(first));
    return qz::Json::number_text(negative ? "-" + digits : digits);
  }

  // The body must start with a digit or '.', so "e5" stays a string. The full text, sign included,
  // goes to the float reader, and an overflow such as "1e999" stays a string too.
  bool decimal_chars = is_digit(body[0]) || body[0] == '.';
  for (char c : body)
    decimal_chars = decimal_chars && (is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E');
  if (decimal_chars) {
    std::optional<double> x = qz::read_float_literal(text);
    if (x && std::isfinite(*x)) return qz::Json::number(*x);
  }
  return qz::Json::string(std::string(text));
}

namespace {

// Gives {"value": …, "unit": …} with the members in that order.
qz::Json unit_value(qz::Json value, std::string unit) {
  qz::Json entry = qz::Json::object();
  entry.members().reserve(2);
  entry.members().emplace_back("value", std::move(value));
  entry.members().emplace_back("unit", qz::Json::string(std::move(unit)));
  return entry;
}

struct RawRow {
  std::string symbol;
  qz::Json value;
  std::string unit;
};

// The rows of an answer as its answer object gives them: its "values", else its one "value"
// (written only when finite) under its target's symbol.
std::vector<RawRow> raw_rows(const qz::Outcome& answer, const CapabilityForm& form) {
  std::vector<RawRow> rows;
  if (!answer.values.empty()) {
    for (const qz::ValueEntry& e : answer.values) rows.push_back({e.symbol, e.value, e.unit});
    return rows;
  }
  if (!answer.value || !std::isfinite(*answer.value)) return rows;
  RawRow row;
  // The symbol comes from the answer's target, then the form's target, then the literal "value".
  row.symbol = answer.target ? *answer.target : form.target ? *form.target : "value";
  row.value = qz::Json::number(*answer.value);
  row.unit = answer.unit.value_or("");
  rows.push_back(std::move(row));
  return rows;
}

AnswerRow display_row(const RawRow& raw, const CapabilityForm& form, const CapData* cap) {
  AnswerRow row;
  row.symbol = raw.symbol;
  bool labelled = false;
  // The form's own field meaning takes precedence, and the capability's output meaning is used
  // only when no field has this symbol.
  for (const FormField& f : form.fields)
    if (f.symbol == raw.symbol) {
      row.label = f.meaning;
      labelled = true;
      break;
    }
  if (!labelled && cap)
    for (const Output& o : cap->outputs)
      if (o.symbol == raw.symbol) {
        row.label = o.meaning;
        break;
      }

  const qz::Json& v = raw.value;
  if (v.is_null())
    row.text = "none";
  else if (v.is_bool())
    row.text = v.as_bool() ? "true" : "false";
  else if (std::optional<std::string> shown = qz::explain_value_text(v))
    row.text = std::move(*shown);
  else
    row.text = v.dump();

  // Numbers and strings keep their own text as the exact value, while other values are dumped as
  // JSON.
  row.exact = v.is_number() || v.is_string() ? v.text() : v.dump();
  // Unit "1" marks a dimensionless value and shows as no unit.
  row.unit = raw.unit == "1" ? std::string() : raw.unit;
  return row;
}

std::optional<std::string> explanation(const Explain& texts, qz::Json inputs, std::vector<RawRow> rows) {
  qz::Json outputs = qz::Json::object();
  for (RawRow& r : rows) outputs.set(r.symbol, unit_value(std::move(r.value), std::move(r.unit)));
  qz::Json context = qz::Json::object();
  context.members().emplace_back("inputs", std::move(inputs));
  context.members().emplace_back("outputs", std::move(outputs));
  // The standard text is tried before the short one. Absent or empty texts are skipped, and the
  // first that fills is returned.
  for (const std::optional<std::string>* text : {&texts.standard, &texts.short_}) {
    if (!*text || (*text)->empty()) continue;
    if (std::optional<std::string> filled = qz::fill_explanation(**text, context)) return filled;
  }
  return std::nullopt;
}

}  // namespace

// An unknown kind gives an empty unit.
std::string lookup_kind_unit(const qz::Pack& pack, std::string_view kind) {
  auto it = pack.kinds.find(std::string(kind));
  return it == pack.kinds.end() ? std::string() : it->second.unit;
}

// Uses the first built-in model's pack and the data at position 0.
std::optional<CapabilityForm> capability_form(std::string_view key) {
  const BuiltinModel& model = BUILTIN_MODELS[0];
  const qz::Pack& pack = model.table();
  return capability_form(pack, &model_data(0), key);
}

std::optional<CapabilityForm> capability_form(const qz::Pack& pack, const ModelData* data, std::string_view key) {
  const CapData* cap = nullptr;
  if (data) {
    auto found = data->caps.find(std::string(key));
    if (found != data->caps.end()) cap = &found->second;
  }

  CapabilityForm form;
  form.key = std::string(key);
  form.model_id = BUILTIN_MODELS[0].id;

  // Fields start blank in their own unit unless the capability has an example for the symbol. An
  // example with no unit keeps the field's unit. The filled value and unit are also stored as the
  // example pair.
  auto fill_example = [&](FormField& f) {
    f.value.clear();
    f.value_unit = f.unit;
    if (cap) {
      auto ex = cap->example.find(f.symbol);
      if (ex != cap->example.end()) {
        f.value = ex->second.value;
        if (!ex->second.unit.empty()) f.value_unit = ex->second.unit;
      }
    }
    f.example_value = f.value;
    f.example_unit = f.value_unit;
  };

  // A relation makes every symbol a required numeric field unless it has a default. A symbol with
  // no description takes its kind as its meaning, with underscores turned to blanks, so
  // "heat_flux" becomes "heat flux".
  if (const qz::Relation* rel = qz::find_capability(pack.relations, key)) {
    for (const qz::RelationSymbol& s : rel->symbols) {
      FormField f;
      f.symbol = s.name;
      f.unit = lookup_kind_unit(pack, s.kind);
      f.meaning = s.desc;
      if (f.meaning.empty()) {
        f.meaning = s.kind;
        for (char& c : f.meaning)
          if (c == '_') c = ' ';
      }
      f.type = "number";
      f.required = !s.default_value.has_value();
      fill_example(f);
      form.fields.push_back(std::move(f));
    }
    bool named = false;
    if (cap && cap->target)
      for (const qz::RelationSymbol& s : rel->symbols) named = named || s.name == *cap->target;
    // The capability's target counts only when it names one of the relation's symbols; otherwise
    // the relation's left-hand side is solved for.
    form.target = named ? *cap->target : rel->lhs;
    form.default_target = form.target;
    form.is_formula = true;
    return form;
  }

  // A procedure sets no target, and an input with an empty type is a "number".
  const qz::Procedure* proc = qz::find_capability(pack.procedures, key);
  if (!proc) return std::nullopt;
  for (const qz::InputSpec& in : proc->inputs) {
    FormField f;
    f.symbol = in.symbol;
    f.meaning = in.meaning;
    f.unit = lookup_kind_unit(pack, in.kind);
    f.type = in.type.empty() ? "number" : in.type;
    f.choices = in.choices;
    f.required = in.required;
    fill_example(f);
    form.fields.push_back(std::move(f));
  }
  return form;
}

// A model that is not a built-in has no model data, so its rows get no capability labels and no
// explanation.
ComputedAnswer compute_capability(const BuiltinModel& model, const CapabilityForm& form) {
  const qz::Pack& pack = model.table();
  std::optional<size_t> position = builtin_position(model.id);
  return compute_capability(pack, position ? &model_data(*position) : nullptr, form);
}

ComputedAnswer compute_capability(const qz::Pack& pack, const ModelData* data, const CapabilityForm& form) {
  qz::InputPairs inputs;
  qz::Json request_inputs = qz::Json::object();
  qz::Json explain_inputs = qz::Json::object();
  for (const FormField& f : form.fields) {
    // The field being solved for is never sent as an input, even when it holds text.
    if (form.target && f.symbol == *form.target) continue;
    std::string_view value = qz::trim_white_space(f.value);
    if (value.empty()) continue;
    std::string_view unit = qz::trim_white_space(f.value_unit);
    // A unit is attached only when the field has a real unit and one was typed: value "3" with
    // unit "m" is sent as "3 m". A dimensionless field ("1") is sent bare.
    bool with_unit = !f.unit.empty() && f.unit != "1" && !unit.empty();
    if (!with_unit) unit = {};
    std::string sent(value);
    if (with_unit) (sent += ' ') += unit;
    // A symbol given twice keeps its first place and its last text, as the request object does.
    auto same = std::find_if(inputs.begin(), inputs.end(), [&](const auto& p) { return p.first == f.symbol; });
    if (same != inputs.end())
      same->second = qz::InputValue::text(sent);
    else
      inputs.emplace_back(f.symbol, qz::InputValue::text(sent));
    request_inputs.set(f.symbol, qz::Json::string(std::move(sent)));
    // The explanation sees the typed value itself, read by type, with the unit separate.
    explain_inputs.set(f.symbol, unit_value(explanation_value(value, f.type), std::string(unit)));
  }
  // The request text and its cache key share the texts of the three values.
  const std::string key_text = qz::Json::string(form.key).dump();
  const std::string inputs_text = request_inputs.dump();
  const std::string target_text = form.target ? qz::Json::string(*form.target).dump() : "null";
  ComputedAnswer out;
  // For example {"key":"k","inputs":{"x":"3 m"},"target":null}, where "null" stands for a form
  // with no target.
  out.request = "{\"key\":" + key_text + ",\"inputs\":" + inputs_text + ",\"target\":" + target_text + "}";

  // The engine takes the inputs as the request text gives them: the text is our own compact
  // writing of these values, so reading it back could only give the same. Likewise the answer
  // is read from the outcome itself rather than from its JSON text.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  qz::Outcome solved_here;
  // Steps are counted as the change in the engine's global counter across this one solve.
  const uint64_t before = qz::work_steps();
  qz::solve(solved_here, pack, form.key, inputs, form.target);
  const uint64_t steps = qz::work_steps() - before;
  const qz::Outcome* answer = &solved_here;
  // With a cache slot, a solved outcome moves into the slot and the answer is read from there, so
  // `solved_here` must not be used afterwards. Any other outcome clears the slot.
  if (std::optional<qz::CachedAnswer>* slot = qz::answer_cache_slot()) {
    if (solved_here.outcome == "SOLVED") {
      // The cache key is a JSON array of the same three texts as the request.
      std::string cache_key = "[" + key_text + "," + inputs_text + "," + target_text + "]";
      *slot = qz::CachedAnswer{std::move(solved_here), std::move(cache_key), steps};
      answer = &(*slot)->outcome;
    } else {
      slot->reset();
    }
  }
  const Clock::duration elapsed = Clock::now() - start;
  out.ms = elapsed.count() > 0 ? std::chrono::duration<double, std::milli>(elapsed).count() : 0.0;

  out.outcome = answer->outcome;
  out.solved = out.outcome == "SOLVED";
  out.message = answer->message;

  const CapData* cap = nullptr;
  if (data) {
    auto it = data->caps.find(form.key);
    if (it != data->caps.end()) cap = &it->second;
  }
  // An unsolved answer carries only the request, time, outcome and message.
  if (!out.solved) return out;

  std::vector<RawRow> rows = raw_rows(*answer, form);
  for (const RawRow& r : rows) out.rows.push_back(display_row(r, form, cap));

  const std::string& name = answer->name;
  const std::string& equation = answer->equation;
  // The note is "name: equation", or just the name when the equation is empty or the same as the
  // name.
  out.note = !equation.empty() && equation != name ? name + ": " + equation : name;
  out.assumptions = answer->assumptions;

  if (data) {
    auto it = data->explain.find(form.key);
    if (it != data->explain.end())
      out.explanation = explanation(it->second, std::move(explain_inputs), std::move(rows));
  }
  return out;
}

}  // namespace velqor
