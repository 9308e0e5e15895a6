// The unit reader: a unit or a message, and the rational exponent reader beside it.
#include "fuzz_check.hpp"
#include "qz/solve/units.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = bytes(data, size);
  auto unit = qz::parse_unit_text(text);
  if (!unit) require_utf8(unit.error().message, "error message");
  qz::parse_rational_exponent(text);
  return 0;
}
