// The question reader per question: the documented questions, their variants, and questions
// in a user's own words. Each question is asked once to warm up, then once per round; a
// question's time is its median over the rounds (CPU time of this thread), and each group
// reports percentiles over its questions.
//
//   ask_bench [rounds [group]] percentiles per group (or of the one group named)
//   ask_bench --dump          every question and its answer object, one per line (no timing)
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace {

// Typed the way users type: other wordings and numbers than the documented ones, a few with
// typos, negations or missing values, and some that no capability reads.
const char* const kFreeText[] = {
    "what's 20 percent of 150",
    "How much is 12.5% of 640?",
    "45 is what percent of 180",
    "what percentage of 250 is 75?",
    "30 is 12% of which number?",
    "The price went from 40 to 52. What is the percent increase?",
    "percent decrease from 200 to 150",
    "round 2.71828 to 3 decimal places",
    "Round 123456 to 2 significant figures",
    "write 0.000345 in scientific notation",
    "How many ways can I choose 4 people out of 12?",
    "number of combinations of 5 items taken 2 at a time",
    "Split 360 in the ratio 4:5",
    "share 90 dollars between two people in the ratio 2:7",
    "solve x/12 = 5/8",
    "Which is cheaper, 6 cans for 4.50 or 10 cans for 7.20?",
    "log base 3 of 81",
    "what is log base 10 of 1000",
    "Solve log base 3 of (2x + 3) = 2",
    "solve 5^x = 125",
    "Solve 2 * 3^(x - 1) = 54",
    "A population of 1200 decays continuously at 4% per year. What is it after 6 years?",
    "How long until money doubles at 5% per year?",
    "doubling time with growth constant 0.07",
    "A 200 mg sample has a half-life of 8 days. How much is left after 24 days?",
    "If I invest 5000 at 4% compounded monthly for 10 years, how much will I have?",
    "compound interest on 2500 at rate 0.06 compounded 4 times a year for 3 years",
    "What is the 20th term of an arithmetic sequence with first term 7 and common difference 3?",
    "sum of the first 8 terms of a geometric sequence with first term 2 and ratio 3",
    "sum of the infinite geometric series with first term 10 and ratio 0.5",
    "solve 3x + 7 = 22",
    "Solve 5x - 3 = 2x + 9",
    "solve the inequality 3x - 2 > 10",
    "Solve |3x - 2| = 7",
    "solve |x - 2| < 5",
    "Solve |x + 3| > 4",
    "solve x^2 + 2x - 15 = 0",
    "find the roots of 2x^2 - 7x + 3 = 0",
    "What is the discriminant of x^2 + 4x + 5?",
    "factor x^2 - 7x + 12",
    "Factor 2x^2 + 7x + 3 over the integers",
    "solve x^2 - 4x - 5 > 0",
    "Put x^2 + 8x + 10 in vertex form",
    "solve x^3 - 2x^2 - 5x + 6 = 0",
    "Find the roots of x^4 - 10x^2 + 9 = 0",
    "find the rational roots of x^3 - 7x + 6",
    "Divide x^3 + 2x^2 - 5x - 6 by x - 2 using synthetic division",
    "divide 3x^3 - 2x + 4 by x^2 - 1",
    "Solve the system 2x + 3y = 12 and x - y = 1",
    "solve x + y + z = 3, x - y + 2z = 4, 2x + y - z = 1",
    "Find the distance between (1, 2) and (7, 10)",
    "midpoint between (2, 8) and (6, -4)",
    "What is the slope of the line through (2, 3) and (5, 11)?",
    "equation of the line through (0, 1) and (4, 9)",
    "Find the x and y intercepts of 4x - 2y = 8",
    "A line has slope -2/3. What is the slope of a perpendicular line?",
    "distance from the point (3, 4) to the line 2x - y + 1 = 0",
    "Find the center and radius of x^2 + y^2 + 6x - 8y + 9 = 0",
    "Find the focus of the parabola y^2 = 8x",
    "Foci of the ellipse x^2/36 + y^2/20 = 1",
    "Find the asymptotes of the hyperbola x^2/9 - y^2/16 = 1",
    "Convert 210 degrees to radians",
    "convert 1.2 radians into degrees",
    "What are sin, cos and tan of 225 degrees?",
    "In a right triangle the legs are 6 and 8. Find the hypotenuse.",
    "A right triangle has hypotenuse 25 and one leg 7. How long is the other leg?",
    "Right triangle with angle A = 35 degrees and hypotenuse 12, find the legs",
    "Triangle with sides 5, 6 and 7: find its area",
    "In triangle ABC, a = 5, b = 6 and c = 8. Find angle C.",
    "In triangle ABC, b = 9, c = 12 and A = 60 degrees. Find side a.",
    "Solve 2cos(x) = 1 for 0 <= x < 360 degrees",
    "If cos(t) = -4/5 and t is in quadrant III, find sin(t).",
    "Convert the polar point (6, 30 degrees) to rectangular coordinates",
    "Convert (5, 5) to polar coordinates",
    "magnitude and direction of the vector <5, -12>",
    "angle between the vectors <1, 2> and <3, -1>",
    "Compute (2 + 3i)(4 - i)",
    "What is the modulus of 3 - 4i?",
    "find the square roots of -16i",
    "Compute (1 - i)^6",
    "Find the determinant of [[3, 5], [2, 7]]",
    "inverse of the matrix [[4, 7], [2, 6]]",
    "Multiply the matrix [[2, 0], [1, 3]] by 5",
    "If f(x) = 3x - 2 and g(x) = x + 5, what is f(g(x))?",
    "find the inverse function of f(x) = 5x + 2",
    "Evaluate f(-2) when f(x) = x^2 - 4x + 1",
    "What is the average rate of change of f between x = 1 and x = 4 if f(1) = 3 and f(4) = 15?",
    "What is the domain of f(x) = sqrt(3x + 6)?",
    "Find the vertical and horizontal asymptotes of (3x - 1)/(x + 2)",
    "Evaluate 12 - 3 * (4 + 2)^2 / 9",
    "Compute 2/3 - 1/4 as a fraction",
    "what is the perimeter of a rectangle 8 wide and 5 high",
    "Expand (x - 4)(x + 7)",
    "coefficient of x^2 in (x + 3)^6",
    "Solve sqrt(x + 7) = x - 5",
    "Find the area of a triangle whose sides are not 3, 4 and 5",
    "I don't want the perimeter, just the area of the rectangle 4 by 9",
    "solve the triangle",
    "What is the capital of France?",
    "How do I bake bread?",
    "integrate x^2 from 0 to 1",
    "eigenvalues of [[2, 1], [1, 2]]",
    "mean and standard deviation of 4, 8, 15, 16, 23, 42",
    "What is the probability of rolling two sixes?",
    "blorf quux zibble",
    "convert 5 miles to kilometres",
};

// Reads CPU time consumed by the calling thread alone, in nanoseconds, so a difference of two
// readings leaves out time spent waiting or running in other threads.
double thread_ns() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// A named list of question texts; the name is both what the second command-line argument is
// matched against and the first column of the report.
struct Group {
  const char* name;
  std::vector<std::string> questions;
};

// Builds the three groups in a fixed order (documented, variants, free text), which is also the
// order they are warmed, timed and printed in. Each form and each entry of a form's optional
// "checks" must carry a "q" member, since the result of find is used without a test.
std::vector<Group> groups(const qz::Pack& pack) {
  Group forms{"documented", {}}, variants{"variants", {}}, free{"free text", {}};
  for (const qz::Json& f : pack.forms) {
    forms.questions.push_back(f.find("q")->text());
    if (const qz::Json* checks = f.find("checks"))
      for (const qz::Json& c : checks->items()) variants.questions.push_back(c.find("q")->text());
  }
  for (const char* q : kFreeText) free.questions.emplace_back(q);
  return {forms, variants, free};
}

// Expects the times sorted ascending and at least one of them.
double percentile(const std::vector<double>& sorted, double p) {
  // Nearest rank: the smallest time at or above p of the questions.
  size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  // With 10 times, p = 0.9 gives rank ceil(9.0) = 9 and index 8; p = 0.99 gives rank 10 and index
  // 9, the maximum. A rank of 0 (p = 0) is raised to 1 and a rank past the end is lowered to the
  // size, so the index stays within the vector.
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

// Takes the times by value, so the sort reorders only this copy and not the caller's per-question
// order that the slowest question was picked from.
void report(const char* name, std::vector<double> us, const std::string& slowest) {
  std::sort(us.begin(), us.end());
  // Times are in microseconds with one decimal. The max is the last element after sorting, and the
  // text in brackets is the slowest question, left empty for the pooled line.
  std::printf("%-11s %5zu questions  p50 %8.1f  p90 %8.1f  p99 %8.1f  max %8.1f us  (%s)\n", name, us.size(),
              percentile(us, 0.5), percentile(us, 0.9), percentile(us, 0.99), us.back(), slowest.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Every question in the run is answered against this one pack, which is kept by reference for
  // the whole of main.
  const qz::Pack& pack = corvane::native_table();
  const std::vector<Group> all = groups(pack);
  // The dump answers each question once with no warm-up and no timing, printing the question, a
  // tab and the answer as JSON, and returns before the round count is read.
  if (argc > 1 && std::string_view(argv[1]) == "--dump") {
    for (const Group& g : all)
      for (const std::string& q : g.questions) std::printf("%s\t%s\n", q.c_str(), qz::ask_question(pack, q).dump().c_str());
    return 0;
  }
  // A non-numeric or non-positive first argument gives 0 or less from atoi and is raised to 1, so
  // "ask_bench x" runs one round; with no argument there are 7 rounds.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  // The warm-up covers every group even when only one is reported, so first-call work is done
  // before any timed round.
  for (const Group& g : all)
    for (const std::string& q : g.questions) qz::ask_question(pack, q);  // index, caches, pages

  // Collects the per-question medians of every reported group, for the pooled "all" line at the
  // end.
  std::vector<double> everything;
  // The group name must match exactly, so "free text" has to reach the program as one argument.
  const std::string_view only = argc > 2 ? argv[2] : "";
  for (const Group& g : all) {
    if (!only.empty() && only != g.name) continue;
    // times[i] gets one sample per round for question i.
    std::vector<std::vector<double>> times(g.questions.size());
    // Rounds are the outer loop, so each round passes over the whole group and the same question
    // is never timed twice back to back.
    for (int r = 0; r < rounds; ++r)
      for (size_t i = 0; i < g.questions.size(); ++i) {
        const double t0 = thread_ns();
        // The answer is destroyed at the end of the loop body, after the second reading, so its
        // destruction is not part of the sample.
        qz::Json answer = qz::ask_question(pack, g.questions[i]);
        times[i].push_back(thread_ns() - t0);
      }
    std::vector<double> us;
    for (std::vector<double>& t : times) {
      // nth_element puts the element at index size/2 in sorted position: with 7 rounds that is
      // index 3, the exact median; with an even count such as 4 it is index 2, the higher of the
      // two middle samples. Dividing by 1000 turns nanoseconds into microseconds.
      std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
      us.push_back(t[t.size() / 2] / 1000.0);
    }
    // The first question with the largest median is named as the slowest when several tie.
    const size_t worst = static_cast<size_t>(std::max_element(us.begin(), us.end()) - us.begin());
    report(g.name, us, g.questions[worst]);
    everything.insert(everything.end(), us.begin(), us.end());
  }
  // Percentiles here pool the questions of every reported group, so one slow group can shift p90
  // and p99 of the whole set.
  report("all", everything, "");
  return 0;
}
