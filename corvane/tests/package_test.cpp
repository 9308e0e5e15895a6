// Invariants of the embedded model package.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "corvane/package.hpp"
#include "qz/solve/json.hpp"

namespace corvane {
namespace {

// Parses package_text once into a function-local static shared by every test in the file. A parse
// error is recorded as a failure with the parser's message, after which std::get throws because
// the result holds the error alternative.
const qz::Json& package() {
  static const qz::Json doc = [] {
    auto r = qz::json_parse(package_text());
    if (auto* e = std::get_if<qz::JsonError>(&r)) ADD_FAILURE() << e->message;
    return std::get<qz::Json>(std::move(r));
  }();
  return doc;
}

TEST(Package, TopLevelMembersAndModel) {
  const qz::Json& p = package();
  ASSERT_TRUE(p.is_object());
  std::vector<std::string> names;
  // Names are collected in the order members() yields them. The expected list must match that
  // order exactly, with no extra or missing member.
  for (const auto& [k, v] : p.members()) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"distribution", "forms", "kinds", "labels", "model", "procedures",
                                             "relations", "skipped", "terms", "version"}));
  EXPECT_EQ(p.find("model")->text(), "corvane");
  EXPECT_EQ(p.find("version")->text(), "1.0.3");
}

TEST(Package, RecordsInputsAndOutputs) {
  const auto& procs = package().find("procedures")->items();
  ASSERT_EQ(procs.size(), 100u);
  int native = 0, optional = 0, outputs = 0;
  std::map<std::string, int> by_type;
  std::string previous;
  for (const auto& r : procs) {
    const std::string& key = r.find("key")->text();
    // previous starts empty, so the first key must be non-empty; the strict comparison also
    // rejects a repeated key.
    EXPECT_LT(previous, key) << "records are in ascending key order";
    previous = key;
    // A record without "native" is not counted as native, and an input without "required" is not
    // counted as optional.
    if (const auto* n = r.find("native"); n && n->as_bool()) ++native;
    for (const auto& in : r.find("inputs")->items()) {
      ++by_type[in.find("type")->text()];
      if (const auto* req = in.find("required"); req && !req->as_bool()) ++optional;
    }
    outputs += static_cast<int>(r.find("outputs")->items().size());
  }
  EXPECT_EQ(native, 68);
  EXPECT_EQ(optional, 13);
  EXPECT_EQ(outputs, 253);
  // Only the spread of counts over types is pinned, not which type has which count.
  std::vector<int> counts;
  for (const auto& [t, n] : by_type) counts.push_back(n);
  std::multiset<int> got(counts.begin(), counts.end());
  EXPECT_EQ(got, (std::multiset<int>{266, 15, 14, 6, 6, 1, 1}));
}

TEST(Package, DocumentedQuestions) {
  const qz::Json& p = package();
  const auto& forms = p.find("forms")->items();
  ASSERT_EQ(forms.size(), 337u);
  std::map<std::string, int> outcomes;
  std::map<std::string, int> q_count;
  int checks = 0;
  for (const auto& f : forms) {
    // Tallies forms by outcome and counts how often each question text q appears, for the
    // uniqueness test below.
    ++outcomes[f.find("outcome")->text()];
    ++q_count[f.find("q")->text()];
    if (const auto* c = f.find("checks")) checks += static_cast<int>(c->items().size());
  }
  EXPECT_EQ(outcomes, (std::map<std::string, int>{{"SOLVED", 265}, {"INVALID_INPUT", 61}, {"UNRECOGNIZED_FORMAT", 4},
                                                  {"NEEDS_INPUT", 4}, {"OUT_OF_SCOPE", 3}}));
  EXPECT_EQ(checks, 593);
  int questions = 0, templates = 0;
  for (const auto& r : p.find("procedures")->items()) {
    for (const char* member : {"questions", "templates"}) {
      for (const auto& q : r.find(member)->items()) {
        // Each question or template of a procedure must be the q of exactly one form. A text that
        // no form has gets 0 from the map lookup and fails.
        EXPECT_EQ(q_count[q.text()], 1) << q.text();
        (std::string(member) == "questions" ? questions : templates)++;
      }
    }
  }
  EXPECT_EQ(questions, 306);
  EXPECT_EQ(templates, 198);
}

}  // namespace
}  // namespace corvane
