/*
 * Tests the desktop compute layer: building an editable form for a capability key from a package
 * plus optional display data, typing raw texts for explanations, turning a form into a JSON
 * request, running it through the engine and reading rows, notes, assumptions and explanations
 * back, the last-answer cache, and worked examples of the built-in model. A small package, parsed
 * once, supplies one relation and two procedures. Its native procedure defers to the global
 * g_native, so each test that runs "nat" and reaches the native call must assign g_native first.
 * Helpers fetch forms, find fields by symbol and build checked native outcomes, recording a test
 * failure instead of crashing when something is absent.
 */
#include "compute.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "json_testing.hpp"
#include "qz/solve/entry.hpp"
#include "qz/figures/entry.hpp"

namespace velqor {
namespace {

using qz::Json;

using testing::parse;

// A relation with a defaulted symbol and a kind without description, a native procedure whose
// answer each test chooses, and a procedure with a unit kind and an input without a type.
const char* const kPackage = R"PKG({
 "kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]},
           "cross_area": {"unit": "m^2", "dim": ["0", "2"]}},
 "relations": [
  {"key": "side", "name": "Side", "equation": "s^2 = A", "lhs": "s", "dimensions_consistent": true,
   "symbols": {"s": {"kind": "length", "desc": "side"}, "A": {"kind": "cross_area", "desc": ""},
               "k": {"kind": "number", "desc": "factor", "default": {"value": 1, "unit": "1"}}},
   "order": ["s", "A", "k"],
   "forms": {"s": [{"form": {"^": [{"s": "A"}, {"n": 0.5}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"^": [{"s": "s"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "A"}]}], "residual_bounded": []}
 ],
 "procedures": [
  {"key": "nat", "name": "Native", "method": "native method", "primary": "y", "native": true,
   "structured_example": "solve('nat', x=1)", "assumptions": ["x is real", "y is kept"],
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x value", "type": "number"},
              {"symbol": "flag", "kind": "text", "meaning": "a switch", "type": "boolean", "required": false},
              {"symbol": "L", "kind": "length", "meaning": "a length", "type": "number", "required": false},
              {"symbol": "loose", "kind": "number", "meaning": "no type", "required": false}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "package meaning of y", "expr": null},
               {"symbol": "len", "kind": "length", "meaning": "a length out", "expr": null}]},
  {"key": "same", "name": "Same", "method": "Same", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "x", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "y", "expr": {"s": "x"}}]}
 ]})PKG";

// What the native procedure answers in the current test.
std::function<qz::NativeOutcome(const qz::ArgMap&)> g_native;

// Parses the package once per process through a function-local static. A parse error is recorded
// as a test failure and leaves an empty Pack, so later tests fail on absent forms instead of
// crashing.
const qz::Pack& test_pack() {
  static const qz::Pack p = [] {
    auto r = qz::load_pack(kPackage);
    if (!r) ADD_FAILURE() << r.error().message;
    qz::Pack pack = r ? std::move(*r) : qz::Pack();
    // The hook ignores the procedure key and forwards the arguments to whatever g_native holds at
    // call time, so reassigning g_native between runs changes the answer without reloading the
    // package.
    pack.native = [](const std::string&, const qz::ArgMap& args) { return g_native(args); };
    return pack;
  }();
  return p;
}

// Wraps symbol/value pairs, each with an empty third member, into a successful checked outcome.
// The default residual of 0 is what the solved tests rely on; ComputeAnswer passes 2e-9 or NaN to
// make the engine's check fail.
qz::NativeOutcome checked(std::vector<std::pair<std::string, Json>> entries, double residual = 0) {
  qz::NativeOutcome::Checked c;
  for (auto& [symbol, value] : entries) c.entries.push_back({std::move(symbol), std::move(value), {}});
  c.residual = residual;
  return qz::NativeOutcome{c};
}

// Form for a key of the test package, optionally with display data. A key with no form is flagged
// as a non-fatal failure and an empty form is returned, so the test continues.
CapabilityForm test_form(std::string_view key, const ModelData* data = nullptr) {
  std::optional<CapabilityForm> f = capability_form(test_pack(), data, key);
  EXPECT_TRUE(f) << key;
  return f ? *f : CapabilityForm{};
}

// Returns the field by reference so tests can edit its value in place. When no field has the
// symbol it records a failure and hands back one shared static dummy; edits to it persist between
// calls, so it only keeps a failing test running.
FormField& field(CapabilityForm& form, std::string_view symbol) {
  for (FormField& f : form.fields)
    if (f.symbol == symbol) return f;
  ADD_FAILURE() << "no field " << symbol;
  static FormField none;
  return none;
}

