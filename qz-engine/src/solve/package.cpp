// Reading the model package. Missing optional keys take defaults; the first
// structural fault ends the read with one plain error text.
#include "qz/solve/package.hpp"

#include <cmath>
#include <stdexcept>

#include "formula_slots.hpp"
#include "text.hpp"
#include "qz/solve/entry.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {

namespace {

// Every read failure is a value error carrying one message text.
PyError fail(std::string m) { return PyError::value(std::move(m)); }

const Json kEmptyObject = Json::object();
const Json kNull;

// A record that is not an object reads as an object without keys.
const Json& record(const Json& j) { return j.is_object() ? j : kEmptyObject; }

// A missing key or a value that is not a string gives the empty string.
std::string text_of(const Json& obj, std::string_view key) {
  const Json* j = obj.find(key);
  return j && j->is_string() ? j->text() : std::string();
}

// Elements that are not strings are skipped without error.
std::vector<std::string> texts_of(const Json& obj, std::string_view key) {
  std::vector<std::string> out;
  const Json* j = obj.find(key);
  if (!j || !j->is_array()) return out;
  for (const Json& e : j->items())
    if (e.is_string()) out.push_back(e.text());
  return out;
}

bool bool_of(const Json& obj, std::string_view key, bool fallback = false) {
  const Json* j = obj.find(key);
  return j && j->is_bool() ? j->as_bool() : fallback;
}

const Json& member(const Json& obj, std::string_view key) {
  const Json* j = obj.find(key);
  return j ? *j : kNull;
}

// Only plain digit text is accepted, so "-1", "1.0" and "1e3" give nothing; the 128-bit sum is
// checked after each digit, so "18446744073709551616" also gives nothing.
std::optional<uint64_t> length_of(const Json& obj, std::string_view key) {
  const Json* j = obj.find(key);
  if (!j || !j->is_number()) return std::nullopt;
  const std::string& s = j->text();
  if (s.empty()) return std::nullopt;
  unsigned __int128 v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > UINT64_MAX) return std::nullopt;
  }
  return static_cast<uint64_t>(v);
}

std::optional<InputBound> bound_of(const Json& obj, std::string_view key) {
  const Json* j = obj.find(key);
  if (!j || !j->is_number()) return std::nullopt;
  // Text that read_decimal_i64 reads as an integer keeps its exact decimal form; other numbers use
  // the double and its float_repr text.
  if (auto i = detail::read_decimal_i64(j->text())) return InputBound{static_cast<double>(*i), std::to_string(*i)};
  double v = j->as_double();
  // An infinite or NaN value gives no bound.
  if (!std::isfinite(v)) return std::nullopt;
  return InputBound{v, float_repr(v)};
}

// Unlike the optional lists, a missing or non-array key is an error, and the first element
// expr_from_json rejects ends the read.
Res<std::vector<ExprTree>> required_nodes(const Json& obj, std::string_view key) {
  const Json* j = obj.find(key);
  if (!j || !j->is_array()) return fail("expected a list");
  std::vector<ExprTree> out;
  for (const Json& e : j->items()) {
    QZ_TRY(ExprTree t, expr_from_json(e));
    out.push_back(std::move(t));
  }
  return out;
}

Res<QuantityKind> read_kind(const std::string& name, const Json& raw) {
  const Json& r = record(raw);
  QuantityKind k;
  k.name = name;
  // Dimension strings fill slots in order; non-strings use no slot, entries past kDimSlots are
  // ignored, and one that does not parse is an error.
  if (const Json* dim = r.find("dim"); dim && dim->is_array()) {
    size_t slot = 0;
    for (const Json& e : dim->items()) {
      if (slot == kDimSlots) break;
      if (!e.is_string()) continue;
      auto x = parse_rational_exponent(e.text());
      if (!x) return fail("bad dimension of " + name);
      k.dim[slot++] = *x;
    }
  }
  k.unit = text_of(r, "unit");
  k.difference = bool_of(r, "difference");
  return k;
}

// A numeric default that is not finite becomes 0.0; a string default is trimmed and must be a
// float literal; any other type is an error naming the relation.
Res<double> default_value(const Json& def, const std::string& relation_key) {
  const Json* v = def.find("value");
  if (v && v->is_number()) {
    double x = v->as_double();
    return std::isfinite(x) ? x : 0.0;
  }
  if (v && v->is_string()) {
    std::string_view s = trim_white_space(v->text());
    if (s.empty()) return fail("cannot parse float from empty string");
    auto x = read_float_literal(s);
    if (!x) return fail("invalid float literal");
    return *x;
  }
  return fail(relation_key + ": bad default");
}

