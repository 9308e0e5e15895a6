// The figures entry on the built-in model: any request text gives a JSON array of figures,
// each an SVG document that is well-formed XML.
#include "../qz-engine/tests/figures/xml.hpp"
#include "corvane/lib.hpp"
#include "fuzz_check.hpp"
#include "qz/figures/entry.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = qz::render_figures(corvane::native_table(), bytes(data, size));
  qz::Json figures = require_json(text, "figures");
  require(figures.is_array(), "figures are an array", text);
  for (const qz::Json& f : figures.items()) {
    const qz::Json* svg = f.find("svg");
    require(svg && svg->is_string(), "a figure has its document", text);
    std::string problem = qz::figtest::xml_problem(svg->text());
    require(problem.empty(), problem.c_str(), svg->text());
  }
  return 0;
}