// Same as test_form, but uses the one-argument overload that the tests use for the built-in
// model's keys.
CapabilityForm builtin_form(std::string_view key) {
  std::optional<CapabilityForm> f = capability_form(key);
  EXPECT_TRUE(f) << key;
  return f ? *f : CapabilityForm{};
}

// Runs a form against the first built-in model, whose id the what_percent form is expected to
// carry.
ComputedAnswer compute_builtin(const CapabilityForm& form) { return compute_capability(BUILTIN_MODELS[0], form); }

// ---------------------------------------------------------------- the form

TEST(CapabilityForm, WhatPercentFromTheWorkedExample) {
  CapabilityForm f = builtin_form("what_percent");
  EXPECT_EQ(f.key, "what_percent");
  EXPECT_EQ(f.model_id, "corvane");
  // Compares data pointers rather than text: the form's model id must view the built-in model's
  // own id storage, not a copy of it.
  EXPECT_EQ(f.model_id.data(), BUILTIN_MODELS[0].id.data());
  EXPECT_FALSE(f.target);
  EXPECT_FALSE(f.default_target);
  EXPECT_FALSE(f.is_formula);
  ASSERT_EQ(f.fields.size(), 2u);
  // Both fields come from the worked example in input order, and value still equals example_value
  // because nothing was edited.
  const std::pair<const char*, const char*> expected[] = {{"part", "12"}, {"whole", "80"}};
  for (size_t i = 0; i < 2; ++i) {
    const FormField& x = f.fields[i];
    EXPECT_EQ(x.symbol, expected[i].first);
    EXPECT_EQ(x.type, "number");
    EXPECT_EQ(x.unit, "1");
    EXPECT_TRUE(x.required);
    EXPECT_EQ(x.value, expected[i].second);
    EXPECT_EQ(x.example_value, expected[i].second);
    EXPECT_EQ(x.value_unit, "1") << "an empty example unit takes the kind's";
    EXPECT_EQ(x.example_unit, "1");
    EXPECT_TRUE(x.choices.empty());
  }
}

TEST(CapabilityForm, ChoiceInputOfAKindOutsideTheKindTable) {
  // The relation input's kind has no entry in the kind table, so both units are empty; the
  // expected value "<" is also the first of the listed choices.
  CapabilityForm f = builtin_form("abs_linear_inequality");
  std::vector<std::string> symbols;
  for (const FormField& x : f.fields) symbols.push_back(x.symbol);
  EXPECT_EQ(symbols, (std::vector<std::string>{"a", "b", "c", "rel"}));
  const FormField& rel = f.fields.back();
  EXPECT_EQ(rel.type, "choice");
  EXPECT_EQ(rel.choices, (std::vector<std::string>{"<", "<=", ">", ">="}));
  EXPECT_EQ(rel.value, "<");
  EXPECT_EQ(rel.unit, "");
  EXPECT_EQ(rel.value_unit, "");
}

// Walks every capability in the first model's index and checks its form against the package
// procedure: the same inputs in order, unit "1" only for kind "number", and values from the
// display data's example, empty where the example lacks a symbol.
TEST(CapabilityForm, EveryCatalogueCapabilityHasItsPackageInputsAndExample) {
  const qz::Pack& pack = corvane::native_table();
  const ModelData& data = model_data(0);
  size_t forms = 0, inputs = 0, filled = 0;
  for (const IndexTopic& topic : MODEL_INDEX()[0].topics)
    for (const IndexCap& cap : topic.caps) {
      SCOPED_TRACE(cap.key);
      CapabilityForm f = builtin_form(cap.key);
      const qz::Procedure* proc = qz::find_capability(pack.procedures, cap.key);
      // An ASSERT inside the nested loop ends the whole test at the first capability that has no
      // procedure.
      ASSERT_NE(proc, nullptr);
      ASSERT_EQ(f.fields.size(), proc->inputs.size());
      const CapData& shown = data.caps.at(cap.key);
      for (size_t i = 0; i < f.fields.size(); ++i) {
        const FormField& x = f.fields[i];
        EXPECT_EQ(x.symbol, proc->inputs[i].symbol);
        EXPECT_EQ(x.unit, proc->inputs[i].kind == "number" ? "1" : "");
        auto ex = shown.example.find(x.symbol);
        EXPECT_EQ(x.value, ex == shown.example.end() ? "" : ex->second.value);
        // The bool adds 0 or 1, counting inputs that the worked example prefilled.
        filled += !x.value.empty();
      }
      ++forms;
      inputs += f.fields.size();
    }
  // These totals pin the catalogue's size, so adding or removing a capability or an input means
  // updating them.
  EXPECT_EQ(forms, 100u);
  EXPECT_EQ(inputs, 309u);
  EXPECT_GE(filled, 300u) << "the worked examples give nearly every input";
}

