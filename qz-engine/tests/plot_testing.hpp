// A small reader of figure bodies for the tests: element records in document order, or none when
// the text is not well-formed (unbalanced tags, unquoted attributes, stray "<" or "&", control
// characters, ill-formed UTF-8).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qz/json.hpp"
#include "qz/utf8.hpp"

namespace qz::svgtest {

// Parses the text and records a non-fatal expectation failure, with the text, when the parse does
// not hold a Json; the test keeps running with a default Json in that case.
inline Json json_of(const std::string& text) {
  auto r = json_parse(text);
  EXPECT_TRUE(std::holds_alternative<Json>(r)) << text;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

struct SvgElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  // The text is kept escaped: entities such as "&amp;" are not decoded.
  std::string text;  // the escaped character data directly inside the element

  std::string attr(std::string_view key) const {
    for (const auto& [k, v] : attrs) {
      if (k == key) return v;
    }
    return "<none>";
  }
  double num(std::string_view key) const { return std::stod(attr(key)); }
  bool is(std::string_view element, std::string_view cls) const { return name == element && attr("class") == cls; }
};

// Only ASCII letters, digits, '-', ':' and '_' count, for both element and attribute names; a '.'
// in a name makes the parse fail.
inline bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

// Only the five named entities pass; numeric references such as "&#38;" make the body ill-formed
// here.
inline bool entity_ok(std::string_view s, size_t i) {
  for (const char* e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    if (s.substr(i, std::string_view(e).size()) == e) return true;
  }
  return false;
}

inline bool chars_ok(std::string_view s) {
  if (!utf8_valid(s)) return false;
  for (unsigned char c : s) {
    // Every byte below 0x20 is rejected, tab and newline included, so accepted bodies are a single
    // line.
    if (c < 0x20) return false;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && !entity_ok(s, i)) return false;
  }
  return true;
}

// One left-to-right pass: each start tag appends an element to out, open is a stack of the indices
// of unclosed elements, and character data joins the innermost open one.
inline std::optional<std::vector<SvgElement>> parse_svg(std::string_view s) {
  if (!chars_ok(s)) return std::nullopt;
  std::vector<SvgElement> out;
  // Indices rather than pointers, because push_back into out may reallocate.
  std::vector<size_t> open;  // indices into out
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      size_t j = s.find('<', i);
      if (j == std::string_view::npos) j = s.size();
      // A bare '>' in character data is rejected, just as chars_ok rejects a bare '&'.
      if (s.substr(i, j - i).find('>') != std::string_view::npos) return std::nullopt;
      // Whitespace before the root or after it closes is also rejected.
      if (open.empty()) return std::nullopt;  // text outside any element
      // Text on both sides of a child is joined: "<a>x<b/>y</a>" gives a the text "xy".
      out[open.back()].text += std::string(s.substr(i, j - i));
      i = j;
      continue;
    }
    if (i + 1 < s.size() && s[i + 1] == '/') {
      size_t j = i + 2;
      while (j < s.size() && name_char(s[j])) ++j;
      // The closing tag must be exactly "</name>", with no space before '>'.
      if (j >= s.size() || s[j] != '>' || open.empty()) return std::nullopt;
      if (out[open.back()].name != s.substr(i + 2, j - i - 2)) return std::nullopt;
      open.pop_back();
      i = j + 1;
      continue;
    }
    SvgElement e;
    size_t j = i + 1;
    while (j < s.size() && name_char(s[j])) ++j;
    e.name = std::string(s.substr(i + 1, j - i - 1));
    if (e.name.empty()) return std::nullopt;
    bool self_closing = false;
    while (true) {
      if (j >= s.size()) return std::nullopt;
      if (s[j] == '>') {
        ++j;
        break;
      }
      if (s.substr(j, 2) == "/>") {
        self_closing = true;
        j += 2;
        break;
      }
      // Exactly one space separates attributes, so double spaces and a space before "/>" are both
      // rejected.
      if (s[j] != ' ') return std::nullopt;
      ++j;
      size_t k = j;
      while (k < s.size() && name_char(s[k])) ++k;
      if (k == j || k + 1 >= s.size() || s[k] != '=' || s[k + 1] != '"') return std::nullopt;
      // The value runs to the next '"'; a '>' inside it is accepted, but a '<' is not.
      size_t close = s.find('"', k + 2);
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view value = s.substr(k + 2, close - k - 2);
      if (value.find('<') != std::string_view::npos) return std::nullopt;
      for (const auto& [key, v] : e.attrs) {
        if (key == s.substr(j, k - j)) return std::nullopt;  // repeated attribute
      }
      e.attrs.emplace_back(std::string(s.substr(j, k - j)), std::string(value));
      j = close + 1;
    }
    // Pushed before its children are read, so out is in start-tag order.
    out.push_back(std::move(e));
    if (!self_closing) open.push_back(out.size() - 1);
    i = j;
  }
  if (!open.empty()) return std::nullopt;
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

// Overlapping matches count, since each search resumes one byte after the last hit: "aa" in "aaa"
// counts 2.
inline size_t count_of(std::string_view body, std::string_view needle) {
  size_t n = 0;
  for (size_t p = body.find(needle); p != std::string_view::npos; p = body.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace qz::svgtest
