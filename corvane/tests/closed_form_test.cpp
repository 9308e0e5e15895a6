// The built-in model's closed-form capabilities: each is answered by the solve entry from its
// record alone (conditions, output formulas, verifying equations), with no procedure code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "corvane/lib.hpp"
#include "corvane/package.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/solve/package.hpp"

namespace corvane {
namespace {

struct NamedValue {
  const char* symbol;
  double value;
};

struct ClosedSolvedCase {
  const char* label;  // the documented question, or what the inputs are meant to show
  const char* key;
  std::vector<NamedValue> inputs;
  std::vector<NamedValue> outputs;  // in the record's output order
};

struct ClosedRefusalCase {
  const char* label;
  const char* key;
  std::vector<NamedValue> inputs;
  const char* outcome;
  const char* message;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

#include "closed_form_cases.inc"

const qz::Pack& pack() {
  static const qz::Pack p = [] {
    auto r = qz::load_pack(package_text());
    if (!r) {
      ADD_FAILURE() << "the built-in package does not load: " << r.error().message;
      return qz::Pack{};
    }
    return std::move(r).value();
  }();
  return p;
}

const qz::Procedure& record(const char* key) {
  const qz::Procedure* proc = qz::find_capability(pack().procedures, key);
  if (!proc) {
    ADD_FAILURE() << "no record " << key;
    static const qz::Procedure none;
    return none;
  }
  return *proc;
}

// GCC 12 with the sanitizers reports the inactive text alternative of the input's variant as
// possibly uninitialised when a float input is moved into place; it is never read.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
qz::InputValue number_input(double v) { return qz::InputValue::flt(v); }
#pragma GCC diagnostic pop

qz::Outcome solve_case(const char* key, const std::vector<NamedValue>& inputs) {
  qz::InputPairs pairs;
  for (const NamedValue& in : inputs) pairs.emplace_back(in.symbol, number_input(in.value));
  qz::Outcome out;
  qz::solve(out, pack(), key, pairs, std::nullopt);
  return out;
}

std::string describe(const char* label, const char* key) { return std::string(key) + " / " + label; }

// The engine evaluates each formula in plain double arithmetic, so it may sit a few units in the
// last place away from the correctly rounded value; an exact zero must come out exactly (and as +0).
void expect_close(double got, double want, const std::string& where) {
  if (want == 0.0) {
    EXPECT_EQ(got, 0.0) << where;
    EXPECT_FALSE(std::signbit(got)) << where << ": a negative zero";
    return;
  }
  EXPECT_LE(std::fabs(got - want), 4 * DBL_EPSILON * std::fabs(want)) << where << ": got " << got << ", want " << want;
}

TEST(ClosedForm, SolvedCasesGiveEveryOutputInOrder) {
  for (const ClosedSolvedCase& c : kClosedSolvedCases) {
    const std::string where = describe(c.label, c.key);
    const qz::Procedure& proc = record(c.key);
    ASSERT_FALSE(proc.native) << where;
    const qz::Outcome out = solve_case(c.key, c.inputs);
    ASSERT_EQ(out.outcome, "SOLVED") << where << ": " << out.message;
    EXPECT_EQ(out.message, "") << where;
    EXPECT_EQ(out.solved_for, proc.primary) << where;
    EXPECT_EQ(out.assumptions, proc.assumptions) << where;
    ASSERT_EQ(out.values.size(), c.outputs.size()) << where;
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      const qz::ValueEntry& v = out.values[i];
      EXPECT_EQ(v.symbol, c.outputs[i].symbol) << where;
      EXPECT_EQ(v.unit, "") << where;
      ASSERT_TRUE(v.value.is_number()) << where << " " << v.symbol;
      expect_close(v.value.as_double(), c.outputs[i].value, where + " " + v.symbol);
      if (v.symbol == proc.primary) {
        ASSERT_TRUE(out.value.has_value()) << where;
        EXPECT_EQ(*out.value, v.value.as_double()) << where;
      }
    }
  }
}

void expect_refusal(const ClosedRefusalCase& c) {
  const std::string where = describe(c.label, c.key);
  const qz::Outcome out = solve_case(c.key, c.inputs);
  EXPECT_EQ(out.outcome, c.outcome) << where;
  EXPECT_EQ(out.message, c.message) << where;
  EXPECT_TRUE(out.values.empty()) << where;
  EXPECT_FALSE(out.value.has_value()) << where;
  // A refusal by the record, or an answer withheld by its check, names what would have been
  // solved for; a missing input or an internal failure names nothing.
  if (std::string(c.outcome) == "INVALID_INPUT" ||
      std::string(c.message) == "I computed a value but it did not pass the checks, so I am not showing it.")
    EXPECT_EQ(out.solved_for, record(c.key).primary) << where;
  else
    EXPECT_FALSE(out.solved_for.has_value()) << where;
}

TEST(ClosedForm, RefusalsComeFromTheRecord) {
  for (const ClosedRefusalCase& c : kClosedRefusalCases) expect_refusal(c);
}

TEST(ClosedForm, DocumentedRefusalsGiveTheirOutcome) {
  for (const ClosedRefusalCase& c : kClosedDocumentedRefusals) expect_refusal(c);
}

// The tables follow the package: every closed-form record is covered, and every documented
// question of one (and each of its variants) stands in a table with the package's inputs and outcome.
TEST(ClosedForm, TablesCoverEveryDocumentedQuestion) {
  std::set<std::string> closed;
  for (const qz::Procedure& p : pack().procedures)
    if (!p.native) closed.insert(p.key);
  ASSERT_EQ(closed.size(), 32u);

  std::map<std::string, const ClosedSolvedCase*> solved;
  std::set<std::string> solved_keys;
  for (const ClosedSolvedCase& c : kClosedSolvedCases) {
    solved.emplace(c.label, &c);
    solved_keys.insert(c.key);
  }
  EXPECT_EQ(solved_keys, closed);
  std::map<std::string, const ClosedRefusalCase*> refused;
  for (const ClosedRefusalCase& c : kClosedDocumentedRefusals) refused.emplace(c.label, &c);

  auto same_inputs = [](const qz::Json& inputs, const std::vector<NamedValue>& table) {
    std::map<std::string, double> a, b;
    for (const auto& [name, v] : inputs.members()) a[name] = v.as_double();
    for (const NamedValue& n : table) b[n.symbol] = n.value;
    return a == b;
  };

  size_t documented_refusals = 0;
  for (const qz::Procedure& p : pack().procedures) {
    if (p.native) continue;
    std::set<std::string> texts(p.templates.begin(), p.templates.end());
    texts.insert(p.questions.begin(), p.questions.end());
    for (const std::string& q : texts) {
      const qz::Json* form = nullptr;
      for (const qz::Json& f : pack().forms)
        if (f.find("q")->text() == q) form = &f;
      ASSERT_NE(form, nullptr) << q;
      const std::string outcome = form->find("outcome")->text();
      if (outcome != "SOLVED") {
        auto it = refused.find(q);
        ASSERT_NE(it, refused.end()) << q;
        EXPECT_EQ(it->second->key, p.key) << q;
        EXPECT_EQ(it->second->outcome, outcome) << q;
        ++documented_refusals;
        continue;
      }
      EXPECT_EQ(form->find("key")->text(), p.key) << q;
      auto it = solved.find(q);
      ASSERT_NE(it, solved.end()) << q;
      EXPECT_TRUE(same_inputs(*form->find("inputs"), it->second->inputs)) << q;
      for (const qz::Json& check : form->find("checks")->items()) {
        const std::string& variant = check.find("q")->text();
        auto s = solved.find(variant);
        if (s != solved.end()) {
          EXPECT_TRUE(same_inputs(*check.find("inputs"), s->second->inputs)) << variant;
          continue;
        }
        // A variant need not be answerable: a changed number can make the question singular.
        auto r = std::find_if(std::begin(kClosedRefusalCases), std::end(kClosedRefusalCases),
                              [&](const ClosedRefusalCase& c) {
                                return c.key == p.key && same_inputs(*check.find("inputs"), c.inputs);
                              });
        EXPECT_NE(r, std::end(kClosedRefusalCases)) << "variant not covered: " << variant;
      }
    }
  }
  EXPECT_EQ(documented_refusals, std::size(kClosedDocumentedRefusals));
}

// compound_interest's equation compares log(amount/principal) with n t log1p(r/n), the very
// exponent its formula takes; the model judges the amount by the power form as well. A fault
// in that exponent is planted in the package text: shifted by 1e-7 in the formula alone, or in
// the formula and the equation alike (as a wrong exponent written in both would be).
struct Compounding {
  double principal, r, n, t;
  double amount;  // principal (1 + r/n)^(n t), mpmath at 60 digits
};

const Compounding kCompounding[] = {
    {1000, 0.05, 1, 2, 1102.5},
    {2500, 0.07, 365, 30, 20411.314669453128},
    {1000, 0.05, 1e9, 10, 1648.7212706795192},          // large n t
    {1, 0.12, 1e12, 10, 3.3201169227363083},
    {0.01, 0.05, 1e15, 20, 0.027182818284590453},
    {1000, 1e-12, 1, 5, 1000.000000005},                // tiny r
    {1, 1e-300, 1e6, 1e6, 1.0},
    {1000, -0.999999, 1, 3, 1.000000000086267e-15},     // r near -n
    {1000, 0.05, 12, 0, 1000.0},                        // t = 0
    {1e-300, 1.0, 1, 1000, 10.715086071862673},         // an exponent of 693
};

qz::Outcome compound(const qz::Pack& table, const Compounding& c) {
  qz::InputPairs pairs;
  pairs.emplace_back("principal", number_input(c.principal));
  pairs.emplace_back("r", number_input(c.r));
  pairs.emplace_back("n", number_input(c.n));
  pairs.emplace_back("t", number_input(c.t));
  qz::Outcome out;
  qz::solve(out, table, "compound_interest", pairs, std::nullopt);
  return out;
}

std::string compounding_text(const Compounding& c) {
  return "principal " + std::to_string(c.principal) + " r " + std::to_string(c.r) + " n " + std::to_string(c.n) +
         " t " + std::to_string(c.t);
}

// The package text with compound_interest's exponent n t log1p(r/n) shifted by 1e-7 in its
// formula, and in its equation too when `also_equation`.
std::string shifted_exponent(bool also_equation) {
  auto parsed = qz::json_parse(package_text());
  qz::Json doc = std::get<qz::Json>(std::move(parsed));
  auto shift = [](qz::Json& exponent) {
    qz::Json sum = qz::Json::object();
    sum.set("+", qz::Json::array({exponent, qz::Json::object({{"n", qz::Json::number(1e-7)}})}));
    exponent = std::move(sum);
  };
  for (qz::Json& record : doc.find("procedures")->items()) {
    if (record.find("key")->text() != "compound_interest") continue;
    // principal * exp(n t log1p(r/n)): the exponential's argument
    qz::Json& product = *record.find("outputs")->items().at(0).find("expr");
    shift(product.find("*")->items().at(1).find("a")->items().at(0));
    if (also_equation) shift(*record.find("equations")->items().at(0).find("rhs"));
  }
  return doc.dump();
}

TEST(ClosedForm, CompoundInterestIsJudgedByThePowerForm) {
  for (const Compounding& c : kCompounding) {
    const qz::Outcome out = compound(native_table(), c);
    ASSERT_EQ(out.outcome, "SOLVED") << compounding_text(c) << ": " << out.message;
    ASSERT_TRUE(out.value.has_value());
    EXPECT_LE(std::fabs(*out.value - c.amount), 1e-13 * c.amount) << compounding_text(c) << ": " << *out.value;
  }
  for (bool also_equation : {false, true}) {
    qz::Pack faulty = build_native_table(shifted_exponent(also_equation));
    for (const Compounding& c : kCompounding) {
      const qz::Outcome out = compound(faulty, c);
      EXPECT_NE(out.outcome, "SOLVED") << compounding_text(c) << (also_equation ? ", equation shifted too" : "");
    }
    // The equation alone passes the shifted exponent: when it is shifted there too, and,
    // for the formula alone, beside a large log(amount/principal).
    faulty.closed_form_judge = nullptr;
    EXPECT_EQ(compound(faulty, kCompounding[std::size(kCompounding) - 1]).outcome, "SOLVED");
    if (also_equation) {
      for (const Compounding& c : kCompounding) EXPECT_EQ(compound(faulty, c).outcome, "SOLVED") << compounding_text(c);
    }
  }
}

}  // namespace
}  // namespace corvane
