// Documented questions compiled into templates and questions matched against them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

Json parse(const std::string& text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) ADD_FAILURE() << text << ": " << e->message;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// The span left by strip_fillers, which is what both templates and questions are matched on.
std::vector<Token> window(const std::string& q) {
  auto t = tokenize_question(q);
  auto [s, e] = strip_fillers(t);
  return std::vector<Token>(t.begin() + static_cast<long>(s), t.begin() + static_cast<long>(e));
}

// Compiles against an empty package. A failure is recorded and a default template returned, so one
// bad entry fails its case without stopping the loop.
QuestionTemplate compile(const std::string& entry) {
  static const Pack empty;
  auto t = compile_documented_question(empty, parse(entry));
  EXPECT_TRUE(t.has_value()) << entry;
  return t ? *t : QuestionTemplate{};
}

// The inputs of a match as compact JSON, or "none".
std::string read(const QuestionTemplate& t, const std::string& q) {
  // The question goes through window(), so fillers and a trailing mark are stripped exactly as
  // they were when the template was built.
  auto m = match_question_template(t, window(q));
  if (!m) return "none";
  Json obj = Json::object();
  for (const auto& [name, v] : *m) obj.set(name, input_to_json(v));
  return obj.dump();
}

// Input names are single letters in these tests, so "ab" means inputs a and b are slots, in input
// order.
std::string slots(const QuestionTemplate& t) {
  std::string out;
  for (const TemplateInput& in : t.inputs)
    if (in.slot) out += in.name;
  return out;
}

TEST(DocumentedQuestions, FillersAndTrailingMarks) {
  struct Case {
    const char* q;
    const char* window;  // token texts joined by spaces
  } cases[] = {
      {"Please", "Please"},
      {"What is 2 + 2?", "2 + 2"},
      {"the the", "the"},
      {"Can you please tell me the slope?!", "slope"},
      {"Round 2.5 to 1 d.p.", "Round 2.5 to 1 d . p"},
      {"find the the area.", "area"},
      {"Work out 3.", "3"},
      {"work", "work"},
      {"?", ""},
      // what is said after a question as "Please" is said before one
      {"Solve 2x = 4, please.", "Solve 2 x = 4"},
      {"What is 2 + 2? Show your working.", "2 + 2"},
      {"Factor x^2 - 1 please, thanks!", "Factor x ^ 2 - 1"},
      {"please", "please"},
      {"Please please", "please"},
      {"Show your working.", "Show your working"},
  };
  // Stripping never empties a window made of words: "Please" and "work" alone stay, and of "the
  // the" one is kept. Only the final "." of "d.p." is dropped. A lone "?" leaves nothing.
  for (const Case& c : cases) {
    std::string got;
    for (const Token& t : window(c.q)) got += (got.empty() ? "" : " ") + t.text;
    EXPECT_EQ(got, c.window) << c.q;
  }
}

const char* const kAbsEntry = R"({"q": "Solve |2x + 3| < 7.", "key": "abs_linear_inequality", "outcome": "SOLVED",
  "inputs": {"a": 2.0, "b": 3.0, "c": 7.0, "rel": "<"},
  "checks": [{"q": "Solve |3x + 3| < 7.", "inputs": {"a": 3.0, "b": 3.0, "c": 7.0, "rel": "<"}},
             {"q": "Solve |2x + 4| < 7.", "inputs": {"a": 2.0, "b": 4.0, "c": 7.0, "rel": "<"}}]})";

