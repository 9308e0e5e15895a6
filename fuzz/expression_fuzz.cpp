// The built-in model's expression language: a text with no names, and the same text as a
// function of x at x = 3/2.
#include <gmpxx.h>

#include "corvane/expression.hpp"
#include "corvane/native.hpp"
#include "fuzz_check.hpp"
#include "qz/runtime/value.hpp"

using namespace velqor_fuzz;

namespace {

void check(const qz::PyResult& r) {
  if (r) require_utf8(qz::value_repr(*r), "value text");
  else require_utf8(r.error().message, "error message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qz::PyValue text = qz::PyValue::str(std::string(bytes(data, size)));
  check(corvane::eval_expression_text(text, qz::PyValue::none(), qz::PyValue::none()));
  check(corvane::eval_function_text(text, qz::PyValue::fraction(mpq_class(3, 2))));
  return 0;
}
