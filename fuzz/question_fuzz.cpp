// The question reader on the built-in model: any text gets an answer object.
#include "corvane/lib.hpp"
#include "fuzz_check.hpp"
#include "qz/question/ask.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qz::Json answer = qz::ask_question(corvane::native_table(), bytes(data, size));
  std::string text = answer.dump();
  qz::Json read = require_json(text, "answer object");
  const qz::Json* outcome = read.find("outcome");
  require(outcome && outcome->is_string(), "answer has an outcome", text);
  return 0;
}