TEST(DocumentedQuestions, ChecksConfirmTheSlotsThatVary) {
  // Each check varies one number. The first confirms a and the second confirms b. c and rel never
  // vary, so they stay fixed text.
  QuestionTemplate t = compile(kAbsEntry);
  EXPECT_EQ(t.key, "abs_linear_inequality");
  EXPECT_EQ(t.outcome, "SOLVED");
  EXPECT_EQ(slots(t), "ab");
  EXPECT_EQ(t.tokens.size(), 9u);  // the final "." is not part of the window
  struct Case {
    const char* q;
    const char* inputs;
  } cases[] = {
      {"Solve |5x + 1| < 7.", R"({"a":5.0,"b":1.0,"c":7.0,"rel":"<"})"},
      {"solve |5x + 1| < 7", R"({"a":5.0,"b":1.0,"c":7.0,"rel":"<"})"},
      {"Please solve |0.5x + 1e3| < 7?", R"({"a":0.5,"b":1000.0,"c":7.0,"rel":"<"})"},
      {"Solve |5x + 1| < 9.", "none"},
      {"SOLVE |5x + 1| < 7.", "none"},
      {"Solve |5X + 1| < 7.", "none"},
      {"Solve |5x + 1| <= 7.", "none"},
      {"Solve |5x + 1| < 7 now.", "none"},
      {"Solve |x + 1| < 7.", "none"},
  };
  // A first word that is not a symbol word matches regardless of case, so "solve" matches. "SOLVE"
  // and "X" are symbol words and must match exactly. A changed fixed number, an extra token or a
  // missing coefficient gives no match. 1e3 is read as 1000.0 because a was documented as a float.
  for (const Case& c : cases) EXPECT_EQ(read(t, c.q), c.inputs) << c.q;
}

TEST(DocumentedQuestions, WhichValuesBecomeSlots) {
  struct Case {
    const char* entry;
    const char* slots;
  } cases[] = {
      // A value after "^" is an exponent, never a slot.
      {R"({"q": "Expand (x + 3)^2.", "key": "k", "outcome": "SOLVED", "inputs": {"b": 3, "n": 2}})", "b"},
      // A number written twice gives no slot.
      {R"({"q": "Solve x + 3 = 3x.", "key": "k", "outcome": "SOLVED", "inputs": {"b": 3, "a": 1}})", ""},
      // Two inputs with the value of one token: neither.
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 2, "c": 5}})", "c"},
      // Without checks every unique candidate stays a slot; with an empty list none does.
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 5}})", "ab"},
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 5}, "checks": []})", ""},
      // A check that differs in two tokens, or in length, confirms nothing.
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 5},
          "checks": [{"q": "Add 3 and 6.", "inputs": {"a": 3, "b": 6}},
                     {"q": "Add 3 and 5 now.", "inputs": {"a": 3, "b": 5}}]})", ""},
      // A check whose inputs change more than the slot at its differing token refutes it.
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 5},
          "checks": [{"q": "Add 3 and 5.", "inputs": {"a": 3, "b": 6}}, {"q": "Add 2 and 6.", "inputs": {"a": 2, "b": 6}}]})", "b"},
      // A check whose read value is not its documented value refutes the slot.
      {R"({"q": "Add 2 and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2, "b": 5},
          "checks": [{"q": "Add 3 and 5.", "inputs": {"a": 4, "b": 5}}]})", ""},
      // One check changing one element of a pair cannot confirm the two slots at that token.
      {R"({"q": "Compute C(10, 3).", "key": "k", "outcome": "SOLVED", "inputs": {"n": 10, "k": 3},
          "checks": [{"q": "Compute C(11, 3).", "inputs": {"n": 11, "k": 3}}]})", ""},
      {R"({"q": "Compute C(10, 3).", "key": "k", "outcome": "SOLVED", "inputs": {"n": 10, "k": 3},
          "checks": [{"q": "Compute C(11, 4).", "inputs": {"n": 11, "k": 4}}]})", "nk"},
  };
  // Each entry is compiled separately, and the names of its confirmed slots are compared in input
  // order.
  for (const Case& c : cases) EXPECT_EQ(slots(compile(c.entry)), c.slots) << c.entry;
}

