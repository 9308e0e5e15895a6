// Units of measure read from text: eight rational dimension exponents, a factor to SI and an offset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qz/runtime/result.hpp"

namespace qz {

// A reduced rational exponent with a positive denominator; zero is 0/1.
struct RationalExp {
  int64_t num = 0;
  int64_t den = 1;
  bool operator==(const RationalExp&) const = default;
};

// Slots: kg, m, s, A, K, mol, cd, rad.
inline constexpr size_t kDimSlots = 8;
using Dims = std::array<RationalExp, kDimSlots>;

struct Unit {
  Dims dims{};
  double factor = 1.0;
  double offset = 0.0;  // x in the unit is x * factor + offset in SI
};

struct UnitDef {
  std::array<int64_t, kDimSlots> exponents{};
  double factor = 1.0;
  bool prefixable = false;
};

// Reads a unit text; the error (kind Value) carries the plain-English reason.
Res<Unit> parse_unit_text(std::string_view text);
// The row of the unit-name table with exactly this name.
std::optional<UnitDef> unit_by_name(std::string_view name);
// One exponent text ('2', '-1/2', '0.5') as a reduced pair.
std::optional<RationalExp> parse_rational_exponent(std::string_view text);

}  // namespace qz
