/*
 * Chooses how a figure sweeps one request input and reads figure-ready text inputs.
 * varied_input_range picks a span around the entered value, input_sample_values turns that span
 * into sorted points that include the entered value, and bisection_order orders the indices so
 * evaluations cover the span early. The remaining functions read inputs declared "text".
 * Genotype-like strings are split into letter pairs, with helpers to rebuild variants. Word-like
 * texts get prefix lengths and short prefix labels.
 */
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

namespace {

bool ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

const FigureInput* declared(const std::vector<FigureInput>& inputs, std::string_view symbol) {
  for (const auto& in : inputs) {
    if (in.symbol == symbol) return &in;
  }
  return nullptr;
}

// The text of a request input declared as "text", when it has one.
std::optional<std::string> text_input(const std::vector<FigureInput>& inputs, const std::string& name,
                                      const InputValue& value) {
  const FigureInput* in = declared(inputs, name);
  if (in == nullptr || in->type != "text") return std::nullopt;
  return figure_input_text(value);
}

// Zero, negative values and NaN map to 0. Values at or beyond the uint64_t range saturate to its
// maximum.
uint64_t to_u64_saturating(double d) {
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(d);
}

// Relative tolerance of 1e-12 of |v|. The 1e-300 floor gives v=0 a tiny absolute tolerance instead
// of none.
bool near_value(double s, double v) { return std::fabs(s - v) <= std::max(std::fabs(v), 1e-300) * 1e-12; }

// Accepts 2 to 16 characters in pairs that are the same ASCII letter ignoring case; for example,
// "AaBb" gives (A,a),(B,b). "Ab" or "Aab" yields nothing.
std::optional<std::vector<std::pair<char, char>>> genotype_pairs(std::string_view text) {
  if (text.size() < 2 || text.size() > 16 || text.size() % 2 != 0) return std::nullopt;
  std::vector<std::pair<char, char>> pairs;
  for (size_t i = 0; i < text.size(); i += 2) {
    char a = text[i];
    char b = text[i + 1];
    if (!ascii_letter(static_cast<unsigned char>(a)) || !ascii_letter(static_cast<unsigned char>(b)) ||
        ascii_lower(a) != ascii_lower(b))
      return std::nullopt;
    pairs.emplace_back(a, b);
  }
  return pairs;
}

// Accepts ASCII letters, the space, and code points above 0xA9 that ICU marks alphabetic. Digits
// and punctuation fail.
bool word_character(char32_t c) {
  return ascii_letter(c) || c == ' ' || (c > 0xA9 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

}  // namespace

// The first matching rule sets the span. Examples: step 0.5 at v=2 gives [-2,6]; log scale at v=5
// gives [0.5,50]; integer v=3 uses c=max(3,4)=4 for [0,7]; a real v=4 gives [1,7].
std::pair<double, double> varied_input_range(const SweepCandidate& input) {
  double v = input.value;
  double lo, hi;
  if (input.step) {
    lo = v - 8 * *input.step;
    hi = v + 8 * *input.step;
  } else if (input.log_scale && v > 0) {
    lo = v / 10;
    hi = v * 10;
  } else if (input.wide) {
    double a = v == 0 ? 3 : 2 * std::fabs(v);
    lo = v - a;
    hi = v + a;
  } else if (input.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (input.integer) {
    double c = std::max(std::ceil(std::fabs(v) * 0.75), 4.0);
    hi = v + c;
    lo = v < 0 ? v - c : std::max(v - c, 0.0);  // a small count never ranges below 0
  } else if (v != 0) {                          // NaN too
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1;
    hi = 1;
  }
  // Declared bounds clip the span. If clipping empties it, hi is set 4 (integer) or 1 above lo.
  if (input.lower && !std::isnan(*input.lower)) lo = std::max(lo, *input.lower);
  if (input.upper && !std::isnan(*input.upper)) hi = std::min(hi, *input.upper);
  if (lo >= hi) hi = lo + (input.integer ? 4 : 1);
  return {lo, hi};
}

std::vector<double> input_sample_values(const SweepCandidate& input, size_t count) {
  count = std::max<size_t>(count, 2);
  auto [lo, hi] = varied_input_range(input);
  double v = input.value;
  std::vector<double> out;
  // An explicit list yields its first 64 finite values, in list order, unless the entered value
  // has to be added.
  if (input.values) {
    for (double x : *input.values) {
      if (out.size() == 64) break;
      if (std::isfinite(x)) out.push_back(x);
    }
  } else if (input.step) {
    // Up to 8 steps either side of v: h is count/2 clamped to 1..8, keeping only points inside the
    // span.
    int64_t h = static_cast<int64_t>(std::clamp<size_t>(count / 2, 1, 8));
    for (int64_t k = -h; k <= h; ++k) {
      double c = v + static_cast<double>(k) * *input.step;
      if (lo <= c && c <= hi) out.push_back(c);
    }
  } else if (input.integer) {
    // Integers from lo with stride ceil(n/count). For example, lo=0 and hi=40 give n=41; with
    // count 9 the stride is 5, giving 0, 5, …, 40.
    uint64_t d = to_u64_saturating(std::floor(hi - lo));
    uint64_t n = d == std::numeric_limits<uint64_t>::max() ? d : d + 1;
    uint64_t s = std::max<uint64_t>(n / count + (n % count != 0), 1);
    for (uint64_t i = 0; i * s < n; ++i) out.push_back(lo + static_cast<double>(i * s));
  } else if (input.log_scale && lo > 0) {
    for (size_t i = 0; i < count; ++i) {
      out.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / static_cast<double>(count - 1)));
    }
  } else {
    for (size_t i = 0; i < count; ++i) {
      out.push_back((static_cast<double>(i) * (hi - lo)) / static_cast<double>(count - 1) + lo);
    }
  }
  // When no sample is within tolerance of the entered value, that value is added and the list
  // re-sorted, so the entered point is always evaluated.
  if (std::none_of(out.begin(), out.end(), [&](double s) { return near_value(s, v); })) {
    out.push_back(v);
    std::sort(out.begin(), out.end());
  }
  return out;
}

// Both ends come first, then midpoints breadth-first, each index once. For example, n=5 gives
// 0,4,2,1,3.
std::vector<size_t> bisection_order(size_t n) {
  std::vector<size_t> out;
  if (n == 0) return out;
  out.push_back(0);
  if (n > 1) out.push_back(n - 1);
  std::deque<std::pair<size_t, size_t>> queue{{0, n - 1}};
  while (!queue.empty()) {
    auto [lo, hi] = queue.front();
    queue.pop_front();
    size_t m = lo + (hi - lo) / 2;
    if (m != lo && m != hi) {
      out.push_back(m);
      queue.emplace_back(lo, m);
      queue.emplace_back(m, hi);
    }
  }
  return out;
}

// Keeps request inputs declared "text" whose trimmed text parses as letter pairs, in request
// order.
std::vector<GenotypeInput> genotype_inputs(const InputPairs& request_inputs, const std::vector<FigureInput>& inputs) {
  std::vector<GenotypeInput> out;
  for (const auto& [name, value] : request_inputs) {
    auto text = text_input(inputs, name, value);
    if (!text) continue;
    std::string trimmed(trim_white_space(*text));
    if (auto pairs = genotype_pairs(trimmed)) out.push_back({name, trimmed, std::move(*pairs)});
  }
  return out;
}

// The first letter of each pair, lowercased; for example, "AaBb" gives "ab".
std::string gene_letters(const std::vector<std::pair<char, char>>& pairs) {
  std::string out;
  for (const auto& p : pairs) out += ascii_lower(p.first);
  return out;
}

// Returns upper-upper, the mixed pair, and lower-lower. The mixed pair keeps the given order
// unless a==b; for example, ('b','B') gives "BB","bB","bb", and ('A','A') gives "AA","Aa","aa".
std::array<std::string, 3> gene_genotypes(char a, char b) {
  std::string u(1, ascii_upper(a));
  std::string l(1, ascii_lower(a));
  std::string mixed = a == b ? u + l : std::string{a, b};
  return {u + u, mixed, l + l};
}

// Rebuilds the genotype with pair k replaced by text. When k is empty, the original string is
// returned.
std::string genotype_with_gene(const std::vector<std::pair<char, char>>& pairs, std::optional<size_t> k,
                               std::string_view text) {
  std::string out;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (k && i == *k) {
      out += text;
    } else {
      out += pairs[i].first;
      out += pairs[i].second;
    }
  }
  return out;
}

