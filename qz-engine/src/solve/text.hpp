// Small text helpers shared by the two roads of the solve entry.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::detail {

// Fills each "{}" of the template with the next argument.
inline std::string fill(std::string_view tmpl, std::initializer_list<std::string_view> args) {
  // built in one allocation: the readers make many notes per question
  size_t size = tmpl.size();
  for (std::string_view a : args) size += a.size();
  std::string out;
  out.reserve(size);
  auto it = args.begin();
  size_t from = 0;
  for (size_t at = tmpl.find("{}"); at != std::string_view::npos && it != args.end(); at = tmpl.find("{}", from)) {
    out.append(tmpl, from, at - from);
    out += *it++;
    from = at + 2;
  }
  out.append(tmpl, from);
  return out;
}

inline std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// A kind name as shown to people: underscores become spaces.
inline std::string spaced(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

// An optional '+' or '-' followed by ASCII digits only, within 64 bits.
inline std::optional<int64_t> read_decimal_i64(std::string_view s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  if (i == s.size()) return std::nullopt;
  unsigned __int128 v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(s[i] - '0');
    if (v > static_cast<unsigned __int128>(INT64_MAX) + 1) return std::nullopt;
  }
  if (neg) return static_cast<int64_t>(-static_cast<__int128>(v));
  if (v > INT64_MAX) return std::nullopt;
  return static_cast<int64_t>(v);
}

}  // namespace qz::detail
