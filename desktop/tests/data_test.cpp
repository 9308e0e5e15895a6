/*
 * Checks the embedded model data against the qz package it describes, and the readers that parse
 * that data. read_index turns catalogue text into IndexModel entries. load_index keeps only the
 * built-in models and stops the program when the text cannot be read. read_model_data returns a
 * ModelData or a DataError carrying line and column, while load_model gives an all-empty ModelData
 * on any failure. model_data(i) hands out one shared instance per built-in position; the tests
 * compare it field by field with package() procedures and forms, and run its questions and
 * examples through ask_question and solve.
 */
#include "data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "math.hpp"
#include "qz/question/ask.hpp"
#include "qz/solve/entry.hpp"

namespace velqor {
namespace {

// Every cross-check reads this one native table: its procedures, inputs, outputs, forms,
// distribution and version.
const qz::Pack& package() { return corvane::native_table(); }

// std::get throws std::bad_variant_access when json_parse yields its other alternative, so an
// unreadable embedded text makes the calling test fail with an exception instead of returning a
// value.
qz::Json parse(std::string_view text) { return std::get<qz::Json>(qz::json_parse(text)); }

// Levels of nested arrays and objects, the outermost counting as one.
size_t nesting(const qz::Json& j) {
  // Scalars count zero, so [] gives 1, [[1]] gives 2 and {"a":[1,[2]]} gives 3; an empty array or
  // object still counts its own level.
  size_t inner = 0;
  if (j.is_array())
    for (const qz::Json& x : j.items()) inner = std::max(inner, nesting(x));
  else if (j.is_object())
    for (const auto& [k, x] : j.members()) inner = std::max(inner, nesting(x));
  else
    return 0;
  return inner + 1;
}

// The two halves of a well-formed placeholder, split at its first colon.
struct Placeholder {
  std::string kind;
  std::string name;
};

// Every "{" of a template, read as a placeholder "{kind:NAME}"; none where one is malformed.
std::vector<std::optional<Placeholder>> placeholders(const std::string& t) {
  std::vector<std::optional<Placeholder>> out;
  // The search restarts just after each "{" rather than after its "}", so every brace gets an
  // entry, including a brace that lies inside another one's span.
  for (size_t open = t.find('{'); open != std::string::npos; open = t.find('{', open + 1)) {
    size_t colon = t.find(':', open + 1);
    // With no colon there is no close either, so a brace without a colon becomes nullopt; the
    // colon search is not bounded by the next "}", so in "{a} {in:x}" the first brace reads kind
    // "a} {in" and is rejected, while the second brace gives {in, x}.
    size_t close = colon == std::string::npos ? colon : t.find('}', colon + 1);
    if (close == std::string::npos) {
      out.push_back(std::nullopt);
      continue;
    }
    std::string kind = t.substr(open + 1, colon - open - 1);
    std::string name = t.substr(colon + 1, close - colon - 1);
    // A name must start with a letter or underscore and go on with letters, digits or underscores;
    // the casts to unsigned char keep negative chars out of the ctype functions.
    bool ident = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_') &&
                 std::all_of(name.begin(), name.end(),
                             [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
    // Only these four kinds count as known; any other text before the colon gives nullopt.
    bool known = kind == "in" || kind == "out" || kind == "val" || kind == "unit";
    out.push_back(ident && known ? std::optional<Placeholder>(Placeholder{kind, name}) : std::nullopt);
  }
  return out;
}

// ---------------------------------------------------------------- the embedded catalogue

TEST(EmbeddedCatalogue, ReadsEveryEntryAndKeepsOnlyTheBuiltInModel) {
  // The full catalogue must parse; on failure the DataError message is streamed into the assertion
  // text.
  auto all = read_index(catalogue_text());
  ASSERT_TRUE(std::holds_alternative<std::vector<IndexModel>>(all)) << std::get<DataError>(all).message;
  const auto& entries = std::get<std::vector<IndexModel>>(all);
  EXPECT_EQ(entries.size(), 39u);
  // Strictly increasing ids also rule out duplicate entries.
  for (size_t k = 1; k < entries.size(); ++k) EXPECT_LT(entries[k - 1].id, entries[k].id) << "stored sorted by id";

  // Comparing addresses shows MODEL_INDEX returns one stored vector, and of the 39 catalogue
  // entries it keeps only the built-in one.
  const auto& index = MODEL_INDEX();
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(&index, &MODEL_INDEX());
  const IndexModel& m = index[0];
  EXPECT_EQ(m.id, "corvane");
  EXPECT_EQ(m.id, BUILTIN_MODELS[0].id);
  EXPECT_EQ(m.display, "Corvane");
  EXPECT_EQ(m.version, "1.0.3");
  EXPECT_EQ(m.field, "Mathematics");
  EXPECT_EQ(m.summary,
            "arithmetic, fractions, percentages, ratios, algebraic equations and inequalities, functions, "
            "exponentials and logarithms, trigonometry, precalculus and complex numbers");
  // Nesting depth of the raw catalogue text, pinned for this build.
  EXPECT_EQ(nesting(parse(catalogue_text())), 6u);
}

// Each capability key must occur in exactly one topic, carry kind "procedure", and have a label
// equal to both the package procedure's name and the display data's name.
TEST(EmbeddedCatalogue, TopicsGroupEveryCapabilityOfThePackageOnce) {
  const IndexModel& m = MODEL_INDEX().at(0);
  ASSERT_EQ(m.topics.size(), 31u);
  // The strict order also forbids two topics of the same name.
  for (size_t k = 1; k < m.topics.size(); ++k) EXPECT_LT(m.topics[k - 1].name, m.topics[k].name) << "sorted by name";
  std::set<std::string> keys;
  size_t triples = 0;
  const ModelData& data = model_data(0);
  for (const IndexTopic& t : m.topics) {
    EXPECT_FALSE(t.caps.empty()) << t.name;
    for (const IndexCap& c : t.caps) {
      ++triples;
      // insert returns false for a key already seen, so a key listed under two topics fails here.
      EXPECT_TRUE(keys.insert(c.key).second) << c.key << " occurs twice";
      EXPECT_EQ(c.kind, "procedure") << c.key;
      const qz::Procedure* proc = qz::find_capability(package().procedures, c.key);
      ASSERT_NE(proc, nullptr) << c.key;
      EXPECT_EQ(c.label, proc->name);
      auto cap = data.caps.find(c.key);
      ASSERT_NE(cap, data.caps.end()) << c.key;
      EXPECT_EQ(c.label, cap->second.name);
    }
  }
  EXPECT_EQ(triples, 100u);
  // The unique keys all name package procedures and there are as many of them as procedures, so
  // the topics cover the package with 100 triples.
  EXPECT_EQ(keys.size(), package().procedures.size());
}

// ---------------------------------------------------------------- the embedded display data

TEST(EmbeddedDisplayData, HeaderAndTheTopicsItRepeats) {
  // The display header must agree with the package's distribution and version, not only with fixed
  // strings.
  const ModelData& d = model_data(0);
  EXPECT_EQ(d.id, "corvane");
  EXPECT_EQ(d.dist, "corvane-velqor");
  EXPECT_EQ(d.dist, package().distribution);
  EXPECT_EQ(d.display, "Corvane");
  EXPECT_EQ(d.version, "1.0.3");
  EXPECT_EQ(d.version, package().version);

  // The reader skips "topics", "field" and "summary"; they must still agree with the catalogue.
  qz::Json doc = parse(display_text());
  const IndexModel& m = MODEL_INDEX().at(0);
  EXPECT_EQ(doc.find("field")->text(), m.field);
  EXPECT_EQ(doc.find("summary")->text(), m.summary);
  const qz::Json* topics = doc.find("topics");
  ASSERT_TRUE(topics && topics->is_array());
  ASSERT_EQ(topics->items().size(), m.topics.size());
  for (size_t k = 0; k < m.topics.size(); ++k) {
    const qz::Json& t = topics->items()[k];
    EXPECT_EQ(t.find("name")->text(), m.topics[k].name);
    const auto& caps = t.find("caps")->items();
    ASSERT_EQ(caps.size(), m.topics[k].caps.size()) << m.topics[k].name;
    // Capability keys must appear in the same order in both documents, not merely as the same set.
    for (size_t j = 0; j < caps.size(); ++j) EXPECT_EQ(caps[j].text(), m.topics[k].caps[j].key);
  }
}

// Pins per-build tallies of the display data so that a change in its contents shows up as a named
// mismatch.
TEST(EmbeddedDisplayData, CountsOfThisBuild) {
  const ModelData& d = model_data(0);
  size_t with_conditions = 0, conditions = 0, with_cond_math = 0, null_cond_math = 0, eq_runs = 0, outputs = 0,
         example_inputs = 0;
  for (const auto& [key, c] : d.caps) {
    // Each bool adds 0 or 1, counting capabilities that have at least one condition.
    with_conditions += !c.conditions.empty();
    conditions += c.conditions.size();
    with_cond_math += !c.cond_math.empty();
    // Counts the null slots inside cond_math, i.e. conditions without a formula tree.
    for (const auto& m : c.cond_math) null_cond_math += !m.has_value();
    eq_runs += c.eq.size();
    outputs += c.outputs.size();
    example_inputs += c.example.size();
  }
  // Each label maps to {counted, expected}; the map is iterated in label order, and the label is
  // printed on mismatch.
  const std::map<std::string, std::pair<size_t, size_t>> counts = {
      {"capabilities", {d.caps.size(), 100}},
      {"capabilities with conditions", {with_conditions, 92}},
      {"conditions", {conditions, 151}},
      {"capabilities with cond_math", {with_cond_math, 67}},
      {"null cond_math entries", {null_cond_math, 13}},
      {"equation runs", {eq_runs, 518}},
      {"outputs", {outputs, 253}},
      {"example inputs", {example_inputs, 304}},
      {"explanations", {d.explain.size(), 97}},
  };
  for (const auto& [what, got_want] : counts) EXPECT_EQ(got_want.first, got_want.second) << what;
  // With 100 capabilities and 97 explanations, these three are exactly the keys without one.
  for (const char* key : {"abs_linear_inequality", "synthetic_division", "logarithmic_equation"})
    EXPECT_EQ(d.explain.count(key), 0u) << key;
}

// Walks every package procedure and requires a matching display record; SCOPED_TRACE tags each
// failure with the key.
TEST(EmbeddedDisplayData, EveryCapabilityAgreesWithThePackage) {
  const ModelData& d = model_data(0);
  // Equal sizes plus a successful find for each procedure make the map and the procedure list
  // match one to one.
  ASSERT_EQ(d.caps.size(), package().procedures.size());
  for (const qz::Procedure& p : package().procedures) {
    SCOPED_TRACE(p.key);
    auto it = d.caps.find(p.key);
    ASSERT_NE(it, d.caps.end());
    const CapData& c = it->second;
    EXPECT_EQ(c.name, p.name);
    EXPECT_EQ(c.kind, "procedure");
    // No capability fixes a target output, so solve later runs with an empty target.
    EXPECT_FALSE(c.target.has_value());
    ASSERT_EQ(c.outputs.size(), p.outputs.size());
    for (size_t k = 0; k < p.outputs.size(); ++k) {
      EXPECT_EQ(c.outputs[k].symbol, p.outputs[k].symbol);
      EXPECT_EQ(c.outputs[k].meaning, p.outputs[k].meaning);
      // Output units are always empty in this model.
      EXPECT_EQ(c.outputs[k].unit, "");
    }
    // The worked example fills every required input and nothing else.
    for (const qz::InputSpec& in : p.inputs) {
      if (in.required) {
        EXPECT_EQ(c.example.count(in.symbol), 1u) << in.symbol;
      }
    }
    for (const auto& [symbol, value] : c.example) {
      // The structured binding is captured through an init-capture because C++17 lambdas cannot
      // capture structured bindings directly.
      EXPECT_TRUE(std::any_of(p.inputs.begin(), p.inputs.end(), [&symbol = symbol](const auto& in) { return in.symbol == symbol; }))
          << symbol;
      EXPECT_FALSE(value.value.empty()) << symbol;
      EXPECT_EQ(value.unit, "") << symbol;
    }
    // The purpose names inputs between backquotes.
    for (size_t open = c.purpose.find('`'); open != std::string::npos; open = c.purpose.find('`', open + 1)) {
      size_t close = c.purpose.find('`', open + 1);
      ASSERT_NE(close, std::string::npos) << c.purpose;
      std::string symbol = c.purpose.substr(open + 1, close - open - 1);
      EXPECT_TRUE(std::any_of(p.inputs.begin(), p.inputs.end(), [&](const auto& in) { return in.symbol == symbol; }))
          << symbol;
      // Moving open to the closing quote makes the loop's next search start after it, so a closing
      // quote is never read as a new opening one.
      open = close;
    }
    EXPECT_FALSE(c.eq.empty());
    for (const EqRun& run : c.eq) {
      // Run places seen in this data are 0, 1 and 2; anything larger fails.
      EXPECT_LE(run.place, 2);
      EXPECT_FALSE(run.text.empty());
    }
    if (!c.cond_math.empty()) {
      // When cond_math is present it lines up with conditions index by index.
      EXPECT_EQ(c.cond_math.size(), c.conditions.size());
    }
    // The example question is one of the key's documented questions that are answered.
    bool documented = false;
    // Every form is scanned and |= keeps any match, so the question only needs one form with this
    // key, this exact text and a SOLVED outcome.
    for (const qz::Json& f : package().forms) {
      const qz::Json* key = f.find("key");
      const qz::Json* q = f.find("q");
      const qz::Json* outcome = f.find("outcome");
      documented |= key && key->is_string() && key->text() == p.key && q && q->text() == c.question && outcome &&
                    outcome->text() == "SOLVED";
    }
    EXPECT_TRUE(documented) << c.question;
  }
}

// The question alone must lead the question reader back to its own key with a SOLVED outcome.
TEST(EmbeddedDisplayData, ExampleQuestionsAreReadAsTheirOwnCapability) {
  for (const auto& [key, c] : model_data(0).caps) {
    qz::Json answer = qz::ask_question(package(), c.question);
    const qz::Json* read = answer.find("capability");
    const qz::Json* outcome = answer.find("outcome");
    ASSERT_TRUE(read && outcome) << c.question;
    // A capability that is not a string is dumped, so the mismatch message shows what was read.
    EXPECT_EQ(read->is_string() ? read->text() : read->dump(), key) << c.question;
    EXPECT_EQ(outcome->text(), "SOLVED") << c.question;
  }
}

// Each example value is passed as a JSON string through json_to_input, exactly as text input would
// be, and must solve.
TEST(EmbeddedDisplayData, WorkedExamplesAreSolved) {
  for (const auto& [key, c] : model_data(0).caps) {
    qz::InputPairs inputs;
    for (const auto& [symbol, value] : c.example)
      inputs.emplace_back(symbol, qz::json_to_input(qz::Json::string(value.value)));
    qz::Outcome out;
    qz::solve(out, package(), key, inputs, c.target);
    EXPECT_EQ(out.outcome, "SOLVED") << key << ": " << out.message;
  }
}

// read_formula_node is expected to return nullopt for every tree; null cond_math slots are
// skipped, not checked.
TEST(EmbeddedDisplayData, FormulaTreesAreWellFormed) {
  const ModelData& d = model_data(0);
  size_t deepest = 0;
  for (const auto& [key, c] : d.caps) {
    ASSERT_TRUE(c.math.has_value()) << key;
    EXPECT_EQ(read_formula_node(*c.math), std::nullopt) << key;
    deepest = std::max(deepest, nesting(*c.math));
    for (size_t k = 0; k < c.cond_math.size(); ++k) {
      if (!c.cond_math[k]) continue;
      EXPECT_EQ(read_formula_node(*c.cond_math[k]), std::nullopt) << key << " condition " << k;
      deepest = std::max(deepest, nesting(*c.cond_math[k]));
    }
  }
  // Deepest formula tree is 12 levels; the whole display text reaches 15 because the trees sit
  // inside caps and records.
  EXPECT_EQ(deepest, 12u);
  EXPECT_EQ(nesting(parse(display_text())), 15u);
}

// Placeholders in both explanation texts must name real values of the procedure.
TEST(EmbeddedDisplayData, ExplanationPlaceholdersNameRealValues) {
  const ModelData& d = model_data(0);
  for (const auto& [key, e] : d.explain) {
    SCOPED_TRACE(key);
    const qz::Procedure* p = qz::find_capability(package().procedures, key);
    ASSERT_NE(p, nullptr);
    std::set<std::string> ins, outs;
    for (const auto& in : p->inputs) ins.insert(in.symbol);
    for (const auto& out : p->outputs) outs.insert(out.symbol);
    // Both texts are copied into an initializer list; each must be present and non-empty.
    for (const auto& text : {e.standard, e.short_}) {
      ASSERT_TRUE(text.has_value());
      ASSERT_FALSE(text->empty());
      for (const auto& ph : placeholders(*text)) {
        ASSERT_TRUE(ph.has_value()) << "a brace that is no placeholder in: " << *text;
        // No value of this model carries a unit, so a unit placeholder could never be filled.
        EXPECT_NE(ph->kind, "unit");
        // "in" must name an input, "out" an output, and "val" may name either.
        bool found = (ph->kind != "out" && ins.count(ph->name)) || (ph->kind != "in" && outs.count(ph->name));
        EXPECT_TRUE(found) << ph->kind << ":" << ph->name;
      }
    }
  }
}

// ---------------------------------------------------------------- the record readers

std::string error_of(const DataResult<ModelData>& r) {
  // An empty string means success, so a failed assertion on a successful read prints no message.
  return std::holds_alternative<DataError>(r) ? std::get<DataError>(r).message : "";
}
std::string error_of(const DataResult<std::vector<IndexModel>>& r) {
  return std::holds_alternative<DataError>(r) ? std::get<DataError>(r).message : "";
}

// A display document holding one capability object.
std::string with_cap(const std::string& cap) {
  // Supplies the required id and display and puts the given capability under key "k".
  return R"({"id":"m","display":"M","caps":{"k":)" + cap + "}}";
}

// Only id, display and caps are required in a display document; every other field takes an empty
// default.
TEST(ReadModelData, MinimalDocumentsGiveTheirDefaults) {
  auto r = read_model_data(R"({"id":"m","display":"M","caps":{}})");
  ASSERT_TRUE(std::holds_alternative<ModelData>(r)) << error_of(r);
  const ModelData& d = std::get<ModelData>(r);
  EXPECT_EQ(d.id, "m");
  EXPECT_EQ(d.display, "M");
  EXPECT_EQ(d.dist, "");
  EXPECT_EQ(d.version, "");
  EXPECT_TRUE(d.caps.empty());
  EXPECT_TRUE(d.explain.empty());

  // A capability needs only its name; all other fields default to empty or absent.
  ModelData only_name = load_model(with_cap(R"({"name":"N"})"));
  ASSERT_EQ(only_name.caps.count("k"), 1u);
  const CapData& c = only_name.caps.at("k");
  EXPECT_EQ(c.name, "N");
  EXPECT_EQ(c.kind, "");
  EXPECT_EQ(c.purpose, "");
  EXPECT_EQ(c.question, "");
  EXPECT_TRUE(c.eq.empty() && c.conditions.empty() && c.cond_math.empty() && c.outputs.empty() && c.example.empty());
  EXPECT_FALSE(c.math.has_value());
  EXPECT_FALSE(c.target.has_value());
}

// Null is accepted for math, target, individual cond_math slots and explain.standard, each read as
// an absent value; an output object may omit meaning.
TEST(ReadModelData, NullsWhereTheyAreAllowed) {
  ModelData d = load_model(
      R"({"id":"m","display":"M","caps":{"k":{"name":"N","math":null,"target":null,
          "cond_math":[null,["i","x"]],"outputs":[{"symbol":"y"}]}},
          "explain":{"k":{"standard":null,"short":"s {out:y}"}}})");
  ASSERT_EQ(d.caps.count("k"), 1u);
  const CapData& c = d.caps.at("k");
  EXPECT_FALSE(c.math.has_value());
  EXPECT_FALSE(c.target.has_value());
  ASSERT_EQ(c.cond_math.size(), 2u);
  EXPECT_FALSE(c.cond_math[0].has_value());
  ASSERT_TRUE(c.cond_math[1].has_value());
  EXPECT_EQ(c.cond_math[1]->dump(), R"(["i","x"])");
  ASSERT_EQ(c.outputs.size(), 1u);
  EXPECT_EQ(c.outputs[0].symbol, "y");
  EXPECT_EQ(c.outputs[0].meaning, "");
  const Explain& e = d.explain.at("k");
  EXPECT_FALSE(e.standard.has_value());
  EXPECT_EQ(e.short_, "s {out:y}");
}

// Runs are written as [text, place] pairs, outputs as [symbol, meaning, unit] arrays, and example
// values as [value, unit] pairs.
TEST(ReadModelData, FieldsAreReadWithTheirTypes) {
  ModelData d = load_model(with_cap(
      R"({"name":"N","kind":"procedure","purpose":"p","eq":[["x = ",0],["2",1],["i",2]],"math":["g",[]],
          "conditions":["x > 0"],"outputs":[["y","the y","m"]],"question":"q?","target":"y",
          "example":{"a":["1, 2",""],"b":["3","km"]}})"));
  ASSERT_EQ(d.caps.count("k"), 1u);
  const CapData& c = d.caps.at("k");
  ASSERT_EQ(c.eq.size(), 3u);
  EXPECT_EQ(c.eq[0].text, "x = ");
  EXPECT_EQ(c.eq[1].place, 1);
  EXPECT_EQ(c.eq[2].place, 2);
  EXPECT_EQ(c.math->dump(), R"(["g",[]])");
  EXPECT_EQ(c.conditions, std::vector<std::string>{"x > 0"});
  ASSERT_EQ(c.outputs.size(), 1u);
  EXPECT_EQ(c.outputs[0].meaning, "the y");
  EXPECT_EQ(c.outputs[0].unit, "m");
  EXPECT_EQ(c.target, "y");
  EXPECT_EQ(c.example.at("a").value, "1, 2");
  EXPECT_EQ(c.example.at("b").unit, "km");
}

// Unknown keys are skipped whatever their type or depth, and even a repeated unknown key ("extra")
// is no error.
TEST(ReadModelData, SkippedKeysMayHoldAnyWellFormedValue) {
  ModelData d = load_model(
      R"({"topics":7,"field":{"a":[1,{"b":null}]},"summary":[true,false],"id":"m","display":"M",
          "other":"x","caps":{"k":{"name":"N","extra":{"deep":[[[]]]},"extra":1}}})");
  EXPECT_EQ(d.id, "m");
  ASSERT_EQ(d.caps.count("k"), 1u);
  EXPECT_EQ(d.caps.at("k").name, "N");
}

