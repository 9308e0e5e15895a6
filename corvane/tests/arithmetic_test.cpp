// Arithmetic capabilities: percentages, order of operations, rounding and
// scientific notation, fraction arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvane/lib.hpp"
#include "corvane/native.hpp"
#include "case_helpers.hpp"
#include "qz/solve/entry.hpp"

namespace corvane {
namespace {

using namespace qz;

// One-letter builders for the input tables below: a float, an integer, a string, and the none
// value, each made through the matching PyValue factory.
PyValue F(double x) { return PyValue::flt(x); }
PyValue I(int64_t i) { return PyValue::integer(i); }
PyValue S(const char* s) { return PyValue::str(s); }
PyValue N() { return PyValue::none(); }

// The arithmetic rows are built once, on the first call, by letting add_arithmetic_rows fill a
// fresh vector. Later calls return that same static vector, so the row pointers handed out by
// find_row stay valid for the whole test run.
const std::vector<NativeRow>& family() {
  static const std::vector<NativeRow> rows = [] {
    std::vector<NativeRow> r;
    add_arithmetic_rows(r);
    return r;
  }();
  return rows;
}

// Linear search by key that returns nullptr when no row matches; the tests assert on the pointer
// before using it.
const NativeRow* find_row(const std::string& key) {
  for (const NativeRow& r : family())
    if (key == r.key) return &r;
  return nullptr;
}

// One expectation per entry of arithmetic_cases.inc. The inputs are passed to the procedure
// positionally, in the order they are listed, so that order must follow the row's input slots.
struct CapabilityCase {
  const char* key;
  Named inputs;
  const char* result;   // repr of the result dict, or "!Kind:message"
  const char* verdict;  // "solved" or "withheld"; null when there is nothing to check
};

// The procedures follow their own order of operations in doubles; the mathematics they
// approximate lies within a few units in the last place.
constexpr double kRel = 1e-14;

// The entries are brace initializers of CapabilityCase, spliced in from the included file.
const CapabilityCase kCases[] = {
#include "arithmetic_cases.inc"
};

// Pins the family to exactly these nine rows, each with its input symbols in call order. A row
// added to add_arithmetic_rows fails here until it is listed.
TEST(ArithmeticRows, OneRowPerCapabilityWithItsInputsInCallOrder) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
      {"what_percent", {"part", "whole"}},
      {"percent_of_what", {"part", "p"}},
      {"percent_of_number", {"p", "x"}},
      {"percent_change", {"old", "new"}},
      {"order_of_operations", {"expression"}},
      {"scientific_notation", {"x"}},
      {"round_significant_figures", {"x", "n"}},
      {"round_decimal_places", {"x", "n"}},
      {"fraction_arithmetic", {"a", "b", "c", "d", "op"}},
  };
  // ASSERT stops the test at once on a count mismatch, before any lookups are made.
  ASSERT_EQ(family().size(), expected.size());
  for (const auto& [key, symbols] : expected) {
    const NativeRow* r = find_row(key);
    ASSERT_NE(r, nullptr) << key;
    std::vector<std::string> got;
    for (const InputSlot& s : r->inputs) {
      got.push_back(s.symbol);
      // A null make_default means the slot has no default value, so every input listed here must
      // be supplied.
      EXPECT_EQ(s.make_default, nullptr) << key << " " << s.symbol;
    }
    EXPECT_EQ(got, symbols) << key;
  }
}

TEST(ArithmeticCapabilities, ProceduresAndChecksAgreeWithTheMathematics) {
  for (const CapabilityCase& c : kCases) {
    const NativeRow* r = find_row(c.key);
    ASSERT_NE(r, nullptr) << c.key;
    ValueVec args;
    // Keys are dropped and only the values are kept. Positional order is the one the previous test
    // fixes.
    for (const auto& [k, v] : c.inputs) args.push_back(v);
    PyResult out = r->proc(args);
    // reprs_agree compares the outcome text with the expected text within the relative tolerance
    // kRel. For example, 0.1 against 0.1000000000000001 would agree.
    EXPECT_TRUE(reprs_agree(outcome_text(out), c.result, kRel))
        << describe(c.key, c.inputs) << ": " << outcome_text(out) << "\nthe mathematics: " << c.result;
    // The check needs a result dict, so it is skipped when no verdict is recorded or when the
    // procedure returned no value.
    if (!c.verdict || !out) continue;
    const std::string residual = residual_text_of(r->check(dict_from(c.inputs), *out));
    // A residual of at most 1e-9 counts as solved. A residual text of "nan" parses to NaN, whose
    // comparison is false, so it must pair with the verdict "withheld".
    EXPECT_EQ(std::strtod(residual.c_str(), nullptr) <= 1e-9, std::string(c.verdict) == "solved")
        << describe(c.key, c.inputs) << ": residual " << residual;
  }
}

