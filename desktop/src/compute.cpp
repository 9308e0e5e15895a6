#include "compute.hpp"

#include <chrono>
#include <cmath>
#include <utility>

#include "qz/engine.hpp"
#include "qz/explain.hpp"
#include "qz/figures.hpp"
#include "qz/num.hpp"
#include "qz/py.hpp"

namespace velqor {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (ascii_lower(text[i]) != lower[i]) return false;
  return true;
}

// The position of a built-in model with this id, if any.
std::optional<size_t> builtin_position(std::string_view id) {
  for (size_t i = 0; i < BUILTIN_MODELS.size(); ++i)
    if (BUILTIN_MODELS[i].id == id) return i;
  return std::nullopt;
}

}  // namespace

qz::Json explanation_value(std::string_view text, std::string_view type) {
  if (type == "boolean") {
    if (equals_ascii_lower(text, "true")) return qz::Json::boolean(true);
    if (equals_ascii_lower(text, "false")) return qz::Json::boolean(false);
  }
  bool negative = !text.empty() && text[0] == '-';
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  if (body.empty()) return qz::Json::string(std::string(text));

  bool all_digits = true;
  for (char c : body) all_digits = all_digits && is_digit(c);
  if (all_digits) {
    size_t first = body.find_first_not_of('0');
    std::string digits = first == std::string_view::npos ? "0" : std::string(body.substr(first));
    return qz::Json::number_text(negative ? "-" + digits : digits);
  }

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

qz::Json unit_value(qz::Json value, std::string unit) {
  return qz::Json::object({{"value", std::move(value)}, {"unit", qz::Json::string(std::move(unit))}});
}

const qz::Json* member(const qz::Json& object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

std::string text_member(const qz::Json& object, std::string_view key) {
  const qz::Json* j = member(object, key);
  return j && j->is_string() ? j->text() : std::string();
}

qz::InputPairs engine_inputs(const qz::Json& request) {
  qz::InputPairs out;
  const qz::Json* inputs = member(request, "inputs");
  if (!inputs) return out;
  if (inputs->is_object()) {
    for (const auto& [name, value] : inputs->members()) out.emplace_back(name, qz::json_to_input(value));
  } else if (inputs->is_array()) {
    for (const qz::Json& e : inputs->items()) {
      std::string name;
      qz::Json value;
      if (e.is_array() && !e.items().empty() && e.items()[0].is_string()) name = e.items()[0].text();
      if (e.is_array() && e.items().size() > 1) value = e.items()[1];
      out.emplace_back(std::move(name), qz::json_to_input(value));
    }
  }
  return out;
}

struct RawRow {
  std::string symbol;
  qz::Json value;
  std::string unit;
};

std::vector<RawRow> raw_rows(const qz::Json& answer, const CapabilityForm& form) {
  std::vector<RawRow> rows;
  const qz::Json* values = member(answer, "values");
  if (values && values->is_array() && !values->items().empty()) {
    for (const qz::Json& e : values->items()) {
      RawRow row;
      const qz::Json::Array* items = e.is_array() ? &e.items() : nullptr;
      if (items && !items->empty() && (*items)[0].is_string()) row.symbol = (*items)[0].text();
      if (items && items->size() > 1) row.value = (*items)[1];
      if (items && items->size() > 2 && (*items)[2].is_string()) row.unit = (*items)[2].text();
      rows.push_back(std::move(row));
    }
    return rows;
  }
  const qz::Json* value = member(answer, "value");
  if (!value || value->is_null()) return rows;
  RawRow row;
  const qz::Json* target = member(answer, "target");
  if (target && target->is_string())
    row.symbol = target->text();
  else if (form.target)
    row.symbol = *form.target;
  else
    row.symbol = "value";
  row.value = *value;
  row.unit = text_member(answer, "unit");
  rows.push_back(std::move(row));
  return rows;
}

AnswerRow display_row(const RawRow& raw, const CapabilityForm& form, const CapData* cap) {
  AnswerRow row;
  row.symbol = raw.symbol;
  bool labelled = false;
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

  row.exact = v.is_number() || v.is_string() ? v.text() : v.dump();
  row.unit = raw.unit == "1" ? std::string() : raw.unit;
  return row;
}

std::optional<std::string> explanation(const Explain& texts, qz::Json inputs, const std::vector<RawRow>& rows) {
  qz::Json outputs = qz::Json::object();
  for (const RawRow& r : rows) outputs.set(r.symbol, unit_value(r.value, r.unit));
  qz::Json context = qz::Json::object({{"inputs", std::move(inputs)}, {"outputs", std::move(outputs)}});
  for (const std::optional<std::string>* text : {&texts.standard, &texts.short_}) {
    if (!*text || (*text)->empty()) continue;
    if (std::optional<std::string> filled = qz::fill_explanation(**text, context)) return filled;
  }
  return std::nullopt;
}

}  // namespace

std::string lookup_kind_unit(const qz::Pack& pack, std::string_view kind) {
  auto it = pack.kinds.find(std::string(kind));
  return it == pack.kinds.end() ? std::string() : it->second.unit;
}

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
    form.target = named ? *cap->target : rel->lhs;
    form.default_target = form.target;
    form.is_formula = true;
    return form;
  }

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

