/*
 * Runs every built-in model through its capabilities and prints a pass or fail report.
 * run_selftest starts up to eight workers that claim models one by one from an atomic counter; for
 * each capability the model index lists, a worker builds its form, computes it and draws its
 * figures through the injected SelftestServices, and files per-model ModelStats under a lock. Once
 * the workers are joined, the results are put back into model order, totalled and printed, then
 * question_check reads each example question and formula_check typesets every formula in a toolkit
 * context that has no window. The run passes, returning 0 rather than 1, only when every
 * capability is solved, none crashed, every figure drew and every formula typeset.
 */
#include "selftest.hpp"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>

#include "fonts.hpp"
#include "math.hpp"
#include "threads.hpp"

namespace velqor {

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Two passes: vsnprintf with no buffer measures the length, then writes into a string of that
// size. The argument list is copied first because the first pass uses it up. A negative length
// from a failed measurement gives an empty string.
std::string format(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, again);
  va_end(again);
  return text;
}

// One model's results; run_selftest also reuses it for the totals, where ms is left unsummed.
struct ModelStats {
  std::vector<std::string> not_answered;
  std::vector<std::string> crashed;
  std::vector<std::string> figures_not_drawn;
  double slowest_ms = 0;
  std::string slowest;
  unsigned capabilities = 0;
  unsigned solved = 0;
  unsigned figures = 0;
  unsigned with_figures = 0;
  unsigned explained = 0;
  double ms = 0;
};

// services is held by reference, so the SelftestServices must outlive every worker. The lock
// guards results only; results arrive in finishing order and are sorted by model index afterwards.
struct Shared {
  explicit Shared(const SelftestServices& s) : services(s) {}
  const SelftestServices& services;
  std::atomic<size_t> next_model{0};
  bool verbose = false;
  std::mutex lock;
  std::vector<std::pair<size_t, ModelStats>> results;
};

// Keeps a reference to the sink function, so a Printer must not outlive it; with no sink set it
// writes to the file and flushes each text at once.
class Printer {
 public:
  Printer(const std::function<void(const std::string&)>& sink, FILE* fallback) : sink_(sink), file_(fallback) {}
  void operator()(const std::string& text) const {
    if (sink_) {
      sink_(text);
    } else {
      std::fwrite(text.data(), 1, text.size(), file_);
      std::fflush(file_);
    }
  }

 private:
  const std::function<void(const std::string&)>& sink_;
  FILE* file_;
};

// Any exception from building the form, computing or drawing counts as a crash. Figures are drawn
// only for a solved answer, and a key with no form is listed as not answered rather than crashed.
void run_capability(Shared& shared, const BuiltinModel& model, const std::string& key, ModelStats& stats) {
  const SelftestServices& s = shared.services;
  ++stats.capabilities;
  const std::string name = std::string(model.id) + "/" + key;
  const Clock::time_point start = Clock::now();
  bool crashed = false;
  std::optional<CapabilityForm> form;
  ComputedAnswer answer;
  std::vector<FigureView> figures;
  try {
    form = s.form(key);
    if (form) {
      answer = s.compute(model, *form);
      // Right after the computation, on its thread, so that the figures reuse its cached answer.
      if (answer.solved) figures = s.figures(model.table, answer.request, false, 1.0f);
    }
  } catch (const std::exception& e) {
    crashed = true;
    if (shared.verbose) Printer(s.err, stderr)(format("%s stopped unexpectedly: %s\n", name.c_str(), e.what()));
  } catch (...) {
    crashed = true;
    if (shared.verbose) Printer(s.err, stderr)(format("%s stopped unexpectedly\n", name.c_str()));
  }
  // Timed whatever the outcome, so a crashed capability can still be the slowest.
  const double ms = ms_since(start);
  if (ms > stats.slowest_ms) {
    stats.slowest_ms = ms;
    stats.slowest = name;
  }
  if (crashed) {
    stats.crashed.push_back(name);
    return;
  }
  if (!form) {
    stats.not_answered.push_back(name + ": not in the model's data");
    return;
  }
  if (answer.solved) {
    ++stats.solved;
    if (answer.explanation) ++stats.explained;
  } else {
    stats.not_answered.push_back(name + ": " + answer.outcome + " " + answer.message);
  }
  if (!figures.empty()) {
    ++stats.with_figures;
    for (const FigureView& f : figures) {
      ++stats.figures;
      // A figure without a raster counts as not drawn; its name is the capability plus the
      // figure's slug.
      if (!f.raster) stats.figures_not_drawn.push_back(name + "#" + f.slug);
    }
  }
}

