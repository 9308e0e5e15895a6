// The built-in model's documented questions asked in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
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
  // Variants that change a value the documented question's template fixes, and refusals that
  // also match an answered template, are read otherwise; this many are read as recorded.
  EXPECT_GE(right, 671u) << wrong;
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