Res<RelationSymbol> read_symbol(const std::string& name, const Json& raw, const std::string& relation_key) {
  const Json& r = record(raw);
  RelationSymbol s;
  s.name = name;
  if (const Json* def = r.find("default"); def && def->is_object()) {
    SymbolDefault d;
    QZ_TRY(d.value, default_value(*def, relation_key));
    d.unit = text_of(*def, "unit");
    if (const Json* a = def->find("assumption"); a && a->is_string()) d.assumption = a->text();
    d.unless = texts_of(*def, "unless");
    s.default_value = std::move(d);
  }
  s.role = text_of(r, "role");
  // A missing role reads as "plain" and a missing sign as "any".
  if (s.role.empty()) s.role = "plain";
  s.sign = text_of(r, "sign");
  if (s.sign.empty()) s.sign = "any";
  s.kind = text_of(r, "kind");
  s.desc = text_of(r, "desc");
  return s;
}

Res<RelationForm> read_form(const Json& raw) {
  const Json& r = record(raw);
  RelationForm f;
  if (const Json* alt = r.find("alt"); alt && alt->is_object()) {
    QZ_TRY(ExprTree t, expr_from_json(*alt));
    f.alt = std::move(t);
  }
  if (const Json* vs = r.find("variants"); vs && vs->is_array()) {
    for (const Json& e : vs->items()) {
      QZ_TRY(ExprTree t, expr_from_json(e));
      f.variants.push_back(std::move(t));
    }
  }
  // A missing form is passed on as null for expr_from_json to judge; terms and bounded_terms must
  // both be lists.
  QZ_TRY(f.form, expr_from_json(member(r, "form")));
  QZ_TRY(f.terms, required_nodes(r, "terms"));
  QZ_TRY(f.bounded_terms, required_nodes(r, "bounded_terms"));
  return f;
}

Res<Relation> read_relation(const Json& raw) {
  const Json& r = record(raw);
  Relation rel;
  std::string key = text_of(r, "key");
  const Json* symbols = r.find("symbols");
  if (!symbols || !symbols->is_object()) return fail("no symbols");
  // Symbols are read in the order list's order, and each name there must have a record; records
  // the order does not name are not read.
  for (const std::string& name : texts_of(r, "order")) {
    const Json* s = symbols->find(name);
    if (!s) return fail(key + ": the order names " + name + ", which has no symbol record");
    QZ_TRY(RelationSymbol sym, read_symbol(name, *s, key));
    rel.symbols.push_back(std::move(sym));
  }
  const Json* forms = r.find("forms");
  if (!forms || !forms->is_object()) return fail("no forms");
  for (const auto& [name, list] : forms->members()) {
    // Every entry of forms must be a list of form records.
    if (!list.is_array()) return fail("bad forms");
    std::vector<RelationForm> fs;
    for (const Json& e : list.items()) {
      QZ_TRY(RelationForm f, read_form(e));
      fs.push_back(std::move(f));
    }
    rel.forms[name] = std::move(fs);
  }
  // The key is moved only here, after the error messages above have used it.
  rel.key = std::move(key);
  rel.name = text_of(r, "name");
  rel.equation = text_of(r, "equation");
  rel.lhs = text_of(r, "lhs");
  rel.assumptions = texts_of(r, "assumptions");
  rel.requires_ = texts_of(r, "requires");
  rel.excludes = texts_of(r, "excludes");
  rel.dimensions_consistent = bool_of(r, "dimensions_consistent");
  QZ_TRY(rel.residual_terms, required_nodes(r, "residual_terms"));
  QZ_TRY(rel.residual_bounded, required_nodes(r, "residual_bounded"));
  rel.family = text_of(r, "family");
  rel.examples = texts_of(r, "examples");
  return rel;
}

InputSpec read_input(const Json& raw) {
  const Json& r = record(raw);
  InputSpec in;
  in.symbol = text_of(r, "symbol");
  in.kind = text_of(r, "kind");
  in.meaning = text_of(r, "meaning");
  // An input is required unless its record says otherwise.
  in.required = bool_of(r, "required", true);
  in.type = text_of(r, "type");
  in.choices = texts_of(r, "choices");
  in.min = bound_of(r, "min");
  in.max = bound_of(r, "max");
  in.min_length = length_of(r, "min_length");
  in.max_length = length_of(r, "max_length");
  return in;
}

// A missing or non-array key gives an empty list; each element goes through record, so one that is
// not an object reads as having no keys.
template <class T, class F>
Res<std::vector<T>> records_of(const Json& obj, std::string_view key, F read) {
  std::vector<T> out;
  const Json* j = obj.find(key);
  if (!j || !j->is_array()) return out;
  for (const Json& e : j->items()) {
    QZ_TRY(T t, read(record(e)));
    out.push_back(std::move(t));
  }
  return out;
}

