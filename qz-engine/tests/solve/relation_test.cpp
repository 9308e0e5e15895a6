/*
 * Runs the relation solver end to end on a small JSON pack and checks the Outcome it fills: the
 * verdict string, the exact message, the value, the unit, the target, and the SI list of inputs.
 * The pack holds five relations: a two-rooted square, the same square with a positive sign on the
 * root, a difference that can cancel, an exponential that can overflow, and a relation flagged as
 * dimensionally inconsistent that carries defaults, roles and a label. The only shared state is
 * the pack, which is loaded once. Each call to run fills a fresh Outcome, so no test depends on
 * another.
 */
#include <gtest/gtest.h>

#include <string>

#include "qz/solve/entry.hpp"

namespace qz {
namespace {

// x^2 = A with x of either sign; s^2 = A with s positive; a difference d = a - b;
// y = exp(k); and a relation whose dimensions do not agree.
const char* const kRelations = R"PKG({
 "kinds": {"length": {"unit": "m", "dim": ["0", "1"]}, "area": {"unit": "m^2", "dim": ["0", "2"]},
           "number": {"unit": "1"}, "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]},
           "temperature": {"unit": "K", "dim": ["0", "0", "0", "0", "1"]}},
 "labels": {"initial speed": ["speed", "initial"]},
 "relations": [
  {"key": "square", "name": "Square", "equation": "x^2 = A", "lhs": "A", "dimensions_consistent": true,
   "assumptions": ["flat"], "requires": ["flat_ground"],
   "symbols": {"x": {"kind": "length", "desc": "side"}, "A": {"kind": "area", "sign": "nonnegative", "desc": "area"}},
   "order": ["x", "A"],
   "forms": {"A": [{"form": {"^": [{"s": "x"}, {"n": 2}]}, "terms": [], "bounded_terms": []}],
             "x": [{"form": {"^": [{"s": "A"}, {"n": 0.5}]}, "terms": [], "bounded_terms": []},
                   {"form": {"*": [{"n": -1}, {"^": [{"s": "A"}, {"n": 0.5}]}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"^": [{"s": "x"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "A"}]}], "residual_bounded": []},
  {"key": "side", "name": "Side", "equation": "s^2 = A", "lhs": "s", "dimensions_consistent": true,
   "symbols": {"s": {"kind": "length", "sign": "positive", "desc": ""},
               "A": {"kind": "area", "desc": "area"}},
   "order": ["s", "A"],
   "forms": {"s": [{"form": {"^": [{"s": "A"}, {"n": 0.5}]}, "terms": [], "bounded_terms": []},
                   {"form": {"*": [{"n": -1}, {"^": [{"s": "A"}, {"n": 0.5}]}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"^": [{"s": "s"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "A"}]}], "residual_bounded": []},
  {"key": "difference", "name": "Difference", "equation": "d = a - b", "lhs": "d", "dimensions_consistent": true,
   "symbols": {"d": {"kind": "length", "desc": "gap"}, "a": {"kind": "length", "desc": "first"},
               "b": {"kind": "length", "desc": "second"}},
   "order": ["d", "a", "b"],
   "forms": {"d": [{"form": {"+": [{"s": "a"}, {"*": [{"n": -1}, {"s": "b"}]}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "d"}, {"*": [{"n": -1}, {"s": "a"}]}, {"s": "b"}], "residual_bounded": []},
  {"key": "growth", "name": "Growth", "equation": "y = exp(k)", "lhs": "y", "dimensions_consistent": true,
   "symbols": {"y": {"kind": "number", "desc": "size"}, "k": {"kind": "number", "desc": "rate"}},
   "order": ["y", "k"],
   "forms": {"y": [{"form": {"f": "exp", "a": [{"s": "k"}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "y"}, {"*": [{"n": -1}, {"f": "exp", "a": [{"s": "k"}]}]}], "residual_bounded": []},
  {"key": "motion", "name": "Motion", "equation": "v = u + w", "lhs": "v", "dimensions_consistent": false,
   "symbols": {"v": {"kind": "speed", "role": "final", "desc": "final speed"},
               "u": {"kind": "speed", "role": "initial", "desc": "starting speed"},
               "w": {"kind": "speed", "role": "gain", "desc": "gain", "default": {"value": "2", "unit": "m/s", "assumption": "a gain of 2 m/s"}},
               "T": {"kind": "temperature", "desc": "air temperature", "default": {"value": 20, "unit": "degC"}},
               "q": {"kind": "speed", "role": "other", "default": {"value": 1, "unit": "bogus"}}},
   "order": ["v", "u", "w", "T", "q"],
   "forms": {"v": [{"form": {"+": [{"s": "u"}, {"s": "w"}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "u"}]}, {"*": [{"n": -1}, {"s": "w"}]}],
   "residual_bounded": []}
 ],
 "procedures": []})PKG";

// The pack is built once through a function-local static. A load failure is recorded with the
// non-fatal ADD_FAILURE, because an ASSERT cannot be used inside a lambda that returns a value,
// and an empty Pack is returned in its place.
const Pack& pack() {
  static const Pack p = [] {
    auto r = load_pack(kRelations);
    if (!r) ADD_FAILURE() << r.error().message;
    return r ? std::move(*r) : Pack();
  }();
  return p;
}

// solve fills an Outcome passed by reference. When no target is given, the solver computes the one
// quantity that was left out of the inputs.
Outcome run(const std::string& key, InputPairs inputs, std::optional<std::string> target = std::nullopt) {
  Outcome o;
  solve(o, pack(), key, inputs, target);
  return o;
}

// Gives the input as text, so the number and its unit are both read from one string, such as "30
// cm".
InputValue t(const char* s) { return InputValue::text(s); }

// With x = 3 m, A comes from its only form, x^2, which gives 9 m^2. The assumptions list holds the
// relation's own "flat", followed by a sentence built from the requires entry "flat_ground" with
// its underscore turned into a space. si records each given input in SI units.
TEST(RelationRoad, SolvesForTheOneUnknown) {
  Outcome o = run("square", {{"x", t("3 m")}});
  EXPECT_EQ(o.outcome, "SOLVED") << o.message;
  EXPECT_DOUBLE_EQ(*o.value, 9);
  EXPECT_EQ(o.unit, "m^2");
  EXPECT_EQ(o.solved_for, "A");
  EXPECT_EQ(o.target, "A");
  EXPECT_EQ(o.phrase, "area");
  EXPECT_EQ(o.name, "Square");
  EXPECT_EQ(o.equation, "x^2 = A");
  EXPECT_EQ(o.assumptions, (std::vector<std::string>{"flat", "the situation is: flat ground"}));
  ASSERT_EQ(o.si.size(), 1u);
  EXPECT_EQ(o.si[0].second, 3);
  EXPECT_TRUE(o.values.empty());
  // 30 cm becomes 0.3 m before squaring. 0.3 squared in doubles is only close to 0.09, so the
  // check allows a tolerance.
  Outcome cm = run("square", {{"x", t("30 cm")}});
  EXPECT_NEAR(*cm.value, 0.09, 1e-15);
}

TEST(RelationRoad, TwoRootsAreAmbiguousAndASignChoosesOne) {
  // Both forms for x are real at A = 4: sqrt(4) = 2 and -sqrt(4) = -2. The square relation puts no
  // sign on x, so it cannot pick one and reports both.
  Outcome both = run("square", {{"A", t("4 m^2")}});
  EXPECT_EQ(both.outcome, "AMBIGUOUS");
  EXPECT_EQ(both.message,
            "Square: these inputs allow 2 values of side (x): 2 m, -2 m. The formula alone cannot choose between them; "
            "use a capability or a condition that tells them apart.");
  EXPECT_EQ(both.target, "x");
  // Side declares s positive, which drops -2 and leaves 2. The phrase falls back to the kind
  // "length" because the description of s is empty.
  Outcome one = run("side", {{"A", t("4 m^2")}});
  EXPECT_EQ(one.outcome, "SOLVED");
  EXPECT_EQ(*one.value, 2);
  EXPECT_EQ(one.phrase, "length");
}

TEST(RelationRoad, VerdictsThatAreNotValues) {
  // A is declared nonnegative, so -4 m^2 yields INVALID_INPUT here even though both quantities are
  // given.
  Outcome negative = run("square", {{"x", t("1 m")}, {"A", t("-4 m^2")}}, std::nullopt);
  EXPECT_EQ(negative.outcome, "INVALID_INPUT");
  // The side relation has no sign rule on A, so -4 passes the input check. The failure comes
  // later: neither form has a real value, since each takes sqrt(-4).
  Outcome sign = run("side", {{"A", t("-4 m^2")}});
  EXPECT_EQ(sign.outcome, "INVALID_INPUT");
  EXPECT_EQ(sign.message,
            "Side: with these inputs, no real value of length (s) satisfies the formula (it would need, for example, "
            "the square root or logarithm of a negative number, or a division by zero). These inputs cannot all hold "
            "at once: check each value and its unit.");
  // In the square relation, the nonnegative rule on A rejects the value at input. The message
  // quotes the value as it was typed.
  Outcome input_sign = run("square", {{"A", t("-4 m^2")}});
  EXPECT_EQ(input_sign.message, "Square: area (A) must be zero or more, but it was given as -4 m^2. Check this input.");
  // k = 1000 gives exp(1000), about 1e434, which is beyond the double range of about 1e308. The
  // verdict is OUT_OF_SCOPE and no infinite value is returned.
  Outcome huge = run("growth", {{"k", InputValue::integer(1000)}});
  EXPECT_EQ(huge.outcome, "OUT_OF_SCOPE");
  EXPECT_EQ(huge.message,
            "Growth: with these inputs, size (y) comes out at about 1e434, larger than the largest number this program "
            "can represent (about 1e308).");
}

TEST(RelationRoad, CancellationIsOutOfScope) {
  // The difference is about 1e-13 m and falls in the 14th significant digit of each input. No
  // digit of the result is certain, so no value is given.
  Outcome none = run("difference", {{"a", t("1.0000000000001 m")}, {"b", t("1 m")}});
  EXPECT_EQ(none.outcome, "OUT_OF_SCOPE");
  EXPECT_FALSE(none.value.has_value());
  EXPECT_EQ(none.message,
            "Difference: with these inputs gap (d) cannot be computed reliably: nearly equal quantities cancel in the "
            "formula. Give the inputs with more significant digits, or check that they are not almost equal by "
            "mistake.");
  // Here the inputs differ at the 12th significant digit. The message reports the roughly 3 digits
  // that are certain and a rounded value of 1e-11 m, but the verdict is still OUT_OF_SCOPE.
  Outcome few = run("difference", {{"a", t("1.00000000001 m")}, {"b", t("1 m")}});
  EXPECT_EQ(few.outcome, "OUT_OF_SCOPE");
  EXPECT_EQ(few.message,
            "Difference: with these inputs only about 3 significant digits of gap (d) are certain (nearly equal "
            "quantities cancel in the formula): gap \u2248 1e-11 m. Give the inputs with more significant digits, or "
            "check that they are not almost equal by mistake.");
  // 5 - 2 involves no cancellation, so the result is exactly 3.
  Outcome fine = run("difference", {{"a", t("5 m")}, {"b", t("2 m")}});
  EXPECT_EQ(fine.outcome, "SOLVED");
  EXPECT_EQ(*fine.value, 3);
}

TEST(RelationRoad, InputsTargetsAndMissingQuantities) {
  // The list of quantities names each symbol with its kind and its SI unit, in the relation's
  // order.
  const char* quantities = "x (length, m), A (area, m^2)";
  EXPECT_EQ(run("square", {{"q", t("1 m")}}).message,
            std::string("'q' is not an input of square. It takes: ") + quantities + ".");
  // "s" reads as a unit, but its dimension is time, not length.
  EXPECT_EQ(run("square", {{"x", t("1 s")}}).message, "x is a length: its unit must be like m, not 's'.");
  EXPECT_EQ(run("square", {{"x", t("abc")}}).message,
            "cannot read x='abc': give a number and a unit of length (e.g. '3 m').");
  EXPECT_EQ(run("square", {{"x", t("1 m")}}, "y").message,
            std::string("target 'y' is not a quantity of square. It has: ") + quantities + ".");
  // The ill-formed byte 0xC0 is shown as U+FFFD, so the message stays valid text.
  EXPECT_EQ(run("square", {{"x", t("1 m")}}, "\xC0y").message,
            std::string("target '\uFFFDy' is not a quantity of square. It has: ") + quantities + ".");
  EXPECT_EQ(run("square", {{"x", t("1 m")}}, "x").message, "x is given as an input and asked for as the target.");
  EXPECT_EQ(run("square", {{"x", t("1 m")}, {"A", t("1 m^2")}}).message,
            "every quantity of square is given; leave out the one to compute (or pass target=).");
  // With a given and d taken as the target, b is the missing input. The example call lists every
  // input with its unit.
  Outcome needs = run("difference", {{"a", t("1 m")}});
  EXPECT_EQ(needs.outcome, "NEEDS_INPUT");
  EXPECT_EQ(needs.message, "difference needs b (second, m). Example: solve('difference', a='... m', b='... m').");
  // "Length" matches x through its kind, ignoring case, because x is the only length in square.
  Outcome by_kind = run("square", {{"Length", t("2 m")}});
  EXPECT_EQ(by_kind.outcome, "SOLVED");
  EXPECT_EQ(*by_kind.value, 4);
  // Given twice: the later value, the first position.
  Outcome twice = run("difference", {{"a", t("1 m")}, {"b", t("1 m")}, {"a", t("7 m")}});
  // d = 7 - 1 = 6, so the later a replaced the earlier one.
  EXPECT_EQ(*twice.value, 6);
  EXPECT_EQ(twice.si.at(0).first, "a");
  EXPECT_EQ(twice.si.at(0).second, 7);
}

TEST(RelationRoad, ResolvesNamesAndAppliesDefaults) {
  // q's default has a unit that does not read, so it is not applied and q is still missing.
  Outcome needs = run("motion", {{"u", t("3 m/s")}});
  EXPECT_EQ(needs.outcome, "NEEDS_INPUT");
  // The example lists every symbol except the target v, in order, each with its kind's SI unit.
  // That is why T shows K even though its default is given in degC.
  EXPECT_EQ(needs.message,
            "motion needs q (speed, m/s). Example: solve('motion', u='... m/s', w='... m/s', T='... K', q='... m/s').");
  // Each spelling resolves to u: the symbol name, kind/role, a label from the pack's labels table,
  // and the description written with capitals and an underscore.
  for (const char* name : {"u", "speed/initial", "initial speed", "Starting_Speed"}) {
    SCOPED_TRACE(name);
    Outcome o = run("motion", {{name, t("3 m/s")}, {"q", t("1 m/s")}});
    // The relation's dimensions do not agree, so it never counts as solved.
    EXPECT_EQ(o.outcome, "INTERNAL_ERROR") << o.message;
    EXPECT_EQ(o.message, "");
    EXPECT_FALSE(o.value.has_value());
    EXPECT_EQ(o.target, "v");
    EXPECT_EQ(o.unit, "m/s");
    EXPECT_EQ(o.phrase, "final speed");
    // Given inputs come first, in the order they were passed, then the applied defaults in symbol
    // order. T's default of 20 degC becomes 20 + 273.15 = 293.15 K.
    ASSERT_EQ(o.si.size(), 4u);
    EXPECT_EQ(o.si[0], (std::pair<std::string, double>{"u", 3}));
    EXPECT_EQ(o.si[1], (std::pair<std::string, double>{"q", 1}));
    EXPECT_EQ(o.si[2], (std::pair<std::string, double>{"w", 2}));
    EXPECT_EQ(o.si[3], (std::pair<std::string, double>{"T", 293.15}));
    // w's default carries its own assumption text. T's default has none, so a generic "default T"
    // is recorded instead.
    EXPECT_EQ(o.assumptions, (std::vector<std::string>{"a gain of 2 m/s", "default T"}));
  }
  // "speed" alone is shared by several symbols and decides nothing.
  EXPECT_EQ(run("motion", {{"speed", t("3 m/s")}}).outcome, "INVALID_INPUT");
  // A kind followed by an empty role is refused as well.
  EXPECT_EQ(run("motion", {{"speed/", t("3 m/s")}}).outcome, "INVALID_INPUT");
}

}  // namespace
}  // namespace qz
