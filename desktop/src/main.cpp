// Start-up: the command line, then the window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/window.hpp"
#include "compute.hpp"
#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"
#include "search.hpp"
#include "selftest.hpp"

namespace {

velqor::Backend real_backend() {
  velqor::Backend b;
  b.capability_form = [](std::string_view key) { return velqor::capability_form(key); };
  b.read_question = velqor::read_question;
  b.compute = [](const velqor::BuiltinModel& model, const velqor::CapabilityForm& form) {
    return velqor::compute_capability(model, form);
  };
  b.build_figures = velqor::build_figures;
  b.rasterize_svg = velqor::rasterize_svg;
  b.warm_up = [] {
    // Builds the native table and the search index before the first user action needs them.
    const qz::Pack& pack = corvane::native_table();
    qz::search_capabilities(pack, "energy", 1);
  };
  return b;
}

// Detached workers may still be running: the process ends without running static destructors
// under them.
[[noreturn]] void end(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  const velqor::CommandLine line = velqor::read_command_line(args);
  switch (line.action) {
    case velqor::StartAction::Version:
      std::printf("%s\n", velqor::version_line().c_str());
      return 0;
    case velqor::StartAction::Help:
      std::printf("%s\n", velqor::usage_line().c_str());
      return 0;
    case velqor::StartAction::Selftest:
      end(velqor::run_selftest());
    case velqor::StartAction::Window:
      break;
  }
  end(velqor::run_window(line.options, real_backend()));
}