TEST(DocumentedQuestions, EntriesWithoutATemplate) {
  const Pack empty;
  // No template is built in these cases: a SOLVED entry without a key, without inputs, or with
  // inputs that are not an object; a q that is not a string; a missing q; or an entry that is not
  // an object.
  for (const char* entry : {R"({"q": "Solve it.", "outcome": "SOLVED", "inputs": {}})",
                            R"({"q": "Solve it.", "key": "k", "outcome": "SOLVED"})",
                            R"({"q": "Solve it.", "key": "k", "outcome": "SOLVED", "inputs": [1]})",
                            R"({"q": 3, "outcome": "INVALID_INPUT"})", R"({"outcome": "INVALID_INPUT"})", R"([1])"})
    EXPECT_FALSE(compile_documented_question(empty, parse(entry)).has_value()) << entry;

  // A refusal keeps its tokens but drops its key and inputs, so only the outcome is carried by a
  // match. The 9 tokens count "<=" as "<" and "=", and exclude the final ".".
  QuestionTemplate refused = compile(R"({"q": "Solve |x + 4| <= 0.", "outcome": "INVALID_INPUT", "key": "k", "inputs": {"a": 4}})");
  EXPECT_EQ(refused.outcome, "INVALID_INPUT");
  EXPECT_EQ(refused.key, "");
  EXPECT_TRUE(refused.inputs.empty());
  EXPECT_EQ(refused.tokens.size(), 9u);
  // An entry without an outcome still compiles, with an empty outcome.
  EXPECT_EQ(compile(R"({"q": "Solve it."})").outcome, "");
  QuestionTemplate targeted = compile(R"({"q": "Add 2.", "key": "k", "outcome": "SOLVED", "inputs": {"a": 2}, "target": "s"})");
  EXPECT_EQ(targeted.target, std::optional<std::string>("s"));
}

TEST(DocumentedQuestions, SlotReadings) {
  struct Case {
    const char* entry;
    const char* q;
    const char* inputs;
  } cases[] = {
      {R"({"q": "What is 15 % of 80?", "key": "k", "outcome": "SOLVED", "inputs": {"p": 0.15, "w": 80}})",
       "What is 20 % of 90?", R"({"p":0.2,"w":90})"},
      {R"({"q": "Walk 3 km.", "key": "k", "outcome": "SOLVED", "inputs": {"d": 3000}})", "Walk 5 km.", R"({"d":5000.0})"},
      {R"({"q": "Walk 3 km.", "key": "k", "outcome": "SOLVED", "inputs": {"d": 3000}})", "Walk 5 m.", "none"},
      {R"({"q": "Walk 3 km.", "key": "k", "outcome": "SOLVED", "inputs": {"d": 3000}})", "Walk 5 Km.", "none"},
      {R"({"q": "A side of 3 cm.", "key": "k", "outcome": "SOLVED", "inputs": {"s": "3 cm"}})", "A side of 4.5 cm.",
       R"({"s":"4.5 cm"})"},
      {R"({"q": "Mean of (1, 2, 3).", "key": "k", "outcome": "SOLVED", "inputs": {"v": "[1, 2, 3]"}})", "Mean of (4, 5, 6).",
       R"({"v":"[4, 5, 6]"})"},
      {R"({"q": "Mean of (1, 2, 3).", "key": "k", "outcome": "SOLVED", "inputs": {"v": "1, 2, 3"}})", "Mean of (4, 5, 6).",
       R"({"v":"4, 5, 6"})"},
      {R"({"q": "Mean of (1, 2, 3).", "key": "k", "outcome": "SOLVED", "inputs": {"v": "1, 2, 3"}})",
       "Mean of [[4, 5], [6, 7]].", "none"},
      {R"({"q": "Mean of [1, 2, 3].", "key": "k", "outcome": "SOLVED", "inputs": {"v": [1, 2, 3]}})", "Mean of [4, 5].",
       R"({"v":[4,5]})"},
      {R"({"q": "Mean of [1, 2, 3].", "key": "k", "outcome": "SOLVED", "inputs": {"v": [1, 2, 3]}})",
       "Mean of [[4, 5]].", "none"},
      {R"({"q": "Point (3, 4).", "key": "k", "outcome": "SOLVED", "inputs": {"x": 3}})", "Point (5, 4).", R"({"x":5})"},
      {R"({"q": "Point (3, 4).", "key": "k", "outcome": "SOLVED", "inputs": {"x": 3}})", "Point (5, 7).", "none"},
      {R"({"q": "Point (3, 4).", "key": "k", "outcome": "SOLVED", "inputs": {"x": 3}})", "Point (5, 4, 1).", "none"},
      {R"({"q": "Take 4 items.", "key": "k", "outcome": "SOLVED", "inputs": {"n": 4}})", "Take 7 items.", R"({"n":7})"},
      {R"({"q": "Take 4 items.", "key": "k", "outcome": "SOLVED", "inputs": {"n": 4}})", "Take 4.5 items.", "none"},
      {R"({"q": "Take 4 items.", "key": "k", "outcome": "SOLVED", "inputs": {"n": 4}})", "Take 1e16 items.", "none"},
      {R"({"q": "Take 4 items.", "key": "k", "outcome": "SOLVED", "inputs": {"n": 4.0}})", "Take 4.5 items.", R"({"n":4.5})"},
      {R"({"q": "Sum [1,2] and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"c": 5}})", "Sum [1, 2] and 6.", R"({"c":6})"},
      {R"({"q": "Sum (1,2) and 5.", "key": "k", "outcome": "SOLVED", "inputs": {"c": 5, "m": "fixed"}})",
       "Sum ( 1, 2 ) and 6.", R"({"c":6,"m":"fixed"})"},
  };
  // Trace through the cases. "15 %" documented as 0.15 reads "20 %" as 0.2. A number with a unit
  // is stored in base units, so 5 km gives 5000.0; another unit, or "Km", gives no match. Text
  // inputs keep the form they were documented in, with or without brackets. An integer input
  // rejects 4.5, but one documented as 4.0 accepts it. An unchanged part of a group, such as the 4
  // in (3, 4), must stay equal. Spacing inside a group does not matter.
  for (const Case& c : cases) EXPECT_EQ(read(compile(c.entry), c.q), c.inputs) << c.entry << " / " << c.q;
}

