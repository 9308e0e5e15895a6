// Values crossing between the engine and the runtime: coerced inputs in, procedure outputs out.
#pragma once

#include "qz/solve/coerce.hpp"
#include "qz/solve/json.hpp"
#include "qz/runtime/value.hpp"

namespace qz {

// A coerced input as the runtime value a native procedure receives.
PyValue value_from_input(const ArgValue& a);
// A procedure output as the JSON value of an answer entry; never fails.
Json value_to_json(const PyValue& v);

}  // namespace qz
