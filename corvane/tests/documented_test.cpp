// Every documented question of the package, asked through the solve entry with
// its recorded inputs, gives its recorded outcome; so do its variants.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/inputs.hpp"

namespace corvane {
namespace {

TEST(DocumentedQuestions, EveryNativeCapabilityHasItsProcedure) {
  size_t natives = 0;
  for (const auto& p : native_table().procedures) natives += p.native;
  EXPECT_EQ(native_rows().size(), natives);
}

TEST(DocumentedQuestions, RecordedInputsGiveTheRecordedOutcome) {
  int solved = 0;
  for (const qz::Json& form : native_table().forms) {
    const qz::Json* key = form.find("key");
    const qz::Json* inputs = form.find("inputs");
    if (!key || !inputs) continue;
    const std::string& expected = form.find("outcome")->text();
    qz::Outcome out = solve_json(key->text(), *inputs);
    EXPECT_EQ(out.outcome, expected) << form.find("q")->text() << ": " << out.message;
    solved += out.outcome == "SOLVED";
    if (const qz::Json* checks = form.find("checks")) {
      for (const qz::Json& c : checks->items()) {
        qz::Outcome v = solve_json(key->text(), *c.find("inputs"));
        EXPECT_EQ(v.outcome, expected) << c.find("q")->text() << ": " << v.message;
      }
    }
  }
  EXPECT_GE(solved, 200);
}

// Each family of native capabilities: how many documented questions with inputs name one
// of its capabilities, and how many requests they make with their variants. Every one of
// them is recorded as solved, and every capability is documented: a question lost from
// the package, or a key that no longer names the family's row, changes a count.
TEST(DocumentedQuestions, EachFamilyKeepsItsQuestions) {
  struct Family {
    const char* name;
    void (*add)(std::vector<NativeRow>&);
    int forms;
    int asked;
  };
  const Family families[] = {
      {"arithmetic", add_arithmetic_rows, 24, 74},      {"ratio", add_ratio_rows, 8, 28},
      {"exponential", add_exponential_rows, 23, 68},    {"counting", add_counting_rows, 3, 9},
      {"algebra", add_algebra_rows, 32, 112},           {"functions", add_functions_rows, 35, 108},
      {"trigonometry", add_trigonometry_rows, 34, 98},  {"precalculus", add_precalculus_rows, 34, 108},
  };
  std::map<std::string, const Family*> family_of;
  for (const Family& f : families) {
    std::vector<NativeRow> rows;
    f.add(rows);
    for (const NativeRow& r : rows) family_of[r.key] = &f;
  }
  std::map<const Family*, std::pair<int, int>> counted;  // forms, asked
  std::map<std::string, int> per_key;
  for (const qz::Json& form : native_table().forms) {
    const qz::Json* key = form.find("key");
    if (!key || !form.find("inputs") || !family_of.count(key->text())) continue;
    EXPECT_EQ(form.find("outcome")->text(), "SOLVED") << form.find("q")->text();
    auto& [forms, asked] = counted[family_of[key->text()]];
    ++per_key[key->text()];
    ++forms;
    asked += 1 + (form.find("checks") ? static_cast<int>(form.find("checks")->items().size()) : 0);
  }
  for (const Family& f : families) {
    EXPECT_EQ(counted[&f].first, f.forms) << f.name;
    EXPECT_EQ(counted[&f].second, f.asked) << f.name;
  }
  for (const auto& [key, f] : family_of) EXPECT_GT(per_key[key], 0) << key << " (" << f->name << ") has no documented question";
}

}  // namespace
}  // namespace corvane