TEST(DocumentedQuestions, NegatedQuantityText) {
  QuestionTemplate t;
  // A template built by hand: token 1 is "3", and no token is marked as a unit.
  t.tokens = window("move 3");
  t.unit_mask.assign(t.tokens.size(), 0);
  t.outcome = "SOLVED";
  t.key = "k";
  TemplateInput in;
  in.name = "d";
  in.slot = true;
  in.token = 1;
  in.reading.kind = SlotKind::QuantityText;
  in.reading.unit = "cm";
  in.reading.negated = true;
  t.inputs.push_back(in);
  // A negated quantity flips the sign it reads and appends the unit, so "3" and "+3" give "-3 cm"
  // and "-3" gives "3 cm".
  EXPECT_EQ(read(t, "move 3"), R"({"d":"-3 cm"})");
  EXPECT_EQ(read(t, "move -3"), R"({"d":"3 cm"})");
  EXPECT_EQ(read(t, "move +3"), R"({"d":"-3 cm"})");
  // An extra token, or no token at the slot, gives no match.
  EXPECT_EQ(read(t, "move 3 4"), "none");
  EXPECT_EQ(read(t, "move"), "none");
}

TEST(DocumentedQuestions, ReadValuesAsJson) {
  // Infinity has no JSON form and becomes null. A float keeps ".0" so it reads back as a float,
  // and an integer has no fraction.
  EXPECT_EQ(input_to_json(InputValue::flt(std::numeric_limits<double>::infinity())).dump(), "null");
  EXPECT_EQ(input_to_json(InputValue::flt(3.0)).dump(), "3.0");
  EXPECT_EQ(input_to_json(InputValue::integer(-3)).dump(), "-3");
  EXPECT_EQ(input_to_json(InputValue::flt(0.1)).dump(), "0.1");
  EXPECT_EQ(input_to_json(InputValue::text("a\"b")).dump(), "\"a\\\"b\"");
  EXPECT_EQ(input_to_json(InputValue::json(parse("[1,[2]]"))).dump(), "[1,[2]]");
  // Each float survives the trip to JSON and back unchanged.
  for (double x : {0.1, -2.5e-7, 1e300, 3.0})
    EXPECT_EQ(json_to_input(input_to_json(InputValue::flt(x))).as_float(), x);
}

