// The formula reader: questions read against the relations of a package through its
// labels, quantity kinds and reader vocabulary.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

// Length, time and speed carry dimension vectors, and number is dimensionless.
const char* const kKinds = R"("kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]},
  "time": {"unit": "s", "dim": ["0", "0", "1"]}, "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]}})";

// uniform_speed needs the "timed" situation. final_speed needs "straight_line", is ruled out by
// "moon", and gives w a default of 0 m/s unless "windy" is stated.
const char* const kRelations = R"("relations": [
  {"key": "uniform_speed", "name": "Uniform speed", "equation": "v = d / t", "lhs": "v", "requires": ["timed"],
   "symbols": {"v": {"kind": "speed", "desc": "average speed"}, "d": {"kind": "length", "desc": "distance travelled"},
               "t": {"kind": "time", "desc": "time taken"}},
   "order": ["v", "d", "t"],
   "forms": {"v": [{"form": {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}]}],
   "residual_bounded": []},
  {"key": "final_speed", "name": "Final speed", "equation": "v = u + w", "lhs": "v", "requires": ["straight_line"],
   "excludes": ["moon"],
   "symbols": {"v": {"kind": "speed", "role": "final", "desc": "final speed"},
               "u": {"kind": "speed", "role": "initial", "desc": "initial speed"},
               "w": {"kind": "speed", "role": "gain", "desc": "speed gained",
                     "default": {"value": 0, "unit": "m/s", "unless": ["windy"]}}},
   "order": ["v", "u", "w"],
   "forms": {"v": [{"form": {"+": [{"s": "u"}, {"s": "w"}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"s": "u"}]}, {"*": [{"n": -1}, {"s": "w"}]}],
   "residual_bounded": []}])";

// Some entries are numbers or lack a phrase; physics() fails the test if load_pack rejects the
// text, so the loader must accept them.
const char* const kTerms = R"("terms": {"unsupported": ["air resistance", 3], "sign": ["percent"], "refine": ["ratio"],
  "context": [{"phrase": "in a straight line", "tag": "straight_line"}, {"phrase": "on the moon", "tag": "moon"},
              {"phrase": "in wind", "tag": "windy"}, {"tag": "never"}],
  "kind_tags": {"time": "timed", "speed": 5},
  "role_default_tags": ["moon"],
  "implied": [{"phrase": "from rest", "kind": "speed", "role": "initial", "value": 0, "unit": "m/s"}]})";

// labels and procedures are the bodies of an object and an array, without their brackets. Unlike
// the entry tests, no native hook is installed, so nothing is solved here.
std::unique_ptr<Pack> physics(const std::string& labels, const std::string& procedures = "") {
  std::string text = std::string("{\"model\": \"phys\", ") + kKinds + ", " + kRelations + ", " + kTerms +
                     ", \"labels\": {" + labels + "}, \"procedures\": [" + procedures + "]}";
  auto r = load_pack(text);
  if (!r) ADD_FAILURE() << r.error().message;
  return std::make_unique<Pack>(r ? std::move(*r) : Pack());
}

// "velocity" and "final speed" both name a speed in the final role.
const char* const kLabels = R"("speed": ["speed", "plain"], "final speed": ["speed", "final"],
  "distance": ["length", "plain"], "velocity": ["speed", "final"])";

struct Reading {
  FormulaReadings out;
  // Returns the first reading of the given capability, or null. The pointer points into
  // out.readings and is valid only while this Reading lives.
  const QuestionReading* find(const std::string& key) const {
    for (const auto& r : out.readings)
      if (r.capability == key) return &r;
    return nullptr;
  }
};

// A fresh index is built on every call. Each listed entry gets the same score of 5.0, so score
// does not rank them; by default the entries are the two relations, and index 2 is the first
// procedure when one is given.
Reading read(const Pack& pack, const std::string& question, std::vector<size_t> entries = {0, 1}) {
  auto index = build_search_index(pack);
  std::vector<ScoredEntry> scored;
  for (size_t e : entries) scored.push_back({e, 5.0f});
  return {read_formula_entries(pack, *index, tokenize_question(question), scored)};
}

// Each input is written as name=text; in the reading's order.
std::string inputs_of(const QuestionReading& r) {
  std::string out;
  for (const auto& [name, v] : r.inputs) out += name + "=" + v.as_text() + ";";
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

TEST(FormulaReader, ReadsStatedQuantitiesIntoSymbols) {
  auto pack = physics(kLabels);
  Reading r = read(*pack, "What is the speed if the distance is 100 m and the time is 20 s?");
  ASSERT_EQ(r.out.readings.size(), 1u);  // the asked words do not tell final_speed's three speeds apart
  const QuestionReading& q = r.out.readings[0];
  EXPECT_EQ(q.capability, "uniform_speed");
  EXPECT_EQ(q.target, std::optional<std::string>("v"));
  // Values keep their stated units, and the reading's score is the entry's score.
  EXPECT_EQ(inputs_of(q), "d=100 m;t=20 s;");
  EXPECT_TRUE(q.needs.empty());
  EXPECT_TRUE(q.doubt.empty()) << q.doubt[0];  // the stated time sets the "timed" situation
  EXPECT_EQ(q.score, 5.0f);
  EXPECT_TRUE(r.out.notes.empty());

  // Without a time the situation the relation requires is missing, and t is needed.
  Reading no_time = read(*pack, "What is the speed if the distance is 100 m?");
  const QuestionReading* u = no_time.find("uniform_speed");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->needs, (std::vector<std::string>{"t"}));
  EXPECT_EQ(u->doubt, (std::vector<std::string>{"the situation 'timed' is not stated"}));
  // A number after "^" is no stated value; a dimensionless 3 would fit no symbol.
  EXPECT_NE(read(*pack, "What is the speed if x^3 and the distance is 100 m in 20 s?").find("uniform_speed"), nullptr);
  // "x is 3" states a dimensionless value that fits no symbol, so uniform_speed gives no reading
  // at all.
  EXPECT_EQ(read(*pack, "What is the speed if x is 3 and the distance is 100 m in 20 s?").find("uniform_speed"), nullptr);
}

