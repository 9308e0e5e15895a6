// Helpers the capability tests share: texts for results and residuals, input
// dicts built from named values, and asking the solve entry with JSON inputs.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "corvane/native.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/runtime/value.hpp"

namespace corvane {

// A value's repr; "!Kind:message" for a Value error, "!Kind" for the other kinds.
inline std::string outcome_text(const qz::PyResult& r) {
  if (r) return qz::value_repr(*r);
  std::string s = std::string("!") + qz::error_kind_name(r.error().kind);
  if (r.error().kind == qz::ErrorKind::Value) s += ":" + r.error().message;
  return s;
}

// The residual as the check wrote it; "nan" when it failed or is NaN, as the harness counts it.
inline std::string residual_text_of(const qz::PyResult& r) {
  if (!r) return "nan";
  qz::Res<double> d = qz::value_to_f64(*r);
  if (!d || std::isnan(*d)) return "nan";
  return qz::value_repr(*r);
}

// Whether two reprs agree: the same text outside their numbers, and each number within
// rel * max(1, |expected|) of the expected one (infinities and NaN equal themselves).
// Quoted texts, and a refusal ("!Kind:message"), are compared whole, digits and all.
inline bool reprs_agree(const std::string& actual, const std::string& expected, double rel) {
  size_t i = 0, j = 0;
  bool quoted = false;
  auto number_at = [&](const std::string& s, size_t k) {
    if (quoted || k >= s.size()) return false;
    auto digit_or_word = [&](size_t at) {
      return at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s.compare(at, 3, "inf") == 0 || s.compare(at, 3, "nan") == 0);
    };
    return digit_or_word(k) || (s[k] == '-' && digit_or_word(k + 1));
  };
  if (expected.rfind("!", 0) == 0) return actual == expected;  // a refusal's text, digits and all
  while (i < actual.size() && j < expected.size()) {
    if (number_at(expected, j) && number_at(actual, i)) {
      char* end_a = nullptr;
      char* end_e = nullptr;
      const double a = std::strtod(actual.c_str() + i, &end_a);
      const double e = std::strtod(expected.c_str() + j, &end_e);
      if (end_a == actual.c_str() + i || end_e == expected.c_str() + j) return false;
      const bool same = std::isnan(e) ? std::isnan(a) : std::isinf(e) ? a == e : std::fabs(a - e) <= rel * std::fmax(1.0, std::fabs(e));
      if (!same) return false;
      i = static_cast<size_t>(end_a - actual.c_str());
      j = static_cast<size_t>(end_e - expected.c_str());
      continue;
    }
    if (actual[i] != expected[j]) return false;
    if (expected[j] == '\'') quoted = !quoted;
    ++i;
    ++j;
  }
  return i == actual.size() && j == expected.size();
}

// Inputs by name, in the order given.
using Named = std::vector<std::pair<const char*, qz::PyValue>>;

inline qz::PyValue dict_from(const Named& entries) {
  qz::DictEntries d;
  for (const auto& [k, v] : entries) d.emplace_back(qz::PyValue::str(k), v);
  return qz::PyValue::dict(std::move(d));
}

// "key name=repr ...": names a failing case.
inline std::string describe(const char* key, const Named& inputs) {
  std::string s = key;
  for (const auto& [k, v] : inputs) s += std::string(" ") + k + "=" + qz::value_repr(v);
  return s;
}

// An answer other than the procedure's, with the residual its check must give.
struct JudgedAnswer {
  const char* key;
  Named inputs;
  Named outputs;
  const char* residual;
};

// The row's check on a judged answer gives the recorded residual: its text, or with rel
// given, a number within rel * max(1, |recorded|) of it.
inline void expect_judged(const NativeRow* row, const JudgedAnswer& c, double rel = -1) {
  ASSERT_NE(row, nullptr) << c.key;
  const std::string got = residual_text_of(row->check(dict_from(c.inputs), dict_from(c.outputs)));
  EXPECT_TRUE(rel < 0 ? got == c.residual : reprs_agree(got, c.residual, rel))
      << describe(c.key, c.inputs) << " judging" << describe("", c.outputs) << ": " << got << ", recorded " << c.residual;
}

// The built-in package's answer to a capability asked with these JSON inputs.
inline qz::Outcome solve_json(const std::string& key, const qz::Json& inputs) {
  qz::InputPairs pairs;
  for (const auto& [name, v] : inputs.members()) pairs.emplace_back(name, qz::json_to_input(v));
  qz::Outcome out;
  qz::solve(out, native_table(), key, pairs, std::nullopt);
  return out;
}

// A JSON text written in a test; a test failure when it does not parse.
inline qz::Json parsed_json(const char* text) {
  auto j = qz::json_parse(text);
  if (auto* err = std::get_if<qz::JsonError>(&j)) ADD_FAILURE() << text << ": " << err->message;
  return std::holds_alternative<qz::Json>(j) ? std::get<qz::Json>(std::move(j)) : qz::Json();
}

// The request of a worked example written as solve('key', a=1, b='text', ...).
inline qz::Json worked_request(const std::string& example) {
  qz::Json inputs = qz::Json::object();
  size_t open = example.find("('");
  size_t close = example.find('\'', open + 2);
  std::string key = example.substr(open + 2, close - open - 2);
  size_t i = close + 1;
  while (i < example.size()) {
    size_t comma = example.find(", ", i);
    if (comma == std::string::npos) break;
    size_t eq = example.find('=', comma);
    std::string name = example.substr(comma + 2, eq - comma - 2);
    i = eq + 1;
    if (example[i] == '\'') {
      size_t end = example.find('\'', i + 1);
      inputs.set(name, qz::Json::string(example.substr(i + 1, end - i - 1)));
      i = end + 1;
    } else {
      size_t end = example.find_first_of(",)", i);
      inputs.set(name, qz::Json::number_text(example.substr(i, end - i)));
      i = end;
    }
  }
  return qz::Json::object({{"key", qz::Json::string(key)}, {"inputs", inputs}});
}

}  // namespace corvane
