// The engine side of a capability page: its form, computing it into a displayable answer, and
// the figures of that answer as SVG texts and pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data.hpp"

namespace velqor {

// ---- the form ----

struct FormField {
  std::string symbol;
  std::string meaning;
  std::string unit;  // the default unit of the input's quantity kind; "" when the kind is unknown
  std::string type;  // "number", "integer", "choice", "text", "vector", "matrix", "boolean", ...
  std::vector<std::string> choices;
  std::string value;
  std::string value_unit;
  std::string example_value;
  std::string example_unit;
  bool required = false;
};

struct CapabilityForm {
  std::string key;
  std::vector<FormField> fields;
  std::optional<std::string> target;
  std::optional<std::string> default_target;
  std::string_view model_id;  // the constant id of its BuiltinModel
  bool is_formula = false;
  // Its values were read from a question rather than being the worked example's.
  bool from_question = false;
};

// The form of a capability of the built-in model filled with its worked example; none for a
// key that the package does not have.
std::optional<CapabilityForm> capability_form(std::string_view key);
std::string lookup_kind_unit(const qz::Pack& pack, std::string_view kind);
// The same over a given package and display data (none: no worked example, no target).
std::optional<CapabilityForm> capability_form(const qz::Pack& pack, const ModelData* data, std::string_view key);

// ---- computing ----

struct AnswerRow {
  std::string symbol;
  std::string label;
  std::string text;   // as shown
  std::string exact;  // in full
  std::string unit;   // empty for a dimensionless "1"
};

struct ComputedAnswer {
  std::string outcome;
  std::string message;
  std::vector<AnswerRow> rows;
  std::string note;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double ms = 0;
  bool solved = false;
  std::string request;  // the solve request text; its figures are asked for with it
};

// Answers the form's capability on the calling thread and leaves a solved answer in the thread's
// last-answer cache for `build_figures`. Never fails: every failure is an outcome.
ComputedAnswer compute_capability(const BuiltinModel& model, const CapabilityForm& form);
// The same over a given package and display data (none: no labels from its outputs, no
// explanation).
ComputedAnswer compute_capability(const qz::Pack& pack, const ModelData* data, const CapabilityForm& form);

// How an explanation shows a typed value text: true or false for a boolean field, a number for
// an integer or decimal text ("007" is 7, "1e3" is 1000.0), else the text itself.
qz::Json explanation_value(std::string_view text, std::string_view type);

// ---- figures ----

// Straight-alpha RGBA, rows top to bottom; each side 1..4096.
struct Raster {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct FigureView {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const Raster> raster;  // null when the SVG did not read or draw
};

// The figures of a computed answer's request, drawn at `scale` (2 in the window, 1 in the
// self-test). Run it on the thread that computed the answer, right after it.
std::vector<FigureView> build_figures(const qz::Pack& (*table)(), std::string_view request, bool dark,
                                      float scale);
// One SVG document drawn into pixels; none when it does not read or draw.
std::optional<Raster> rasterize_svg(std::string_view svg, bool dark, float scale);

// The rewrite before drawing: far and non-finite coordinates clamped.
std::string clamp_numbers(std::string_view text);
std::string clamp_number(std::string_view token);
std::string format_coord(double value);

}  // namespace velqor
