// Drawing of figure bodies: plot primitives, the bar, line and heat-map charts, truth tables and
// Karnaugh maps, and the figure builders that read an answer already computed (network, plane,
// complex roots, series, value chart, keyed-value bars) or evaluate it again (two-input grid).
// Every operation here returns SVG element text for the 520 by 340 figure document, or a plain
// value; none of them fails. Every user-derived text is escaped by `xml_escape` (qz/figures_core.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qz/figures/core.hpp"
#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"

namespace qz {

// ---- plot primitives ----

// One axis: data values min..max drawn from pixel_from to pixel_to (an x scale 96 to 504, a y scale
// 278 to 44). Callers keep max > min, both finite, and min > 0 on a logarithmic scale.
struct PlotScale {
  double min = 0;
  double max = 1;
  double pixel_from = 0;
  double pixel_to = 1;
  bool log = false;
};

// The drawing coordinate of v on the scale; nothing is clipped.
double map_to_pixel(const PlotScale& scale, double v);

// One point of a curve; an absent point breaks the curve.
struct PathPoint {
  bool present = false;
  double x = 0;
  double y = 0;
};

struct LegendItem {
  std::string label;
  std::string swatch_class;  // e.g. "qzp-b2"
};

// Appends the ticks, frame, axis labels and note line; a missing scale draws no ticks on that axis.
void draw_axes(std::string& body, const std::optional<PlotScale>& x, const std::optional<PlotScale>& y,
               std::string_view x_label, std::string_view y_label, std::string_view note);
std::vector<double> tick_values(const PlotScale& scale);
// Path data for the "d" attribute; the empty text when no point can be drawn. With `poles`, a
// change of sign across a large height is taken for a pole between the two points and not joined.
std::string svg_path_data(const std::vector<PathPoint>& points, const PlotScale& x, const PlotScale& y,
                          bool poles = true);
// Appends at most four legend items, the last one rightmost.
void legend_entry(std::string& body, const std::vector<LegendItem>& items);
// Appends the note line when the note is not empty.
void figure_note(std::string& body, std::string_view note);
// More than n characters: ".." and the last n - 2 characters (n at least 2).
std::string shorten_left(std::string_view text, size_t n);

// Range rules, applied by builders before they make a scale.
void widen_degenerate_range(double& lo, double& hi);
void add_range_margin(double& lo, double& hi);
void widen_log_range(double& lo, double& hi);
struct PlotView {
  double x_lo = 0;
  double x_hi = 1;
  double y_lo = 0;
  double y_hi = 1;
};
// Ranges around the data in which x and y units have the same length on screen.
PlotView equal_aspect_view(double xmin, double xmax, double ymin, double ymax);

// ---- the room figure texts take ----

// The figure document's size in user units.
inline constexpr double kFigureWidth = 520;
inline constexpr double kFigureHeight = 340;

// The DejaVu faces the window draws figure text in.
enum class FigureFace : uint8_t { Sans, SansBold, Mono };
struct TextStyle {
  FigureFace face = FigureFace::Sans;
  double size = 12;  // user units
};
// The face and size of a stylesheet class ("qzp-t", "qzp-mt", ...); `size_attribute` counts only
// for a class that sets no size of its own (a style sheet's size wins over the attribute).
TextStyle text_style_of_class(std::string_view cls, std::optional<double> size_attribute = std::nullopt);
// The text's width in user units as SVG draws it (runs of blanks as one, none at the ends): the
// sum of its characters' advances in the face (a character the face lacks takes the widest of
// the other faces' advances, one no face has 1 em). Kerning is left out: in these faces it only
// ever narrows a text.
double text_width(std::string_view text, const TextStyle& style);
// The text when its ink ends at most `width` after its start; else its longest start that does
// so ended by "…".
std::string fit_text_width(std::string_view text, const TextStyle& style, double width);

enum class TextAnchor : uint8_t { Start, Middle, End };
// A rectangle in user units, y downwards.
struct TextBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
// The box a line of text covers: its ink across (the advances less the first character's left
// and the last one's right side bearing), ascenders to descenders down.
TextBox text_box(std::string_view text, const TextStyle& style, double x, double baseline, TextAnchor anchor);
// The square reaching `reach` from a point on every side: the room of a round mark.
TextBox box_around(double x, double y, double reach);
// Closer than `gap` on both axes.
bool boxes_touch(const TextBox& a, const TextBox& b, double gap);
// Inside the 520 by 340 document.
bool inside_figure(const TextBox& box);
// The boxes of what a figure body already shows that a text must keep clear of: its texts (the
// rotated y-axis label included), its answer markers and its legend swatches.
std::vector<TextBox> occupied_boxes(std::string_view body);

// A place for a label: its anchor point and anchoring.
struct LabelSpot {
  double x = 0;
  double y = 0;
  TextAnchor anchor = TextAnchor::Start;
};
// The first of the spots where the label stays inside the figure clear of every taken box; none
// when there is no such spot.
std::optional<LabelSpot> free_label_spot(std::string_view text, const TextStyle& style,
                                         const std::vector<LabelSpot>& spots, const std::vector<TextBox>& taken);
// Other spots for the label of a mark of radius r at (px, py) whose written spot is right of it
// on the baseline `row`: left of the mark on that row (anchored at the label's end), centred
// below the mark and above it (above first for a mark in the lower half of the plot area), then
// right and left of it on a row through the mark and on rows further up and down.
std::vector<LabelSpot> spots_around(double px, double py, double r, double row, const TextStyle& style);
// Where a mark's label goes: its written spot when the label is inside the figure there and
// clear of every taken box; else the first of the other spots where it is clear of them and of
// its own mark too; else, with no such spot, the written one.
LabelSpot place_label(std::string_view text, const TextStyle& style, const LabelSpot& written,
                      const std::vector<LabelSpot>& others, std::vector<TextBox> taken, const TextBox& own);
// The "text-anchor" value of an anchoring.
const char* anchor_word(TextAnchor anchor);
// The attribute ` text-anchor="..."`, or nothing for the start anchoring (SVG's own).
std::string anchor_attribute(TextAnchor anchor);

// ---- charts ----

struct BarSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // one per category; absent draws no bar
};

