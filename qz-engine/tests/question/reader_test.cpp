// The procedure reader: stated values placed into a capability's inputs, the asked output,
// and every doubt as a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

// A package of the given procedures with a dimensionless kind, a mass and a length.
struct Lab {
  // The loaded package. It is moved in only when load_pack succeeds; otherwise it keeps its
  // default value, and later reads of the same Lab still run against it.
  Pack pack;
  // The search index that read_procedure needs alongside the package. It is built once in the
  // constructor and shared by every read of this Lab.
  std::shared_ptr<const SearchIndex> index;

  // Splices the given procedures into the "procedures" array of a complete package text. The
  // argument must therefore be one or more JSON procedure objects separated by commas, without the
  // surrounding brackets. Relations are left empty, so each read depends only on the procedures
  // and the three kinds.
  explicit Lab(const std::string& procedures) {
    // Mass and length carry a "dim" list besides their unit, while "number" has only the unit "1".
    // The cases below rely on this difference: "w = 5" is refused for the mass input w, while "w =
    // 5 kg" is placed as "5 kg".
    std::string text = R"({"model": "lab", "kinds": {"number": {"unit": "1"}, "mass": {"unit": "kg", "dim": ["1"]},
      "length": {"unit": "m", "dim": ["0", "1"]}}, "relations": [], "procedures": [)" +
                       procedures + "]}";
    auto r = load_pack(text);
    // ADD_FAILURE is non-fatal, so a package that fails to load is reported with its message and
    // the constructor still finishes.
    if (!r) ADD_FAILURE() << r.error().message;
    if (r) pack = std::move(*r);
    // The index is built after the move so that it covers the loaded procedures. After a failed
    // load it is built from the default pack.
    index = build_search_index(pack);
  }

  // Looks up the capability by key, tokenizes the question and reads it against that one
  // procedure. A wrong key is reported by EXPECT_NE and yields an empty reading instead of a null
  // dereference, so the case's own expectations then fail with visible messages.
  QuestionReading read(const std::string& key, const std::string& question) const {
    const Procedure* proc = find_capability(pack.procedures, key);
    EXPECT_NE(proc, nullptr) << key;
    if (!proc) return {};
    return read_procedure(pack, *index, *proc, tokenize_question(question));
  }
};

// Serializes the placed inputs as a JSON object string, in the order r.inputs yields them, so each
// expected string fixes both the values and their order. The dumped forms keep value kinds apart
// as the cases expect: a number input as 3.0, an integer as 4, a value with a unit as a string
// such as "5 kg", a bracketed list as [1,2,3], and a list read from loose numbers as [4.0,8.0].
std::string inputs_of(const QuestionReading& r) {
  Json obj = Json::object();
  for (const auto& [name, v] : r.inputs) obj.set(name, input_to_json(v));
  return obj.dump();
}

// Compares whole notes for equality, so the expected text must match one note exactly. Checks that
// need only part of a note search notes_of(r) instead.
bool has_note(const QuestionReading& r, const std::string& note) {
  return std::find(r.doubt.begin(), r.doubt.end(), note) != r.doubt.end();
}

// Joins all notes as "[note] " pieces. The result is used in failure messages and for substring
// checks across every note at once.
std::string notes_of(const QuestionReading& r) {
  std::string out;
  for (const auto& d : r.doubt) out += "[" + d + "] ";
  return out;
}