ComputedAnswer compute_capability(const BuiltinModel& model, const CapabilityForm& form) {
  const qz::Pack& pack = model.table();
  std::optional<size_t> position = builtin_position(model.id);
  return compute_capability(pack, position ? &model_data(*position) : nullptr, form);
}

ComputedAnswer compute_capability(const qz::Pack& pack, const ModelData* data, const CapabilityForm& form) {

  qz::Json request_inputs = qz::Json::object();
  qz::Json explain_inputs = qz::Json::object();
  for (const FormField& f : form.fields) {
    if (form.target && f.symbol == *form.target) continue;
    std::string_view value = qz::trim_white_space(f.value);
    if (value.empty()) continue;
    std::string_view unit = qz::trim_white_space(f.value_unit);
    bool with_unit = !f.unit.empty() && f.unit != "1" && !unit.empty();
    if (!with_unit) unit = {};
    std::string sent(value);
    if (with_unit) (sent += ' ') += unit;
    request_inputs.set(f.symbol, qz::Json::string(std::move(sent)));
    explain_inputs.set(f.symbol, unit_value(explanation_value(value, f.type), std::string(unit)));
  }
  qz::Json request_object = qz::Json::object({
      {"key", qz::Json::string(form.key)},
      {"inputs", std::move(request_inputs)},
      {"target", form.target ? qz::Json::string(*form.target) : qz::Json::null()},
  });

  ComputedAnswer out;
  out.request = request_object.dump();

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::string answer_text;
  auto read = qz::json_parse(out.request);
  if (const qz::JsonError* e = std::get_if<qz::JsonError>(&read)) {
    answer_text = qz::outcome_to_text(qz::make_outcome("UNRECOGNIZED_FORMAT", "not a JSON request: " + e->message));
  } else {
    const qz::Json& request = std::get<qz::Json>(read);
    qz::InputPairs inputs = engine_inputs(request);
    std::string key = text_member(request, "key");
    const qz::Json* target_json = member(request, "target");
    std::optional<std::string> target;
    if (target_json && target_json->is_string()) target = target_json->text();

    qz::Outcome outcome;
    const uint64_t before = qz::work_steps();
    qz::solve(outcome, pack, key, inputs, target);
    const uint64_t steps = qz::work_steps() - before;

    if (std::optional<qz::CachedAnswer>* slot = qz::answer_cache_slot()) {
      if (outcome.outcome == "SOLVED")
        *slot = qz::CachedAnswer{outcome, qz::request_cache_key(request), steps};
      else
        slot->reset();
    }
    answer_text = qz::outcome_to_text(outcome);
  }
  const Clock::duration elapsed = Clock::now() - start;
  out.ms = elapsed.count() > 0 ? std::chrono::duration<double, std::milli>(elapsed).count() : 0.0;

  auto back = qz::json_parse(answer_text);
  const qz::Json answer = std::holds_alternative<qz::Json>(back) ? std::get<qz::Json>(back) : qz::Json();
  const qz::Json* code = member(answer, "outcome");
  out.outcome = code && code->is_string() ? code->text() : "INTERNAL_ERROR";
  out.solved = out.outcome == "SOLVED";
  out.message = text_member(answer, "message");

  const CapData* cap = nullptr;
  if (data) {
    auto it = data->caps.find(form.key);
    if (it != data->caps.end()) cap = &it->second;
  }
  if (!out.solved) return out;

  std::vector<RawRow> rows = raw_rows(answer, form);
  for (const RawRow& r : rows) out.rows.push_back(display_row(r, form, cap));

  std::string name = text_member(answer, "name");
  std::string equation = text_member(answer, "equation");
  out.note = !equation.empty() && equation != name ? name + ": " + equation : name;

  if (const qz::Json* a = member(answer, "assumptions"); a && a->is_array())
    for (const qz::Json& e : a->items())
      if (e.is_string()) out.assumptions.push_back(e.text());

  if (data) {
    auto it = data->explain.find(form.key);
    if (it != data->explain.end()) out.explanation = explanation(it->second, std::move(explain_inputs), rows);
  }
  return out;
}

}  // namespace velqor