TEST(ReadModelData, RepeatedKeys) {
  // A repeated key of a map keeps the later value; a repeated field of a record is an error.
  ModelData d = load_model(R"({"id":"m","display":"M","caps":{"k":{"name":"first"},"k":{"name":"second"}},
                               "explain":{"k":{"short":"a"},"k":{"short":"b"}}})");
  ASSERT_EQ(d.caps.size(), 1u);
  EXPECT_EQ(d.caps.at("k").name, "second");
  EXPECT_EQ(d.explain.at("k").short_, "b");
  // load_model turns the duplicate-field error into an empty model.
  EXPECT_EQ(load_model(with_cap(R"({"name":"a","name":"b"})")).caps.size(), 0u);
  EXPECT_EQ(error_of(read_model_data(with_cap(R"({"name":"a","name":"b"})"))),
            "duplicate field `name` at line 1 column 49");
  EXPECT_EQ(error_of(read_model_data(R"({"id":"a","display":"M","id":"b","caps":{}})")),
            "duplicate field `id` at line 1 column 25");
}

TEST(ReadModelData, FailuresEmptyTheWholeModel) {
  struct Case {
    std::string document;
    std::string error;  // the message without its position
  };
  // Covers missing required fields, nulls where a text or sequence is needed, out-of-range or
  // mistyped places, wrong tuple and record lengths, wrong container kinds, trailing or truncated
  // text, and nesting past the reader's limit, even when it sits inside a skipped key.
  const Case cases[] = {
      {R"({"id":"m","display":"M"})", "missing field `caps`"},
      {R"({"display":"M","caps":{}})", "missing field `id`"},
      {R"({"id":"m","caps":{}})", "missing field `display`"},
      {with_cap(R"({"kind":"procedure"})"), "missing field `name`"},
      {with_cap(R"({"name":null})"), "invalid type: null, expected a string"},
      {with_cap(R"({"name":"N","question":null})"), "invalid type: null, expected a string"},
      {with_cap(R"({"name":"N","eq":[["x",256]]})"), "invalid value: integer `256`, expected u8"},
      {with_cap(R"({"name":"N","eq":[["x",-1]]})"), "invalid value: integer `-1`, expected u8"},
      {with_cap(R"({"name":"N","eq":[["x",99999999999999999999]]})"),
       "invalid value: integer `99999999999999999999`, expected u8"},
      {with_cap(R"({"name":"N","eq":[["x",1.5]]})"), "invalid type: floating point `1.5`, expected u8"},
      {with_cap(R"({"name":"N","eq":[["x","1"]]})"), "invalid type: string \"1\", expected u8"},
      {with_cap(R"({"name":"N","eq":[["x",0,1]]})"), "invalid length 3, expected a tuple of size 2"},
      {with_cap(R"({"name":"N","eq":[["x"]]})"), "invalid length 1, expected a tuple of size 2"},
      {with_cap(R"({"name":"N","eq":{"x":0}})"), "invalid type: map, expected a sequence"},
      {with_cap(R"({"name":"N","example":{"a":["1"]}})"), "invalid length 1, expected a tuple of size 2"},
      {with_cap(R"({"name":"N","example":[]})"), "invalid type: sequence, expected a map"},
      {with_cap(R"({"name":"N","conditions":[3]})"), "invalid type: integer `3`, expected a string"},
      {with_cap(R"({"name":"N","cond_math":null})"), "invalid type: null, expected a sequence"},
      {with_cap(R"({"name":"N","target":false})"), "invalid type: boolean `false`, expected a string"},
      {with_cap(R"({"name":"N","outputs":["y"]})"), "invalid type: string \"y\", expected struct Output"},
      {with_cap(R"("N")"), "invalid type: string \"N\", expected struct CapData"},
      {with_cap("[]"), "invalid length 0, expected struct CapData with 11 elements"},
      {with_cap(R"(["N","","",[],null,[],[],[],"",null,{},"extra"])"),
       "invalid length 12, expected struct CapData with 11 elements"},
      {R"({"id":"m","display":"M","caps":[]})", "invalid type: sequence, expected a map"},
      {R"({"id":"m","display":"M","caps":{},"explain":{"k":{"short":1}}})",
       "invalid type: integer `1`, expected a string"},
      {R"(["m"])", "invalid length 1, expected struct ModelData with 6 elements"},
      {R"("m")", "invalid type: string \"m\", expected struct ModelData"},
      {R"({"id":"m","display":"M","caps":{}} x)", "trailing characters"},
      {R"({"id":"m","display":"M","caps":{})", "EOF while parsing an object"},
      {R"({"id":"m","display":"M","caps":{},"field":)" + std::string(127, '[') + std::string(127, ']') + "}",
       "recursion limit exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    std::string error = error_of(read_model_data(c.document));
    // Only the text before " at line " is compared, but the position must still be present.
    EXPECT_EQ(error.substr(0, error.find(" at line ")), c.error);
    EXPECT_NE(error.find(" at line "), std::string::npos);
    const ModelData d = load_model(c.document);
    // Any failure empties the whole model, not just the bad capability.
    EXPECT_TRUE(d.id.empty() && d.display.empty() && d.caps.empty() && d.explain.empty());
  }
}

// Records may also be positional arrays. ModelData takes id, dist, display, version, caps,
// explain; CapData starts with name, kind, purpose, eq, math, conditions, cond_math, outputs;
// trailing optional elements may be left off, as in ["N","procedure"].
TEST(ReadModelData, RecordsMayBeWrittenAsArrays) {
  ModelData d = load_model(R"(["m","dist","M","1.0",{"k":["N","procedure"],"j":["J","","",[],null,[],[],[["y"]]]},
                               {"k":["long","short"]}])");
  EXPECT_EQ(d.id, "m");
  EXPECT_EQ(d.dist, "dist");
  EXPECT_EQ(d.version, "1.0");
  ASSERT_EQ(d.caps.size(), 2u);
  EXPECT_EQ(d.caps.at("k").kind, "procedure");
  EXPECT_EQ(d.caps.at("j").outputs.at(0).symbol, "y");
  EXPECT_EQ(d.explain.at("k").standard, "long");
  EXPECT_EQ(d.explain.at("k").short_, "short");
  // Null is not a text where a text is required, in either form.
  EXPECT_EQ(load_model(R"(["m",null,"M","1.0",{}])").caps.size(), 0u);
}