// Returns at most limit text inputs of 3 to 400 characters made only of word characters, in
// request order.
std::vector<std::pair<std::string, std::string>> letter_text_inputs(const InputPairs& request_inputs,
                                                                    const std::vector<FigureInput>& inputs,
                                                                    size_t limit) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : request_inputs) {
    if (out.size() >= limit) break;
    auto text = text_input(inputs, name, value);
    if (!text) continue;
    size_t chars = plot_detail::char_count(*text);
    if (chars < 3 || chars > 400) continue;
    bool words = true;
    // Walks the text one code point at a time and stops at the first non-word character.
    for (size_t i = 0; i < text->size() && words;) words = word_character(utf8_next(*text, i));
    if (words) out.emplace_back(name, *text);
  }
  return out;
}

// Evenly spaced prefix lengths that end at n; for example, n=10 with count=4 gives 1,4,7,10. A
// count of n or more gives every length, and a count of 1 or less gives just n.
std::vector<size_t> prefix_lengths(size_t n, size_t count) {
  std::vector<size_t> out;
  if (count >= n) {
    for (size_t k = 1; k <= n; ++k) out.push_back(k);
  } else if (count <= 1) {
    out.push_back(n);
  } else {
    for (size_t i = 0; i < count; ++i) out.push_back(i * (n - 1) / (count - 1) + 1);
  }
  return out;
}

std::vector<std::string> prefix_labels(const std::vector<size_t>& lengths, std::string_view text) {
  std::vector<std::string> out;
  // Each k counts characters; utf8_offset turns it into a byte offset before cutting the prefix,
  // which is then passed to shorten_left with 6.
  for (size_t k : lengths) out.push_back(shorten_left(text.substr(0, utf8_offset(text, k)), 6));
  return out;
}

}  // namespace qz
