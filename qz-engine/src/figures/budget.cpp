// The evaluation budget of one figures request: a count cap, a work allowance, a step
// limit on each solve and 250 ms of wall-clock time.
#include <algorithm>
#include <cmath>
#include <limits>

#include "qz/figures/core.hpp"
#include "qz/runtime/value.hpp"

namespace qz {

namespace {

// Upper bound for the saturating helpers below: a sum, product or conversion that would pass it
// stops at it instead of wrapping.
constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// For example, kUnlimited - 1 plus 5 gives kUnlimited, not 3.
uint64_t sat_add(uint64_t a, uint64_t b) { return a > kUnlimited - b ? kUnlimited : a + b; }
uint64_t sat_mul(uint64_t a, uint64_t b) {
  // Testing a first keeps the division from being by zero; zero times anything is zero.
  if (a != 0 && b > kUnlimited / a) return kUnlimited;
  return a * b;
}
uint64_t sat_sub(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

// Float to unsigned with saturation: negative or NaN gives 0.
uint64_t saturating_u64(double x) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // 0.
  if (!(x > 0.0)) return 0;
  // This is 2^64; casting a double at or above it to uint64_t is undefined, so such values stop at
  // kUnlimited.
  if (x >= 18446744073709551616.0) return kUnlimited;
  return static_cast<uint64_t>(x);
}

}  // namespace

FigureClock& thread_figure_clock() {
  // One clock per thread, handed out by reference so it can be replaced. Each budget copies it
  // when it is made, so a later change leaves existing budgets on their old clock.
  static thread_local FigureClock clock = &FigureBudget::Clock::now;
  return clock;
}

FigureBudget make_figure_budget(const Pack& pack, std::string key, std::optional<std::string> target,
                                std::optional<uint64_t> budget, std::optional<double> ms) {
  FigureBudget b;
  b.ms = ms;
  b.now = thread_figure_clock();
  b.start = b.now();
  b.pack = &pack;
  b.key = std::move(key);
  b.target = std::move(target);
  // No budget gives 400 and zero gives 1; any other value is capped at 400. For example, 1000
  // becomes 400 and 25 stays 25.
  b.budget = !budget ? 400 : *budget == 0 ? 1 : std::min<uint64_t>(*budget, 400);
  return b;
}

uint64_t evaluation_cap(const FigureBudget& b) {
  // With a time given and a measured answer cost of at least 20000 steps, the count cap is 400
  // whatever budget was asked for.
  if (b.ms && b.answer_work && *b.answer_work >= 20000) return 400;
  return b.budget;
}

uint64_t evaluation_allowance(const FigureBudget& b) {
  uint64_t work = b.answer_work.value_or(0);
  // With ms, the factor is 450/ms, at most 400, times the measured cost: ms=90 allows 5×work.
  // Without ms it is work×budget×1.5: work 1000 and budget 400 allow 600000.
  if (b.ms) return saturating_u64(std::min(450.0 / *b.ms, 400.0) * static_cast<double>(work));
  return sat_mul(sat_mul(work, b.budget), 3) / 2;
}

uint64_t elapsed_micros(const FigureBudget& b) {
  auto d = b.now() - b.start;
  // A clock that went backwards counts as no time spent.
  if (d.count() < 0) return 0;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

bool budget_exhausted(const FigureBudget& b) {
  if (b.evaluations >= evaluation_cap(b)) return true;
  // The work limit applies only once the first solve has measured a cost.
  if (b.answer_work && evaluation_allowance(b) <= b.work_used) return true;
  return elapsed_micros(b) >= kFigureTimeLimitMicros;
}

std::optional<Outcome> evaluate_for_figure(FigureBudget& b, const InputPairs& inputs) {
  // Cleared first, so a refused evaluation does not report an earlier interruption.
  b.interrupted = false;
  if (budget_exhausted(b)) return std::nullopt;
  ++b.evaluations;
  // work_steps() is a running counter, so its difference across the solve is this solve's cost.
  uint64_t before = work_steps();
  Outcome out;
  if (!b.answer_work) {
    // The measuring solve runs unlimited; its cost sizes everything after it.
    solve(out, *b.pack, b.key, inputs, b.target);
    // Raised to kMinAnswerWork so that a very cheap first solve does not shrink every later
    // allowance and step limit.
    uint64_t used = std::max(sat_sub(work_steps(), before), kMinAnswerWork);
    b.answer_work = used;
    b.work_used = used;
  } else {
    uint64_t allowance = evaluation_allowance(b);
    uint64_t remaining = sat_sub(allowance, b.work_used);
    // The step limit is the larger of 1.5× the measured cost and an eighth of the allowance, then
    // at most what remains and at least 1. For example, cost 1000 and allowance 600000 give
    // max(1500, 75000) = 75000.
    uint64_t steps = std::max(sat_add(*b.answer_work, *b.answer_work / 2), allowance / 8);
    steps = std::max<uint64_t>(std::min(steps, remaining), 1);
    {
      // The guard puts the limit back on every way out of the solve.
      WorkLimitGuard guard(sat_add(work_steps(), steps));
      // Cleared so that the flag reflects only this solve.
      work_interrupted() = false;
      solve(out, *b.pack, b.key, inputs, b.target);
    }
    b.interrupted = work_interrupted();
    // Read, then cleared, so the next caller starts clean.
    work_interrupted() = false;
    uint64_t used = sat_sub(work_steps(), before);
    b.work_used = sat_add(b.work_used, used);
    // These count only step-limited solves; figure_evaluations_left averages them, leaving the
    // measuring solve out.
    b.limited_work = sat_add(b.limited_work, used);
    ++b.limited_evaluations;
    // An interrupted solve is still charged for its work and its evaluation.
    if (b.interrupted) return std::nullopt;
  }
  // Any outcome other than SOLVED is no answer, though the evaluation stays spent.
  if (out.outcome != "SOLVED") return std::nullopt;
  return out;
}

uint64_t figure_evaluations_left(const FigureBudget& b) {
  uint64_t left = sat_sub(evaluation_cap(b), b.evaluations);
  if (b.answer_work) {
    // The average cost of a limited solve, or the measured cost before any limited solve has run.
    uint64_t per = b.limited_evaluations > 0 ? std::max<uint64_t>(b.limited_work / b.limited_evaluations, 1)
                                             : *b.answer_work;
    uint64_t work_left = sat_sub(evaluation_allowance(b), b.work_used);
    left = std::min(left, work_left / per);
  }
  uint64_t elapsed = elapsed_micros(b);
  if (elapsed >= kFigureTimeLimitMicros) return 0;
  // With no evaluation yet there is no time per evaluation, so only the count and work bounds
  // apply.
  if (b.evaluations == 0) return left;
  // For example, 3 evaluations in 60000 µs give 20000 µs each; the time left divided by that
  // bounds the count.
  uint64_t per_time = std::max<uint64_t>(elapsed / b.evaluations, 1);
  return std::min(left, (kFigureTimeLimitMicros - elapsed) / per_time);
}

}  // namespace qz