TEST(ReadModelData, ErrorsCarryLineAndColumn) {
  // Column 25 is where the offending 7 stands on the third line.
  auto r = read_model_data("{\"id\": \"m\",\n \"display\": \"M\",\n \"caps\": {\"k\": {\"name\": 7}}}");
  ASSERT_TRUE(std::holds_alternative<DataError>(r));
  const DataError& e = std::get<DataError>(r);
  EXPECT_EQ(e.line, 3u);
  EXPECT_EQ(e.column, 25u);
  EXPECT_EQ(e.message, "invalid type: integer `7`, expected a string at line 3 column 25");
  // Columns count characters, not bytes.
  auto wide = read_model_data("{\"id\": \"\xC3\xA9\xC3\xA9\", \"display\": 1, \"caps\": {}}");
  EXPECT_EQ(std::get<DataError>(wide).column, 25u);
}

// Two threads asking at once must get the same object, the one the main thread sees, fully read
// with its 100 capabilities.
TEST(ModelDataStatic, IsReadOnceForAllThreads) {
  const ModelData* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &model_data(0); });
  std::thread b([&] { seen[1] = &model_data(0); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &model_data(0));
  EXPECT_EQ(seen[0]->caps.size(), 100u);
}

TEST(ModelDataStaticDeathTest, APositionPastTheBuiltInModelsStopsTheProgram) {
  // The threadsafe style re-executes the test binary for the death test, which suits a process
  // that has already started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With one built-in model, size() is 1, which the message names as the missing position.
  EXPECT_DEATH(model_data(BUILTIN_MODELS.size()), "no built-in model at position 1");
}

