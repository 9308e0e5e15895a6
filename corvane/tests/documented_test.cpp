// Every documented question of the package, asked through the solve entry with
// its recorded inputs, gives its recorded outcome; so do its variants.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace corvane
