/*
 * Turns the program's arguments into a start action or start options, and builds the app id,
 * version line and usage line from the first built-in model. Version wins over help, and help wins
 * over selftest, wherever each appears in the arguments. Only when none of these is present are
 * --open, --theme and --ask read, each from its first occurrence.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/app.hpp"

namespace velqor {

namespace {

bool has_arg(const std::vector<std::string>& args, std::string_view a, std::string_view b = {}) {
  // An empty b matches nothing, so a flag with one name is compared only against a.
  return std::any_of(args.begin(), args.end(),
                     [&](const std::string& s) { return s == a || (!b.empty() && s == b); });
}

// The argument after the option's first occurrence; a later occurrence never counts.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::string_view name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end() || std::next(it) == args.end()) return std::nullopt;
  return *std::next(it);
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  // With no arguments the default CommandLine is returned.
  if (args.empty()) return line;
  if (has_arg(args, "--version", "-V")) {
    line.action = StartAction::Version;
  } else if (has_arg(args, "--help", "-h")) {
    line.action = StartAction::Help;
  } else if (has_arg(args, "--selftest")) {
    line.action = StartAction::Selftest;
  } else {
    line.options.open = option_value(args, "--open");
    line.options.theme = option_value(args, "--theme");
    line.options.ask = option_value(args, "--ask");
  }
  return line;
}

std::string app_id() {
  std::string id(BUILTIN_MODELS[0].id);
  // Underscores become hyphens: a model id some_model gives velqor-some-model.
  std::replace(id.begin(), id.end(), '_', '-');
  return "velqor-" + id;
}

std::string version_line() {
  return window_title() + " " + std::string(kVersion) + " (model " + std::string(BUILTIN_MODELS[0].id) + ")";
}

std::string usage_line() {
  return "usage: " + app_id() +
         " [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] | --selftest | --version";
}

}  // namespace velqor
