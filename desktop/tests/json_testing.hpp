// Reading JSON texts written in tests.
#pragma once

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "qz/solve/json.hpp"

namespace velqor::testing {

// The value of a text that must read; a test failure and null otherwise.
inline qz::Json parse(std::string_view text) {
  auto r = qz::json_parse(text);
  if (auto* e = std::get_if<qz::JsonError>(&r)) ADD_FAILURE() << e->message << " in " << text;
  return std::holds_alternative<qz::Json>(r) ? std::get<qz::Json>(r) : qz::Json();
}

}  // namespace velqor::testing
