// Sweep candidates: which inputs a figure may vary, and probing which of them the answer reacts to.
#include <cmath>

#include "testing.hpp"

namespace qz {
namespace {

using namespace figtest;

// Sets symbol, type and meaning both on the input and on its spec. The top-level copies are taken
// before the strings are moved into the spec; reversing that order would leave the top level
// empty.
FigureInput declared(std::string symbol, std::string type, std::string meaning = "") {
  FigureInput in;
  in.symbol = symbol;
  in.meaning = meaning;
  in.type = type;
  in.spec.symbol = std::move(symbol);
  in.spec.type = std::move(type);
  in.spec.meaning = std::move(meaning);
  return in;
}

// Only the declared inputs are filled; every other context field keeps its default.
FigureContext context_with(std::vector<FigureInput> inputs) {
  FigureContext ctx;
  ctx.inputs = std::move(inputs);
  return ctx;
}

// Keeps candidate order so assertions compare the order as well as the set.
std::vector<std::string> labels(const std::vector<SweepCandidate>& cands) {
  std::vector<std::string> out;
  for (const SweepCandidate& c : cands) out.push_back(c.label);
  return out;
}

// As the expected labels show, x is labelled by its meaning while n and u fall back to their
// symbol. The assignment-like text f and the undeclared zz give no candidate. From t only 13 and 8
// are taken, not 3.5, 1234567 or 9.
TEST(SweepCandidates, NumbersIntegersAndTexts) {
  FigureInput x = declared("x", "number", "the length");
  x.unit = "m";
  x.min = 0.0;
  x.max = 10.0;
  FigureContext ctx = context_with({x, declared("n", "integer"), declared("t", "text", "the words"),
                                    declared("f", "text"), declared("u", "number")});
  FigureBudget budget = fake_clock_budget(shared_pack(), "lin");
  auto cands = build_sweep_candidates(
      inputs_of(R"({"x": "3 km", "n": "7", "t": "rotate 13 letters by 3.5 and 1234567 or 8 or 9",
                   "f": "p = 1, q = 0", "u": 5, "zz": 4})"),
      ctx, budget);
  ASSERT_EQ(labels(cands), (std::vector<std::string>{"the length", "n", "u",
                                                      "the number 13 in t (rotate 13 letters by...)",
                                                      "the number 8 in t (rotate 13 letters by...)"}));
  // The unit comes from what the user wrote ("3 km"), while the bounds still come from the
  // declared min and max.
  EXPECT_EQ(cands[0].written_unit, "km");
  EXPECT_EQ(cands[0].unit, "km");
  EXPECT_EQ(cands[0].lower, 0.0);
  EXPECT_EQ(cands[0].upper, 10.0);
  EXPECT_FALSE(cands[0].integer);
  EXPECT_TRUE(cands[1].integer);
  EXPECT_EQ(cands[1].unit, "");
  EXPECT_EQ(cands[2].unit, "");
  EXPECT_EQ(cands[3].value, 13.0);
  EXPECT_TRUE(cands[3].integer);
  EXPECT_EQ(cands[3].lower, 0.0);
  ASSERT_TRUE(cands[3].text_span);
  // "rotate " is 7 characters, so "13" spans [7, 9) with an exclusive end.
  EXPECT_EQ(cands[3].text_span->start, 7u);
  EXPECT_EQ(cands[3].text_span->end, 9u);
  // The name leaves out the value and the excerpt that the label carries.
  EXPECT_EQ(candidate_name(cands[3]), "the number in t");
}

// Each value is rejected in turn: a unit, a fraction, 1e16, a word and null. 1e15 still counts, so
// the size limit lies between the two.
TEST(SweepCandidates, IntegerInputsNeedAPlainWholeNumber) {
  FigureContext ctx = context_with({declared("n", "integer")});
  FigureBudget budget = fake_clock_budget(shared_pack(), "lin");
  for (const char* value : {R"("7 m")", "2.5", "1e16", R"("x")", "null"})
    EXPECT_TRUE(build_sweep_candidates(inputs_of(std::string(R"({"n": )") + value + "}"), ctx, budget).empty()) << value;
  EXPECT_EQ(build_sweep_candidates(inputs_of(R"({"n": 1e15})"), ctx, budget).size(), 1u);
}

// v has eight entries, and the sixth candidate is entry 6 of v. Names count from 1, and each entry
// keeps the full list of values so the whole vector can be rewritten later.
TEST(SweepCandidates, VectorAndMatrixEntries) {
  FigureContext ctx = context_with({declared("v", "vector", "the values"), declared("m", "matrix", "the grid")});
  FigureBudget budget = fake_clock_budget(shared_pack(), "lin");
  auto eight = build_sweep_candidates(inputs_of(R"({"v": [1, 2, 3, 4, 5, 6, 7, 8], "m": [[1, 2], [3, 4]]})"), ctx, budget);
  ASSERT_EQ(eight.size(), 6u);
  EXPECT_EQ(eight[5].label, "the values, entry 6");
  EXPECT_EQ(eight[5].all_values.size(), 8u);
  EXPECT_EQ(candidate_name(eight[5]), "v[6]");

  // Builds a 65-entry vector 0..64. With it, v gives no candidate, and m, written as text, gives
  // entries in row-major order: the fourth is row 2, column 1, value 4, with 3 columns.
  std::string v65 = "[0";
  for (int i = 1; i < 65; ++i) v65 += "," + std::to_string(i);
  v65 += "]";
  auto matrix_only = build_sweep_candidates(inputs_of(R"({"v": )" + v65 + R"(, "m": "1 2 3; 4 5 6; 7 8 9"})"), ctx, budget);
  ASSERT_EQ(labels(matrix_only), (std::vector<std::string>{"the grid, row 1 column 1", "the grid, row 1 column 2",
                                                            "the grid, row 1 column 3", "the grid, row 2 column 1"}));
  EXPECT_TRUE(matrix_only[3].matrix);
  EXPECT_EQ(matrix_only[3].columns, 3u);
  EXPECT_EQ(matrix_only[3].value, 4.0);
  EXPECT_EQ(candidate_name(matrix_only[3]), "m[2,1]");
}

// Six scalars and six vector entries make twelve possible candidates. The cap keeps ten: a0..a5,
// then v entries 1..4.
TEST(SweepCandidates, AtMostTen) {
  std::vector<FigureInput> inputs;
  std::string request = "{";
  for (int i = 0; i < 6; ++i) {
    inputs.push_back(declared("a" + std::to_string(i), "number"));
    request += "\"a" + std::to_string(i) + "\": " + std::to_string(i + 1) + ", ";
  }
  inputs.push_back(declared("v", "vector"));
  request += R"("v": [1, 2, 3, 4, 5, 6]})";
  FigureBudget budget = fake_clock_budget(shared_pack(), "lin");
  auto cands = build_sweep_candidates(inputs_of(request), context_with(inputs), budget);
  ASSERT_EQ(cands.size(), 10u);
  EXPECT_EQ(cands[9].label, "v, entry 4");
  // One candidate per ten evaluations left, at least one.
  budget.evaluations = 360;
  EXPECT_EQ(build_sweep_candidates(inputs_of(request), context_with(inputs), budget).size(), 4u);
  budget.evaluations = 400;
  EXPECT_EQ(build_sweep_candidates(inputs_of(request), context_with(inputs), budget).size(), 1u);
}

// The edges name the nodes 1, 2 and 3. The number a = 2 matches a node and is dropped, the integer
// b = 2 is kept, and c = 2.5 matches no node.
TEST(SweepCandidates, NodesOfAGraphAreLeftAlone) {
  FigureContext ctx = context_with({declared("g", "edges"), declared("a", "number"), declared("b", "integer"),
                                    declared("c", "number")});
  FigureBudget budget = fake_clock_budget(shared_pack(), "lin");
  auto cands = build_sweep_candidates(inputs_of(R"({"g": "1-2, 2-3", "a": 2, "b": 2, "c": 2.5})"), ctx, budget);
  EXPECT_EQ(labels(cands), (std::vector<std::string>{"b", "c"}));
}

// ---------------------------------------------------------------- ranking

struct Ranking {
  // Kept so tests can compare each candidate's series with the context's.
  FigureContext ctx;
  std::vector<SweepCandidate> ranked;
};

// Ranks the candidates of the request; with `only`, just the candidate of that input.
Ranking rank(const Pack& pack, const std::string& key, const std::string& inputs,
             std::optional<uint64_t> budget_field = {}, const char* only = nullptr) {
  Outcome answer = solved(pack, key, inputs);
  Ranking r;
  r.ctx = *build_figure_context(pack, key, answer, inputs_of(inputs));
  FigureBudget budget = fake_clock_budget(pack, key, budget_field);
  budget.answer_work = 2000;
  auto cands = build_sweep_candidates(r.ctx.request_inputs, r.ctx, budget);
  // Removes every other candidate before ranking, so the recorder sees only the probes of that
  // input.
  if (only) std::erase_if(cands, [only](const SweepCandidate& c) { return c.symbol != only; });
  r.ranked = rank_sweep_candidates(std::move(cands), r.ctx, budget);
  return r;
}

TEST(SweepRanking, IntegerProbesThenTheNeighbourhoodScan) {
  NumberRecorder rec("k");
  // With x = 0 nothing depends on k: every set is tried and the candidate is dropped.
  Ranking r = rank(rec.pack, "lin", R"({"x": 0, "k": 12})", {}, "k");
  rec.seen.erase(rec.seen.begin());  // the solve of the answer itself
  EXPECT_TRUE(r.ranked.empty());
  // Probes k = 12 at ∓5 first, then ∓1 through ∓4, then ∓6: twelve values. The neighbourhood scan
  // then repeats ∓1..∓4.
  EXPECT_EQ(rec.seen, (std::vector<double>{7, 17, 11, 13, 10, 14, 9, 15, 8, 16, 6, 18,
                                           11, 13, 10, 14, 9, 15, 8, 16}));
}

TEST(SweepRanking, IntegerProbesStayInsideTheDeclaredRange) {
  NumberRecorder rec("k");
  Ranking r = rank(rec.pack, "lin", R"({"x": 0, "k": 2})", {}, "k");
  rec.seen.erase(rec.seen.begin());
  // Range [0, 6]: 2 itself and the values below 0 are skipped; no scan below 10.
  EXPECT_EQ(rec.seen, (std::vector<double>{1, 3, 1, 3, 0, 4, 5, 6}));
}

// The flat key never reacts, so probing zero uses absolute steps (±0.5, ±0.05, ±0.5, ±1, ±3) and
// no candidate survives.
TEST(SweepRanking, ProbesOfZero) {
  NumberRecorder rec("x");
  Ranking r = rank(rec.pack, "flat", R"({"x": 0})");
  rec.seen.erase(rec.seen.begin());
  EXPECT_TRUE(r.ranked.empty());
  EXPECT_EQ(rec.seen, (std::vector<double>{-0.5, 0.5, -0.05, 0.05, -0.5, 0.5, -1, 1, -3, 3}));
}

TEST(SweepRanking, ProbesOfAPositiveNumber) {
  NumberRecorder rec("x");
  rank(rec.pack, "flat", R"({"x": 2})");
  rec.seen.erase(rec.seen.begin());
  // Twelve evaluations before the logarithmic set, fewer than 14, so it is tried as well.
  EXPECT_EQ(rec.seen, (std::vector<double>{1.2, 2.8, 1.8, 2.2, 1.98, 2.02, 1.5, 2.5, 1, 3, -2, 6, 0.2, 20, 2.0 / 3, 6}));
}

TEST(SweepRanking, AcceptedCandidatesBySensitivity) {
  Ranking r = rank(shared_pack(), "lin", R"({"x": 2, "k": 3})");
  ASSERT_EQ(r.ranked.size(), 2u);
  // y = x k = 6: x at 1.2 gives 3.6 (reaction 0.25); k at 2 gives 4 (reaction 0.2).
  EXPECT_EQ(r.ranked[0].symbol, "x");
  EXPECT_EQ(r.ranked[1].symbol, "k");
  // Each accepted candidate takes the context's series and shading output, and none gets the step,
  // wide, log-scale or neighbourhood flag.
  for (const SweepCandidate& c : r.ranked) {
    EXPECT_EQ(c.series, r.ctx.series);
    EXPECT_EQ(c.shading_output, std::optional<std::string>("size"));
    EXPECT_FALSE(c.step || c.wide || c.log_scale || c.neighbourhood);
  }
  EXPECT_EQ(r.ctx.series.size(), 2u);  // y and y2 share the unit m
}

TEST(SweepRanking, TextChangeCountsAsAReaction) {
  // x = 5, k = 2: y = 10 is "small"; x at 7 and k at 3 make it "big", which outweighs any number.
  Ranking r = rank(shared_pack(), "lin", R"({"x": 5, "k": 2, "mode": "Fast"})");
  ASSERT_EQ(r.ranked.size(), 2u);
  EXPECT_EQ(r.ranked[0].symbol, "k");  // 1 + 5/15 against 1 + 4/16
  EXPECT_EQ(r.ranked[0].shading_output, std::optional<std::string>("size"));
}

TEST(SweepRanking, TightBudget) {
  // Nine evaluations or fewer: the first candidate alone, unprobed.
  NumberRecorder rec("k");
  Ranking r = rank(rec.pack, "lin", R"({"k": 40, "x": 2})", 9);
  // The one recorded value is the solve of the answer, so the kept candidate k was never probed
  // and has no values.
  EXPECT_EQ(rec.seen.size(), 1u);
  ASSERT_EQ(r.ranked.size(), 1u);
  EXPECT_EQ(r.ranked[0].symbol, "k");
  EXPECT_EQ(r.ranked[0].series, r.ctx.series);
  EXPECT_FALSE(r.ranked[0].values);

  FigureBudget budget = fake_clock_budget(shared_pack(), "lin", 2);
  budget.answer_work = 2000;
  SweepCandidate whole;
  whole.integer = true;
  whole.value = 40;
  auto two_left = rank_sweep_candidates({whole}, r.ctx, budget);
  ASSERT_EQ(two_left.size(), 1u);
  // Two evaluations left for the whole number 40 give a fixed logarithmic spread of eight values.
  // Setting a lower bound of 12 drops 10, 5, 3 and 1.
  EXPECT_EQ(two_left[0].values, (std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}));
  EXPECT_TRUE(two_left[0].log_scale);
  whole.lower = 12;
  EXPECT_EQ(rank_sweep_candidates({whole}, r.ctx, budget)[0].values, (std::vector<double>{20, 30, 15, 35}));

  SweepCandidate real;
  real.value = 2;
  budget.budget = 5;
  // A real value 2 gets just 0.7× and 1.3× at budget 5, and no values at budget 6. An empty list
  // stays empty.
  EXPECT_EQ(rank_sweep_candidates({real}, r.ctx, budget)[0].values, (std::vector<double>{0.7 * 2, 1.3 * 2}));
  budget.budget = 6;
  EXPECT_FALSE(rank_sweep_candidates({real}, r.ctx, budget)[0].values);
  EXPECT_TRUE(rank_sweep_candidates({}, r.ctx, budget).empty());
}

}  // namespace
}  // namespace qz
