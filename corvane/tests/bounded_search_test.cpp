// The rational-root search over coefficients with hundreds of divisors: right, and bounded in
// work. 8,648,640 has the most divisors (448) of any number within the 10^7 limit, so a constant
// and a leading coefficient of that size give the most candidates (401,408) a valid input can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_helpers.hpp"
#include "corvane/algebra.hpp"
#include "qz/runtime/value.hpp"

namespace corvane {
namespace {

struct Search {
  const char* coefficients;
  std::vector<std::string> roots;  // sympy's rational roots, ascending
};

// Expected roots from sympy (Poly.ground_roots over QQ).
const Search kSearches[] = {
    {"8648640, 1, 1, 1, 1, 1, 1, 1, 8648640", {}},
    // (2240x - 3861)(3861x + 2240): both roots deep among the candidates.
    {"8648640, -9889721, -8648640", {"-2240/3861", "3861/2240"}},
    // (2880x - 3)(3003x + 2)(x - 1)
    {"8648640, -8651889, 3243, 6", {"-2/3003", "1/960", "1"}},
    // (6435x - 7)(1344x + 5)(x^2 + x + 1)
    {"8648640, 8671407, 8671372, 22732, -35", {"-5/1344", "7/6435"}},
    {"-8648640, 0, 0, 0, 0, 0, 0, 0, 8648640", {"-1", "1"}},
};

std::string request_text(const char* coefficients) {
  return std::string("{\"coefficients\": \"") + coefficients + "\"}";
}

TEST(RationalRootSearch, ManyCandidatesAnsweredRightly) {
  for (const Search& s : kSearches) {
    SCOPED_TRACE(s.coefficients);
    qz::Outcome out = solve_json("rational_roots", parsed_json(request_text(s.coefficients).c_str()));
    ASSERT_EQ(out.outcome, "SOLVED") << out.message;
    std::vector<std::string> shown;
    for (const qz::ValueEntry& e : out.values)
      if (e.symbol == "roots_exact")
        for (const qz::Json& r : e.value.items()) shown.push_back(r.text());
    EXPECT_EQ(shown, s.roots);
  }
}

// The check finds a root that an answer leaves out, however many candidates it must try.
TEST(RationalRootSearch, CheckFindsAnOmittedRootAmongManyCandidates) {
  qz::DictEntries in{{qz::PyValue::str("coefficients"),
                      qz::PyValue::list({qz::PyValue::flt(8648640), qz::PyValue::flt(-9889721), qz::PyValue::flt(-8648640)})}};
  auto outputs = [](std::vector<double> roots, std::vector<const char*> exact) {
    qz::ValueVec fl, tx;
    for (double r : roots) fl.push_back(qz::PyValue::flt(r));
    for (const char* e : exact) tx.push_back(qz::PyValue::str(e));
    qz::DictEntries d{{qz::PyValue::str("count"), qz::PyValue::flt(static_cast<double>(roots.size()))},
                      {qz::PyValue::str("roots"), qz::PyValue::list(std::move(fl))},
                      {qz::PyValue::str("roots_exact"), qz::PyValue::list(std::move(tx))}};
    return qz::PyValue::dict(std::move(d));
  };
  qz::PyValue inputs = qz::PyValue::dict(std::move(in));
  EXPECT_EQ(residual_text_of(rational_roots_residual(inputs, outputs({-2240.0 / 3861, 3861.0 / 2240}, {"-2240/3861", "3861/2240"}))), "0.0");
  EXPECT_EQ(residual_text_of(rational_roots_residual(inputs, outputs({3861.0 / 2240}, {"3861/2240"}))), "1.0");
  EXPECT_EQ(residual_text_of(rational_roots_residual(inputs, outputs({}, {}))), "1.0");
}

// Every candidate is charged to the work budget, and the largest search a valid input can ask
// for costs a bounded number of steps: the procedure and the check each try the 401,408
// candidates once, with a step each, and little else.
TEST(RationalRootSearch, CandidatesChargedAndBounded) {
  const qz::Json worst = parsed_json(request_text("8648640, 1, 1, 1, 1, 1, 1, 1, 8648640").c_str());
  uint64_t before = qz::work_steps();
  qz::Outcome out = solve_json("rational_roots", worst);
  uint64_t used = qz::work_steps() - before;
  ASSERT_EQ(out.outcome, "SOLVED") << out.message;
  EXPECT_GE(used, 2u * 401408u);
  EXPECT_LE(used, 2u * 401408u + 100000u);
  // Under a lower limit the search stops rather than running on.
  {
    qz::WorkLimitGuard guard(qz::work_steps() + 401408 / 2);
    qz::work_interrupted() = false;
    qz::Outcome cut = solve_json("rational_roots", worst);
    EXPECT_NE(cut.outcome, "SOLVED");
    EXPECT_TRUE(qz::work_interrupted());
    qz::work_interrupted() = false;
  }
}

}  // namespace
}  // namespace corvane
