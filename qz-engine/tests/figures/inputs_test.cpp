// Input variation and the readers of truth assignments and logic formulas.
#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

std::string text_of(const InputPairs& inputs, const std::string& name) {
  for (const auto& [n, v] : inputs)
    if (n == name) return figure_input_text(v).value_or("<none>");
  return "<missing>";
}

// A plain input keeps its written unit, and 1e20 prints as 1e+20. Integers round half away from
// zero, saturate at the int64 maximum and turn NaN into 0. Entries print with one decimal;
// matrices are row-major with "; " between rows, so index 3 with 2 columns is row 2, column 2.
// Zero columns means one value per row. A text span replaces only its characters, and 5.4 becomes
// 5.
TEST(VaryInput, WritesTheValueInTheFormItReplaces) {
  SweepCandidate whole;
  whole.symbol = "m";
  whole.written_unit = "kg";
  SweepCandidate integer;
  integer.symbol = "m";
  integer.integer = true;
  SweepCandidate vec;
  vec.symbol = "m";
  vec.entry = true;
  vec.entry_index = 1;
  vec.all_values = {1, 2, 3};
  SweepCandidate mat = vec;
  mat.matrix = true;
  mat.columns = 2;
  mat.entry_index = 3;
  mat.all_values = {1, 2, 3, 4};
  SweepCandidate ragged = mat;
  ragged.columns = 0;  // counts as one column
  ragged.all_values = {1, 2};
  ragged.entry_index = 0;
  SweepCandidate in_text;
  in_text.symbol = "m";
  in_text.text_span = TextSpan{"3x + 2", 5, 6};
  struct Case {
    const SweepCandidate* cand;
    double x;
    const char* want;
  };
  const Case cases[] = {
      {&whole, 4.5, "4.5 kg"},
      {&whole, 1e20, "1e+20 kg"},
      {&integer, 2.5, "3"},
      {&integer, -2.5, "-3"},
      {&integer, 1e300, "9223372036854775807"},
      {&integer, std::nan(""), "0"},
      {&vec, 7, "1.0, 7.0, 3.0"},
      {&mat, 9, "1.0 2.0; 3.0 9.0"},
      {&ragged, 5, "5.0; 2.0"},
      {&in_text, 5.4, "3x + 5"},
      {&in_text, 12, "3x + 12"},
  };
  InputPairs inputs = inputs_of(R"({"a": 1, "m": "3 kg", "b": [1, 2]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // The varied input stays in second place, now as text; "a" is unchanged and "b" stays JSON.
    InputPairs out = vary_input(inputs, *c.cand, c.x);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].first, "m");
    EXPECT_TRUE(out[1].second.is_text());
    EXPECT_EQ(text_of(out, "m"), c.want);
    EXPECT_EQ(text_of(out, "a"), "1");
    EXPECT_TRUE(out[2].second.is_json());
  }
  // A symbol with no matching input leaves the inputs as they are. set_input_text replaces a value
  // with raw text.
  SweepCandidate absent;
  absent.symbol = "nothing";
  InputPairs same = vary_input(inputs, absent, 1);
  EXPECT_EQ(text_of(same, "m"), "3 kg");
  EXPECT_EQ(text_of(set_input_text(inputs, "a", "p = 1"), "a"), "p = 1");
}

// A number or vector value equal to a node name ("2", "3") may not vary. The integer 2,
// non-matching values, infinity and an undeclared symbol may.
TEST(VaryInput, NodesOfAGraphAreNotVaried) {
  std::vector<FigureInput> inputs(3);
  inputs[0].symbol = "n";
  inputs[0].type = "number";
  inputs[1].symbol = "i";
  inputs[1].type = "integer";
  inputs[2].symbol = "v";
  inputs[2].type = "vector";
  std::vector<std::string> nodes = {"1", "2", "3"};
  struct Case {
    const char* symbol;
    double value;
    bool want;
  };
  const Case cases[] = {
      {"n", 2, false}, {"n", 2.5, true}, {"i", 2, true}, {"v", 3, false},
      {"n", 4, true},  {"n", INFINITY, true}, {"other", 2, true},
  };
  for (const Case& c : cases) {
    SweepCandidate cand;
    cand.symbol = c.symbol;
    cand.value = c.value;
    EXPECT_EQ(may_vary_input(nodes, inputs, cand), c.want) << c.symbol << " " << c.value;
  }
}

