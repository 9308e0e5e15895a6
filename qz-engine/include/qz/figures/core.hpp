// The records every figure builder works with, and the shared operations of the
// figures: the evaluation budget, the figure document, answer entries, text shaping,
// input variation, the logic readers, sweep candidates and the figure kinds drawn
// from them. Everything runs on the calling thread and keeps no state between calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/solve/entry.hpp"
#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/solve/package.hpp"

namespace qz {

// ---------------------------------------------------------------- answer entries

// One output of an answer as the figures see it.
struct AnswerEntry {
  std::string symbol;
  std::string unit;     // empty or "1": no unit
  std::string meaning;  // the declared meaning; may be empty
  Json value;
};

// One plotted series: a whole numeric output, or one item of a list output.
struct SeriesSelector {
  enum class Kind : uint8_t { Output, Component };
  Kind kind = Kind::Output;
  std::string symbol;
  size_t index = 0;  // Component only

  static SeriesSelector output(std::string symbol) { return {Kind::Output, std::move(symbol), 0}; }
  static SeriesSelector component(std::string symbol, size_t index) {
    return {Kind::Component, std::move(symbol), index};
  }
  bool is_component() const { return kind == Kind::Component; }
  bool operator==(const SeriesSelector&) const = default;
};

std::vector<AnswerEntry> answer_entries(const Pack& pack, std::string_view key, const Outcome& answer);
// Every item a JSON number reading as a finite float; an empty list gives an empty list.
std::optional<std::vector<double>> finite_numbers(const Json::Array& items);
// The finite float of a JSON number, else nothing.
std::optional<double> finite_number(const Json& value);
// "yes"/"no" for a boolean, a text of 1 to 48 characters itself; else nothing.
std::optional<std::string> short_value_text(const Json& value);
std::optional<std::string> entry_value_text(const AnswerEntry& entry);
std::optional<double> series_value(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel);
std::string series_label(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel);
// The same with the meaning not shortened: titles and captions drop its final remark first and
// shorten after, which a label already cut inside the remark would defeat.
std::string series_label_in_full(const std::vector<AnswerEntry>& entries, const SeriesSelector& sel);
std::vector<std::string> labelled_value_texts(const std::vector<std::pair<std::string, std::optional<double>>>& pairs);
// A bar chart of one series; a highlighted bar takes the series colour, the others the neutral one.
std::string single_series_bar_chart(const std::vector<std::string>& labels, std::string_view series_name,
                                    const std::vector<std::optional<double>>& values, std::optional<size_t> highlighted,
                                    std::string_view x_label, std::string_view y_label, std::string_view summary);
// "{symbol}" or "{symbol}[{index + 1}]".
std::string selector_name(const SeriesSelector& sel);
// The meaning of the first entry with that symbol when not empty, else the symbol.
std::string answer_value_label(const std::vector<AnswerEntry>& entries, std::string_view symbol);
// (re, im) of a JSON number or of an object with finite "re" and "im".
std::optional<std::pair<double, double>> complex_of_value(const Json& value);
std::string complex_text(double re, double im);

// ---------------------------------------------------------------- text shaping

// Characters are Unicode scalar values; white space is the Unicode White_Space property.
std::string truncate_chars(std::string_view text, size_t max_chars);
std::string capitalize_first(std::string_view text);
std::string decapitalize(std::string_view text);
std::string strip_paren_suffix(std::string_view text);
// The first character's full lower-case mapping followed by the rest.
std::string lowercase_first_char(std::string_view text);
// Every character by its full lower-case mapping.
std::string lowercase_text(std::string_view text);
// A request input written back as the user would type it (the engine's own
// `input_value_text` writes values for messages, in Python's style).
std::optional<std::string> figure_input_text(const InputValue& value);
// "3 kg" gives (3, "kg"); an expression such as "5 * 2" gives nothing.
std::optional<std::pair<double, std::string>> read_number_with_unit(std::string_view text);
// Replaces &, <, > and the double quote; control characters are dropped and ill-formed
// UTF-8 becomes U+FFFD, so no user text can break the document.
std::string xml_escape(std::string_view text);

// ---------------------------------------------------------------- declared inputs

// One declared input of the capability.
struct FigureInput {
  std::optional<double> min;
  std::optional<double> max;
  InputSpec spec;
  std::string symbol;
  std::string meaning;
  std::string type;  // "number" when the declaration has none
  std::string unit;  // empty for a dimensionless or unknown kind
  std::vector<std::string> choices;
};

// What every figure builder of one request is given.
struct FigureContext {
  std::string focus;
  std::vector<AnswerEntry> entries;
  std::vector<SeriesSelector> series;  // 0 to 4
  std::string summary;                 // at most 64 characters
  std::vector<FigureInput> inputs;
  std::optional<std::string> shading_output;
  InputPairs request_inputs;
};

// The context of an answer; nothing when the answer has no output entries.
std::optional<FigureContext> build_figure_context(const Pack& pack, std::string_view key, const Outcome& answer,
                                                  const InputPairs& request_inputs);
// The key with every "_" replaced by "-", for ids and slugs.
std::string figure_key_of(std::string_view key);
// " Your inputs: a = 1, b = 2." for the first 8 inputs; empty without inputs.
std::string inputs_note(const InputPairs& inputs);

const FigureInput* find_figure_input(const FigureContext& ctx, std::string_view symbol);
// Meaning when not empty, else the symbol.
std::string input_label(const FigureInput& input);

// ---------------------------------------------------------------- sweep candidates

struct TextSpan {
  std::string text;
  size_t start = 0;  // byte range of the number in the text
  size_t end = 0;
};

// One input, vector or matrix entry, or number inside a text that a figure may vary.
struct SweepCandidate {
  bool entry = false;
  uint64_t entry_index = 0;
  std::optional<double> lower;
  std::optional<double> upper;
  std::optional<double> step;
  bool matrix = false;
  uint64_t columns = 0;
  std::string symbol;
  std::string written_unit;
  std::string label;
  std::string unit;
  std::vector<double> all_values;
  std::vector<SeriesSelector> series;
  std::optional<TextSpan> text_span;
  std::optional<std::string> shading_output;
  std::optional<std::vector<double>> values;
  double value = 0.0;
  bool integer = false;
  bool wide = false;
  bool log_scale = false;
  bool neighbourhood = false;
};

// ---------------------------------------------------------------- budget

// The evaluation budget of one figures request.
struct FigureBudget {
  using Clock = std::chrono::steady_clock;

