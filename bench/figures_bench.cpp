// Rasterising one figure: every figure of every worked example, drawn in turn, at the self-test's
// scale (1) and the window's (2). One iteration is one figure; read the median of the repetitions.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>
#include <vector>

#include "compute.hpp"
#include "qz/figures/entry.hpp"

namespace {

// The SVG texts of the worked examples' figures, asked of the engine once before timing.
const std::vector<std::string>& example_figures() {
  static const std::vector<std::string> svgs = [] {
    const qz::Pack& pack = corvane::native_table();
    const velqor::ModelData& data = velqor::model_data(0);
    std::vector<std::string> out;
    for (const qz::Procedure& proc : pack.procedures) {
      auto cap = data.caps.find(proc.key);
      if (cap == data.caps.end()) continue;
      qz::Json inputs = qz::Json::object();
      for (const qz::InputSpec& in : proc.inputs)
        if (auto ex = cap->second.example.find(in.symbol); ex != cap->second.example.end())
          inputs.set(in.symbol, qz::Json::string(ex->second.value));
      const qz::Json request =
          qz::Json::object({{"key", qz::Json::string(proc.key)}, {"inputs", inputs}, {"target", qz::Json::null()}});
      auto figures = qz::json_parse(qz::render_figures(pack, request.dump()));
      if (const qz::Json* list = std::get_if<qz::Json>(&figures))
        for (const qz::Json& f : list->items())
          if (const qz::Json* svg = f.find("svg")) out.push_back(svg->text());
    }
    return out;
  }();
  return svgs;
}

void BM_RasterizeFigure(benchmark::State& state) {
  const std::vector<std::string>& svgs = example_figures();
  if (svgs.empty()) {
    state.SkipWithError("no figures");
    return;
  }
  const float scale = static_cast<float>(state.range(0));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velqor::rasterize_svg(svgs[next], false, scale));
    next = (next + 1) % svgs.size();
  }
  state.SetLabel(std::to_string(svgs.size()) + " figures");
}
BENCHMARK(BM_RasterizeFigure)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
