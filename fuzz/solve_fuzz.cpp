// The solve entry on the built-in model. Input: a capability key, a line break, the inputs as
// a JSON object, and optionally a second line break and a target name.
#include "corvane/lib.hpp"
#include "fuzz_check.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/inputs.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = bytes(data, size);
  size_t first = text.find('\n');
  if (first == std::string_view::npos) return 0;
  std::string_view key = text.substr(0, first), rest = text.substr(first + 1);
  std::optional<std::string> target;
  if (size_t second = rest.find('\n'); second != std::string_view::npos) {
    target = std::string(rest.substr(second + 1));
    rest = rest.substr(0, second);
  }
  auto parsed = qz::json_parse(rest);
  const qz::Json* inputs = std::get_if<qz::Json>(&parsed);
  if (!inputs || !inputs->is_object()) return 0;
  qz::InputPairs pairs;
  for (const auto& member : inputs->members()) pairs.emplace_back(member.first, qz::json_to_input(member.second));
  qz::Outcome out;
  qz::solve(out, corvane::native_table(), key, pairs, target);
  std::string answer = qz::outcome_to_text(out);
  require_json(answer, "answer object");
  return 0;
}