// Lookup is exact: wrong case, a trailing blank and the empty key all miss, and an entry in
// display data alone does not make "ghost" known to the package.
TEST(CapabilityForm, KeysOutsideThePackageHaveNoForm) {
  ModelData data;
  data.caps["ghost"].name = "Ghost";
  for (const char* key : {"ghost", "", "WHAT_PERCENT", "what_percent "}) {
    EXPECT_FALSE(capability_form(key)) << key;
    EXPECT_FALSE(capability_form(test_pack(), &data, key)) << key;
  }
}

TEST(CapabilityForm, RelationFieldsAndTarget) {
  // With no display data a relation takes its lhs "s" as target; the description "" of A counts as
  // absent, so the label falls back to the kind name "cross_area" with its underscore shown as a
  // blank.
  CapabilityForm plain = test_form("side");
  EXPECT_TRUE(plain.is_formula);
  EXPECT_EQ(plain.target, "s") << "the relation's lhs";
  EXPECT_EQ(plain.default_target, "s");
  ASSERT_EQ(plain.fields.size(), 3u);
  EXPECT_EQ(plain.fields[0].meaning, "side");
  EXPECT_EQ(plain.fields[1].meaning, "cross area") << "kind name with blanks for a symbol without description";
  EXPECT_EQ(plain.fields[1].unit, "m^2");
  EXPECT_EQ(plain.fields[1].value_unit, "m^2");
  EXPECT_TRUE(plain.fields[0].required);
  EXPECT_FALSE(plain.fields[2].required) << "a defaulted symbol";
  for (const FormField& x : plain.fields) EXPECT_EQ(x.type, "number");

  // The display data's target is used only when it names a relation symbol: "A" is taken, while
  // "area" and no target both fall back to the lhs "s".
  ModelData data;
  CapData& cap = data.caps["side"];
  cap.example["A"] = {"9", "cm^2"};
  // An example for a symbol that the relation lacks must be ignored without disturbing the other
  // fields.
  cap.example["nobody"] = {"1", ""};
  const std::pair<std::optional<std::string>, std::string> targets[] = {
      {"A", "A"}, {"area", "s"}, {std::nullopt, "s"}};
  for (const auto& [given, expected] : targets) {
    cap.target = given;
    CapabilityForm f = test_form("side", &data);
    EXPECT_EQ(f.target, expected) << given.value_or("none");
    EXPECT_EQ(f.default_target, expected);
    EXPECT_EQ(field(f, "A").value, "9");
    EXPECT_EQ(field(f, "A").value_unit, "cm^2") << "the example's own unit wins";
    EXPECT_EQ(field(f, "A").example_unit, "cm^2");
    EXPECT_EQ(field(f, "s").value, "");
    // s has no example, so its value is empty, but its value unit still comes from the kind
    // length.
    EXPECT_EQ(field(f, "s").value_unit, "m");
  }
}

TEST(CapabilityForm, ProcedureDetails) {
  ModelData data;
  data.caps["nat"].target = "y";
  CapabilityForm f = test_form("nat", &data);
  EXPECT_FALSE(f.target) << "a procedure never takes the display data's target";
  EXPECT_FALSE(f.is_formula);
  EXPECT_EQ(field(f, "loose").type, "number") << "an empty type is a number";
  EXPECT_FALSE(field(f, "loose").required);
  EXPECT_EQ(field(f, "flag").type, "boolean");
  EXPECT_EQ(field(f, "flag").unit, "") << "kind 'text' is not in the table";
  EXPECT_EQ(field(f, "L").unit, "m");
  EXPECT_EQ(field(f, "L").value_unit, "m");

  // Kind names match exactly, so "Length" misses, and an empty pack yields an empty unit even for
  // "number".
  EXPECT_EQ(lookup_kind_unit(test_pack(), "length"), "m");
  EXPECT_EQ(lookup_kind_unit(test_pack(), "Length"), "");
  EXPECT_EQ(lookup_kind_unit(qz::Pack{}, "number"), "");
}