void selftest_worker(Shared& shared) {
  const SelftestServices& s = shared.services;
  for (;;) {
    // fetch_add gives each model index to exactly one worker; a worker stops once the counter
    // passes the last model.
    const size_t index = shared.next_model.fetch_add(1);
    if (index >= BUILTIN_MODELS.size()) return;
    const BuiltinModel& model = BUILTIN_MODELS[index];
    if (shared.verbose) Printer(s.err, stderr)(format("start %.*s\n", static_cast<int>(model.id.size()), model.id.data()));
    const Clock::time_point start = Clock::now();
    ModelStats stats;
    // Only the first index entry with the model's id is run; a model missing from the index is
    // still reported, with zero capabilities.
    for (const IndexModel& entry : s.index()) {
      if (entry.id != model.id) continue;
      for (const IndexTopic& topic : entry.topics)
        for (const IndexCap& cap : topic.caps) run_capability(shared, model, cap.key, stats);
      break;
    }
    stats.ms = ms_since(start);
    // The stats are built without the lock, which is held only to file them.
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.results.emplace_back(index, std::move(stats));
  }
}

// The display data of each catalogue entry of a built-in model, in catalogue order.
template <class F>
void for_each_builtin_entry(const SelftestServices& s, F&& body) {
  // Outer loop over the index keeps catalogue order; s.data takes the model's position in
  // BUILTIN_MODELS.
  for (const IndexModel& entry : s.index())
    for (size_t i = 0; i < BUILTIN_MODELS.size(); ++i)
      if (BUILTIN_MODELS[i].id == entry.id) body(entry, s.data(i));
}

bool same_capability(const SearchHit& hit, const IndexModel& entry, const std::string& key) {
  return hit.model_id == entry.id && hit.key == key;
}

// A zero whole divides by 1, so an empty count shows 0% instead of dividing by zero.
double percent(unsigned part, unsigned whole) { return part * 100.0 / (whole == 0 ? 1 : whole); }

// Reads each capability's example question and counts how often the reading names that same
// capability, and how often it appears as the hit or among the alternatives. A question that
// yields a notice counts only in example_questions.
void question_check(const SelftestServices& s, const Printer& print) {
  unsigned example_questions = 0, read_as_own_capability = 0, own_in_top6 = 0;
  for_each_builtin_entry(s, [&](const IndexModel& entry, const ModelData& data) {
    for (const auto& [key, cap] : data.caps) {
      if (cap.question.empty()) continue;
      ++example_questions;
      QuestionResult r = s.read(cap.question);
      const AskReading* reading = std::get_if<AskReading>(&r);
      if (!reading) continue;
      if (same_capability(reading->hit, entry, key)) {
        ++read_as_own_capability;
        ++own_in_top6;
      } else {
        for (const SearchHit& alt : reading->alternatives)
          if (same_capability(alt, entry, key)) {
            ++own_in_top6;
            break;
          }
      }
    }
  });
  print(format("ASK example_questions=%u read_as_own_capability=%u (%.1f%%) own_in_top6=%u (%.1f%%)\n",
               example_questions, read_as_own_capability, percent(read_as_own_capability, example_questions),
               own_in_top6, percent(own_in_top6, example_questions)));
}

// A toolkit context with the program's fonts and no window, current while it lives.
class FontContext {
 public:
  // Makes its own context current and puts the previous one back on destruction. A display size
  // and a positive frame time are set because the toolkit's NewFrame requires them.
  FontContext() : previous_(ImGui::GetCurrentContext()), ctx_(ImGui::CreateContext()) {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the program writes nothing
    io.LogFilename = nullptr;
    install_fonts(*ctx_);
    fonts_ = io.Fonts;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::Render();
  }
  ~FontContext() {
    ImGui::DestroyContext(ctx_);
    ImGui::SetCurrentContext(previous_);
  }
  FontContext(const FontContext&) = delete;
  FontContext& operator=(const FontContext&) = delete;

  const ImFontAtlas& fonts() const { return *fonts_; }

 private:
  ImGuiContext* previous_;
  ImGuiContext* ctx_;
  ImFontAtlas* fonts_ = nullptr;
};

// True when every formula and condition formula was typeset.
bool formula_check(const SelftestServices& s, const Printer& print) {
  FontContext context;
  unsigned formulas = 0, typeset = 0, conditions = 0, conditions_with_typeset_math = 0;
  std::vector<std::string> failed;
  for_each_builtin_entry(s, [&](const IndexModel& entry, const ModelData& data) {
    for (const auto& [key, cap] : data.caps) {
      // formulas counts capabilities with either text or a formula tree, but only trees are
      // typeset, so shown_as_text also counts capabilities that have text alone.
      if (!cap.eq.empty() || cap.math) ++formulas;
      if (cap.math) {
        // The sizes 21 and 15.5 are the block and condition sizes that the formula widgets typeset
        // with.
        auto m = measure_formula(context.fonts(), *cap.math, 21.0f);
        if (std::holds_alternative<FormulaExtent>(m))
          ++typeset;
        else
          failed.push_back(entry.id + "/" + key + ": " + std::get<std::string>(m));
      }
      conditions += static_cast<unsigned>(cap.conditions.size());
      for (const std::optional<qz::Json>& tree : cap.cond_math) {
        if (!tree) continue;
        auto m = measure_formula(context.fonts(), *tree, 15.5f);
        if (std::holds_alternative<FormulaExtent>(m))
          ++conditions_with_typeset_math;
        else
          failed.push_back(entry.id + "/" + key + " (condition): " + std::get<std::string>(m));
      }
    }
  });
  // At most 20 failures are listed; the summary's failed count is the full number.
  for (size_t i = 0; i < failed.size() && i < 20; ++i) print("  formula not typeset: " + failed[i] + "\n");
  print(format("MATH formulas=%u typeset=%u (%.2f%%) shown_as_text=%u conditions=%u conditions_with_typeset_math=%u "
               "failed=%zu\n",
               formulas, typeset, percent(typeset, formulas), formulas - typeset, conditions,
               conditions_with_typeset_math, failed.size()));
  return failed.empty();
}

}  // namespace

