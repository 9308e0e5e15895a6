// The sampling half of a sweep: which values of the varied input are evaluated, in which
// order, under the figure budget, and what each evaluation leaves.
#include <algorithm>
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using detail::fill;

// A matrix entry is numbered row, column from 1. For example, entry_index 5 with 3 columns gives
// "[2,3]". A column count of 0 counts as 1, which keeps the division defined.
std::string candidate_name(const SweepCandidate& cand) {
  if (cand.text_span) return fill("the number in {}", {cand.symbol});
  if (!cand.entry) return cand.symbol;
  if (!cand.matrix) return fill("{}[{}]", {cand.symbol, std::to_string(cand.entry_index + 1)});
  uint64_t c = cand.columns == 0 ? 1 : cand.columns;
  return fill("{}[{},{}]",
              {cand.symbol, std::to_string(cand.entry_index / c + 1), std::to_string(cand.entry_index % c + 1)});
}

// Only the label is cut to 52 characters; the unit suffix can make the result longer.
std::string input_axis_label(const SweepCandidate& cand) {
  std::string label = truncate_chars(capitalize_first(cand.label), 52);
  if (!cand.unit.empty() && cand.unit != "1") label += fill(" ({})", {cand.unit});
  return label;
}

namespace {

bool is_useful(const SweepSample& s) {
  return s.label || std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
}

// Takes one value per selector, in selector order, and the short text of the first entry whose
// symbol is the shading output.
SweepSample sample_from(const std::vector<AnswerEntry>& entries, const SweepCandidate& cand, double x) {
  SweepSample s;
  s.x = x;
  for (const SeriesSelector& sel : cand.series) s.values.push_back(series_value(entries, sel));
  if (cand.shading_output && !entries.empty())
    for (const AnswerEntry& e : entries)
      if (e.symbol == *cand.shading_output) {
        s.label = short_value_text(e.value);
        break;
      }
  return s;
}

// The tolerance is 1e-12 relative to |v|, with a floor of 1e-300. For example, v = 100 accepts x
// within 1e-10, while v = 0 accepts only |x| <= 1e-300.
bool near_entered(double x, double v) { return std::fabs(x - v) <= std::max(std::fabs(v), 1e-300) * 1e-12; }

// Holds references to the budget, context and candidate, so it must not outlive them. run moves
// out_ away, so each Sampler runs once.
class Sampler {
 public:
  Sampler(FigureBudget& budget, const FigureContext& ctx, const SweepCandidate& cand)
      : budget_(budget), ctx_(ctx), cand_(cand) {}

  SweepSamples run(uint64_t n) {
    if (cand_.neighbourhood) {
      walk(n);
    } else {
      // Asks for at least 3 points, then a finer pass where answers were sparse.
      std::vector<double> points = input_sample_values(cand_, static_cast<size_t>(std::max<uint64_t>(n, 3)));
      pass(points);
      refine();
    }
    return std::move(out_);
  }

 private:
  // The entered answer is reused from the context, not evaluated again.
  void push_entered() { out_.samples.push_back(sample_from(ctx_.entries, cand_, cand_.value)); }

  // An answer gives a sample. No answer after an interrupted budget records x as slow, with no
  // sample. Any other failure gives a gap sample with one empty value per series, so the value
  // indices still line up with the series.
  void evaluate(double x) {
    auto answer = evaluate_for_figure(budget_, vary_input(ctx_.request_inputs, cand_, x));
    if (answer) {
      out_.samples.push_back(sample_from(answer_entries(*budget_.pack, budget_.key, *answer), cand_, x));
    } else if (budget_.interrupted) {
      out_.slow.push_back(x);
    } else {
      SweepSample gap;
      gap.x = x;
      gap.values.assign(cand_.series.size(), std::nullopt);
      out_.samples.push_back(std::move(gap));
    }
  }

  void sort_samples() {
    // The sort is stable, so samples at equal x keep their insertion order.
    std::stable_sort(out_.samples.begin(), out_.samples.end(),
                     [](const SweepSample& a, const SweepSample& b) { return a.x < b.x; });
  }