// The body of a bar chart; empty when there is no category or no present value.
std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<size_t>& highlighted, std::string_view x_label, std::string_view y_label,
                      std::string_view note);

struct LineSeries {
  std::string name;
  std::vector<PathPoint> points;
};

// Samples of the shaded background: consecutive samples with one label form a band.
struct BandSample {
  double x = 0;
  std::optional<std::string> label;
};

struct ChartMarker {
  bool present = false;
  double x = 0;
  double y = 0;
};

// The body of a line chart; its clip path carries the id placeholder "CLIPID". `whole_x`: the x
// values are whole numbers with nothing between them, so every point is joined to the next.
std::string line_chart(const std::vector<LineSeries>& series, const std::vector<BandSample>& bands, double x_from,
                       double x_to, std::string_view x_label, std::string_view y_label, const ChartMarker& marker,
                       std::string_view marker_label, std::string_view note, bool discrete_x, bool allow_log_x,
                       bool whole_x = false);

// A grid of shaded cells, one per entry (row by row), with row and column labels.
std::string heat_map(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                     const std::vector<std::string>& column_labels, std::string_view note);

// ---- truth tables and Karnaugh maps ----

struct TruthColumn {
  std::string name;
  std::vector<std::optional<double>> values;  // by row number; rows beyond the end are absent
};

// Row r gives variable j the bit (r >> (n - 1 - j)) & 1: the first variable is the most significant.
std::string draw_truth_table(const std::vector<std::string>& names, const std::vector<TruthColumn>& columns,
                             bool highlight, uint64_t highlighted_row, std::string_view note);
std::string draw_karnaugh_map(const std::vector<std::string>& names, const std::vector<std::optional<double>>& values,
                              bool highlight, uint64_t highlighted_row, std::string_view note);
// `width` characters "0"/"1", the most significant of the width bits first.
std::string gray_code_bits(uint64_t value, unsigned width);

// ---- varied inputs: the range and samples of a swept number ----

