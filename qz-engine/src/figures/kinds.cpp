// Figure kinds read from the inputs and outputs: the shift of each letter, a matrix output
// as a heat map, the answer for growing prefixes of a text, and the answer for every choice.
#include <algorithm>
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

using detail::fill;
using detail::join;

namespace {

// Keeps only ASCII letters, so spaces, punctuation and non-ASCII bytes drop out and positions line
// up letter by letter.
std::string ascii_letters(std::string_view text) {
  std::string out;
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out += c;
  return out;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The plotted series' value in the answer to these inputs; nothing when refused.
std::optional<double> evaluated_value(FigureBudget& budget, const InputPairs& inputs, const SeriesSelector& sel) {
  auto answer = evaluate_for_figure(budget, inputs);
  if (!answer) return std::nullopt;
  return series_value(answer_entries(*budget.pack, budget.key, *answer), sel);
}

// At least two values that are not all equal.
bool values_differ(const std::vector<std::optional<double>>& values) {
  std::vector<double> xs;
  for (const auto& v : values)
    if (v) xs.push_back(*v);
  if (xs.size() < 2) return false;
  auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  // Uses a relative tolerance: the spread must exceed 1e-12 of the larger magnitude, so values
  // that differ only by rounding count as equal, and all zeros give false.
  return *hi - *lo > 1e-12 * std::max(std::fabs(*lo), std::fabs(*hi));
}

}  // namespace

// Pairs a text input with the first string output that has the same letter count (2 to 400),
// trying inputs in request order, and charts how far each letter moved for up to 40 positions. The
// first matching pair wins.
std::optional<FigureSketch> letter_shift_figure(const FigureContext& ctx) {
  constexpr size_t kMaxBars = 40;
  for (const auto& [name, value] : ctx.request_inputs) {
    const FigureInput* in = find_figure_input(ctx, name);
    if (!in || in->type != "text") continue;
    auto text = figure_input_text(value);
    if (!text) continue;
    std::string in_letters = ascii_letters(*text);
    if (in_letters.empty()) continue;
    for (const AnswerEntry& e : ctx.entries) {
      if (!e.value.is_string()) continue;
      std::string out_letters = ascii_letters(e.value.text());
      if (out_letters.size() != in_letters.size() || in_letters.size() < 2 || in_letters.size() > 400) continue;
      std::vector<std::string> labels;
      std::vector<std::optional<double>> shifts;
      for (size_t i = 0; i < in_letters.size() && i < kMaxBars; ++i) {
        labels.push_back(std::string{in_letters[i], out_letters[i]});
        // Upper-cases both letters, then brings the difference into 0 to 25. Out 'B' from in 'Y'
        // gives (66 - 89) % 26 = -23; adding 26 gives 3, and 3 % 26 is 3.
        int shift = ((ascii_upper(out_letters[i]) - ascii_upper(in_letters[i])) % 26 + 26) % 26;
        shifts.push_back(static_cast<double>(shift));
      }
      FigureSketch s;
      s.body = single_series_bar_chart(labels, "", shifts, std::nullopt, "Letter (in, out)", "Shift in the alphabet",
                                       ctx.summary);
      s.title = fill("How far each letter of {} moves", {name});
      s.caption = fill(
          "For each letter of {} and the same position of {}: how many places along the alphabet (A to Z, "
          "wrapping round) it moved{}.",
          {name, e.symbol, in_letters.size() > kMaxBars ? " (first 40 letters)" : ""});
      return s;
    }
  }
  return std::nullopt;
}

// Draws the first output that json_matrix reads as a matrix of at least two cells, skipping
// outputs whose symbol contains "edge". The column count is taken from the first row.
std::optional<FigureSketch> matrix_heat_map_figure(const FigureContext& ctx) {
  for (const AnswerEntry& e : ctx.entries) {
    if (e.symbol.find("edge") != std::string::npos) continue;
    auto rows = json_matrix(e.value);
    if (!rows || rows->empty() || rows->size() * rows->front().size() <= 1) continue;
    size_t r = rows->size(), c = rows->front().size();
    std::vector<std::string> row_labels, column_labels;
    for (size_t i = 1; i <= r; ++i) row_labels.push_back(std::to_string(i));
    for (size_t j = 1; j <= c; ++j) column_labels.push_back(std::to_string(j));
    FigureSketch s;
    s.body = heat_map(*rows, row_labels, column_labels, ctx.summary);
    // The entry's meaning names the figure when it has one; otherwise its symbol does.
    std::string label = truncate_chars(e.meaning.empty() ? e.symbol : e.meaning, 60);
    s.title = fill("{} ({} x {})", {computed_phrase(label), std::to_string(r), std::to_string(c)});
    s.caption = fill("Each cell is one entry of {} for your inputs (row by row; shade by size and sign).", {e.symbol});
    return s;
  }
  return std::nullopt;
}

// With two or more letter texts, draws a grid over prefix lengths of the first two; with exactly
// one, draws a line over its prefix lengths. Lengths are counted by utf8_count, and the full
// length reuses the answer already shown instead of evaluating again.
std::optional<FigureSketch> prefix_figures(FigureBudget& budget, const FigureContext& ctx) {
  if (ctx.series.empty()) return std::nullopt;
  const SeriesSelector& sel = ctx.series.front();
  const std::string label = series_label(ctx.entries, sel);
  const std::string named = strip_paren_suffix(series_label_in_full(ctx.entries, sel));
  const std::optional<double> own = series_value(ctx.entries, sel);
  auto texts = letter_text_inputs(ctx.request_inputs, ctx.inputs, 2);
  // Takes the first k characters, turned into a byte offset by utf8_offset.
  auto prefix = [](const std::string& text, size_t k) { return text.substr(0, utf8_offset(text, k)); };

  if (texts.size() >= 2) {
    const auto& [name_a, text_a] = texts[0];
    const auto& [name_b, text_b] = texts[1];
    // The grid is k by k, so k is the square root of the remaining evaluations, capped at 10. With
    // 50 left, k is 7; with fewer than 9 left, k <= 2 and there is no figure.
    size_t k = static_cast<size_t>(std::sqrt(static_cast<double>(figure_evaluations_left(budget))));
    if (k <= 2) return std::nullopt;
    k = std::min<size_t>(k, 10);
    size_t na = utf8_count(text_a), nb = utf8_count(text_b);
    std::vector<size_t> rows = prefix_lengths(na, k), cols = prefix_lengths(nb, k);
    std::vector<std::vector<double>> cells;
    size_t finite = 0;
    for (size_t a : rows) {
      std::vector<double> row;
      for (size_t b : cols) {
        std::optional<double> v;
        if (a == na && b == nb) {
          v = own;
        } else {
          InputPairs inputs = set_input_text(ctx.request_inputs, name_a, prefix(text_a, a));
          v = evaluated_value(budget, set_input_text(inputs, name_b, prefix(text_b, b)), sel);
        }
        // Counts cells that have a value; more than three are needed below.
        finite += v.has_value();
        row.push_back(v.value_or(NAN));
      }
      cells.push_back(std::move(row));
    }
    if (finite <= 3) return std::nullopt;
    FigureSketch s;
    s.body = heat_map(cells, prefix_labels(rows, text_a), prefix_labels(cols, text_b), ctx.summary);
    s.title = fill("{} for the prefixes of {} and {}", {truncate_chars(named, 50), name_a, name_b});
    s.caption = fill(
        "Each cell: {} for the first letters of {} (row, its last letters shown) and of {} (column); the "
        "bottom-right cell is your full input.",
        {decapitalize(named), name_a, name_b});
    return s;
  }
  if (texts.size() != 1) return std::nullopt;

  const auto& [name, text] = texts[0];
  size_t n = utf8_count(text);
  // One evaluation per point, and at most 40 points.
  size_t count = static_cast<size_t>(std::min<uint64_t>(figure_evaluations_left(budget), 40));
  LineSeries line;
  line.name = selector_name(sel);
  std::vector<std::optional<double>> values;
  for (size_t a : prefix_lengths(n, count)) {
    std::optional<double> v = a == n ? own : evaluated_value(budget, set_input_text(ctx.request_inputs, name, prefix(text, a)), sel);
    values.push_back(v);
    if (v) line.points.push_back({true, static_cast<double>(a), *v});
  }
  // Needs more than two points, a real change among the values, and the value already shown, which
  // becomes the marker.
  if (line.points.size() <= 2 || !values_differ(values) || !own) return std::nullopt;
  FigureSketch s;
  ChartMarker marker{true, static_cast<double>(n), *own};
  s.body = line_chart({line}, {}, 1, static_cast<double>(n), fill("Length of the prefix of {}", {name}), label, marker,
                      "your full input", ctx.summary, true, false, true);
  s.title = fill("{} for growing prefixes of {}", {truncate_chars(named, 50), name});
  s.caption = fill("{} for the first 1, 2, ... letters of {}; the last point is your full input ({} = {}).",
                   {capitalize_first(named), name, selector_name(sel), format_sig(*own, 4)});
  return s;
}

// Takes the first boolean or choice input that has 2 to 12 choices and whose bars differ. Every
// choice other than the entered one costs an evaluation, so choices.size() - 1 must be left in the
// budget. The entered choice is matched case-insensitively after trimming; its bar reuses the
// shown value and is highlighted.
std::optional<FigureSketch> choice_bars_figure(FigureBudget& budget, const FigureContext& ctx) {
  if (ctx.series.empty()) return std::nullopt;
  const SeriesSelector& sel = ctx.series.front();
  for (const auto& [name, value] : ctx.request_inputs) {
    const FigureInput* in = find_figure_input(ctx, name);
    if (!in || (in->type != "boolean" && in->type != "choice")) continue;
    const std::vector<std::string>& choices = in->choices;
    if (choices.size() < 2 || choices.size() > 12) continue;
    if (figure_evaluations_left(budget) < choices.size() - 1) continue;
    std::string current = lowercase_text(trim_white_space(figure_input_text(value).value_or(std::string())));
    std::vector<std::optional<double>> values;
    std::optional<size_t> marked;
    for (size_t i = 0; i < choices.size(); ++i) {
      if (lowercase_text(choices[i]) == current) {
        values.push_back(series_value(ctx.entries, sel));
        marked = i;
      } else {
        values.push_back(evaluated_value(budget, set_input_text(ctx.request_inputs, name, choices[i]), sel));
      }
    }
    // If no choice changes the answer, there is no figure for this input and the next input is
    // tried.
    if (!values_differ(values)) continue;

    const std::string label = series_label(ctx.entries, sel);
    const std::string named = strip_paren_suffix(series_label_in_full(ctx.entries, sel));
    std::vector<std::pair<std::string, std::optional<double>>> pairs;
    for (size_t i = 0; i < choices.size(); ++i) pairs.emplace_back(choices[i], values[i]);
    FigureSketch s;
    s.body = single_series_bar_chart(choices, "", values, marked, capitalize_first(truncate_chars(in->meaning, 50)),
                                     label, ctx.summary);
    s.title = fill("{} for each choice of {}", {truncate_chars(named, 60),
                                                 decapitalize(truncate_chars(in->meaning, 50))});
    s.caption = fill(
        "{} for every choice of {}, every other input as you entered it (highlighted: your choice). {}.",
        {capitalize_first(named), name, join(labelled_value_texts(pairs), "; ")});
    return s;
  }
  return std::nullopt;
}

}  // namespace qz