// Five procedures shared by the assignment cases. "scale" has a required number x, a choice mode
// and an optional vector v. "weigh" has two optional inputs: a pure number m and a mass w. "sines"
// has inputs A and a that differ only in case. "other" and "sides" give the package the symbols y
// and b, which scale and sines do not declare, so assignments to them are expected as unread
// rather than placed.
const char* const kAssign = R"(
  {"key": "scale", "name": "Scale a number", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the number to scale", "type": "number"},
              {"symbol": "mode", "kind": "text", "meaning": "the direction", "type": "choice", "choices": ["Left", "Right"]},
              {"symbol": "v", "kind": "number", "meaning": "the steps", "type": "vector", "required": false}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the scaled number"}]},
  {"key": "weigh", "name": "Weigh a parcel", "primary": "z",
   "inputs": [{"symbol": "m", "kind": "number", "meaning": "the mass figure", "type": "number", "required": false},
              {"symbol": "w", "kind": "mass", "meaning": "the weight", "type": "number", "required": false}],
   "outputs": [{"symbol": "z", "kind": "number", "meaning": "the cost"}]},
  {"key": "other", "name": "Other", "primary": "q",
   "inputs": [{"symbol": "y", "kind": "number", "meaning": "why", "type": "number"}],
   "outputs": [{"symbol": "q", "kind": "number", "meaning": "the answer"}]},
  {"key": "sines", "name": "Sines", "primary": "c",
   "inputs": [{"symbol": "A", "kind": "number", "meaning": "one angle", "type": "number"},
              {"symbol": "B", "kind": "number", "meaning": "another angle", "type": "number"},
              {"symbol": "a", "kind": "number", "meaning": "the side facing A", "type": "number"}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the side"}]},
  {"key": "sides", "name": "Sides", "primary": "c",
   "inputs": [{"symbol": "b", "kind": "number", "meaning": "a side", "type": "number"}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the side"}]})";

// Covers the "symbol = value" and "symbol: value" forms. A later assignment to the same input wins
// and adds a "given twice" note: "x = 3, x = 4" gives 4.0. A percent sign divides by 100, so "15
// %" gives 0.15. A choice written in another case is placed as declared, and one written with
// extra words is placed with a note. A list assigned to the number x goes to the list input v
// instead. A value refused for a unit mismatch stays out of the inputs and counts as unread.
TEST(ProcedureReader, ExplicitAssignments) {
  Lab lab(kAssign);
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    // How many values in the question were left unplaced.
    uint64_t unread;
    const char* note;  // empty: none of the assignment notes
  } cases[] = {
      {"scale", "x = 3", R"({"x":3.0})", 0, ""},
      {"scale", "x: 3", R"({"x":3.0})", 0, ""},
      {"scale", "X = 3", R"({"x":3.0})", 0, ""},
      {"scale", "x = 15 %", R"({"x":0.15})", 0, ""},
      {"scale", "x = 3, x = 4", R"({"x":4.0})", 0, "x is given twice"},
      {"scale", "x = 3 and y = 7", R"({"x":3.0})", 1, ""},
      {"scale", "mode = Left", R"({"mode":"Left"})", 0, ""},
      {"scale", "x = 2 and mode = left side", R"({"x":2.0,"mode":"Left"})", 0,
       "mode is written as an expression this reader does not read"},
      {"scale", "v = [1, 2, 3] and x = 2", R"({"x":2.0,"v":[1,2,3]})", 0, ""},
      {"scale", "x = [1, 2, 3]", R"({"v":[1,2,3]})", 0, ""},
      {"weigh", "w = 5 kg", R"({"w":"5 kg"})", 0, ""},
      // The refused value stays free, but no word next to it fits an input.
      {"weigh", "w = 5", R"({})", 1, "w needs a unit of its kind"},
      {"weigh", "m = 5 kg", R"({})", 1, "m is a pure number, but a unit is written after it"},
      {"weigh", "m = 5 kg and weight 5 kg", R"({"w":"5 kg"})", 1, "m is a pure number, but a unit is written after it"},
      // Symbols that differ only in case are different inputs.
      {"sines", "A = 50, B = 65 and a = 9", R"({"A":50.0,"B":65.0,"a":9.0})", 0, ""},
      {"sines", "a = 9, B = 65, A = 50", R"({"A":50.0,"B":65.0,"a":9.0})", 0, ""},
      {"sines", "A = 50, a = 9 and b = 7", R"({"A":50.0,"a":9.0})", 1, ""},
  };
  // Fragments of the four assignment notes. A case that expects no note must produce none of them,
  // so it cannot pass by emitting the wrong assignment note.
  const char* assignment_notes[] = {"is given twice", "needs a unit of its kind", "a unit is written after it",
                                    "an expression this reader does not read"};
  for (const Case& c : cases) {
    // Each case reads its question against its own capability, so the same question may be read
    // differently under another key.
    QuestionReading r = lab.read(c.key, c.question);
    EXPECT_EQ(inputs_of(r), c.inputs) << c.question;
    EXPECT_EQ(r.unread, c.unread) << c.question;
    // A non-empty expected note checks for that exact note. An empty one instead checks that no
    // assignment note fragment appears anywhere.
    if (*c.note) {
      EXPECT_TRUE(has_note(r, c.note)) << c.question << ": " << notes_of(r);
    } else {
      for (const char* n : assignment_notes)
        EXPECT_EQ(notes_of(r).find(n), std::string::npos) << c.question << ": " << notes_of(r);
    }
  }
}

// Required inputs the question does not give are listed in needs, and the asked output is found
// through the output's meaning. An optional input whose meaning word appears without a value adds
// a doubt note. So does a word that belongs to no capability.
TEST(ProcedureReader, InputsNeedsAndOptionalNotes) {
  Lab lab(R"PKG(
  {"key": "wave", "name": "Wave displacement", "primary": "d",
   "inputs": [{"symbol": "k", "kind": "number", "meaning": "the wave number", "type": "number"},
              {"symbol": "A", "kind": "number", "meaning": "the amplitude", "type": "number", "required": false},
              {"symbol": "t", "kind": "number", "meaning": "the time", "type": "number"},
              {"symbol": "form", "kind": "text", "meaning": "the amplitude form", "type": "choice",
               "choices": ["sine", "cosine"], "required": false}],
   "outputs": [{"symbol": "d", "kind": "number", "meaning": "the displacement"}]})PKG");
  // "time 2" places t through its meaning word "time". k gets no value, so it is the only need. A
  // is optional, so it only draws a note because "amplitude" is written.
  QuestionReading r = lab.read("wave", "Find the displacement at time 2 for a big amplitude.");
  EXPECT_EQ(inputs_of(r), R"({"t":2.0})");
  EXPECT_EQ(r.needs, (std::vector<std::string>{"k"}));
  EXPECT_EQ(r.target, std::optional<std::string>("d"));
  // "big", a word of no capability, is in the asked sentence: it may change what is asked
  EXPECT_EQ(r.doubt, (std::vector<std::string>{"the question mentions 'amplitude' of the optional input A, which is not read",
                                               "the question says 'big', which this reader does not read"}));
  // Values are listed in declaration order, whatever their order in the question.
  r = lab.read("wave", "Find the displacement: time t = 2, wave number k = 5, sine form.");
  // k, t and form are declared in that order, while the question gives t first. This expectation
  // therefore pins declaration order in the placed inputs.
  EXPECT_EQ(inputs_of(r), R"({"k":5.0,"t":2.0,"form":"sine"})");
  EXPECT_TRUE(r.needs.empty());
  EXPECT_TRUE(r.complete()) << notes_of(r);  // an optional input left open is no defect
}

// Loose numbers joined by commas and one "and" form a single list for a vector input. "4, 8, 15
// and 16, 23" places only 4, 8 and 15 and leaves two values unread, and two numbers joined only by
// a comma are not read as a list. Bracketed lists go to vector inputs and nested brackets to
// matrix inputs; a list whose shape fits no input counts as unread. "grid", whose vector v is
// required, places nothing from a lone matrix, while "grid2", whose v is optional, places it. With
// two vector inputs, the word before each list picks its input; with no fitting word, the lists
// fill the inputs in declaration order.
TEST(ProcedureReader, Lists) {
  Lab lab(R"PKG(
  {"key": "sort", "name": "Sort values", "primary": "s",
   "inputs": [{"symbol": "v", "kind": "number", "meaning": "the values", "type": "vector"},
              {"symbol": "k", "kind": "number", "meaning": "the count", "type": "integer", "required": false}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the sorted list"}]},
  {"key": "plain", "name": "Plain", "primary": "s",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the number", "type": "number", "required": false}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the sum"}]},
  {"key": "bars", "name": "Bars", "primary": "s",
   "inputs": [{"symbol": "h", "kind": "number", "meaning": "the heights", "type": "vector"},
              {"symbol": "w", "kind": "number", "meaning": "the widths", "type": "vector"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the total"}]},
  {"key": "grid", "name": "Grid", "primary": "s",
   "inputs": [{"symbol": "v", "kind": "number", "meaning": "the row", "type": "vector"},
              {"symbol": "M", "kind": "number", "meaning": "the matrix", "type": "matrix"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the total"}]},
  {"key": "matrix", "name": "Matrix only", "primary": "s",
   "inputs": [{"symbol": "M", "kind": "number", "meaning": "the matrix", "type": "matrix"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the total"}]},
  {"key": "grid2", "name": "Grid two", "primary": "s",
   "inputs": [{"symbol": "v", "kind": "number", "meaning": "the row", "type": "vector", "required": false},
              {"symbol": "M", "kind": "number", "meaning": "the matrix", "type": "matrix"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the total"}]})PKG");
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    uint64_t unread;
  } cases[] = {
      {"sort", "Sort the values 4, 8, 15, 16 and 23", R"({"v":[4.0,8.0,15.0,16.0,23.0]})", 0},
      {"sort", "Sort 4, 8, and 15", R"({"v":[4.0,8.0,15.0]})", 0},
      {"sort", "Sort 4, 8, 15 and 16, 23", R"({"v":[4.0,8.0,15.0]})", 2},
      {"sort", "Sort 2, 3", R"({})", 2},
      {"sort", "Sort [3, 1, 2]", R"({"v":[3,1,2]})", 0},
      {"plain", "Add [1, 2]", R"({})", 1},
      {"bars", "heights [1, 2] and widths [3, 4]", R"({"h":[1,2],"w":[3,4]})", 0},
      {"bars", "widths [1, 2] and heights [3, 4]", R"({"h":[3,4],"w":[1,2]})", 0},
      {"bars", "list [1, 2] then [3, 4]", R"({"h":[1,2],"w":[3,4]})", 0},
      {"grid", "Sum [[1, 2], [3, 4]]", R"({})", 1},
      {"grid2", "Sum [[1, 2], [3, 4]]", R"({"M":[[1,2],[3,4]]})", 0},
      {"matrix", "Sum [1, 2]", R"({})", 1},
      {"grid2", "Sum [1, 2] and [[1, 2], [3, 4]] and [5]", R"({"v":[1,2],"M":[[1,2],[3,4]]})", 1},
  };
  // Every list case checks both the placed inputs and the unread count, so a wrongly split list
  // shows up in one or the other.
  for (const Case& c : cases) {
    QuestionReading r = lab.read(c.key, c.question);
    EXPECT_EQ(inputs_of(r), c.inputs) << c.question;
    EXPECT_EQ(r.unread, c.unread) << c.question;
  }
  // The "which is which" note appears only when the words before the two lists point to the same
  // input. Different fitting words, or no fitting word at all, give no note.
  const std::string unclear = "which list is which is not clear from the words before them";
  EXPECT_TRUE(has_note(lab.read("bars", "heights [1, 2] and heights [3, 4]"), unclear));
  EXPECT_FALSE(has_note(lab.read("bars", "heights [1, 2] and widths [3, 4]"), unclear));
  EXPECT_FALSE(has_note(lab.read("bars", "list [1, 2] then [3, 4]"), unclear));  // no word fits either
  // Each of the two parenthesized pairs draws the same note, so the count is checked, not just
  // presence. "[1, x]" holds a non-number and draws the list note instead.
  QuestionReading pairs = lab.read("plain", "Join (1, 2) and (3, 4) and [1, x]");
  EXPECT_EQ(std::count(pairs.doubt.begin(), pairs.doubt.end(), "points written as pairs are read only by a documented form"), 2);
  EXPECT_TRUE(has_note(pairs, "a list that is not a list of numbers"));
  EXPECT_EQ(pairs.unread, 2u);  // the two pairs; the unreadable list is not counted
  // A single pair followed by a plain number does not draw the pairs note.
  EXPECT_FALSE(has_note(lab.read("plain", "Join (1, 2) and 5"), "points written as pairs are read only by a documented form"));
}

// Numbers are checked against the input's type and meaning. A mass input needs a unit: "3 kg" is
// placed, a bare 3 is not. An integer input refuses 2.5 and a percentage. An input meaning
// "interest rate" turns 25 % into 0.25, while one meaning "percent increase" keeps 25.0. A number
// next to a word of the result, as in "Double 7 doubled", is not placed. A number whose words fit
// no input ("cherries 5") stays unread.
TEST(ProcedureReader, Numbers) {
  Lab lab(R"PKG(
  {"key": "parcel", "name": "Parcel", "primary": "c",
   "inputs": [{"symbol": "n", "kind": "number", "meaning": "the count of boxes", "type": "integer", "required": false},
              {"symbol": "w", "kind": "mass", "meaning": "the weight", "type": "number", "required": false},
              {"symbol": "r", "kind": "number", "meaning": "the interest rate", "type": "number", "required": false},
              {"symbol": "p", "kind": "number", "meaning": "the percent increase", "type": "number", "required": false}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the cost"}]},
  {"key": "double", "name": "Double", "primary": "d",
   "inputs": [{"symbol": "n", "kind": "number", "meaning": "the number", "type": "number"}],
   "outputs": [{"symbol": "d", "kind": "number", "meaning": "the doubled figure"}]},
  {"key": "square", "name": "Square", "primary": "A",
   "inputs": [{"symbol": "s", "kind": "number", "meaning": "the side", "type": "number"}],
   "outputs": [{"symbol": "A", "kind": "number", "meaning": "the area"}]},
  {"key": "two", "name": "Two", "primary": "z",
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "the apples", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "the bananas", "type": "number"}],
   "outputs": [{"symbol": "z", "kind": "number", "meaning": "the sum"}]})PKG");
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    uint64_t unread;
  } cases[] = {
      {"parcel", "a weight of 3 kg", R"({"w":"3 kg"})", 0},
      {"parcel", "a weight of 3", R"({})", 1},
      {"parcel", "boxes 4", R"({"n":4})", 0},
      {"parcel", "boxes 2.5", R"({})", 1},
      {"parcel", "boxes 25 %", R"({})", 1},
      {"parcel", "interest rate 25 %", R"({"r":0.25})", 0},
      {"parcel", "percent increase 25 %", R"({"p":25.0})", 0},
      {"parcel", "boxes 4 weight 3 kg interest rate 5 %", R"({"n":4,"w":"3 kg","r":0.05})", 0},
      {"double", "Double 7.", R"({"n":7.0})", 0},
      {"double", "Double 7 doubled.", R"({})", 1},  // a word of the result stands next to the number
      {"two", "apples 3 and bananas 4 and cherries 5", R"({"a":3.0,"b":4.0})", 1},
      {"two", "x^2 apples 3 and bananas 4", R"({"a":3.0,"b":4.0})", 0},
  };
  // Same checks as the list cases, run over the number cases.
  for (const Case& c : cases) {
    QuestionReading r = lab.read(c.key, c.question);
    EXPECT_EQ(inputs_of(r), c.inputs) << c.question;
    EXPECT_EQ(r.unread, c.unread) << c.question;
  }
  // Word order around the value matters. In "the side area is 12", the word nearest the number
  // names the output, so s still gets 12 but a note is added. "the area side is 12" gets no such
  // note.
  QuestionReading area = lab.read("square", "the side area is 12");
  EXPECT_EQ(inputs_of(area), R"({"s":12.0})");
  EXPECT_TRUE(has_note(area, "the words before 12 describe a result, not s")) << notes_of(area);
  EXPECT_FALSE(has_note(lab.read("square", "the area side is 12"), "the words before 12 describe a result, not s"));

  // A plain number is a percentage only where the question says so.
  const std::string unmarked = "0.05 goes into p, a percentage, but the question does not say it is one";
  // doubted says whether the unmarked-percentage note is expected. The cases show that "percent",
  // "a percentage of", "%" or naming p directly each remove the note.
  struct Percent {
    const char* question;
    bool doubted;
  } percent_cases[] = {
      {"increase 0.05", true},
      {"increase 5 percent", false},
      {"increase by a percentage of 5", false},
      {"increase 5 %, boxes 2", false},
      {"p = 0.05", false},  // the input is named: the value is meant for it as written
  };
  for (const Percent& c : percent_cases) {
    QuestionReading r = lab.read("parcel", c.question);
    // Searches for a fragment of the note, so the check survives wording changes elsewhere in the
    // note. The full text is checked once, just after the loop.
    const bool doubted = std::any_of(r.doubt.begin(), r.doubt.end(),
                                     [](const std::string& d) { return d.find("a percentage, but") != std::string::npos; });
    EXPECT_EQ(doubted, c.doubted) << c.question << ": " << notes_of(r);
  }
  EXPECT_TRUE(has_note(lab.read("parcel", "increase 0.05"), unmarked));
}

// A choice is placed only when a whole choice is written. "half turn" matches as two words, "half"
// alone matches nothing, and the "<" of an inequality is not taken as the choice "<". When two
// choices are written, neither is placed and a "several values" note is added.
TEST(ProcedureReader, Choices) {
  Lab lab(R"PKG(
  {"key": "turn", "name": "Turn", "primary": "h",
   "inputs": [{"symbol": "dir", "kind": "text", "meaning": "the direction", "type": "choice",
               "choices": ["left", "right", "half turn", "<"]}],
   "outputs": [{"symbol": "h", "kind": "number", "meaning": "the heading"}]})PKG");
  EXPECT_EQ(inputs_of(lab.read("turn", "turn left")), R"({"dir":"left"})");
  EXPECT_EQ(inputs_of(lab.read("turn", "make a half turn")), R"({"dir":"half turn"})");
  EXPECT_EQ(inputs_of(lab.read("turn", "make a half")), R"({})");
  EXPECT_EQ(inputs_of(lab.read("turn", "x < 3")), R"({})");
  QuestionReading both = lab.read("turn", "left or right");
  EXPECT_EQ(inputs_of(both), R"({})");
  EXPECT_TRUE(has_note(both, "several values of dir are written"));
}

// Each question fits its capability poorly in one way and expects the note that names it. The
// mismatches are: an output meaning word the question lacks ("larger"), or a question word the
// capability does not mention ("lcm", "+"). Others are a name word that tells two capabilities
// apart ("inverse") or no asked quantity at all. The rest are an asked symbol or input, or an
// asked word or qualifier that no output names.
TEST(ProcedureReader, AskedQuantityNotes) {
  Lab lab(R"PKG(
  {"key": "root", "name": "Root finder", "primary": "big",
   "inputs": [{"symbol": "c", "kind": "number", "meaning": "the constant", "type": "number"}],
   "outputs": [{"symbol": "big", "kind": "number", "meaning": "the larger root of the equation"}]},
  {"key": "lcm", "name": "Least common multiple (LCM)", "primary": "m",
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "first", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "second", "type": "number"}],
   "outputs": [{"symbol": "m", "kind": "number", "meaning": "the multiple"}]},
  {"key": "gcd", "name": "Greatest common divisor", "primary": "g",
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "first", "type": "number"},
              {"symbol": "b", "kind": "number", "meaning": "second", "type": "number"}],
   "outputs": [{"symbol": "g", "kind": "number", "meaning": "the divisor"}]},
  {"key": "fvalue", "name": "Function value", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the argument", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the function value"}]},
  {"key": "finverse", "name": "Inverse function value", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the argument", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the function value"}]},
  {"key": "loan", "name": "Loan", "primary": "total",
   "inputs": [{"symbol": "p", "kind": "number", "meaning": "the principal amount in total", "type": "number"}],
   "outputs": [{"symbol": "total", "kind": "number", "meaning": "the amount"},
               {"symbol": "fee", "kind": "number", "meaning": "the fee amount"}]},
  {"key": "circle", "name": "Circle area", "primary": "A", "keywords": ["disc"],
   "inputs": [{"symbol": "r", "kind": "number", "meaning": "the radius", "type": "number"}],
   "outputs": [{"symbol": "A", "kind": "number", "meaning": "the area of the circle"}]})PKG");
  struct Case {
    const char* key;
    const char* question;
    const char* note;
  } cases[] = {
      {"root", "Find the root when c = 4.", "the result is the 'larger' one, which the question does not say"},
      {"gcd", "Find the LCM of 4 and 6.", "the question asks about 'lcm', which this capability does not mention"},
      {"fvalue", "Evaluate 3 + 4 * 2", "the question asks about '+', which this capability does not mention"},
      {"finverse", "Find the function value at x = 2.",
       "the question does not say 'inverse', which tells this capability from Function value"},
      {"fvalue", "Verify that 2 + 2 = 4", "the question does not say which quantity it asks for"},
      {"fvalue", "Find x", "the asked quantity is written as the symbol 'x'"},
      {"loan", "What is the principal amount total?", "the asked quantity is the input p"},
      {"circle", "What is the velocity?", "the asked 'velocity' is not a word of this capability"},
      {"circle", "What is the area of the moon?", "the question asks about a result of 'moon', which this capability does not name"},
      {"circle", "What is the speed?", "the question does not name a result this capability gives"},
  };
  // Only presence of the expected note is checked, so a case may also carry other notes.
  for (const Case& c : cases) {
    QuestionReading r = lab.read(c.key, c.question);
    EXPECT_TRUE(has_note(r, c.note)) << c.question << ": " << notes_of(r);
  }
  // Counterparts with no notes at all: saying "inverse", "the area of the circle", or the keyword
  // "disc" each leave the reading free of doubt.
  QuestionReading inverse = lab.read("finverse", "Find the inverse function value at x = 2.");
  EXPECT_TRUE(inverse.doubt.empty()) << notes_of(inverse);
  EXPECT_TRUE(lab.read("circle", "What is the area of the circle when r = 2?").doubt.empty());
  EXPECT_TRUE(lab.read("circle", "What is the disc area when r = 2?").doubt.empty());
}

// The target is the output whose meaning words the question says. The expected scores are whole
// numbers and halves, which floats hold exactly, so EXPECT_EQ on them is meaningful. "repaid
// amount" scores 2.0 for two matched words plus 1.5 because total is the primary output. "bank
// fee" scores 2.0 on the non-primary fee. A question that names no meaning word gets no target and
// 0.
TEST(ProcedureReader, AskedOutputAndScore) {
  Lab lab(R"PKG(
  {"key": "loan", "name": "Loan", "primary": "total",
   "inputs": [{"symbol": "p", "kind": "number", "meaning": "the principal", "type": "number"}],
   "outputs": [{"symbol": "total", "kind": "number", "meaning": "the repaid amount"},
               {"symbol": "fee", "kind": "number", "meaning": "the bank fee"}]})PKG");
  QuestionReading r = lab.read("loan", "What is the repaid amount for p = 100?");
  EXPECT_EQ(r.target, std::optional<std::string>("total"));
  EXPECT_EQ(r.reading_score, 2.0f + 1.5f);  // "repaid" and "amount", and the primary output
  r = lab.read("loan", "What is the bank fee for p = 100?");
  EXPECT_EQ(r.target, std::optional<std::string>("fee"));
  EXPECT_EQ(r.reading_score, 2.0f);
  r = lab.read("loan", "What is the weather for p = 100?");
  EXPECT_FALSE(r.target.has_value());
  EXPECT_EQ(r.reading_score, 0.0f);
  // capability is set to the key even when no output is asked. score is expected to be 0 for these
  // readings.
  EXPECT_EQ(r.capability, "loan");
  EXPECT_EQ(r.score, 0.0f);
}


// Percentages, units written as words and numbers in parentheses, in assignments and free.
TEST(ProcedureReader, PercentagesUnitWordsAndParentheses) {
  // Pure-number inputs m, r, p and t plus one mass input w. Their meanings mention percent,
  // interest rate and years, which decide how percentages and unit words are read.
  Lab lab(R"PKG(
  {"key": "parcel", "name": "Parcel", "primary": "c",
   "inputs": [{"symbol": "m", "kind": "number", "meaning": "the mass figure", "type": "number", "required": false},
              {"symbol": "w", "kind": "mass", "meaning": "the weight", "type": "number", "required": false},
              {"symbol": "r", "kind": "number", "meaning": "the interest rate", "type": "number", "required": false},
              {"symbol": "p", "kind": "number", "meaning": "the percent increase", "type": "number", "required": false},
              {"symbol": "t", "kind": "number", "meaning": "the time in years", "type": "number", "required": false}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "the cost"}]})PKG");
  struct Case {
    const char* question;
    const char* inputs;
    const char* unsure;  // the symbols the reading is unsure of, in order
    const char* note;    // empty: no note about units
  } cases[] = {
      // an input whose meaning says percent takes the number as written
      {"p = 25 %", R"({"p":25.0})", "", ""},
      {"p = 25 per cent", R"({"p":25.0})", "", ""},
      {"r = 25 per cent", R"({"r":0.25})", "", ""},
      {"find the cost for a percent increase of 25 per cent", R"({"p":25.0})", "", ""},
      // a kind with a dimension takes a unit word the unit table knows, as the table writes it
      {"w = 5 kilograms", R"({"w":"5 kg"})", "", ""},
      {"a weight of 3 grams", R"({"w":"3 g"})", "", ""},
      {"w = 2 pounds", R"({})", "", "w needs a unit of its kind"},
      // a pure number takes the one unit the question uses for its quantity
      {"m = 5 kilograms", R"({"m":5.0})", "", ""},
      {"t = 3 years", R"({"t":3.0})", "", ""},
      {"t = 30 months", R"({"t":30.0})", "t", "t is measured in 'years', but the question writes 'months'"},
      {"m = 5 kilograms and w = 300 grams", R"({"m":5.0,"w":"300 g"})", "m",
       "'kilograms' and 'grams' are units of one quantity, which this reader does not convert"},
      {"m = 5 kilograms and r = 2 per gram", R"({"m":5.0,"r":2.0})", "m,r",
       "'kilograms' and 'gram' are units of one quantity, which this reader does not convert"},
      {"find the cost for a mass figure of 5 ounces, in kilograms", R"({"m":5.0})", "",
       "'ounces' and 'kilograms' are units of one quantity, which this reader does not convert"},
      {"x^2 = 4 second", R"({})", "", ""},
      // "(-7)" is a number of its own; "(-7)x" and "f(7)" are not
      {"r = (-7)", R"({"r":-7.0})", "", ""},
      {"find the cost at an interest rate of (-2)", R"({"r":-2.0})", "", ""},
      {"r = (-7)x", R"({"r":-7.0})", "r", ""},
  };
  for (const Case& c : cases) {
    QuestionReading r = lab.read("parcel", c.question);
    EXPECT_EQ(inputs_of(r), c.inputs) << c.question;
    std::string unsure;
    // Joins the unsure symbols with commas so they compare against the expected string; no unsure
    // symbols give "".
    for (const std::string& s : r.unsure) unsure += (unsure.empty() ? "" : ",") + s;
    EXPECT_EQ(unsure, c.unsure) << c.question;
    if (*c.note) {
      EXPECT_TRUE(has_note(r, c.note)) << c.question << ": " << notes_of(r);
    } else {
      // With no expected note, no note may contain "unit" at all. This also rules out the "needs a
      // unit of its kind" note.
      EXPECT_EQ(notes_of(r).find("unit"), std::string::npos) << c.question << ": " << notes_of(r);
    }
  }
}

// The values an incomplete reading offers as sure: every placed value it is not unsure of.
std::string sure_inputs(const QuestionReading& r) {
  // Same serialization as inputs_of, skipping names listed in r.unsure. A sure set of {} therefore
  // means either nothing was placed or every placed value is unsure.
  Json obj = Json::object();
  for (const auto& [name, v] : r.inputs)
    if (std::find(r.unsure.begin(), r.unsure.end(), name) == r.unsure.end()) obj.set(name, input_to_json(v));
  return obj.dump();
}

// Five procedures for the completeness cases. "frame" has two required numbers named by width and
// height, so each case shows which of them a leftover word makes unsure. "picks" carries a
// "questions" entry whose text is also a case that must read as complete.
const char* const kAccounting = R"PKG(
  {"key": "frame", "name": "Perimeter of a frame", "primary": "p",
   "inputs": [{"symbol": "w", "kind": "number", "meaning": "width", "type": "number"},
              {"symbol": "h", "kind": "number", "meaning": "height, the longer one", "type": "number"}],
   "outputs": [{"symbol": "p", "kind": "number", "meaning": "perimeter"}]},
  {"key": "progression", "name": "Sum of a progression", "primary": "s",
   "inputs": [{"symbol": "a1", "kind": "number", "meaning": "first term", "type": "number"},
              {"symbol": "d", "kind": "number", "meaning": "common difference", "type": "number"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "sum of the progression"}]},
  {"key": "picks", "name": "Picks of a set", "primary": "count", "questions": ["Pick 3 from 10. Find the count."],
   "inputs": [{"symbol": "n", "kind": "number", "meaning": "number of items to choose from", "type": "number"},
              {"symbol": "k", "kind": "number", "meaning": "number of items chosen", "type": "number"}],
   "outputs": [{"symbol": "count", "kind": "number", "meaning": "the count"}]},
  {"key": "tilt", "name": "Tilt of a ramp", "primary": "t",
   "inputs": [{"symbol": "m", "kind": "number", "meaning": "slope of the ramp", "type": "number"}],
   "outputs": [{"symbol": "t", "kind": "number", "meaning": "tilt of the ramp"}]},
  {"key": "rise", "name": "Rise of an amount", "primary": "g",
   "inputs": [{"symbol": "base", "kind": "number", "meaning": "base amount", "type": "number"},
              {"symbol": "rate", "kind": "number", "meaning": "growth rate", "type": "number"}],
   "outputs": [{"symbol": "g", "kind": "number", "meaning": "rise of the amount"}]})PKG";

// A reading is complete only when every word and sign of the question is its own, a value, a unit
// or a word any question says; what is left leaves it incomplete, names the word, and makes unsure
// the values it may change while the others stay.
TEST(ProcedureReader, EveryTokenIsAccountedFor) {
  // A leftover word next to a value ("million", "longer", the "^" of "2^3", "times") makes only
  // that value unsure. A condition that names an input makes that input unsure, while one that
  // names none makes every value unsure. A word qualifying the result keeps all values sure but
  // still leaves the reading incomplete. "Pick 5." places k and lacks n, so it is incomplete
  // without naming a word.
  Lab lab(kAccounting);
  struct Case {
    const char* key;
    const char* question;
    // Whether complete() should hold for the reading.
    bool complete;
    const char* sure;  // the values offered as sure
    const char* left;  // what the notes name, or ""
  } cases[] = {
      {"frame", "What is the perimeter of a frame with width 6, height 2?", true, R"({"w":6.0,"h":2.0})", ""},
      // a remark before the question, naming nothing it computes with, changes nothing
      {"frame", "Hello there. What is the perimeter of a frame with width 6, height 2?", true, R"({"w":6.0,"h":2.0})", ""},
      // a condition names the input it changes
      {"frame", "What is the perimeter of a frame with width 6, height 2, if the width is doubled?", false,
       R"({"h":2.0})", "'doubled'"},
      {"frame", "If the height is tripled, what is the perimeter of a frame with width 6, height 2?", false,
       R"({"w":6.0})", "'tripled'"},
      {"frame", "A frame has width 6, height 2. If both are tripled, what is its perimeter?", false, R"({})",
       "'tripled'"},
      // a condition that names no input may change any
      {"frame", "Find the perimeter of a frame with width 6, height 2, after each side has been halved.", false, R"({})",
       "'halved'"},
      // words or signs beside a value change it, even a word of this capability's own
      {"frame", "What is the perimeter of a frame with width 6, height 3 times the width?", false, R"({"w":6.0})",
       "'times'"},
      {"frame", "What is the perimeter of a frame with width 6, height 2 longer?", false, R"({"w":6.0})", "'longer'"},
      {"frame", "What is the perimeter of a frame with width 6 million, height 2?", false, R"({"h":2.0})", "'million'"},
      {"frame", "What is the perimeter of a frame with width 2^3, height 2?", false, R"({"h":2.0})", "'^'"},
      // a word of no capability in a clause that states values: those not named are not sure
      {"frame", "My garden frame has width 6, height 2. What is its perimeter?", false, R"({"h":2.0})", "'garden'"},
      {"frame", "My garden frame has w = 6, h = 2. What is its perimeter?", false, R"({"w":6.0,"h":2.0})", "'garden'"},
      // the result qualified: the values stay
      {"frame", "What is the perimeter of a frame with width 6, height 2, tripled?", false, R"({"w":6.0,"h":2.0})",
       "'tripled'"},
      // a number said of another place than the input's
      {"progression", "Find the sum of a progression with second term 5, common difference 3.", false, R"({"d":3.0})",
       "5 is said of the 'second' one, but a1 is the 'first' one"},
      // the number after a word of choosing is the count chosen
      {"picks", "Pick 3 from 10. Find the count.", true, R"({"n":10.0,"k":3.0})", ""},
      {"picks", "Pick 5. Find the count.", false, R"({"k":5.0})", ""},
      {"picks", "Pick 2 out of 8. Find the count.", true, R"({"n":8.0,"k":2.0})", ""},
      // a word of no capability among the values: they are not sure
      {"picks", "Pick and select 2 out of 8. Find the count.", false, R"({})", "'select'"},
      // an angle is no slope
      {"tilt", "A ramp has slope 30 degrees. What is its tilt?", false, R"({})", ""},
      // a comparative after a number's "%" changes it as one right after the number does
      {"rise", "What is the rise with base amount 100 and growth rate 5%?", true, R"({"base":100.0,"rate":0.05})", ""},
      {"rise", "What is the rise with base amount 100 and growth rate 5% higher?", false, R"({"base":100.0})",
       "'higher'"},
      // a relation of the asked part to an input that the reading does not follow
      {"progression", "Find the sum of a progression with first term 4, common difference 3, after its first term.",
       false, R"({"d":3.0})", "'after'"},
  };
  // complete() and the sure values are checked for every case. The notes are searched only when
  // the case names what they should mention, and only as a substring of all notes joined.
  for (const Case& c : cases) {
    QuestionReading r = lab.read(c.key, c.question);
    EXPECT_EQ(r.complete(), c.complete) << c.question << ": " << notes_of(r);
    EXPECT_EQ(sure_inputs(r), c.sure) << c.question << ": " << notes_of(r);
    if (*c.left) {
      EXPECT_NE(notes_of(r).find(c.left), std::string::npos) << c.question << ": " << notes_of(r);
    }
  }
}

}  // namespace
}  // namespace qz
