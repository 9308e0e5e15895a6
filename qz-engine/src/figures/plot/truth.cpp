/*
 * Builds SVG markup for two views of one Boolean function: a truth table whose rows count through
 * the input bits in binary, and a Karnaugh map whose axes follow Gray code. In both, the variable
 * listed first is the most significant bit of the row index, so values and highlighted_row use the
 * same numbering in either view. Each drawing starts with figure_note. Cells are sized to fit a
 * fixed drawing area. A present value gets a tinted rect whose class depends on whether it is
 * exactly zero, and the highlighted index gets a ring. gray_code_bits prints the axis labels of
 * the map.
 */
#include <algorithm>
#include <cmath>

#include "text.hpp"
#include "qz/figures/core.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/figures/plot.hpp"

namespace qz {

using plot_detail::f1;
using plot_detail::num;

namespace {

// Only values comparing equal to 0, which includes -0.0, get the zero style; every other value
// gets the other class.
const char* value_class(double v) { return v == 0 ? "qzp-b4" : "qzp-b"; }  // NaN is not 0

// Joins names[from, to) with single blanks and gives an empty string when from >= to; to must not
// exceed names.size().
std::string joined(const std::vector<std::string>& names, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += names[i];
  }
  return out;
}

}  // namespace

// Prints the low width bits of value, most significant first, without converting them; callers
// pass i ^ (i >> 1) themselves. Positions 64 and above print '0' rather than shifting by 64 or
// more. Example: value 6, width 4 gives "0110".
std::string gray_code_bits(uint64_t value, unsigned width) {
  std::string out;
  for (unsigned i = 0; i < width; ++i) {
    unsigned bit = width - 1 - i;
    out += (bit < 64 && ((value >> bit) & 1)) ? '1' : '0';
  }
  return out;
}

std::string draw_truth_table(const std::vector<std::string>& names, const std::vector<TruthColumn>& columns,
                             bool highlight, uint64_t highlighted_row, std::string_view note) {
  size_t n = names.size();
  // Capping the shift at 63 keeps it defined for a 64-bit word.
  uint64_t m = uint64_t{1} << std::min<size_t>(n, 63);
  double k = static_cast<double>(n + columns.size());
  // Example for two variables and one column: m = 4, k = 3, rh = min(300 / 5, 24) = 24, cw =
  // min(440 / 3, 72) = 72, height = 120, top = 90 + 34 = 124, width = 216, left = 152; the table
  // is centred in a 520 by 300 area, 34 units down.
  double rh = std::min(300 / (static_cast<double>(m) + 1), 24.0);
  double cw = std::min(440 / k, 72.0);
  double height = rh * (static_cast<double>(m) + 1);
  double top = (300 - height) * 0.5 + 34;
  double width = k * cw;
  double left = (520 - width) * 0.5;
  // The font is 72% of the row height, clamped to 8..14. Header text is cut to about cw / 6.8
  // characters, and never to fewer than 3; for example, 72-wide columns give 10.
  std::string fs = num(std::min(std::max(rh * 0.72, 8.0), 14.0));
  size_t limit = static_cast<size_t>(std::max(std::floor(cw / 6.8), 3.0));
  // xs is the x of the divider between the input-bit columns and the value columns.
  double xs = left + static_cast<double>(n) * cw;

  std::string body;
  figure_note(body, note);
  // Centres header i over column i in the header row, which is the row above row 0.
  auto header = [&](size_t i, const std::string& name) {
    body += "<text class=\"qzp-bt\" x=\"" + f1((static_cast<double>(i) + 0.5) * cw + left) + "\" y=\"" +
            f1(top + rh * 0.72) + "\" text-anchor=\"middle\" font-size=\"" + fs + "\">" +
            xml_escape(truncate_chars(name, limit)) + "</text>";
  };
  for (size_t i = 0; i < n; ++i) header(i, names[i]);
  for (size_t c = 0; c < columns.size(); ++c) header(n + c, columns[c].name);
  body += "<line class=\"qzp-g\" x1=\"" + f1(xs) + "\" y1=\"" + f1(top) + "\" x2=\"" + f1(xs) + "\" y2=\"" +
          f1(top + height) + "\"/>";
  body += "<line class=\"qzp-g\" x1=\"" + f1(left) + "\" y1=\"" + f1(top + rh) + "\" x2=\"" + f1(left + width) +
          "\" y2=\"" + f1(top + rh) + "\"/>";
  // Row r is drawn one row height below the previous row, so row 0 sits directly under the header.
  for (uint64_t r = 0; r < m; ++r) {
    double y = (static_cast<double>(r) + 1) * rh + top;
    std::string b = f1(y + rh * 0.72);
    for (size_t j = 0; j < n; ++j) {
      // Column j shows bit n - 1 - j of r. For example, with n = 3, r = 5 shows 1 0 1.
      char bit = ((r >> (n - 1 - j)) & 1) ? '1' : '0';
      body += "<text class=\"qzp-t\" x=\"" + f1((static_cast<double>(j) + 0.5) * cw + left) + "\" y=\"" + b +
              "\" text-anchor=\"middle\" font-size=\"" + fs + "\">" + bit + "</text>";
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      double x0 = xs + static_cast<double>(c) * cw;
      const auto& values = columns[c].values;
      // A value missing from the column, or past its end, shows "-" with no tinted cell.
      if (r < values.size() && values[r]) {
        double v = *values[r];
        body += std::string("<rect class=\"") + value_class(v) + "\" x=\"" + f1(x0 + 3) + "\" y=\"" + f1(y + 1) +
                "\" width=\"" + f1(cw - 6) + "\" height=\"" + f1(rh - 2) + "\"/>";
        body += "<text class=\"qzp-bt\" x=\"" + f1(x0 + cw * 0.5) + "\" y=\"" + b +
                "\" text-anchor=\"middle\" font-size=\"" + fs + "\">" + xml_escape(format_sig(v, 4)) + "</text>";
      } else {
        body += "<text class=\"qzp-t\" x=\"" + f1(x0 + cw * 0.5) + "\" y=\"" + b +
                "\" text-anchor=\"middle\" font-size=\"" + fs + "\">-</text>";
      }
    }
    // The ring spans every column, 2 units wider than the table on each side.
    if (highlight && r == highlighted_row) {
      body += "<rect class=\"qzp-k\" x=\"" + f1(left - 2) + "\" y=\"" + f1(y) + "\" width=\"" + f1(width + 4) +
              "\" height=\"" + f1(rh) + "\"/>";
    }
  }
  return body;
}

