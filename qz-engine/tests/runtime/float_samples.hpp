// Doubles that stress text writers: signed zeros, specials, subnormals, decade edges, carries
// into a new decade, integers near 2^53 and random doubles from a fixed seed.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qz {

inline std::vector<double> text_writer_samples(size_t random_count) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<double> xs = {
      0.0, -0.0, kInf, -kInf, std::numeric_limits<double>::quiet_NaN(),
      5e-324, -5e-324, 1e-323, 2.225073858507201e-308, 2.2250738585072014e-308,
      1.7976931348623157e308, -1.7976931348623157e308,
      // Rounding carries into the next decade at the common precisions.
      9.9999999995, 9.99999999949, 0.99999999995, 999999.5, 9999995.0, 0.0099999995, 99.96, 999.96,
      // Ties, exact and not, in binary.
      0.5, 1.5, 2.5, 0.125, 0.375, 2.675, 1e23, 5e-5, 0.00001, 1234567.0, 123456.0,
  };
  for (int k = -325; k <= 308; ++k) {
    double p = std::pow(10.0, k);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf), 5 * p, -1.5 * p}) xs.push_back(v);
  }
  for (double base : {9007199254740992.0, 4503599627370496.0}) {
    for (int d = -3; d <= 3; ++d) xs.push_back(base + d);
  }
  std::mt19937_64 gen(20261214);
  std::uniform_real_distribution<double> unit(-2.0, 2.0);
  for (size_t i = 0; i < random_count; ++i) {
    double any = std::bit_cast<double>(gen());
    if (std::isfinite(any)) xs.push_back(any);
    // Magnitudes that answers mostly have.
    xs.push_back(std::ldexp(unit(gen), static_cast<int>(gen() % 80) - 40));
    xs.push_back(static_cast<double>(static_cast<int64_t>(gen() % 2000001) - 1000000) / 1000.0);
  }
  return xs;
}

}  // namespace qz