// ---------------------------------------------------------------- catalogue records

std::string entry(const std::string& id, const std::string& extra = "") {
  // Builds a catalogue entry with every required field; extra text is spliced in before topics,
  // and the single topic holds one [key, label, kind] triple.
  return R"({"id":")" + id + R"(","display":"D","field":"F","summary":"S","version":"1",)" + extra +
         R"("topics":[{"name":"T","caps":[["k","K","procedure"]]}]})";
}

// read_index keeps every entry; load_index keeps only the built-in id, and a catalogue without it
// gives an empty list.
TEST(ReadIndex, KeepsTheBuiltInEntriesInCatalogueOrder) {
  std::string text = "[" + entry("alpha") + "," + entry("corvane") + "," + entry("zeta") + "]";
  auto all = read_index(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<IndexModel>>(all)) << error_of(all);
  EXPECT_EQ(std::get<std::vector<IndexModel>>(all).size(), 3u);
  std::vector<IndexModel> kept = load_index(text);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, "corvane");
  ASSERT_EQ(kept[0].topics.size(), 1u);
  ASSERT_EQ(kept[0].topics[0].caps.size(), 1u);
  EXPECT_EQ(kept[0].topics[0].caps[0].label, "K");
  EXPECT_TRUE(load_index("[" + entry("alpha") + "]").empty());
}