// ---------------------------------------------------------------- explanation values

TEST(ExplanationValue, TypedTexts) {
  // Each case gives raw form text, the field type and the expected JSON dump. Numbers are
  // normalised (leading zeros and "+" dropped, exponent and fraction forms written as decimals,
  // long integers kept digit for digit). Booleans match in any case. Text that does not parse, is
  // non-finite or exceeds the double range stays a JSON string. Type "text" keeps even "true" a
  // string, and "1" typed boolean dumps as 1.
  const struct {
    const char* text;
    const char* type;
    const char* json;
  } cases[] = {
      {"007", "number", "7"},
      {"-0", "number", "-0"},
      {"+12", "number", "12"},
      {"-000", "integer", "-0"},
      {"123456789012345678901234567890", "number", "123456789012345678901234567890"},
      {"1e3", "number", "1000.0"},
      {".5", "number", "0.5"},
      {"-2.50", "number", "-2.5"},
      {"5.", "number", "5.0"},
      {"1e400", "number", "\"1e400\""},
      {"1,5", "number", "\"1,5\""},
      {"1.2.3", "number", "\"1.2.3\""},
      {"e5", "number", "\"e5\""},
      {"+", "number", "\"+\""},
      {"nan", "number", "\"nan\""},
      {"inf", "number", "\"inf\""},
      {"1 2", "vector", "\"1 2\""},
      {"TRUE", "boolean", "true"},
      {"fAlSe", "boolean", "false"},
      {"yes", "boolean", "\"yes\""},
      {"true", "text", "\"true\""},
      {"1", "boolean", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(explanation_value(c.text, c.type).dump(), c.json) << c.text << " " << c.type;
}

// ---------------------------------------------------------------- the request

TEST(ComputeRequest, TrimsSkipsAndCarriesUnitsOnlyForUnitKinds) {
  // The native answer does not matter here; only the request text is checked.
  g_native = [](const qz::ArgMap&) { return checked({{"y", Json::number(1.0)}}); };
  CapabilityForm f = test_form("nat");
  // A leading tab and a trailing no-break space both count as blanks and are trimmed, leaving "2".
  field(f, "x").value = " \t2\u00a0";
  field(f, "x").value_unit = "kg";  // the kind's unit is "1": dropped
  field(f, "flag").value = "TRUE";
  field(f, "L").value = "3";
  field(f, "L").value_unit = "  cm ";
  // A value of blanks only counts as empty, so "loose" is left out of the inputs entirely.
  field(f, "loose").value = " \n ";
  ComputedAnswer a = compute_capability(test_pack(), nullptr, f);
  // Inputs keep form order. L, whose kind length has unit m, carries its trimmed unit after one
  // space. x's kind unit "1" drops the "kg", and a procedure sends a null target.
  EXPECT_EQ(a.request, R"({"key":"nat","inputs":{"x":"2","flag":"TRUE","L":"3 cm"},"target":null})");

  // A unit of blanks only adds nothing, giving the plain "3".
  field(f, "L").value_unit = " ";
  EXPECT_EQ(compute_capability(test_pack(), nullptr, f).request,
            R"({"key":"nat","inputs":{"x":"2","flag":"TRUE","L":"3"},"target":null})");
}

TEST(ComputeRequest, TheTargetIsNeverSent) {
  // s is the relation's target, so its typed "5" is left out of the inputs and s is sent as the
  // target. Solving through the form A^0.5 with A = 16 gives s = 4, in the kind unit m.
  CapabilityForm f = test_form("side");
  field(f, "s").value = "5";
  field(f, "A").value = "16";
  field(f, "A").value_unit = "m^2";
  ComputedAnswer a = compute_capability(test_pack(), nullptr, f);
  EXPECT_EQ(a.request, R"({"key":"side","inputs":{"A":"16 m^2"},"target":"s"})");
  ASSERT_TRUE(a.solved) << a.message;
  ASSERT_EQ(a.rows.size(), 1u);
  EXPECT_EQ(a.rows[0].symbol, "s");
  EXPECT_EQ(a.rows[0].label, "side");
  EXPECT_EQ(std::stod(a.rows[0].exact), 4.0);
  EXPECT_EQ(a.rows[0].unit, "m");
  // For a relation the note joins its name and equation with a colon.
  EXPECT_EQ(a.note, "Side: s^2 = A");
}

TEST(ComputeRequest, BlankFormSendsNoInputs) {
  // Blank values drop both inputs, so the engine answers NEEDS_INPUT with its own message listing
  // the absent symbols and the example call.
  CapabilityForm f = builtin_form("what_percent");
  for (FormField& x : f.fields) x.value = "   ";
  ComputedAnswer a = compute_builtin(f);
  EXPECT_EQ(a.request, R"({"key":"what_percent","inputs":{},"target":null})");
  EXPECT_EQ(a.outcome, "NEEDS_INPUT");
  EXPECT_EQ(a.message, "what_percent needs part, whole (the part; the whole (not 0)). Example: solve('what_percent', part=12, whole=80).")
      << "the message as the engine writes it for missing inputs";
  EXPECT_FALSE(a.solved);
  EXPECT_TRUE(a.rows.empty());
}

// ---------------------------------------------------------------- reading the answer back

TEST(ComputeAnswer, RowsLabelsTextsAndUnits) {
  // The outcome mixes an input symbol, declared outputs, symbols the procedure never declares, and
  // every JSON type, to check how rows are labelled and rendered.
  g_native = [](const qz::ArgMap&) {
    return checked({{"x", Json::number(2.5)},
                    {"y", Json::number_text("1e-7")},
                    {"len", Json::number(int64_t{3})},
                    {"flag", Json::boolean(true)},
                    {"none", Json::null()},
                    {"list", parse(R"([1, 2.5, "a"])")},
                    {"word", Json::string("odd")}});
  };
  ModelData data;
  // Display meanings override the package's meaning for y and supply one for list, which the
  // package does not declare.
  data.caps["nat"].outputs = {{"y", "display meaning of y", ""}, {"list", "the list", ""}};
  CapabilityForm f = test_form("nat", &data);
  field(f, "x").value = "2";
  ComputedAnswer a = compute_capability(test_pack(), &data, f);
  ASSERT_TRUE(a.solved) << a.outcome << " " << a.message;
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_EQ(a.message, "");
  const struct {
    const char* symbol;
    const char* label;
    const char* exact;
    const char* unit;
  } expected[] = {
      {"x", "the x value", "2.5", ""},         // an input symbol takes the input's meaning
      {"y", "display meaning of y", "1e-7", ""},  // unit "1" shows as empty
      {"len", "", "3", "m"},
      {"flag", "a switch", "true", ""},
      {"none", "", "null", ""},
      {"list", "the list", R"([1,2.5,"a"])", ""},
      {"word", "", "odd", ""},
  };
  // Rows follow the order of the native entries. Undeclared symbols without a display meaning get
  // an empty label, and len takes m from its kind.
  ASSERT_EQ(a.rows.size(), std::size(expected));
  for (size_t i = 0; i < a.rows.size(); ++i) {
    SCOPED_TRACE(expected[i].symbol);
    EXPECT_EQ(a.rows[i].symbol, expected[i].symbol);
    EXPECT_EQ(a.rows[i].label, expected[i].label);
    EXPECT_EQ(a.rows[i].exact, expected[i].exact);
    EXPECT_EQ(a.rows[i].unit, expected[i].unit);
  }
  // Only null reads differently in text ("none") than in exact ("null"); the boolean and the
  // string read the same in both.
  EXPECT_EQ(a.rows[3].text, "true");
  EXPECT_EQ(a.rows[4].text, "none");
  EXPECT_EQ(a.rows[6].text, "odd");
  EXPECT_EQ(a.note, "Native: native method");
  EXPECT_EQ(a.assumptions, (std::vector<std::string>{"x is real", "y is kept"}));
  EXPECT_FALSE(a.explanation) << "no explanation texts";
  EXPECT_GE(a.ms, 0.0);
}

TEST(ComputeAnswer, NoteIsTheNameAloneWhenTheEquationRepeatsIt) {
  // Procedure "same" has name and method both "Same", so the note is the name alone instead of
  // "Same: Same".
  CapabilityForm f = test_form("same");
  field(f, "x").value = "4";
  ComputedAnswer a = compute_capability(test_pack(), nullptr, f);
  ASSERT_TRUE(a.solved) << a.message;
  EXPECT_EQ(a.note, "Same");
}

TEST(ComputeAnswer, SolvedWithoutValuesHasANoteButNoRows) {
  // An empty checked outcome still counts as solved: the note is filled and only the rows are
  // empty.
  g_native = [](const qz::ArgMap&) { return checked({}); };
  CapabilityForm f = test_form("nat");
  field(f, "x").value = "1";
  ComputedAnswer a = compute_capability(test_pack(), nullptr, f);
  ASSERT_TRUE(a.solved) << a.message;
  EXPECT_TRUE(a.rows.empty());
  EXPECT_EQ(a.note, "Native: native method");
}

TEST(ComputeAnswer, EngineOutcomesArriveWithTheirMessages) {
  // Residuals of 2e-9 and NaN are expected to fail the engine's check and become INTERNAL_ERROR. A
  // refusal becomes INVALID_INPUT, with the procedure name in front and a full stop added. In each
  // case no rows, note, assumptions or explanation come back, yet the request is still recorded.
  CapabilityForm f = test_form("nat");
  field(f, "x").value = "1";
  const struct {
    qz::NativeOutcome native;
    const char* outcome;
    const char* message;
  } cases[] = {
      {checked({{"y", Json::number(1.0)}}, 2e-9), "INTERNAL_ERROR",
       "I computed a value but it did not pass the checks, so I am not showing it."},
      {checked({{"y", Json::number(1.0)}}, std::nan("")), "INTERNAL_ERROR",
       "I computed a value but it did not pass the checks, so I am not showing it."},
      {qz::NativeOutcome{qz::NativeOutcome::Refused{"x is out of reach"}}, "INVALID_INPUT",
       "Native: x is out of reach."},
  };
  for (const auto& c : cases) {
    // c is captured by reference; the lambda is only called inside this iteration's compute call,
    // before c moves on.
    g_native = [&](const qz::ArgMap&) { return c.native; };
    ComputedAnswer a = compute_capability(test_pack(), nullptr, f);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.message, c.message);
    EXPECT_FALSE(a.solved);
    EXPECT_TRUE(a.rows.empty());
    EXPECT_EQ(a.note, "");
    EXPECT_TRUE(a.assumptions.empty());
    EXPECT_FALSE(a.explanation);
    EXPECT_EQ(a.request, R"({"key":"nat","inputs":{"x":"1"},"target":null})");
    EXPECT_GE(a.ms, 0.0);
  }
}

// The standard template is used when every placeholder fills, otherwise the short one, otherwise
// no explanation. Placeholders take typed values, so "007" fills {in:x} as 7 and "True" fills
// {in:flag} as "yes".
TEST(ComputeAnswer, ExplanationFallsBackFromStandardToShort) {
  g_native = [](const qz::ArgMap&) { return checked({{"y", Json::number(6.0)}, {"len", Json::number(2.0)}}); };
  ModelData data;
  CapabilityForm f = test_form("nat", &data);
  field(f, "x").value = "007";
  field(f, "flag").value = "True";
  // {in:L} fails because L was left empty, and {out:zz} names no output, so that case has no
  // explanation at all; an empty standard falls through like an absent one.
  const struct {
    std::optional<std::string> standard, short_;
    std::optional<std::string> expected;
  } cases[] = {
      {"S {in:x} gives {out:y} and {out:len} ({in:flag})", "short", "S 7 gives 6 and 2 m (yes)"},  // typed true, not the text "True"
      {"S {unit:len}", "short", "S m"},
      {"S {unit:y}", "short", "short"},  // a dimensionless unit cannot fill a unit placeholder
      {"S {out:missing}", "short {in:x} {out:y}", "short 7 6"},
      {"", "short {in:x}", "short 7"},
      {std::nullopt, "short {in:x}", "short 7"},
      {"S {in:L}", "short {out:zz}", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // data is reused, so each pass overwrites the "nat" entry before computing.
    data.explain["nat"] = {c.standard, c.short_};
    ComputedAnswer a = compute_capability(test_pack(), &data, f);
    ASSERT_TRUE(a.solved) << a.message;
    EXPECT_EQ(a.explanation, c.expected) << c.standard.value_or("none");
  }
}

// ---------------------------------------------------------------- the last-answer cache

TEST(ComputeCache, SolvedAnswersAreKeptAndOtherOutcomesEmptyTheSlot) {
  // The slot is the engine's single last-answer slot. The unedited what_percent example fills it
  // with a key built from the request's key, inputs and target.
  std::optional<qz::CachedAnswer>* slot = qz::answer_cache_slot();
  ASSERT_NE(slot, nullptr);
  CapabilityForm f = builtin_form("what_percent");
  ComputedAnswer first = compute_builtin(f);
  ASSERT_TRUE(first.solved) << first.message;
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->key, qz::request_cache_key(parse(first.request)));
  EXPECT_EQ((*slot)->key, R"(["what_percent",{"part":"12","whole":"80"},null])");
  EXPECT_EQ((*slot)->outcome.outcome, "SOLVED");
  // steps counts the procedure's runtime work, so a real solve must leave more than zero.
  EXPECT_GT((*slot)->steps, 0u) << "the procedure's runtime work is counted";

  // whole = 0 makes what_percent fail, and the slot must then be emptied rather than keep the
  // first answer.
  field(f, "whole").value = "0";
  ComputedAnswer second = compute_builtin(f);
  EXPECT_FALSE(second.solved);
  EXPECT_FALSE(slot->has_value()) << "the first answer's figures would have to solve again";

  // A fresh solved request fills the slot again with its own key.
  ComputedAnswer third = compute_builtin(builtin_form("what_percent"));
  ASSERT_TRUE(slot->has_value());
  EXPECT_EQ((*slot)->key, qz::request_cache_key(parse(third.request)));
}

// ---------------------------------------------------------------- the built-in model

double row_value(const ComputedAnswer& a, std::string_view symbol) {
  // Reads a row's exact text as a double. A symbol with no row records a failure and yields NaN,
  // which makes any EXPECT_NEAR against it fail too.
  for (const AnswerRow& r : a.rows)
    if (r.symbol == symbol) return std::stod(r.exact);
  ADD_FAILURE() << "no row " << symbol;
  return std::nan("");
}

// Each built-in key runs its unedited worked example, and the rows must match the mathematical
// results noted beside each case.
TEST(ComputeBuiltin, WorkedExamplesGiveTheMathematicalAnswers) {
  const struct {
    const char* key;
    std::vector<std::pair<const char*, double>> rows;
  } cases[] = {
      {"what_percent", {{"percent", 15}}},                                   // 12 / 80 = 0.15
      {"linear_system_3x3", {{"x", 1}, {"y", 2}, {"z", 3}}},                 // substitution checks all three rows
      {"heron_area", {{"area", 84}, {"s", 21}}},                            // s = 21, sqrt(21·8·7·6) = 84
      {"deg_to_rad", {{"radians", 3 * std::numbers::pi / 4}}},               // 135° = 3π/4
      {"perimeter_of_rectangle", {{"p", 16}}},                               // 2(6 + 2), a formula capability
      {"quadratic_discriminant", {{"discriminant", 25}}},                    // 1 − 4·2·(−3)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ComputedAnswer a = compute_builtin(builtin_form(c.key));
    ASSERT_TRUE(a.solved) << a.outcome << " " << a.message;
    // fmax(1, value) makes the tolerance absolute (1e-12) for values up to 1 and relative above:
    // for area 84 it is 8.4e-11.
    for (const auto& [symbol, value] : c.rows) EXPECT_NEAR(row_value(a, symbol), value, 1e-12 * std::fmax(1, value));
    EXPECT_FALSE(a.note.empty());
  }

  ComputedAnswer roots = compute_builtin(builtin_form("quadratic_roots"));  // x² − 5x + 6 = (x − 2)(x − 3)
  ASSERT_TRUE(roots.solved) << roots.message;
  // The two roots may come in either order, so they are compared as a set; the discriminant is 25
  // − 24 = 1.
  std::set<double> found = {row_value(roots, "x1"), row_value(roots, "x2")};
  EXPECT_EQ(found, (std::set<double>{2, 3}));
  EXPECT_EQ(row_value(roots, "discriminant"), 1);
}

TEST(ComputeBuiltin, ExplanationIsFilledWithTheTypedValues) {
  CapabilityForm f = builtin_form("what_percent");
  // "012" is typed as 12 before filling the explanation, so the text reads 12, not 012; 12 / 80
  // gives 15%.
  field(f, "part").value = "012";
  ComputedAnswer a = compute_builtin(f);
  ASSERT_TRUE(a.solved) << a.message;
  ASSERT_TRUE(a.explanation);
  EXPECT_NE(a.explanation->find("So 12 is 15% of 80."), std::string::npos) << *a.explanation;
  EXPECT_EQ(a.rows[0].label, "part as a percentage of whole") << "the output's meaning from the display data";
}

TEST(ComputeBuiltin, BadFormValuesGiveTheirOutcomeNeverAValue) {
  // Ten thousand digits overflow a double and read as infinite, which the procedure refuses. Ten
  // thousand letters check that a long value is echoed in full in the message.
  const std::string ones(10000, '1');
  const std::string letters(10000, 'x');
  const std::string refused = "What percent one number is of another: part must be a finite number.";
  const struct {
    const char* key;
    const char* symbol;
    std::string value;
    const char* outcome;
    std::string message;
  } cases[] = {
      // Inputs of kind "number" are read as plain numbers, which refuse every word, "nan" and
      // "inf" included; a number beyond the double range reads as infinite and the procedure
      // itself refuses it.
      {"what_percent", "part", "abc", "INVALID_INPUT", "part='abc' is not a number."},
      {"what_percent", "part", "", "NEEDS_INPUT",
       "what_percent needs part (the part). Example: solve('what_percent', part=12, whole=80)."},
      {"what_percent", "part", "nan", "INVALID_INPUT", "part='nan' is not a number."},
      {"what_percent", "part", "inf", "INVALID_INPUT", "part='inf' is not a number."},
      {"what_percent", "part", "-Infinity", "INVALID_INPUT", "part='-Infinity' is not a number."},
      {"what_percent", "part", "1e400", "INVALID_INPUT", refused},
      {"what_percent", "part", ones, "INVALID_INPUT", refused},
      {"what_percent", "part", letters, "INVALID_INPUT", "part='" + letters + "' is not a number."},
      // A matrix goes through coercion, whose message the engine ends with a full stop.
      {"linear_system_3x3", "augmented", "1 1 1 6; 2 -1 1 3; 1 2 -1", "INVALID_INPUT",
       "augmented: expected a rectangular matrix (rows of equal length)."},
      {"linear_system_3x3", "augmented", "1 1 1 6; 2 -1 1 x; 1 2 -1 2", "INVALID_INPUT",
       "augmented: 'x' is not a number."},
      {"linear_system_3x3", "augmented", "1 1 1 6; 2 -1 1 nan; 1 2 -1 2", "INVALID_INPUT",
       "augmented: 'nan' is not a finite number."},
      {"linear_system_3x3", "augmented", "1 1 1 6; 1 2 -1 2", "INVALID_INPUT",
       "System of three linear equations: the augmented matrix must have 3 rows of 4 numbers (a, b, c | d)."},
      {"abs_linear_inequality", "rel", letters, "INVALID_INPUT", "rel: one of <, <=, >, >=; got '" + letters + "'."},
      {"perimeter_of_rectangle", "w", "abc", "INVALID_INPUT", "w='abc' is not a number."},
      {"perimeter_of_rectangle", "w", "nan", "INVALID_INPUT", "w='nan' is not a number."},
      {"perimeter_of_rectangle", "w", letters, "INVALID_INPUT", "w='" + letters + "' is not a number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.symbol + "=" + c.value.substr(0, 40));
    // Each case edits one field of an otherwise unedited worked-example form.
    CapabilityForm f = builtin_form(c.key);
    field(f, c.symbol).value = c.value;
    ComputedAnswer a = compute_builtin(f);
    EXPECT_EQ(a.outcome, c.outcome);
    // EXPECT_TRUE on == keeps a failure's output to the first 120 characters instead of printing a
    // 10000-character message.
    EXPECT_TRUE(a.message == c.message) << a.message.substr(0, 120);
    EXPECT_FALSE(a.solved);
    EXPECT_TRUE(a.rows.empty());
    EXPECT_FALSE(a.explanation);
  }
}

// A formula capability given a number beyond the double range computes an infinite perimeter,
// which the engine refuses: no value is shown.
TEST(ComputeBuiltin, NumbersBeyondTheDoubleRangeShowNoValue) {
  const std::string ones(10000, '1');
  // Covers positive and negative overflow and the long digit string. Only a non-SOLVED outcome
  // with some message is required, not which outcome.
  for (const std::string& value : {std::string("1e400"), std::string("-1e400"), ones}) {
    CapabilityForm f = builtin_form("perimeter_of_rectangle");
    field(f, "w").value = value;
    ComputedAnswer a = compute_builtin(f);
    EXPECT_FALSE(a.solved) << value.substr(0, 20) << ": " << a.outcome;
    EXPECT_NE(a.outcome, "SOLVED");
    EXPECT_FALSE(a.message.empty());
    EXPECT_TRUE(a.rows.empty());
  }
}

}  // namespace
}  // namespace velqor
