// The catalogue index and the built-in model's display data: embedded JSON texts read once
// into read-only records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/solve/json.hpp"

namespace velqor {

// The embedded texts (generated from desktop/data at build time).
std::string_view catalogue_text();
std::string_view display_text();

// A model compiled into the program. The display text is reached through an accessor so that
// the list below is a true constant, usable from any static initialiser.
struct BuiltinModel {
  std::string_view id;
  const qz::Pack& (*table)();
  std::string_view (*display_json)();
};

// The id is an object of its own rather than a literal: every translation unit then sees one
// address, which records that refer to the model's id rely on (a literal may be duplicated).
inline constexpr char kCorvaneId[] = "corvane";

// Position i of this list and cell i of the display data belong together.
inline constexpr std::array<BuiltinModel, 1> BUILTIN_MODELS = {{
    {std::string_view(kCorvaneId, sizeof kCorvaneId - 1), &corvane::native_table, &display_text},
}};

// ---- catalogue index ----

// One capability of a catalogue topic: key, label (display name), kind.
struct IndexCap {
  std::string key;
  std::string label;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<IndexCap> caps;
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;
};

// ---- display data ----

// One run of a plain-text equation; place 0 is on the line, 1 raised, 2 lowered.
struct EqRun {
  std::string text;
  uint8_t place = 0;
};

// A worked-example input as a user would type it, with its unit text.
struct ExampleValue {
  std::string value;
  std::string unit;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;
};

struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::optional<qz::Json> math;  // formula tree, checked only by the typesetter
  std::vector<std::string> conditions;
  std::vector<std::optional<qz::Json>> cond_math;
  std::vector<Output> outputs;
  std::string question;
  std::optional<std::string> target;
  std::unordered_map<std::string, ExampleValue> example;
};

// Explanation templates; `short_` holds the "short" text (a keyword in C++).
struct Explain {
  std::optional<std::string> standard;
  std::optional<std::string> short_;
};

struct ModelData {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;
};

// A failed read; the message ends in "at line L column C".
using DataError = qz::JsonError;
template <class T>
using DataResult = std::variant<T, DataError>;

// The record readers: the whole text must be one value, with only white space around it.
DataResult<std::vector<IndexModel>> read_index(std::string_view text);
DataResult<ModelData> read_model_data(std::string_view text);

// The two initialisers. `load_index` keeps the entries of built-in models and stops the program
// with "the bundled index is valid: ..." when the text does not read; `load_model` gives an
// empty record for a text that does not read.
std::vector<IndexModel> load_index(std::string_view text);
ModelData load_model(std::string_view text);

// The catalogue entries of the built-in models, read from the embedded index on first use.
const std::vector<IndexModel>& MODEL_INDEX();
// The display data of the built-in model at position i, read on the first call for i.
const ModelData& model_data(size_t i);

// "VELQOR " and the built-in model's display name; plain "VELQOR" without its catalogue entry.
std::string window_title();

}  // namespace velqor
