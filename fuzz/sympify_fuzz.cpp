// The symbolic text reader: an expression or a one-line message, and a printable expression.
#include "fuzz_check.hpp"
#include "qz/symbolic/algebra.hpp"
#include "qz/symbolic/parse.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qz::SymOrMessage r = qz::sympify_text(bytes(data, size));
  if (const std::string* message = std::get_if<std::string>(&r)) {
    require_utf8(*message, "message");
    require(message->find('\n') == std::string::npos, "a message is one line (quotes are repr texts)", *message);
  } else {
    require_utf8(qz::sym_print(std::get<qz::SymExpr>(r)), "printed expression");
  }
  return 0;
}