int run_selftest(const SelftestServices& s) {
  const Clock::time_point start = Clock::now();
  const Printer print(s.out, stdout);
  const Printer print_err(s.err, stderr);
  print(format("%s 1.2.0 self-test: %zu models\n", window_title().c_str(), BUILTIN_MODELS.size()));

  Shared shared{s};
  // A verbose callback in the services decides; without one, the VELQOR_SELFTEST_VERBOSE variable
  // being set at all turns verbose output on.
  shared.verbose = s.verbose ? s.verbose() : std::getenv("VELQOR_SELFTEST_VERBOSE") != nullptr;

  const unsigned processors = s.processors ? *s.processors : std::thread::hardware_concurrency();
  // An unknown processor count (0) gives 2 threads; otherwise the count is capped at 8: 16
  // processors give 8, 4 give 4.
  const unsigned threads = processors == 0 ? 2 : std::min(processors, 8u);
  std::string start_error;
  {
    // Leaving this scope joins the pool. On the first thread that fails to start, no more are
    // started, and the run reports the error and returns 1.
    std::vector<StackThread> pool(threads);
    for (StackThread& t : pool)
      if (!start_thread(t, [&shared] { selftest_worker(shared); }, &start_error)) break;
  }  // every started worker is joined here
  if (!start_error.empty()) {
    // Without its workers the run has no result to report.
    print_err("a self-test thread starts: " + start_error + "\n");
    return 1;
  }

  // Read without the lock: every worker has been joined by now.
  std::vector<std::pair<size_t, ModelStats>> results = std::move(shared.results);
  // Indices are unique, so sorting by them restores the order of BUILTIN_MODELS.
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  print(format("%-26s %5s %7s %8s %8s %9s\n", "model", "caps", "solved", "figures", "explain", "ms"));
  ModelStats total;
  for (const auto& [index, r] : results) {
    const std::string id(BUILTIN_MODELS[index].id);
    print(format("%-26s %5u %7u %8u %8u %9.0f\n", id.c_str(), r.capabilities, r.solved, r.figures, r.explained, r.ms));
    total.capabilities += r.capabilities;
    total.solved += r.solved;
    total.figures += r.figures;
    total.with_figures += r.with_figures;
    total.explained += r.explained;
    total.not_answered.insert(total.not_answered.end(), r.not_answered.begin(), r.not_answered.end());
    total.crashed.insert(total.crashed.end(), r.crashed.begin(), r.crashed.end());
    total.figures_not_drawn.insert(total.figures_not_drawn.end(), r.figures_not_drawn.begin(),
                                   r.figures_not_drawn.end());
    if (r.slowest_ms > total.slowest_ms) {
      total.slowest_ms = r.slowest_ms;
      total.slowest = r.slowest;
    }
  }
  // Not-answered and not-drawn lists stop at 40 lines; every crash is listed.
  for (size_t i = 0; i < total.not_answered.size() && i < 40; ++i)
    print("  not answered: " + total.not_answered[i] + "\n");
  for (const std::string& name : total.crashed) print("  crashed: " + name + "\n");
  for (size_t i = 0; i < total.figures_not_drawn.size() && i < 40; ++i)
    print("  figure not drawn: " + total.figures_not_drawn[i] + "\n");

  question_check(s, print);
  const bool typeset = formula_check(s, print);

  // A capability with no form is not solved, so it alone makes the run fail.
  const bool pass = total.solved == total.capabilities && total.crashed.empty() && total.figures_not_drawn.empty() &&
                    typeset;
  print(format("SUMMARY models=%zu capabilities=%u solved=%u not_answered=%zu crashed=%zu figures=%u (capabilities "
               "with figures %u) figures_not_drawn=%zu explained=%u slowest=%.0fms (%s) total=%.1fs threads=%u => "
               "%s\n",
               BUILTIN_MODELS.size(), total.capabilities, total.solved, total.not_answered.size(),
               total.crashed.size(), total.figures, total.with_figures, total.figures_not_drawn.size(),
               total.explained, total.slowest_ms, total.slowest.c_str(), ms_since(start) / 1000.0, threads,
               pass ? "PASS" : "FAIL"));
  return pass ? 0 : 1;
}

// Default services: output to stdout and stderr.
int run_selftest() { return run_selftest(SelftestServices{}); }

}  // namespace velqor
