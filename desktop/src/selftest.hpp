// The self-test: every worked example computed and drawn, every example question read and every
// formula typeset, without a window.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compute.hpp"
#include "data.hpp"
#include "search.hpp"

namespace velqor {

// Prints the report on standard output; 0 for PASS, 1 for FAIL.
int run_selftest();

// What the self-test calls, so that a test can put a failing capability or a broken formula in
// its way. The defaults are the program's own services and streams.
struct SelftestServices {
  std::function<std::optional<CapabilityForm>(std::string_view)> form =
      static_cast<std::optional<CapabilityForm> (*)(std::string_view)>(capability_form);
  std::function<ComputedAnswer(const BuiltinModel&, const CapabilityForm&)> compute =
      static_cast<ComputedAnswer (*)(const BuiltinModel&, const CapabilityForm&)>(compute_capability);
  std::function<std::vector<FigureView>(const qz::Pack& (*)(), std::string_view, bool, float)> figures =
      build_figures;
  std::function<QuestionResult(std::string_view)> read = read_question;
  std::function<const std::vector<IndexModel>&()> index = MODEL_INDEX;
  std::function<const ModelData&(size_t)> data = model_data;
  std::function<void(const std::string&)> out;  // standard output when empty
  std::function<void(const std::string&)> err;  // standard error when empty
  // VELQOR_SELFTEST_VERBOSE is set (any value, the empty one included).
  std::function<bool()> verbose;
  // The processor count as the system reports it (0 when it reports none); asked when absent.
  std::optional<unsigned> processors;
};

int run_selftest(const SelftestServices& services);

}  // namespace velqor
