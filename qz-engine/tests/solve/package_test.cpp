/*
 * Tests load_pack, which turns a package's JSON text into a Pack of quantity kinds, relations,
 * procedures and package-level fields, and the lookups used with it: find_capability,
 * find_procedure, the KeyIndex name table, same_text and the ordered ArgMap. Helpers build small
 * package texts. The cases check which faults refuse a package with an exact message and which
 * malformed entries are dropped, defaulted or kept instead. Lookups are checked for exact,
 * case-sensitive matching and for returning the first record when a key repeats.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "qz/solve/package.hpp"

namespace qz {
namespace {

// Returns the loaded Pack, or records a non-fatal failure with the loader's message and returns an
// empty Pack so the test can continue.
Pack load(const std::string& text) {
  auto p = load_pack(text);
  if (!p) ADD_FAILURE() << p.error().message;
  return p ? std::move(*p) : Pack();
}

// Returns the loader's error message, or "(loaded)" when loading succeeds, so a test compares one
// string in either case.
std::string load_error(const std::string& text) {
  auto p = load_pack(text);
  return p ? "(loaded)" : p.error().message;
}

// A package with one procedure whose single input record is `input`.
std::string with_input(const std::string& input) {
  // Wraps input as the only element of the inputs list of procedure p, in a package with no kinds
  // and no relations.
  return R"({"kinds": {}, "relations": [], "procedures": [{"key": "p", "inputs": [)" + input + "]}]}";
}

// at throws std::out_of_range when the package has no procedure or the procedure has no input.
const InputSpec& first_input(const Pack& p) { return p.procedures.at(0).inputs.at(0); }

std::string relation_with(const std::string& members) {
  // Builds one relation r with symbols x and y; y has an empty role and a default whose value text
  // is padded with spaces. It also has one form for x and empty residual lists. members is spliced
  // inside the relation object, so it must begin with a comma.
  return R"({"kinds": {}, "relations": [{"key": "r", "symbols": {"x": {}, "y": {"role": "", "default": {"value": " 2.5 ", "unit": "m"}}},
      "order": ["x", "y"], "forms": {"x": [{"form": {"s": "y"}, "terms": [], "bounded_terms": []}]},
      "residual_terms": [], "residual_bounded": [])" + members + "}]}";
}

TEST(LoadPack, MinimalPackage) {
  // Only a kinds object and a relations list are required; every other field falls back to empty,
  // null or false.
  Pack p = load(R"({"kinds": {}, "relations": []})");
  EXPECT_TRUE(p.procedures.empty());
  EXPECT_TRUE(p.forms.empty());
  EXPECT_TRUE(p.terms.is_null());
  EXPECT_EQ(p.model, "");
  EXPECT_EQ(p.version, "");
  EXPECT_FALSE(p.native);
}

TEST(LoadPack, StructuralFaults) {
  // A root that is not an object reports missing kinds. A default whose value is not a string, or
  // is absent, is refused under the relation's key. A string that fails to parse as a float gives
  // the float parser's own message; surrounding spaces are trimmed first, so blank text counts as
  // empty.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"kinds": {}, "relations": {}})", "no relations"},
      {R"({"kinds": [], "relations": []})", "no kinds"},
      {R"([1, 2])", "no kinds"},
      {R"({"relations": []})", "no kinds"},
      {R"({"kinds": {}})", "no relations"},
      {R"({"kinds": {"speed": {"dim": ["1", "x"]}}, "relations": []})", "bad dimension of speed"},
      {R"({"kinds": {}, "relations": [{"key": "r"}]})", "no symbols"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "order": []}]})", "no forms"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"x": {}}}]})", "bad forms"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {}}]})", "expected a list"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"x": [{"form": {"n": 1}, "terms": []}]},
           "residual_terms": [], "residual_bounded": []}]})",
       "expected a list"},
      {R"({"kinds": {}, "relations": [{"symbols": {}, "forms": {"x": [{"terms": [], "bounded_terms": []}]},
           "residual_terms": [], "residual_bounded": []}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [{"key": "rk", "symbols": {"x": {"default": {"value": true}}}, "order": ["x"]}]})",
       "rk: bad default"},
      {R"({"kinds": {}, "relations": [{"key": "rk", "symbols": {"x": {"default": {}}}, "order": ["x"]}]})",
       "rk: bad default"},
      {R"({"kinds": {}, "relations": [{"symbols": {"x": {"default": {"value": "  "}}}, "order": ["x"]}]})",
       "cannot parse float from empty string"},
      {R"({"kinds": {}, "relations": [{"symbols": {"x": {"default": {"value": "2m"}}}, "order": ["x"]}]})",
       "invalid float literal"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"conditions": [{"text": "a > 0", "op": ">"}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"equations": [{"lhs": {"n": 1}}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"outputs": [{"expr": {"f": "sqrt", "a": []}}]}]})",
       "unsupported function sqrt"},
  };
  for (const auto& [text, msg] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(load_error(text), msg);
  }
}

TEST(LoadPack, InvalidJsonGivesTheReadersMessage) {
  // A JSON syntax error surfaces as the reader's message, which carries its line; trailing text
  // after the document also refuses the package.
  std::string msg = load_error("{\"kinds\": {},\n  \"relations\": [}");
  EXPECT_NE(msg.find("line 2"), std::string::npos) << msg;
  EXPECT_NE(load_error(R"({"kinds": {}, "relations": []} x)"), "(loaded)");
}

TEST(LoadPack, KindDimensions) {
  // Kind d is not an object yet still loads, as a kind with no unit and difference false; c lists
  // more entries than are checked, including one unreadable entry, and the package still loads.
  Pack p = load(R"({"kinds": {"a": {"dim": ["1", "-1"], "unit": "kg/m", "difference": true},
                               "b": {"dim": [1, "2"]},
                               "c": {"dim": ["0", "0", "0", "0", "0", "0", "0", "1/2", "bad"]},
                               "d": 5},
                    "relations": []})");
  const QuantityKind& a = p.kinds.at("a");
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.unit, "kg/m");
  EXPECT_TRUE(a.difference);
  EXPECT_EQ(a.dim[0], (RationalExp{1, 1}));
  EXPECT_EQ(a.dim[1], (RationalExp{-1, 1}));
  for (size_t i = 2; i < kDimSlots; ++i) EXPECT_EQ(a.dim[i], (RationalExp{0, 1}));
  // In b the number 1 is skipped and the string "2" lands in slot 0, so only string entries fill
  // dimension slots, in order.
  EXPECT_EQ(p.kinds.at("b").dim[0], (RationalExp{2, 1}));
  EXPECT_EQ(p.kinds.at("b").dim[1], (RationalExp{0, 1}));
  EXPECT_EQ(p.kinds.at("c").dim[7], (RationalExp{1, 2}));
  EXPECT_EQ(p.kinds.at("d").unit, "");
  EXPECT_FALSE(p.kinds.at("d").difference);
}

TEST(LoadPack, InputRecords) {
  // required defaults to true, and only JSON false clears it; the string "no" leaves it true.
  auto required = [](const std::string& input) { return first_input(load(with_input(input))).required; };
  EXPECT_TRUE(required("{}"));
  EXPECT_TRUE(required(R"({"required": "no"})"));
  EXPECT_FALSE(required(R"({"required": false})"));
  struct BoundCase {
    const char* json;
    bool present;
    double value;
    const char* text;
  };
  // A numeric min keeps its value with a text formatted from that value, so 2.50 becomes 2.5 and
  // 1e2 becomes 100.0; a string, or 1e999, which does not fit a double, leaves min absent.
  const BoundCase bounds[] = {
      {"0", true, 0.0, "0"},   {"2.50", true, 2.5, "2.5"}, {"-40", true, -40, "-40"}, {"60", true, 60, "60"},
      {"\"3\"", false, 0, ""}, {"1e999", false, 0, ""},    {"1e2", true, 100, "100.0"},
  };
  for (const BoundCase& b : bounds) {
    SCOPED_TRACE(b.json);
    Pack p = load(with_input(std::string(R"({"min": )") + b.json + "}"));
    const InputSpec& in = first_input(p);
    ASSERT_EQ(in.min.has_value(), b.present);
    if (b.present) {
      EXPECT_EQ(in.min->value, b.value);
      EXPECT_EQ(in.min->text, b.text);
    }
  }
  // max_length is kept only for unsigned integer text that fits uint64; 18446744073709551616 is
  // one past the maximum and is dropped.
  const std::pair<const char*, std::optional<uint64_t>> lengths[] = {
      {"200", 200}, {"2.0", std::nullopt}, {"-1", std::nullopt}, {"\"5\"", std::nullopt},
      {"18446744073709551615", UINT64_MAX}, {"18446744073709551616", std::nullopt},
  };
  for (const auto& [json, want] : lengths) {
    SCOPED_TRACE(json);
    Pack p = load(with_input(std::string(R"({"max_length": )") + json + "}"));
    EXPECT_EQ(first_input(p).max_length, want);
  }
  Pack choice = load(with_input(R"({"choices": ["a", 3, "b"], "type": "choice"})"));
  const InputSpec& ch = first_input(choice);
  // The number 3 is dropped from choices, which keeps only strings.
  EXPECT_EQ(ch.choices, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ch.type, "choice");
}

TEST(LoadPack, ProcedureRecords) {
  Pack p = load(R"PKG({"kinds": {"number": {"unit": "1"}}, "relations": [], "model": "m", "distribution": "d",
    "version": "1.0.3", "terms": {"context": []}, "forms": [{"q": "x?"}, 3], "labels": {"a": ["k", "r"], "b": ["k"],
    "c": ["k", 2, 3], "d": ["k", 2]},
    "procedures": [
      {"key": "first", "name": "First", "method": "m", "primary": "y", "native": true, "topic": "t",
       "keywords": ["k1", 2, "k2"], "templates": [], "questions": ["q"], "assumptions": ["a1"],
       "structured_example": "solve('first', x=1)",
       "inputs": [{"symbol": "x", "kind": "number", "meaning": "the x", "type": "number"}],
       "outputs": [{"symbol": "y", "kind": "number", "meaning": "the y", "expr": null}, {"symbol": "z"},
                   {"symbol": "w", "expr": {"s": "x"}}],
       "conditions": [{"text": "x > 0", "diff": {"s": "x"}, "op": ">"}],
       "equations": [{"lhs": {"s": "y"}, "rhs": {"s": "x"}}]},
      {"key": "first", "name": "Second"},
      7]})PKG");
  EXPECT_EQ(p.model, "m");
  EXPECT_EQ(p.distribution, "d");
  EXPECT_EQ(p.version, "1.0.3");
  EXPECT_TRUE(p.terms.is_object());
  // Both forms entries are kept, the number 3 included.
  EXPECT_EQ(p.forms.size(), 2u);
  // Only two-element label lists become pairs, so b (one entry) and c (three) are dropped; d's
  // non-string second entry becomes an empty string.
  EXPECT_EQ(p.labels.size(), 2u);
  EXPECT_EQ(p.labels.at("a"), (std::pair<std::string, std::string>{"k", "r"}));
  EXPECT_EQ(p.labels.at("d"), (std::pair<std::string, std::string>{"k", ""}));
  ASSERT_EQ(p.procedures.size(), 3u);
  const Procedure& f = p.procedures[0];
  EXPECT_TRUE(f.native);
  EXPECT_FALSE(p.procedures[1].native);
  // keywords keep only string entries.
  EXPECT_EQ(f.keywords, (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(f.outputs.size(), 3u);
  // An explicit null expr and a missing expr both leave the output without an expression.
  EXPECT_FALSE(f.outputs[0].expr.has_value());
  EXPECT_FALSE(f.outputs[1].expr.has_value());
  EXPECT_TRUE(f.outputs[2].expr.has_value());
  EXPECT_EQ(f.conditions.at(0).op, ">");
  EXPECT_EQ(f.equations.size(), 1u);
  EXPECT_EQ(p.procedures[2].key, "");  // a record that is not an object has no keys

  // find_capability matches the key exactly: case matters and a prefix does not match.
  EXPECT_EQ(find_capability(p.procedures, "first")->name, "First");
  EXPECT_EQ(find_capability(p.procedures, "First"), nullptr);
  EXPECT_EQ(find_capability(p.procedures, "firs"), nullptr);
  EXPECT_EQ(find_procedure(p, "first"), &p.procedures[0]);  // the first of two records with one key
}

TEST(LoadPack, ProceduresFoundByKeyIndex) {
  Pack p = load(R"({"kinds": {}, "relations": [], "procedures": [{"key": "a"}, {"key": "b"}, {"key": "ab"}]})");
  ASSERT_EQ(p.procedures.size(), 3u);
  EXPECT_EQ(find_procedure(p, "a"), &p.procedures[0]);
  EXPECT_EQ(find_procedure(p, "ab"), &p.procedures[2]);
  EXPECT_EQ(find_procedure(p, "b"), &p.procedures[1]);
  // The missing keys cover the empty key, a case change, an extension and a reversal of existing
  // keys.
  for (const char* missing : {"", "A", "abc", "ba"}) EXPECT_EQ(find_procedure(p, missing), nullptr) << missing;
  // A record added after loading is still found, and one put together by hand has no index at all.
  auto record = [](const char* key) {
    Procedure r;
    r.key = key;
    return r;
  };
  // A record pushed after loading must still be found, and lookups of keys loaded earlier must
  // still work.
  p.procedures.push_back(record("c"));
  EXPECT_EQ(find_procedure(p, "c"), &p.procedures[3]);
  EXPECT_EQ(find_procedure(p, "ab"), &p.procedures[2]);
  Pack by_hand;
  by_hand.procedures.push_back(record("x"));
  EXPECT_EQ(find_procedure(by_hand, "x"), &by_hand.procedures[0]);
  EXPECT_EQ(find_procedure(by_hand, "y"), nullptr);
}

// Past its first table's size and with names that share their first and last eight bytes,
// every name is found at its first position and no other name is.
// Texts of every length up to three words, equal and differing at each place in turn.
TEST(SameText, EveryLengthAndEveryPlaceOfADifference) {
  // Each text of length 0 to 25 is compared with an equal copy held in separate storage, with one
  // extra byte, with its last byte removed, and with each position changed in turn.
  for (size_t n = 0; n <= 25; ++n) {
    std::string a;
    for (size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i % 26);
    EXPECT_TRUE(same_text(a, std::string(a))) << n;
    EXPECT_FALSE(same_text(a, a + "x")) << n;
    if (n > 0) {
      EXPECT_FALSE(same_text(a, a.substr(0, n - 1))) << n;
    }
    for (size_t at = 0; at < n; ++at) {
      std::string b = a;
      b[at] = '#';
      EXPECT_FALSE(same_text(a, b)) << n << " " << at;
    }
  }
}

TEST(KeyIndex, FindsEachNameAtItsFirstPosition) {
  KeyIndex index;
  std::vector<std::string> names;
  // The 300 names share a long prefix and suffix and differ only in their digits; the empty name
  // and a repeat of position 7 are added after them.
  for (int i = 0; i < 300; ++i) names.push_back("capability_" + std::to_string(i) + "_of_the_model");
  names.push_back("");
  names.push_back("capability_7_of_the_model");  // repeated: keeps position 7
  for (size_t i = 0; i < names.size(); ++i) index.add(names[i], i);
  // size counts every add, the repeat included, so it is 302.
  EXPECT_EQ(index.size(), names.size());
  // The loop stops before the repeat, which would be found at 7 rather than 301.
  for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_EQ(index.find(names[i]), i) << names[i];
  // The absent names include an existing name with its last character cut and the shared prefix
  // alone.
  for (const char* missing : {"capability_300_of_the_model", "capability_7_of_the_mode", "x", "capability_"})
    EXPECT_EQ(index.find(missing), KeyIndex::npos) << missing;
  EXPECT_EQ(KeyIndex().find("a"), KeyIndex::npos);
}

TEST(LoadPack, RelationRecords) {
  Pack p = load(relation_with(R"(, "name": "R", "lhs": "x", "requires": ["a_b"], "dimensions_consistent": true)"));
  ASSERT_EQ(p.relations.size(), 1u);
  const Relation& r = p.relations[0];
  EXPECT_EQ(r.name, "R");
  EXPECT_TRUE(r.dimensions_consistent);
  EXPECT_EQ(r.requires_, (std::vector<std::string>{"a_b"}));
  ASSERT_EQ(r.symbols.size(), 2u);
  // x, given no role or sign, gets role plain and sign any; y's padded default value text reads as
  // 2.5 with unit m.
  EXPECT_EQ(r.symbols[0].role, "plain");
  EXPECT_EQ(r.symbols[0].sign, "any");
  EXPECT_FALSE(r.symbols[0].default_value.has_value());
  ASSERT_TRUE(r.symbols[1].default_value.has_value());
  EXPECT_EQ(r.symbols[1].default_value->value, 2.5);
  EXPECT_EQ(r.symbols[1].default_value->unit, "m");
  EXPECT_FALSE(r.symbols[1].default_value->assumption.has_value());
  EXPECT_EQ(r.forms.at("x").size(), 1u);
  // find_capability works on relations as well as on procedures.
  EXPECT_EQ(find_capability(p.relations, "r"), &r);
}

TEST(LoadPack, RelationOrderNamingAMissingSymbolIsRefused) {
  std::string text = R"({"kinds": {}, "relations": [{"key": "r", "symbols": {"x": {}}, "order": ["x", "ghost"],
      "forms": {}, "residual_terms": [], "residual_bounded": []}]})";
  EXPECT_NE(load_error(text), "(loaded)");
}

TEST(ArgMap, KeepsFirstGivenOrderAndReplacesInPlace) {
  // In the initializer list a repeated key keeps its first value; emplace never overwrites;
  // insert_or_assign reports through .second whether it inserted or replaced. Each key keeps the
  // position of its first insertion, so iteration gives b, a, c.
  ArgMap m{{"b", ArgValue::number(1)}, {"a", ArgValue::text("x")}, {"b", ArgValue::number(2)}};
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m.at("b"), ArgValue::number(1));  // a repeated symbol keeps its first value
  EXPECT_FALSE(m.emplace("a", ArgValue::integer(3)).second);
  EXPECT_TRUE(m.insert_or_assign("c", ArgValue::integer(4)).second);
  EXPECT_FALSE(m.insert_or_assign("b", ArgValue::boolean(true)).second);
  std::string order;
  for (const auto& [symbol, value] : m) order += symbol;
  EXPECT_EQ(order, "bac");
  EXPECT_EQ(m.at("b"), ArgValue::boolean(true));
  EXPECT_EQ(m.at("a"), ArgValue::text("x"));
  EXPECT_EQ(m.count("c"), 1u);
  EXPECT_EQ(m.find("bb"), m.end());
  EXPECT_EQ(m.count(""), 0u);
  // at on a missing key throws std::out_of_range.
  EXPECT_THROW((void)m.at("d"), std::out_of_range);
}

}  // namespace
}  // namespace qz