// The range explored around the candidate's value, within its bounds.
std::pair<double, double> varied_input_range(const SweepCandidate& input);
// Sample values in that range (count at least 2); the user's value always among them.
std::vector<double> input_sample_values(const SweepCandidate& input, size_t count);
// The indices 0 to n - 1, both ends first and then midpoints breadth-first, so that a sweep
// cut short still covers the whole range.
std::vector<size_t> bisection_order(size_t n);

// ---- genotype texts such as "AaBb" ----

struct GenotypeInput {
  std::string name;
  std::string text;                          // trimmed
  std::vector<std::pair<char, char>> pairs;  // one per gene, as written
};

std::vector<GenotypeInput> genotype_inputs(const InputPairs& request_inputs, const std::vector<FigureInput>& inputs);
// The first letter of every pair, lower-cased: "AaBb" gives "ab".
std::string gene_letters(const std::vector<std::pair<char, char>>& pairs);
// Dominant, mixed and recessive genotypes of one gene: "Aa" gives AA, Aa, aa.
std::array<std::string, 3> gene_genotypes(char a, char b);
// The pairs written out, pair k replaced by `text`.
std::string genotype_with_gene(const std::vector<std::pair<char, char>>& pairs, std::optional<size_t> k,
                               std::string_view text);

// ---- word and prefix inputs ----

// (name, text) of the text inputs that are words: 3 to 400 letters or blanks; at most `limit`.
std::vector<std::pair<std::string, std::string>> letter_text_inputs(const InputPairs& request_inputs,
                                                                    const std::vector<FigureInput>& inputs,
                                                                    size_t limit);
// Ascending prefix lengths from 1 to n (n at least 1), at most `count` of them, n always last.
std::vector<size_t> prefix_lengths(size_t n, size_t count);
// The prefix of each length, longer ones shown as ".." and their last 4 characters.
std::vector<std::string> prefix_labels(const std::vector<size_t>& lengths, std::string_view text);

// ---- figure builders ----

// A graph of the edges of an input or of the answer.
std::optional<FigureSketch> network_figure(const FigureContext& context);
// Points of a two-column matrix input, or the two-entry vectors drawn from the origin.
std::optional<FigureSketch> plane_figure(const FigureContext& context);
// Rows of 1 to 40 finite numbers each, all as long as the first, 1 to 40 rows; else none.
std::optional<std::vector<std::vector<double>>> json_matrix(const Json& value);
// The complex outputs as points, traced while `varied` (when given) runs over its range.
std::optional<FigureSketch> complex_roots_figure(FigureBudget& budget, const FigureContext& context,
                                                 const SweepCandidate* varied);
// The numeric list outputs, against each other or by position.
std::optional<FigureSketch> series_figure(const FigureContext& context);
// "X, as computed" for a label starting with "the ", else "The computed x".
std::string computed_phrase(std::string_view label);
// One numeric list output of 2 to 400 finite numbers.
struct NumericSeries {
  const AnswerEntry* output = nullptr;
  std::vector<double> values;
};
// Up to three series of the list (the reference among them) that can share a chart with the reference.
std::vector<const NumericSeries*> companion_series(const std::vector<NumericSeries>& series,
                                                   const NumericSeries& reference);
// One bar per numeric output of the largest group of one unit; none below `minimum` bars.
std::optional<FigureSketch> value_chart(const FigureContext& context, size_t minimum);
// One bar per numeric member of the first object output of `minimum` to 30 members.
std::optional<FigureSketch> keyed_value_bars(const FigureContext& context, size_t minimum);
// The worded output `first.shading_output` over a grid of the two inputs around the user's values.
std::optional<FigureSketch> grid_heat_map(FigureBudget& budget, const FigureContext& context,
                                          const SweepCandidate& first, const SweepCandidate& second);
// At most k of the values, evenly spread, the first and the last among them (k at least 2).
std::vector<double> thin_samples(const std::vector<double>& values, size_t k);
// The short text of the first output with that symbol; none for no symbol or no such output.
std::optional<std::string> output_category_of(const std::vector<AnswerEntry>& outputs,
                                              const std::optional<std::string>& symbol);

}  // namespace qz