std::string draw_karnaugh_map(const std::vector<std::string>& names, const std::vector<std::optional<double>>& values,
                              bool highlight, uint64_t highlighted_row, std::string_view note) {
  // Capping n at 62 keeps both shifts defined. The rows take floor(n / 2) variables and the
  // columns take the rest. For example, n = 5 gives rv = 2, cv = 3, a 4 by 8 grid, and o = min(60,
  // 47.5, 48) = 47.5.
  size_t n = std::min<size_t>(names.size(), 62);
  unsigned rv = static_cast<unsigned>(n / 2);
  unsigned cv = static_cast<unsigned>(n) - rv;
  uint64_t rows = uint64_t{1} << rv;
  uint64_t cols = uint64_t{1} << cv;
  double o = std::min({240 / static_cast<double>(rows), 380 / static_cast<double>(cols), 48.0});
  double fsv = std::min(std::max(o * 0.4, 8.0), 14.0);
  std::string fs = num(fsv);
  // gl centres the grid in a 380-wide band that starts 120 units from the left edge.
  double gl = (380 - static_cast<double>(cols) * o) * 0.5 + 120;

  std::string body;
  figure_note(body, note);
  // The column variables, names[rv, n), are labelled above the grid, and the row variables,
  // names[0, rv), are labelled to its left.
  body += "<text class=\"qzp-l\" x=\"" + f1(static_cast<double>(cols) * o * 0.5 + gl) +
          "\" y=\"48\" text-anchor=\"middle\">" + xml_escape(joined(names, rv, n)) + "</text>";
  body += "<text class=\"qzp-l\" x=\"" + f1(gl - 40) + "\" y=\"68.0\" text-anchor=\"end\">" +
          xml_escape(joined(names, 0, rv)) + "</text>";
  for (uint64_t i = 0; i < cols; ++i) {
    body += "<text class=\"qzp-lt\" x=\"" + f1((static_cast<double>(i) + 0.5) * o + gl) +
            "\" y=\"68.0\" text-anchor=\"middle\">" + gray_code_bits(i ^ (i >> 1), cv) + "</text>";
  }
  for (uint64_t r = 0; r < rows; ++r) {
    double y = static_cast<double>(r) * o + 74;
    // Row and column positions both run in Gray order, so neighbouring cells differ in one
    // variable.
    uint64_t gr = r ^ (r >> 1);
    body += "<text class=\"qzp-lt\" x=\"" + f1(gl - 6) + "\" y=\"" + f1(y + o * 0.5 + 4) + "\" text-anchor=\"end\">" +
            gray_code_bits(gr, rv) + "</text>";
    for (uint64_t j = 0; j < cols; ++j) {
      double x = static_cast<double>(j) * o + gl;
      // The row's Gray bits become the high bits and the column's the low bits, which is
      // truth-table row order. For example, with 8 columns, r = 2 gives gr = 3; j = 2 gives Gray
      // 3, so index = 27.
      uint64_t index = gr * cols + (j ^ (j >> 1));
      if (index < values.size() && values[index]) {
        double v = *values[index];
        body += std::string("<rect class=\"") + value_class(v) + "\" x=\"" + f1(x) + "\" y=\"" + f1(y) + "\" width=\"" +
                f1(o - 2) + "\" height=\"" + f1(o - 2) + "\"/>";
        body += "<text class=\"qzp-bt\" x=\"" + f1(x + o * 0.5 - 1) + "\" y=\"" + f1(y + o * 0.5 + fsv * 0.35) +
                "\" text-anchor=\"middle\" font-size=\"" + fs + "\">" + xml_escape(format_sig(v, 4)) + "</text>";
      } else {
        // A missing value gets an empty cell drawn with the qzp-f class.
        body += "<rect class=\"qzp-f\" x=\"" + f1(x) + "\" y=\"" + f1(y) + "\" width=\"" + f1(o - 2) + "\" height=\"" +
                f1(o - 2) + "\"/>";
      }
      // highlighted_row is compared with the truth-table index, not with the grid position.
      if (highlight && index == highlighted_row) {
        body += "<rect class=\"qzp-k\" x=\"" + f1(x - 2) + "\" y=\"" + f1(y - 2) + "\" width=\"" + f1(o + 2) +
                "\" height=\"" + f1(o + 2) + "\"/>";
      }
    }
  }
  return body;
}

}  // namespace qz