// Each entry names a row key and an answer to judge; expect_judged receives the row pointer and
// the tolerance kRel.
const JudgedAnswer kJudged[] = {
#include "arithmetic_check_cases.inc"
};

// Answers that are wrong, of the wrong form, or only close: the checks measure them.
TEST(ArithmeticCapabilities, ChecksJudgeOtherAnswers) {
  for (const JudgedAnswer& c : kJudged) expect_judged(find_row(c.key), c, kRel);
}

TEST(ArithmeticCapabilities, ChecksFailOnMissingOutputs) {
  const std::pair<const char*, Named> cases[] = {
      {"what_percent", {{"part", F(1.0)}, {"whole", F(2.0)}}},
      {"percent_change", {{"old", F(1.0)}, {"new", F(2.0)}}},
      {"order_of_operations", {{"expression", S("1 + 1")}}},
      {"scientific_notation", {{"x", F(3.0)}}},
      {"round_decimal_places", {{"x", F(3.0)}, {"n", I(1)}}},
      {"fraction_arithmetic", {{"a", I(1)}, {"b", I(2)}, {"c", I(1)}, {"d", I(3)}, {"op", S("+")}}},
  };
  for (const auto& [key, inputs] : cases) {
    // An empty dict as the answer must make each listed check report the residual "nan".
    EXPECT_EQ(residual_text_of(find_row(key)->check(dict_from(inputs), PyValue::dict())), "nan") << key;
  }
}

// Runs through solve_json with JSON inputs. Bad inputs give INVALID_INPUT with a message naming
// the capability, and results that cannot be shown give INTERNAL_ERROR with one of two fixed
// messages.
TEST(ArithmeticCapabilities, RefusedAndWithheldAnswersThroughTheSolveEntry) {
  const char* withheld = "I computed a value but it did not pass the checks, so I am not showing it.";
  const char* defect =
      "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
      "question.";
  const struct {
    const char* key;
    const char* inputs;
    const char* outcome;
    const char* message;
  } cases[] = {
      {"what_percent", R"({"part": 5, "whole": 0})", "INVALID_INPUT",
       "What percent one number is of another: the whole must not be 0."},
      {"percent_of_what", R"({"part": 5, "p": 0})", "INVALID_INPUT",
       "Whole from a part and its percentage: p must not be 0 (0% of every number is 0)."},
      {"percent_change", R"({"old": 0, "new": 10})", "INVALID_INPUT",
       "Percent change (increase or decrease): the original value must be positive (a percent change is measured "
       "from it)."},
      {"scientific_notation", R"({"x": 0})", "INVALID_INPUT",
       "Scientific notation: 0 has no scientific notation with a leading digit from 1 to 9."},
      {"round_significant_figures", R"({"x": 0, "n": 2})", "INVALID_INPUT",
       "Round to significant figures: 0 has no significant figures to round to."},
      {"fraction_arithmetic", R"({"a": 5, "b": 6, "c": 0, "d": 3, "op": "/"})", "INVALID_INPUT",
       "Arithmetic with fractions: division by the fraction 0."},
      {"fraction_arithmetic", R"({"a": 1, "b": 0, "c": 1, "d": 2, "op": "+"})", "INVALID_INPUT",
       "Arithmetic with fractions: a denominator must not be 0."},
      {"order_of_operations", R"({"expression": "6 / (3 - 3) + 1"})", "INVALID_INPUT",
       "Evaluate an arithmetic expression (order of operations): division by zero."},
      {"order_of_operations", R"({"expression": "2x"})", "INVALID_INPUT",
       "Evaluate an arithmetic expression (order of operations): only numbers, + - * / ^ and parentheses are "
       "allowed."},
      {"round_significant_figures", R"({"x": 1.7976931348623157e308, "n": 1})", "INTERNAL_ERROR", withheld},
      {"order_of_operations", R"({"expression": "10^64*10^64*10^64*10^64*10^64*10^10"})", "INTERNAL_ERROR",
       defect},
  };
  for (const auto& c : cases) {
    // Both outcome and message are compared exactly, so any change to the engine's wording must be
    // mirrored in this table.
    Outcome o = solve_json(c.key, parsed_json(c.inputs));
    EXPECT_EQ(o.outcome, c.outcome) << c.key << " " << c.inputs;
    EXPECT_EQ(o.message, c.message) << c.key << " " << c.inputs;
  }
}

}  // namespace
}  // namespace corvane