TEST(FormulaReader, RolesDefaultsAndSituations) {
  auto pack = physics(kLabels);
  const std::string ask = "What is the final speed if the initial speed is 3 m/s";
  const QuestionReading* f = nullptr;
  Reading plain = read(*pack, ask + "?");
  f = plain.find("final_speed");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->target, std::optional<std::string>("v"));
  EXPECT_EQ(inputs_of(*f), "u=3 m/s;");
  // The situation final_speed requires is not stated, so a doubt is left even though no value is
  // missing.
  EXPECT_TRUE(f->needs.empty());  // w has a default
  EXPECT_EQ(f->doubt, (std::vector<std::string>{"the situation 'straight line' is not stated"}));

  Reading line = read(*pack, ask + " in a straight line?");
  ASSERT_NE(line.find("final_speed"), nullptr);
  EXPECT_TRUE(line.find("final_speed")->complete());

  Reading windy = read(*pack, ask + " in a straight line in wind?");
  // Stating wind cancels w's default, so w has to be supplied.
  EXPECT_EQ(windy.find("final_speed")->needs, (std::vector<std::string>{"w"}));

  Reading moon = read(*pack, ask + " on the moon?");
  // "on the moon" sets a tag the relation excludes, so it gives no reading.
  EXPECT_EQ(moon.find("final_speed"), nullptr);
  EXPECT_TRUE(has(moon.out.notes, "the wording sets which state a stated quantity belongs to"));

  Reading rest = read(*pack, "What is the final speed from rest in a straight line?");
  ASSERT_NE(rest.find("final_speed"), nullptr);
  // "from rest" supplies the initial speed as 0 m/s, printed as a float.
  EXPECT_EQ(inputs_of(*rest.find("final_speed")), "u=0.0 m/s;");
  EXPECT_TRUE(rest.find("final_speed")->complete());
}

TEST(FormulaReader, NotesAndLabels) {
  auto pack = physics(kLabels);
  Reading r = read(*pack, "What is the speed with air resistance in percentage points and ratios [1, 2]?");
  ASSERT_EQ(r.out.readings.size(), 1u);
  EXPECT_EQ(r.out.notes, (std::vector<std::string>{"the wording 'air resistance' is not read by this reader",
                                                   "the wording 'percent' is not read by this reader",
                                                   "a list of values"}));
  // Every note of the question is also a doubt of each reading.
  for (const auto& q : r.out.readings)
    for (const auto& n : r.out.notes) EXPECT_TRUE(has(q.doubt, n)) << n;

  // "speed" and "velocity" are labels of one word with different roles: no asked quantity.
  Reading both = read(*pack, "What is the speed velocity?");
  EXPECT_TRUE(both.out.readings.empty());
  EXPECT_EQ(both.out.notes, (std::vector<std::string>{"the asked quantity is not named"}));
  auto unlabelled = physics("");
  Reading none = read(*unlabelled, "What is the speed if the distance is 100 m and the time is 20 s?");
  EXPECT_TRUE(none.out.readings.empty());
  EXPECT_EQ(none.out.notes.back(), "the asked quantity is not named");

  // A leftover asked word that the target's words lack is a doubt.
  Reading mean = read(*pack, "What is the mean speed if the distance is 100 m and the time is 20 s?");
  // "mean" is not in the target's description "average speed"; the test just below uses "average",
  // which is, and gets no doubt.
  EXPECT_EQ(mean.find("uniform_speed")->doubt, (std::vector<std::string>{"the asked 'mean' is not part of average speed"}));
  Reading average = read(*pack, "What is the average speed if the distance is 100 m and the time is 20 s?");
  EXPECT_TRUE(average.find("uniform_speed")->doubt.empty());
}

TEST(FormulaReader, AmbiguousValuesAndEntryLimit) {
  auto pack = physics(kLabels);
  // Two speeds for u and w with no word that tells them apart: the entry gives no reading.
  Reading two = read(*pack, "What is the final speed if speeds 3 m/s and 4 m/s in wind in a straight line?");
  EXPECT_EQ(two.find("final_speed"), nullptr);
  // Only the first 40 scored entries are visited.
  std::vector<size_t> entries(40, 2);  // the procedure entry
  entries.push_back(0);
  auto with_procedure = physics(kLabels, R"({"key": "p", "name": "P", "primary": "y", "inputs": [], "outputs": []})");
  EXPECT_TRUE(read(*with_procedure, "What is the speed if the distance is 100 m and the time is 20 s?", entries)
                  .out.readings.empty());
  // With 39 procedure entries the relation is 40th and is still read.
  entries.resize(39);
  entries.push_back(0);
  EXPECT_EQ(read(*with_procedure, "What is the speed if the distance is 100 m and the time is 20 s?", entries)
                .out.readings.size(),
            1u);
}

}  // namespace
}  // namespace qz
