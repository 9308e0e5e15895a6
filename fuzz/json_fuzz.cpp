// The JSON reader: any bytes are read or refused; what it reads, the writer writes back the same.
#include "fuzz_check.hpp"

using namespace velqor_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = qz::json_parse(bytes(data, size));
  if (const auto* e = std::get_if<qz::JsonError>(&parsed)) {
    require_utf8(e->message, "error message");
    return 0;
  }
  const qz::Json& value = std::get<qz::Json>(parsed);
  std::string once = value.dump();
  qz::Json again = require_json(once, "compact text reads back");
  require(again == value, "compact text reads back as the same value", once);
  require(again.dump() == once, "writing is stable", once);
  return 0;
}