Res<Procedure> read_procedure(const Json& raw) {
  const Json& r = record(raw);
  Procedure p;
  p.key = text_of(r, "key");
  p.name = text_of(r, "name");
  p.method = text_of(r, "method");
  p.primary = text_of(r, "primary");
  QZ_TRY(p.inputs, (records_of<InputSpec>(r, "inputs", [](const Json& e) -> Res<InputSpec> { return read_input(e); })));
  QZ_TRY(p.outputs, (records_of<OutputSpec>(r, "outputs", [](const Json& e) -> Res<OutputSpec> {
           OutputSpec o;
           // A null or missing expr leaves the output without a formula.
           if (const Json* x = e.find("expr"); x && !x->is_null()) {
             QZ_TRY(ExprTree t, expr_from_json(*x));
             o.expr = std::move(t);
           }
           o.symbol = text_of(e, "symbol");
           o.kind = text_of(e, "kind");
           o.meaning = text_of(e, "meaning");
           return o;
         })));
  QZ_TRY(p.conditions, (records_of<Condition>(r, "conditions", [](const Json& e) -> Res<Condition> {
           Condition c;
           c.text = text_of(e, "text");
           QZ_TRY(c.diff, expr_from_json(member(e, "diff")));
           c.op = text_of(e, "op");
           return c;
         })));
  QZ_TRY(p.equations, (records_of<Equation>(r, "equations", [](const Json& e) -> Res<Equation> {
           Equation q;
           QZ_TRY(q.lhs, expr_from_json(member(e, "lhs")));
           QZ_TRY(q.rhs, expr_from_json(member(e, "rhs")));
           return q;
         })));
  p.assumptions = texts_of(r, "assumptions");
  p.structured_example = text_of(r, "structured_example");
  p.native = bool_of(r, "native");
  p.topic = text_of(r, "topic");
  p.keywords = texts_of(r, "keywords");
  p.templates = texts_of(r, "templates");
  p.questions = texts_of(r, "questions");
  // Run last, once inputs and outputs are read, since every place depends on both lists.
  bind_formula_slots(p);
  return p;
}

}  // namespace

// Throws out_of_range naming the symbol when there is no such input.
const ArgValue& ArgMap::at(std::string_view symbol) const {
  auto it = find(symbol);
  if (it == end()) throw std::out_of_range("ArgMap::at: no input " + std::string(symbol));
  return it->second;
}

Res<Pack> load_pack(std::string_view text) {
  auto parsed = json_parse(text);
  // A JSON syntax error becomes the load error with its line and column text.
  if (auto* err = std::get_if<JsonError>(&parsed)) return fail(err->message);
  const Json& root = std::get<Json>(parsed);
  Pack pack;
  const Json* kinds = root.is_object() ? root.find("kinds") : nullptr;
  // kinds and relations are required; procedures, labels and the rest may be absent.
  if (!kinds || !kinds->is_object()) return fail("no kinds");
  for (const auto& [name, raw] : kinds->members()) {
    QZ_TRY(QuantityKind k, read_kind(name, raw));
    pack.kinds[name] = std::move(k);
  }
  const Json* relations = root.find("relations");
  if (!relations || !relations->is_array()) return fail("no relations");
  for (const Json& e : relations->items()) {
    QZ_TRY(Relation rel, read_relation(e));
    pack.relations.push_back(std::move(rel));
  }
  QZ_TRY(pack.procedures, (records_of<Procedure>(root, "procedures", read_procedure)));
  if (const Json* labels = root.find("labels"); labels && labels->is_object()) {
    for (const auto& [name, v] : labels->members()) {
      // A label must be a two-element list, otherwise it is skipped; parts that are not strings
      // become empty text.
      if (!v.is_array() || v.items().size() != 2) continue;
      auto label_text = [](const Json& j) { return j.is_string() ? j.text() : std::string(); };
      pack.labels[name] = {label_text(v.items()[0]), label_text(v.items()[1])};
    }
  }
  pack.model = text_of(root, "model");
  pack.distribution = text_of(root, "distribution");
  pack.version = text_of(root, "version");
  pack.terms = member(root, "terms");
  if (const Json* forms = root.find("forms"); forms && forms->is_array()) pack.forms = forms->items();
  // The key index maps each procedure key to its position and is built only after the list is
  // final.
  for (size_t i = 0; i < pack.procedures.size(); ++i) pack.procedure_at.add(pack.procedures[i].key, i);
  for (Procedure& p : pack.procedures)
    for (OutputSpec& o : p.outputs) o.unit = kind_unit(pack, o.kind);
  return pack;
}

void keep_records_forever(const Pack& pack) {
  for (const Procedure& p : pack.procedures) {
    p.name.keep_forever();
    p.method.keep_forever();
    p.assumptions.keep_forever();
    for (const OutputSpec& o : p.outputs) o.meaning.keep_forever();
  }
}

// The index is used only when its size matches the list, and a hit is kept only when the key at
// that position matches; otherwise a scan by find_capability decides.
const Procedure* find_procedure(const Pack& pack, std::string_view key) {
  // A pack put together by hand has no index; one grown after loading has outgrown it.
  if (pack.procedure_at.size() != pack.procedures.size()) return find_capability(pack.procedures, key);
  size_t at = pack.procedure_at.find(key);
  if (at == KeyIndex::npos) return nullptr;
  if (at < pack.procedures.size() && same_text(pack.procedures[at].key, key)) return &pack.procedures[at];
  return find_capability(pack.procedures, key);
}

}  // namespace qz