TEST(DocumentedQuestions, SymbolWordsAndWhiteSpace) {
  struct Case {
    const char* word;
    bool symbol;
  } cases[] = {{"x", true}, {"dx", true}, {"pH", true}, {"SOLVE", true}, {"Solve", false},
               {"the", false}, {"an", false}, {"ab\u00C9", true}, {"ABC", true}, {"Abc", false}};
  // Single letters, short lower-case pieces like "dx", mixed case like "pH" and all-capital words
  // count as symbols. A capitalised word and common words like "the" and "an" do not, and a number
  // is not a word at all.
  for (const Case& c : cases) EXPECT_EQ(is_symbol_word(tokenize_question(c.word)[0]), c.symbol) << c.word;
  EXPECT_FALSE(is_symbol_word(tokenize_question("3")[0]));
  // The no-break space and the em space are removed, as well as ASCII white space.
  EXPECT_EQ(remove_white_space(" a\t b\u00A0c\u2003 "), "abc");
}

TEST(DocumentedQuestions, InputSignature) {
  std::vector<InputSpec> inputs(3);
  inputs[0].type = "";
  inputs[0].kind = "number";
  inputs[1].type = "choice";
  inputs[1].kind = "text";
  inputs[2].type = "integer";
  inputs[2].kind = "number";
  inputs[2].required = false;
  // The required-only signature drops the optional integer input. An empty type is read as
  // "number", and the pairs are sorted by type.
  EXPECT_EQ(input_signature(inputs, true), (InputSignature{{"choice", "text"}, {"number", "number"}}));
  EXPECT_EQ(input_signature(inputs, false),
            (InputSignature{{"choice", "text"}, {"integer", "number"}, {"number", "number"}}));
}

TEST(DocumentedQuestions, ValuesEquivalent) {
  struct Case {
    const char* a;
    const char* b;
    bool si;
    bool equal;
  } cases[] = {
      {"3", "3.0000001", false, true},
      {"3", "3.00001", false, false},
      {"\"[1, 2]\"", "\"1, 2.0000001\"", false, true},
      {"\"(1, 2)\"", "[1, 2]", false, true},
      {"[1, 2]", "\"1, 2\"", false, true},
      {"\"3x + 2\"", "\"3x+2.0\"", false, true},
      {"\"3x + 2\"", "\"3y + 2\"", false, false},
      {"\"<\"", "\"<=\"", false, false},
      {"[[1, 2]]", "[[1, 2.0000001]]", false, true},
      {"true", "true", false, true},
      {"true", "1", false, false},
      {"{\"si\": 2}", "{\"si\": 2.000001}", true, true},
      {"{\"si\": 2}", "{\"si\": 2.1}", true, false},
      {"{\"si\": 2}", "2", true, false},
      {"{\"a\": 1}", "{\"a\": 1}", false, true},
      {"1e400", "1e400", false, false},
  };
  // Numbers compare within a small relative tolerance, as the 3.0000001 and 3.00001 cases show.
  // List text compares with lists, and expression text with white space removed and its numbers
  // compared as values. Relations must match exactly, and true is not 1. With si set, objects
  // compare by their "si" value and a bare number does not equal one. An infinite value equals
  // nothing, not even itself.
  for (const Case& c : cases)
    EXPECT_EQ(values_equivalent(parse(c.a), parse(c.b), c.si), c.equal) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace qz
