// The figures entry: for one solved request, at most four explanatory figures, tried in a
// fixed order under one evaluation budget.
#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "solve/text.hpp"
#include "qz/figures/entry.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

// Produces the explanatory figures for one request and serialises them. render_figures gets the
// answer either from a cached SOLVED outcome or from a fresh evaluation. It builds the context,
// then tries figure kinds in a fixed order: the top-ranked sweep, choice bars, truth table,
// genotypes, at most two data sketches, a two-input heat map, further sweeps, and finally value
// charts. Every sweep and evaluated figure draws on one shared budget. Every attempt goes through
// figure_document, which discards empty sketches and stops adding at kMaxFigures. The JSON
// overload parses the request, reuses the answer cache when its key matches, and returns the
// figures as a JSON array.
std::vector<Figure> render_figures(const FigureRequest& req) {
  std::vector<Figure> figures;
  if (!req.pack) return figures;
  FigureBudget budget = make_figure_budget(*req.pack, req.key, req.target, req.budget, req.ms);

  std::optional<Outcome> answer;
  // Only a SOLVED cached outcome is reused. Its recorded steps, at least kMinAnswerWork, are
  // charged as answer work.
  if (req.cached && req.cached->first.outcome == "SOLVED") {
    answer = req.cached->first;
    budget.answer_work = std::max(req.cached->second, kMinAnswerWork);
  } else {
    answer = evaluate_for_figure(budget, req.inputs);
    if (!answer) return figures;
  }
  std::optional<FigureContext> built = build_figure_context(*req.pack, req.key, *answer, req.inputs);
  if (!built) return figures;
  const FigureContext& ctx = *built;
  const std::string key = figure_key_of(req.key);
  const std::string note = inputs_note(req.inputs);
  auto push = [&](std::optional<FigureSketch> sketch) { figure_document(note, key, figures, std::move(sketch)); };

  std::vector<SweepCandidate> ranked =
      rank_sweep_candidates(build_sweep_candidates(req.inputs, ctx, budget), ctx, budget);

  bool first_drawn = false;
  if (!budget_exhausted(budget) && !ranked.empty()) {
    uint64_t left = figure_evaluations_left(budget);
    // The first sweep gets 40% of the remaining evaluations, at least min(left, 9) and at most 41.
    // With left = 50 it gets 20; with left = 200 the 80 is capped to 41.
    uint64_t n = std::min<uint64_t>(41, std::max(std::min<uint64_t>(left, 9), static_cast<uint64_t>(0.4 * static_cast<double>(left))));
    auto sketch = sweep_figure(budget, ctx, ranked.front(), n);
    first_drawn = sketch.has_value();
    push(std::move(sketch));
  }

  // Choice bars need a plotted series.
  if (!ctx.series.empty()) push(choice_bars_figure(budget, ctx));
  push(truth_table_figure(budget, ctx));
  for (FigureSketch& s : genotype_figures(budget, ctx)) push(std::move(s));

  // Every data sketch is built; only the first two that exist are kept.
  std::optional<FigureSketch> data[] = {
      network_figure(ctx),
      plane_figure(ctx),
      complex_roots_figure(budget, ctx, ranked.empty() ? nullptr : &ranked.front()),
      series_figure(ctx),
      matrix_heat_map_figure(ctx),
      keyed_value_bars(ctx, 2),
      letter_shift_figure(ctx),
  };
  int kept = 0;
  for (auto& sketch : data)
    if (sketch && kept < 2) {
      push(std::move(sketch));
      ++kept;
    }

  // The heat map needs two ranked candidates that are neither entries nor text spans, and the
  // first must have a shading output.
  if (ranked.size() >= 2 && ranked[0].shading_output && !ranked[0].entry && !ranked[1].entry &&
      !ranked[0].text_span && !ranked[1].text_span)
    push(grid_heat_map(budget, ctx, ranked[0], ranked[1]));

  // If the first sweep drew, later sweeps start at ranked[1]; otherwise ranked[0] is tried again
  // with fewer samples.
  const size_t sweeps_drawn = first_drawn ? 1 : 0;
  if (ranked.size() > sweeps_drawn) {
    if (figures.size() >= 3) return figures;
    auto later_samples = [&] {
      uint64_t left = figure_evaluations_left(budget);
      // Later sweeps get 60% of what is left, at least min(left, 9). With left = 20 that gives 12;
      // below 5 nothing is drawn, and more than 29 is capped to 29.
      return std::max(std::min<uint64_t>(left, 9), static_cast<uint64_t>(0.6 * static_cast<double>(left)));
    };
    size_t next = sweeps_drawn;
    std::optional<FigureSketch> sketch;
    uint64_t m = later_samples();
    if (m >= 5) sketch = sweep_figure(budget, ctx, ranked[next], std::min<uint64_t>(m, 29));
    bool drawn = sketch.has_value();
    push(std::move(sketch));
    // The next candidate is tried only when the previous sweep produced nothing and no more than
    // two figures exist.
    if (!drawn && next + 1 < ranked.size()) {
      if (figures.size() > 2) return figures;
      m = later_samples();
      if (m >= 5) push(sweep_figure(budget, ctx, ranked[next + 1], std::min<uint64_t>(m, 29)));
    }
  }
  // The fallbacks below run only when fewer than two figures were made.
  if (figures.size() >= 2) return figures;

  if (!ctx.series.empty() && !ctx.series.front().is_component()) push(prefix_figures(budget, ctx));
  if (figures.size() < 2) {
    push(value_chart(ctx, 2));
    // The single-item charts are used only when nothing at all was drawn.
    if (figures.empty()) push(keyed_value_bars(ctx, 1));
    if (figures.empty()) push(value_chart(ctx, 1));
  }
  return figures;
}