// The reader checks the shape of a cap triple, not the value of its kind.
TEST(ReadIndex, UnknownKeysAreSkippedAndKindsAreNotChecked) {
  std::string text = R"([{"id":"corvane","rank":[1,{"x":null}],"display":"D","field":"F","summary":"S","version":"1",
                         "topics":[{"note":"n","name":"T","caps":[["k","K","anything"]],"more":{}}]}])";
  std::vector<IndexModel> kept = load_index(text);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].topics.at(0).name, "T");
  EXPECT_EQ(kept[0].topics.at(0).caps.at(0).kind, "anything");
  // An entry written as an array of its six values.
  auto arrays = read_index(R"([["corvane","D","F","S","1",[["T",[]]]]])");
  ASSERT_TRUE(std::holds_alternative<std::vector<IndexModel>>(arrays)) << error_of(arrays);
  EXPECT_EQ(std::get<std::vector<IndexModel>>(arrays).at(0).topics.at(0).name, "T");
}

TEST(ReadIndex, Failures) {
  struct Case {
    std::string text;
    std::string error;
  };
  std::string no_summary = R"({"id":"other","display":"D","field":"F","version":"1","topics":[]})";
  std::string pair_triple = R"({"id":"other","display":"D","field":"F","summary":"S","version":"1",
                                "topics":[{"name":"T","caps":[["k","K"]]}]})";
  const Case cases[] = {
      {"[" + entry("corvane") + "," + no_summary + "]", "missing field `summary`"},
      {"[" + pair_triple + "]", "invalid length 2, expected a tuple of size 3"},
      {R"([{"name":"T"}])", "missing field `id`"},
      {R"([["corvane","D","F"]])", "invalid length 3, expected struct IndexModel with 6 elements"},
      {R"([["corvane","D","F","S","1",[],"x"]])", "invalid length 7, expected struct IndexModel with 6 elements"},
      {R"([["corvane","D","F","S","1",[["T"]]]])", "invalid length 1, expected struct IndexTopic with 2 elements"},
      {"[" + entry("corvane", R"("id":"again",)") + "]", "duplicate field `id`"},
      {R"({"id":"corvane"})", "invalid type: map, expected a sequence"},
      {R"([7])", "invalid type: integer `7`, expected struct IndexModel"},
      {"[" + entry("corvane") + "] ]", "trailing characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error = error_of(read_index(c.text));
    EXPECT_EQ(error.substr(0, error.find(" at line ")), c.error);
  }
}

// load_index stops the program on a read error, even when the bad entry is not a built-in model;
// the message prefixes the reader's error with "the bundled index is valid: ".
TEST(ReadIndexDeathTest, AnUnreadableCatalogueStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string no_summary = R"([{"id":"other","display":"D","field":"F","version":"1","topics":[]}])";
  EXPECT_DEATH(load_index(no_summary), "the bundled index is valid: missing field `summary` at line 1 column");
  std::string pair_triple = R"([{"id":"other","display":"D","field":"F","summary":"S","version":"1",
                                 "topics":[{"name":"T","caps":[["k","K"]]}]}])";
  EXPECT_DEATH(load_index(pair_triple), "the bundled index is valid: invalid length 2, expected a tuple of size 3");
}

}  // namespace
}  // namespace velqor
