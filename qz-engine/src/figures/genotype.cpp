// Genotype figures: the answer for each genotype of each gene of the last genotype input,
// and a grid over the first gene of the first two genotype inputs.
#include <cmath>
#include <string>

#include "solve/text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using detail::fill;

namespace {

// Runs one evaluation through the budget and reads the plotted series from its answer. An
// evaluation that yields no answer, or an answer without the series, gives nothing.
std::optional<double> evaluated_value(FigureBudget& budget, const InputPairs& inputs, const SeriesSelector& sel) {
  auto answer = evaluate_for_figure(budget, inputs);
  if (!answer) return std::nullopt;
  return series_value(answer_entries(*budget.pack, budget.key, *answer), sel);
}

// Turns two allele characters into a genotype string, so {'A', 'a'} gives "Aa"; this is compared
// against the strings from gene_genotypes.
std::string pair_text(const std::pair<char, char>& p) { return std::string{p.first, p.second}; }

}  // namespace

// Needs a series and at least two genotype inputs that all carry the same gene letters; otherwise
// it returns no figures. A bar chart comes first, then a heat map, each only if the remaining
// budget allows it and enough values come back.
std::vector<FigureSketch> genotype_figures(FigureBudget& budget, const FigureContext& ctx) {
  std::vector<FigureSketch> out;
  if (ctx.series.empty()) return out;
  const SeriesSelector& sel = ctx.series.front();
  std::vector<GenotypeInput> inputs = genotype_inputs(ctx.request_inputs, ctx.inputs);
  if (inputs.size() < 2) return out;
  const std::string letters = gene_letters(inputs.front().pairs);
  for (const GenotypeInput& g : inputs)
    if (gene_letters(g.pairs) != letters) return out;
  const std::optional<double> current = series_value(ctx.entries, sel);
  const std::string current_text = current ? format_sig(*current, 4) : std::string();
  const std::string label = strip_paren_suffix(series_label(ctx.entries, sel));
  const std::string named = strip_paren_suffix(series_label_in_full(ctx.entries, sel));
  const std::string series_name = selector_name(sel);

  const GenotypeInput& last = inputs.back();
  const size_t genes = last.pairs.size();
  // Of the genotypes each gene offers, the one equal to the entered pair reuses current instead of
  // being evaluated. With three genotypes per gene, that leaves two evaluations per gene.
  if (figure_evaluations_left(budget) >= 2 * genes) {
    std::vector<std::string> bar_labels;
    std::vector<std::optional<double>> values;
    std::vector<size_t> highlighted;
    for (size_t k = 0; k < genes; ++k) {
      for (const std::string& genotype : gene_genotypes(last.pairs[k].first, last.pairs[k].second)) {
        bar_labels.push_back(genotype);
        if (genotype == pair_text(last.pairs[k])) {
          // The index is taken before the push, so it is this bar's position.
          highlighted.push_back(values.size());
          values.push_back(current);
        } else {
          std::string text = genotype_with_gene(last.pairs, k, genotype);
          // Rewrites only gene k of the last input's text, so every other gene and input keeps
          // what was entered.
          values.push_back(evaluated_value(budget, set_input_text(ctx.request_inputs, last.name, text), sel));
        }
      }
    }
    size_t with_value = 0;
    for (const auto& v : values) with_value += v.has_value();
    // Fewer than two bars with a value leave nothing to compare, so the chart is dropped.
    if (with_value >= 2) {
      FigureSketch s;
      s.body = bar_chart(bar_labels, {BarSeries{"", values}}, highlighted, fill("Genotype of one gene of {}", {last.name}),
                         label, ctx.summary);
      s.title = fill("{} for each genotype of each gene of {}", {truncate_chars(capitalize_first(named), 50), last.name});
      s.caption = fill(
          "Each bar: {} with one gene of {} changed to the genotype under it, every other gene and input as you "
          "entered them. Highlighted: your {} = {}, which gives {} = {}.",
          {decapitalize(named), last.name, last.name, last.text, series_name, current_text});
      out.push_back(std::move(s));
    }
  }

  // The 3 x 3 grid needs 8 evaluations, because its ninth cell (the entered first gene of both
  // inputs) reuses current.
  if (figure_evaluations_left(budget) < 8) return out;
  const GenotypeInput& first = inputs[0];
  const GenotypeInput& second = inputs[1];
  auto row_types = gene_genotypes(first.pairs[0].first, first.pairs[0].second);
  auto col_types = gene_genotypes(second.pairs[0].first, second.pairs[0].second);
  // Cells start as NaN, so an evaluation that gives nothing stays blank in the heat map. row_types
  // and col_types are read at indices 0 to 2.
  std::vector<std::vector<double>> cells(3, std::vector<double>(3, NAN));
  size_t finite = 0;
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) {
      std::optional<double> v;
      if (row_types[r] == pair_text(first.pairs[0]) && col_types[c] == pair_text(second.pairs[0])) {
        v = current;
      } else {
        // Both inputs change together: the row genotype goes on the first input's first gene and
        // the column genotype on the second input's first gene.
        InputPairs in = set_input_text(ctx.request_inputs, first.name, genotype_with_gene(first.pairs, 0, row_types[r]));
        in = set_input_text(in, second.name, genotype_with_gene(second.pairs, 0, col_types[c]));
        v = evaluated_value(budget, in, sel);
      }
      if (v) {
        cells[r][c] = *v;
        // Infinite values are stored, but they do not count toward the four finite cells required
        // below.
        finite += std::isfinite(*v);
      }
    }
  }
  // With fewer than four finite cells out of nine, the map is too sparse to show.
  if (finite < 4) return out;
  std::vector<std::string> row_labels, col_labels;
  for (const std::string& t : row_types) row_labels.push_back(fill("{} {}", {first.name, t}));
  for (const std::string& t : col_types) col_labels.push_back(fill("{} {}", {second.name, t}));
  FigureSketch s;
  s.body = heat_map(cells, row_labels, col_labels, ctx.summary);
  s.title = fill("{} for every genotype of the first gene of {} and {}",
                 {truncate_chars(capitalize_first(named), 40), first.name, second.name});
  s.caption = fill(
      "Each cell: {} with the first gene of {} (row) and of {} (column) as labelled, every other gene and input as "
      "you entered them (your {} = {}, {} = {}; {} = {}).",
      {decapitalize(named), first.name, second.name, first.name, first.text, second.name, second.text, series_name,
       current_text});
  out.push_back(std::move(s));
  return out;
}

}  // namespace qz