// Each figure becomes an object with slug, title, svg and caption.
std::string figures_to_json(const std::vector<Figure>& figures) {
  Json out = Json::array();
  for (const Figure& f : figures)
    out.push(Json::object({{"slug", Json::string(f.slug)},
                           {"title", Json::string(f.title)},
                           {"svg", Json::string(f.svg)},
                           {"caption", Json::string(f.caption)}}));
  return out.dump();
}

namespace {

// An unsigned whole number written with digits only, a leading "+" allowed.
std::optional<uint64_t> read_budget(const Json& j) {
  // Reads the number's raw text, so fractions, exponents and negatives are rejected: "1e3" gives
  // nullopt.
  if (!j.is_number()) return std::nullopt;
  std::string_view t = j.text();
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Refuses any digit that would push v * 10 + d past UINT64_MAX.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

}  // namespace

std::string render_figures(const Pack& pack, std::string_view request_json) {
  auto parsed = json_parse(request_json);
  const Json* request = std::get_if<Json>(&parsed);
  // A malformed request, or one without a string key, yields an empty array.
  if (!request || !request->is_object()) return "[]";
  const Json* key = request->find("key");
  if (!key || !key->is_string()) return "[]";
  FigureRequest req;
  req.pack = &pack;
  req.key = key->text();
  if (const Json* inputs = request->find("inputs"); inputs && inputs->is_object())
    for (const auto& [name, value] : inputs->members()) {
      // At most 64 inputs are read, in member order.
      if (req.inputs.size() == 64) break;
      req.inputs.emplace_back(name, json_to_input(value));
    }
  if (const Json* target = request->find("target"); target && target->is_string()) req.target = target->text();
  // An invalid budget becomes an empty optional.
  if (const Json* budget = request->find("budget")) req.budget = read_budget(*budget);
  if (const Json* ms = request->find("ms"); ms && ms->is_number()) {
    double x = ms->as_double();
    // Only a finite, positive time limit is kept.
    if (std::isfinite(x) && x > 0) req.ms = x;
  }
  // The cached answer is used only if the slot's key equals the key computed from this whole
  // request.
  if (auto* slot = answer_cache_slot(); slot && *slot && (*slot)->key == request_cache_key(*request))
    req.cached = std::make_pair((*slot)->outcome, (*slot)->steps);
  return figures_to_json(render_figures(req));
}

}  // namespace qz
