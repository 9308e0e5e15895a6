// Comparing a row's float road with its runtime road: the dispatcher's answer with and
// without the road, as one text holding the outputs' JSON texts in order, the residual's
// bits (every NaN being the same failed check), a refusal's message and the work steps
// charged. Equal texts are the same answer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <variant>

#include "corvane/lib.hpp"
#include "qz/runtime/value.hpp"

namespace corvane {

inline const NativeRow& row_named(const char* key) {
  for (const NativeRow& row : native_rows())
    if (std::strcmp(row.key, key) == 0) return row;
  throw std::logic_error(std::string("no row ") + key);
}

inline std::string args_text(const qz::ArgMap& args) {
  std::string s;
  for (const auto& [symbol, v] : args) {
    s += " " + symbol + "=";
    switch (v.type()) {
      case qz::ArgValue::Type::Number: s += qz::Json::number(v.as_number()).dump(); break;
      case qz::ArgValue::Type::Integer: s += std::to_string(v.as_integer()) + "(int)"; break;
      case qz::ArgValue::Type::Text: s += "'" + v.as_text() + "'"; break;
      case qz::ArgValue::Type::Vector: {
        qz::Json::Array xs;
        for (double x : v.as_vector()) xs.push_back(qz::Json::number(x));
        s += qz::Json::array(std::move(xs)).dump();
        break;
      }
      default: s += "?";
    }
  }
  return s;
}

inline std::string answer_text(const qz::NativeOutcome& o) {
  using qz::NativeOutcome;
  if (const auto* c = std::get_if<NativeOutcome::Checked>(&o.v)) {
    std::string s = "checked";
    for (const qz::ValueEntry& e : c->entries) s += " " + e.symbol + "=" + e.value.dump();
    uint64_t bits = 0;
    std::memcpy(&bits, &c->residual, sizeof bits);
    return s + " residual=" + (std::isnan(c->residual) ? "nan" : std::to_string(bits));
  }
  if (const auto* r = std::get_if<NativeOutcome::Refused>(&o.v)) return "refused " + r->message;
  return "no answer";
}

// The dispatcher's answer for the row and the work steps it charged.
inline std::string dispatched_text(const NativeRow& row, const qz::ArgMap& args) {
  const uint64_t before = qz::work_steps();
  std::string s = answer_text(dispatch_row(row, args));
  return s + " steps=" + std::to_string(qz::work_steps() - before);
}

// Whether the road takes the request, leaving the work budget as it was.
inline bool road_takes(const NativeRow& row, const qz::ArgMap& args) {
  const uint64_t before = qz::work_steps();
  const bool taken = take_float_road(row, args).has_value();
  qz::work_steps() = before;
  return taken;
}

// Expects the same answer with and without the row's road; true when the road took it.
inline bool same_as_runtime_road(const NativeRow& row, const qz::ArgMap& args) {
  NativeRow runtime_only = row;
  runtime_only.road = nullptr;
  const bool taken = road_takes(row, args);
  EXPECT_EQ(dispatched_text(row, args), dispatched_text(runtime_only, args)) << row.key << args_text(args);
  return taken;
}

}  // namespace corvane