// Names are case-sensitive (p and P differ), and "=" or ":" separate name and value. Commas,
// semicolons and spaces between pairs may repeat or trail. A value ends at its last character, so
// in "p=1_q=0" the underscore starts the name _q. Offsets index the original text.
TEST(TruthAssignment, Reads) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> want;  // name, value as written
  };
  const Case cases[] = {
      {"p = 1, q = false", {{"p", "1"}, {"q", "false"}}},
      {"P: True; Q:f", {{"P", "True"}, {"Q", "f"}}},
      {"p=1,,q=0;", {{"p", "1"}, {"q", "0"}}},
      {"p = 1 P = 0", {{"p", "1"}, {"P", "0"}}},
      {"p=1_q=0", {{"p", "1"}, {"_q", "0"}}},
      {"a=1 b=0 c=1 d=0 e=1 f=0", {{"a", "1"}, {"b", "0"}, {"c", "1"}, {"d", "0"}, {"e", "1"}, {"f", "0"}}},
      {"x\t=\tT", {{"x", "T"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = read_truth_assignment(c.text);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), c.want.size());
    std::string_view text = c.text;
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ((*got)[i].name, c.want[i].first);
      EXPECT_EQ(text.substr((*got)[i].value_start, (*got)[i].value_end - (*got)[i].value_start), c.want[i].second);
    }
  }
  // Rejected: no pairs, a repeated name, seven pairs, values other than the boolean words and 1/0,
  // doubled or colon-equals operators, names starting with a digit or non-ASCII, a missing value,
  // a trailing period and a vertical tab.
  for (const char* bad : {"", " ,; ", "p = 1 p = 0", "a=1 b=0 c=1 d=0 e=1 f=0 g=1", "p = yes", "p = 2", "p == 1",
                          "p := 1", "1p = 0", "p = 1.", "p", "p =", "\u00e9 = 1", "p\v= 1"}) {
    EXPECT_FALSE(read_truth_assignment(bad)) << bad;
  }
  // "p = 1" plus 395 spaces is 400 characters and passes; 401 fails.
  std::string at_limit = "p = 1" + std::string(395, ' ');
  EXPECT_TRUE(read_truth_assignment(at_limit));
  EXPECT_FALSE(read_truth_assignment(at_limit + " "));
}

// Variables come back deduplicated in byte order ("A" before "a", "x10" before "x2"), while
// occurrences count every use. Operator words ignore case, and symbols and Unicode spaces are read
// too. The constant 1 is not a variable, but the underscore after it is. Juxtaposed names,
// unbalanced brackets and a trailing "not" are still accepted.
TEST(LogicFormula, Reads) {
  struct Case {
    const char* text;
    std::vector<std::string> variables;
    size_t occurrences;
  };
  const Case cases[] = {
      {"(p and not q) -> r", {"p", "q", "r"}, 3},
      {"A \u2227 \u00acb \u2295 a", {"A", "a", "b"}, 3},
      {"p IMPLIES q", {"p", "q"}, 2},
      {"p Xnor q", {"p", "q"}, 2},
      {"p => q", {"p", "q"}, 2},
      {"p <=> q", {"p", "q"}, 2},
      {"p <-> q \u21d4 p", {"p", "q"}, 3},
      {"x1 & x2 | x10", {"x1", "x10", "x2"}, 3},
      {"p & 1", {"p"}, 1},
      {"1_ | p", {"_", "p"}, 2},
      {"p or q or r or s or t or u", {"p", "q", "r", "s", "t", "u"}, 6},
      {"p q & r", {"p", "q", "r"}, 3},
      {"((p & q", {"p", "q"}, 2},
      {"p not", {"p"}, 1},
      {"t\u00a0&\u2003f", {"f", "t"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = parse_logic_formula(c.text);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->variables, c.variables);
    EXPECT_EQ(got->occurrences.size(), c.occurrences);
  }
  // Rejected: arithmetic or comparison signs, commas, numbers other than a lone 1, a non-ASCII
  // letter, a bare variable with or without brackets, constants with no variable, and seven
  // variables.
  for (const char* bad : {"p - q", "p = q", "p <= q", "p < q", "p & 2", "p | 1.0", "p + q", "p", "(p)",
                          "true or false", "p or q or r or s or t or u or v", "p & 10", "p & 1x", "p , q", "p & \u00e9"}) {
    EXPECT_FALSE(parse_logic_formula(bad)) << bad;
  }
  // 5 + 396 = 401 characters fails; dropping one gives 400, which passes.
  std::string long_text = "p & q" + std::string(396, ' ');
  EXPECT_FALSE(parse_logic_formula(long_text));
  EXPECT_TRUE(parse_logic_formula(long_text.substr(1)));
}

TEST(LogicFormula, OccurrencesAndSubstitution) {
  std::string text = "(p and not q) -> p";
  auto scan = parse_logic_formula(text);
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->occurrences.size(), 3u);
  EXPECT_EQ(scan->occurrences[1].start, 11u);
  EXPECT_EQ(scan->occurrences[1].end, 12u);
  EXPECT_EQ(scan->occurrences[2].name, "p");
  // Values pair with the given variable list by position. An occurrence whose name is not in that
  // list takes the false word, as p does in the second call.
  EXPECT_EQ(substitute_variables(text, scan->occurrences, scan->variables, {1, 0}, "true", "false"),
            "(true and not false) -> true");
  EXPECT_EQ(substitute_variables(text, scan->occurrences, {"q"}, {1}, "1", "0"), "(0 and not 1) -> 0");
}

}  // namespace
}  // namespace qz
