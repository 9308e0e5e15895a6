// A small reader of figure bodies for the tests: the element records in document order, or none
// when the body is not well-formed inside a root element.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "figures/xml.hpp"
#include "qz/solve/json.hpp"

namespace qz::svgtest {

inline Json json_of(const std::string& text) {
  auto r = json_parse(text);
  EXPECT_TRUE(std::holds_alternative<Json>(r)) << text;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

struct SvgElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;  // the escaped character data right after the start tag

  std::string attr(std::string_view key) const {
    for (const auto& [k, v] : attrs) {
      if (k == key) return v;
    }
    return "<none>";
  }
  double num(std::string_view key) const { return std::stod(attr(key)); }
  bool is(std::string_view element, std::string_view cls) const { return name == element && attr("class") == cls; }
};

inline std::optional<std::vector<SvgElement>> parse_svg(std::string_view body) {
  std::string problem = figtest::xml_problem("<svg>" + std::string(body) + "</svg>");
  EXPECT_EQ(problem, "") << body;
  if (!problem.empty()) return std::nullopt;
  std::vector<SvgElement> out;
  for (size_t i = body.find('<'); i != std::string_view::npos; i = body.find('<', i)) {
    ++i;
    if (body[i] == '/') continue;
    SvgElement e;
    size_t j = i;
    while (figtest::name_char(body[j])) ++j;
    e.name = std::string(body.substr(i, j - i));
    while (body[j] == ' ') {
      size_t eq = body.find('=', j);
      size_t close = body.find('"', eq + 2);
      e.attrs.emplace_back(std::string(body.substr(j + 1, eq - j - 1)),
                           std::string(body.substr(eq + 2, close - eq - 2)));
      j = close + 1;
    }
    if (body[j] == '>') e.text = std::string(body.substr(j + 1, body.find('<', j) - j - 1));
    out.push_back(std::move(e));
    i = j;
  }
  return out;
}

// Parses a body that must be well-formed; a failed expectation yields no elements.
inline std::vector<SvgElement> elements_of(std::string_view body) {
  auto parsed = parse_svg(body);
  return parsed ? *parsed : std::vector<SvgElement>{};
}

inline std::vector<SvgElement> select(const std::vector<SvgElement>& all, std::string_view name, std::string_view cls) {
  std::vector<SvgElement> out;
  for (const auto& e : all) {
    if (e.is(name, cls)) out.push_back(e);
  }
  return out;
}

inline size_t count_of(std::string_view body, std::string_view needle) {
  size_t n = 0;
  for (size_t p = body.find(needle); p != std::string_view::npos; p = body.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace qz::svgtest