  size_t useful_count() const {
    return static_cast<size_t>(std::count_if(out_.samples.begin(), out_.samples.end(), is_useful));
  }

  // Whole steps outward from the entered value, until 16 samples have answers.
  void walk(uint64_t n) {
    push_entered();
    // The walk allows 4n attempts, and at least 96; for example, n = 30 gives 120.
    const uint64_t limit = 4 * std::max<uint64_t>(n, 24);
    uint64_t attempts = 0;
    for (int k = 1; k <= 400; ++k) {
      for (double x : {cand_.value - k, cand_.value + k}) {
        if (attempts == limit || useful_count() >= 16 || budget_exhausted(budget_)) {
          sort_samples();
          return;
        }
        // An x outside the bounds is skipped and does not count as an attempt.
        if ((cand_.lower && x < *cand_.lower) || (cand_.upper && x > *cand_.upper)) continue;
        evaluate(x);
        ++attempts;
      }
    }
    sort_samples();
  }

  void pass(const std::vector<double>& points) {
    // Points are visited in the order bisection_order gives for their indices, not from left to
    // right.
    for (size_t idx : bisection_order(points.size())) {
      double x = points[idx];
      // Exact x matches against earlier samples and slow points keep a second pass from evaluating
      // a point twice.
      bool seen = std::any_of(out_.samples.begin(), out_.samples.end(), [x](const SweepSample& s) { return s.x == x; }) ||
                  std::find(out_.slow.begin(), out_.slow.end(), x) != out_.slow.end();
      if (seen) continue;
      // A point within tolerance of the entered value is replaced by the entered answer, which is
      // added at most once.
      if (near_entered(x, cand_.value)) {
        // The answer as entered stands for this point; its x is the entered value itself.
        if (std::none_of(out_.samples.begin(), out_.samples.end(),
                         [&](const SweepSample& s) { return s.x == cand_.value; }))
          push_entered();
        continue;
      }
      // Once the budget is exhausted, the remaining points are passed over without evaluation.
      if (budget_exhausted(budget_)) continue;
      evaluate(x);
    }
    sort_samples();
  }

  // A second, finer pass over the stretch with answers when most samples had none.
  void refine() {
    // Refinement runs only for continuous sweeps without listed values. It needs at least one
    // answered sample, fewer answered than unanswered ones, and at least 8 evaluations left.
    if (cand_.integer || cand_.step || cand_.values) return;
    const size_t total = out_.samples.size();
    const size_t useful = useful_count();
    if (useful < 1 || 2 * useful >= total || figure_evaluations_left(budget_) < 8) return;
    size_t first = total, last = 0;
    for (size_t i = 0; i < total; ++i)
      if (is_useful(out_.samples[i])) {
        first = std::min(first, i);
        last = i;
      }
    // a and b are the samples just outside the answered stretch, or the stretch's own ends at the
    // edges of the list.
    double a = out_.samples[first == 0 ? 0 : first - 1].x;
    double b = out_.samples[std::min(last + 1, total - 1)].x;
    uint64_t left = figure_evaluations_left(budget_);
    uint64_t half = static_cast<uint64_t>(static_cast<double>(left) * 0.5);
    // d is max(min(left, 8), left / 2) capped at 25. For example, left = 10 gives 8, that is 7 new
    // points, and left = 100 gives 25, that is 24.
    uint64_t d = std::min<uint64_t>(std::max(std::min<uint64_t>(left, 8), half), 25);
    if (d < 2) return;
    std::vector<double> points;
    // Only interior points are added, since both ends were already sampled.
    for (uint64_t i = 1; i < d; ++i) points.push_back(a + (b - a) * static_cast<double>(i) / static_cast<double>(d));
    pass(points);
  }

  FigureBudget& budget_;
  const FigureContext& ctx_;
  const SweepCandidate& cand_;
  SweepSamples out_;
};

}  // namespace

// Builds a Sampler for one call; its references live only for this call.
SweepSamples sample_sweep(FigureBudget& budget, const FigureContext& ctx, const SweepCandidate& cand, uint64_t n) {
  return Sampler(budget, ctx, cand).run(n);
}

}  // namespace qz