  std::optional<double> ms;
  std::optional<uint64_t> answer_work;
  Clock::time_point start;
  const Pack* pack = nullptr;
  std::string key;
  std::optional<std::string> target;
  uint64_t evaluations = 0;
  uint64_t budget = 400;
  uint64_t limited_work = 0;
  uint64_t limited_evaluations = 0;
  uint64_t work_used = 0;
  bool interrupted = false;
  // The time source; tests put a hand-moved clock here.
  Clock::time_point (*now)() = &Clock::now;
};

// The clock that the budgets made on the calling thread read: the steady clock unless a
// FigureClockScope holds another. The time limit is the one thing about figures that
// follows the machine's speed; a test that asserts which figures are made holds a clock of
// its own so that a loaded machine cannot cut figures.
using FigureClock = FigureBudget::Clock::time_point (*)();
FigureClock& thread_figure_clock();

class FigureClockScope {
 public:
  explicit FigureClockScope(FigureClock clock) : saved_(thread_figure_clock()) { thread_figure_clock() = clock; }
  ~FigureClockScope() { thread_figure_clock() = saved_; }
  FigureClockScope(const FigureClockScope&) = delete;
  FigureClockScope& operator=(const FigureClockScope&) = delete;

 private:
  FigureClock saved_;
};

inline constexpr uint64_t kFigureTimeLimitMicros = 250000;
inline constexpr uint64_t kMinAnswerWork = 2000;

// `budget` as requested: absent 400, 0 gives 1, larger than 400 gives 400.
FigureBudget make_figure_budget(const Pack& pack, std::string key, std::optional<std::string> target,
                                std::optional<uint64_t> budget, std::optional<double> ms);
uint64_t evaluation_cap(const FigureBudget& b);
uint64_t evaluation_allowance(const FigureBudget& b);  // only meaningful with answer_work
uint64_t elapsed_micros(const FigureBudget& b);
bool budget_exhausted(const FigureBudget& b);
// One solve under the budget: the outcome only when it is exactly "SOLVED".
std::optional<Outcome> evaluate_for_figure(FigureBudget& b, const InputPairs& inputs);
uint64_t figure_evaluations_left(const FigureBudget& b);

// ---------------------------------------------------------------- document

struct FigureSketch {
  std::string title;    // plain text
  std::string body;     // SVG elements, texts already escaped; may hold "CLIPID"
  std::string caption;  // plain text
};

struct Figure {
  std::string slug;
  std::string title;
  std::string svg;
  std::string caption;
};

inline constexpr size_t kMaxFigures = 4;

const std::string& figure_stylesheet();
void figure_document(std::string_view inputs_note, std::string_view figure_key, std::vector<Figure>& figures,
                     std::optional<FigureSketch> sketch);

// ---------------------------------------------------------------- input variation

InputPairs vary_input(const InputPairs& inputs, const SweepCandidate& cand, double x);
InputPairs set_input_text(const InputPairs& inputs, std::string_view name, std::string text);
bool may_vary_input(const std::vector<std::string>& node_names, const std::vector<FigureInput>& inputs,
                    const SweepCandidate& cand);
// x rounded half away from zero to a signed 64-bit integer (saturating; NaN gives 0).
int64_t round_to_i64(double x);

// ---------------------------------------------------------------- logic readers

struct TruthBinding {
  std::string name;
  size_t value_start = 0;
  size_t value_end = 0;
};

struct VariableOccurrence {
  size_t start = 0;
  size_t end = 0;
  std::string name;
};

struct LogicFormulaScan {
  std::vector<std::string> variables;  // 1 to 6, byte order
  std::vector<VariableOccurrence> occurrences;
};

std::optional<std::vector<TruthBinding>> read_truth_assignment(std::string_view text);
std::optional<LogicFormulaScan> parse_logic_formula(std::string_view text);
// The formula with every occurrence replaced by the literal of its variable's bit.
std::string substitute_variables(std::string_view formula, const std::vector<VariableOccurrence>& occurrences,
                                 const std::vector<std::string>& variables, const std::vector<int>& bits,
                                 std::string_view one, std::string_view zero);

// ---------------------------------------------------------------- candidates and sweeps

std::vector<SweepCandidate> build_sweep_candidates(const InputPairs& inputs, const FigureContext& ctx,
                                                   const FigureBudget& budget);
std::vector<SweepCandidate> rank_sweep_candidates(std::vector<SweepCandidate> cands, const FigureContext& ctx,
                                                  FigureBudget& budget);

struct SweepSample {
  std::vector<std::optional<double>> values;
  double x = 0.0;
  std::optional<std::string> label;
};

// The sampling half of a sweep: the samples sorted by x, and the values cut off by the step limit.
struct SweepSamples {
  std::vector<SweepSample> samples;
  std::vector<double> slow;
};
SweepSamples sample_sweep(FigureBudget& budget, const FigureContext& ctx, const SweepCandidate& cand, uint64_t n);
std::optional<FigureSketch> sweep_figure(FigureBudget& budget, const FigureContext& ctx, const SweepCandidate& cand,
                                         uint64_t n);
// The drawing half alone, for samples already taken.
std::optional<FigureSketch> sweep_figure_from_samples(const FigureContext& ctx, const SweepCandidate& cand,
                                                      const SweepSamples& data);

// "the number in {}", "{}", "{}[{}]" or "{}[{},{}]".
std::string candidate_name(const SweepCandidate& cand);
std::string input_axis_label(const SweepCandidate& cand);

// ---------------------------------------------------------------- figure kinds of this module

std::optional<FigureSketch> letter_shift_figure(const FigureContext& ctx);
std::optional<FigureSketch> matrix_heat_map_figure(const FigureContext& ctx);
std::optional<FigureSketch> prefix_figures(FigureBudget& budget, const FigureContext& ctx);
// Bars of the plotted series for every choice of the first yes/no or choice input that changes it.
std::optional<FigureSketch> choice_bars_figure(FigureBudget& budget, const FigureContext& ctx);
std::optional<FigureSketch> truth_table_figure(FigureBudget& budget, const FigureContext& ctx);
std::vector<FigureSketch> genotype_figures(FigureBudget& budget, const FigureContext& ctx);

// ---------------------------------------------------------------- the entry

struct FigureRequest {
  const Pack* pack = nullptr;
  std::string key;
  InputPairs inputs;  // at most 64
  std::optional<std::string> target;
  std::optional<uint64_t> budget;
  std::optional<double> ms;
  // The thread's last answer for exactly this request, with the work steps its solve took.
  std::optional<std::pair<Outcome, uint64_t>> cached;
};

std::vector<Figure> render_figures(const FigureRequest& request);

}  // namespace qz
