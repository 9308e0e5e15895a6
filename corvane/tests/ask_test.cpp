// The built-in model's documented questions asked in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace corvane {
namespace {

using qz::Json;

bool same_inputs(const Json& got, const Json& want) {
  if (!got.is_object() || !want.is_object() || got.members().size() != want.members().size()) return false;
  for (const auto& [name, value] : want.members()) {
    const Json* g = got.find(name);
    if (!g || !qz::values_equivalent(*g, value, false)) return false;
  }
  return true;
}

// A capability answers once its procedure exists: a closed form, or a native row.
bool answers(const qz::Pack& pack, const std::string& key) {
  const qz::Procedure* proc = qz::find_capability(pack.procedures, key);
  if (!proc) return false;
  if (!proc->native) return true;
  const auto& rows = native_rows();
  return std::any_of(rows.begin(), rows.end(), [&](const NativeRow& r) { return key == r.key; });
}

struct Asked {
  std::string question;
  const Json* entry;
  const Json* inputs;  // the recorded inputs of the entry or of its check; null for a refusal
};

std::vector<Asked> documented_questions(const qz::Pack& pack) {
  std::vector<Asked> out;
  for (const Json& f : pack.forms) {
    out.push_back({f.find("q")->text(), &f, f.find("inputs")});
    if (const Json* checks = f.find("checks"))
      for (const Json& c : checks->items()) out.push_back({c.find("q")->text(), &f, c.find("inputs")});
  }
  return out;
}

// Empty when the answer is the recorded one, else what differs.
std::string difference(const qz::Pack& pack, const Asked& a, const Json& got) {
  const std::string& outcome = a.entry->find("outcome")->text();
  if (outcome != "SOLVED") {
    const std::string& g = got.find("outcome")->text();
    return g == outcome ? "" : "outcome " + g;
  }
  const std::string& key = a.entry->find("key")->text();
  const Json* cap = got.find("capability");
  if (!cap->is_string() || cap->text() != key) return "capability " + cap->dump();
  if (!same_inputs(*got.find("inputs"), *a.inputs)) return "inputs " + got.find("inputs")->dump();
  if (answers(pack, key) && got.find("outcome")->text() != "SOLVED") return "outcome " + got.find("outcome")->text();
  return "";
}

TEST(BuiltInQuestions, EveryAnsweredEntryIsReadAsRecorded) {
  const qz::Pack& pack = native_table();
  size_t entries = 0, solved = 0;
  for (const Asked& a : documented_questions(pack)) {
    if (a.entry->find("outcome")->text() != "SOLVED" || a.question != a.entry->find("q")->text()) continue;
    ++entries;
    Json got = qz::ask_question(pack, a.question);
    EXPECT_EQ(difference(pack, a, got), "") << a.question;
    EXPECT_EQ(got.find("reading")->text(), "form") << a.question;
    solved += got.find("outcome")->text() == "SOLVED";
  }
  EXPECT_EQ(entries, 265u);
  // Every closed-form capability's documented question is solved end to end.
  EXPECT_GE(solved, 72u);
}

TEST(BuiltInQuestions, CountReadAsRecorded) {
  const qz::Pack& pack = native_table();
  std::vector<Asked> all = documented_questions(pack);
  ASSERT_EQ(all.size(), 337u + 593u);
  size_t right = 0;
  std::string wrong;
  for (const Asked& a : all) {
    Json got = qz::ask_question(pack, a.question);
    std::string d = difference(pack, a, got);
    if (d.empty()) {
      ++right;
    } else {
      wrong += a.question + " -> " + d + "\n";
    }
  }
  std::cout << "documented questions read as recorded: " << right << " of " << all.size() << "\n";
  // Every documented question and variant is read with its recorded inputs and outcome.
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(right, all.size());
}

// A number whose written value something beside it changes is never offered bare in the form;
// where the whole value reads exactly, it is read whole.
TEST(BuiltInQuestions, NumbersAreReadWholeOrNotAtAll) {
  const qz::Pack& pack = native_table();
  struct Case {
    const char* question;
    const char* outcome;
    const char* inputs;  // the inputs offered, as compact JSON
  } cases[] = {
      {"What is the slope \u2212 4 line through", "NEEDS_INPUT", "{}"},
      {"x - 4 perpendicular slope", "NEEDS_INPUT", "{}"},
      {"Convert \u03C0/4 radians to degrees", "NEEDS_INPUT", "{}"},
      {"Convert 5\u03C0/6 radians to degrees", "NEEDS_INPUT", "{}"},
      {"Convert \u22123/4 radians to degrees", "NEEDS_INPUT", "{}"},
      {"Find the cube roots of \u221264", "NEEDS_INPUT", "{}"},  // -64 is no root degree (2 to 12)
      {"Convert 2,345 degrees to radians", "SOLVED", "{\"deg\":2345.0}"},
      {"Convert 12,345,678 degrees to radians", "SOLVED", "{\"deg\":12345678.0}"},
  };
  for (const Case& c : cases) {
    Json got = qz::ask_question(pack, c.question);
    EXPECT_EQ(got.find("outcome")->text(), c.outcome) << c.question;
    EXPECT_EQ(got.find("inputs")->dump(), c.inputs) << c.question;
  }
}

// A growth constant of 0.05 is no rate of 0.05 %: doubling_time_percent would answer 1386.3.
TEST(BuiltInQuestions, PlainRateIsNoPercentage) {
  Json got = qz::ask_question(native_table(), "What is the doubling time for a growth rate constant of 0.05 per year?");
  const bool percent_solved = got.find("capability")->text() == "doubling_time_percent" && got.find("outcome")->text() == "SOLVED";
  EXPECT_FALSE(percent_solved) << got.dump();
}

// Questions worded unlike any documented one; the readings are what the questions say.
TEST(BuiltInQuestions, QuestionsInOwnWords) {
  const qz::Pack& pack = native_table();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "" when none is read
    const char* inputs;      // compact JSON
    double value;            // the answer's value when solved
  } cases[] = {
      {"45 is what percent of 180", "SOLVED", "what_percent", R"({"part":45.0,"whole":180.0})", 25.0},
      {"sum of the infinite geometric series with first term 10 and ratio 0.5", "SOLVED", "infinite_geometric_series",
       R"({"a":10.0,"r":0.5})", 20.0},  // 10 / (1 - 0.5)
      {"percent decrease from 200 to 150", "SOLVED", "percent_change", R"({"old":200.0,"new":150.0})", -25.0},
      {"Round 123456 to 2 significant figures", "SOLVED", "round_significant_figures", R"({"x":123456.0,"n":2})", 120000.0},
      {"Convert 210 degrees to radians", "SOLVED", "deg_to_rad", R"({"deg":210.0})", 7.0 * M_PI / 6.0},
      {"equation of the line through (0, 1) and (4, 9)", "SOLVED", "line_through_two_points",
       R"({"x1":0.0,"y1":1.0,"x2":4.0,"y2":9.0})", 2.0},  // the slope
      // "don't" and "not" change the meaning: never a complete reading.
      {"I don't want the perimeter, just the area of the rectangle 4 by 9", "NEEDS_INPUT", "perimeter_of_rectangle", "{}", 0},
      {"Find the area of a triangle whose sides are not 3, 4 and 5", "NEEDS_INPUT", "heron_area", "{}", 0},
      {"What is the capital of France?", "UNRECOGNIZED_FORMAT", "", "{}", 0},
      {"blorf quux zibble", "UNRECOGNIZED_FORMAT", "", "{}", 0},
  };
  for (const Case& c : cases) {
    Json got = qz::ask_question(pack, c.question);
    EXPECT_EQ(got.find("outcome")->text(), c.outcome) << c.question;
    const Json* cap = got.find("capability");
    EXPECT_EQ(cap->is_string() ? cap->text() : "", c.capability) << c.question;
    auto want = qz::json_parse(c.inputs);
    ASSERT_TRUE(std::holds_alternative<Json>(want));
    EXPECT_TRUE(same_inputs(*got.find("inputs"), std::get<Json>(want))) << c.question << ": " << got.find("inputs")->dump();
    if (std::string_view(c.outcome) == "SOLVED") {
      const Json& values = got.find("answer")->find("values")->items()[0];
      EXPECT_NEAR(values.items()[1].as_double(), c.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << c.question;
    }
  }
}

// A procedure that is not one of the indexed package's (a copy) is read with words worked out
// for it on the spot: the reading is the one the index's words give.
TEST(BuiltInQuestions, ProcedureOutsideTheIndexReadsTheSame) {
  const qz::Pack& pack = native_table();
  auto index = qz::index_for_package(pack);
  const char* questions[] = {"what percentage of 250 is 75?", "Triangle with sides 5, 6 and 7: find its area",
                             "In triangle ABC, b = 9, c = 12 and A = 60 degrees. Find side a.",
                             "Convert the polar point (6, 30 degrees) to rectangular coordinates"};
  for (const char* q : questions) {
    const std::vector<qz::Token> tokens = qz::tokenize_question(q);
    for (const qz::Procedure& proc : pack.procedures) {
      const qz::Procedure copy = proc;
      qz::QuestionReading a = qz::read_procedure(pack, *index, proc, tokens);
      qz::QuestionReading b = qz::read_procedure(pack, *index, copy, tokens);
      Json ia = Json::object(), ib = Json::object();
      for (const auto& [name, v] : a.inputs) ia.set(name, qz::input_to_json(v));
      for (const auto& [name, v] : b.inputs) ib.set(name, qz::input_to_json(v));
      EXPECT_EQ(ia.dump(), ib.dump()) << q << " " << proc.key;
      EXPECT_EQ(a.needs, b.needs) << q << " " << proc.key;
      EXPECT_EQ(a.doubt, b.doubt) << q << " " << proc.key;
      EXPECT_EQ(a.target, b.target) << q << " " << proc.key;
      EXPECT_EQ(a.unread, b.unread) << q << " " << proc.key;
      EXPECT_EQ(a.reading_score, b.reading_score) << q << " " << proc.key;
    }
  }
}

TEST(BuiltInQuestions, SearchFindsCapabilitiesByName) {
  const qz::Pack& pack = native_table();
  auto warm = qz::json_parse(qz::search_capabilities(pack, "energy", 1));  // the warm-up search
  ASSERT_TRUE(std::holds_alternative<Json>(warm));
  EXPECT_LE(std::get<Json>(warm).items().size(), 1u);
  for (const qz::Procedure& p : pack.procedures) {
    auto parsed = qz::json_parse(qz::search_capabilities(pack, p.name, 6));
    ASSERT_TRUE(std::holds_alternative<Json>(parsed));
    const Json& list = std::get<Json>(parsed);
    bool found = std::any_of(list.items().begin(), list.items().end(),
                             [&](const Json& h) { return h.find("key")->text() == p.key; });
    EXPECT_TRUE(found) << p.name;
  }
  auto index = qz::index_for_package(pack);
  EXPECT_EQ(index->entries.size(), 100u);
  EXPECT_EQ(index->question_templates.size(), 337u);
  for (const qz::SearchEntry& e : index->entries) {
    EXPECT_EQ(e.kind, "procedure");
    EXPECT_NE(e.topic, "other") << e.key;
  }
  EXPECT_EQ(qz::index_for_package(pack).get(), qz::index_for_package(pack).get());
}

}  // namespace
}  // namespace corvane
