/*
 * Reads the two embedded JSON texts, the catalogue index and a model's display data, into plain
 * records. `read_document` first parses the whole text with the JSON reader and returns its error
 * if it fails. It then walks the raw text again with a `Cursor`, so repeated keys and exact error
 * positions stay visible. Record shapes are described by constant `Field` tables that
 * `read_record` dispatches through, nested with `read_sequence`, `read_map` and `read_tuple`.
 * `load_index` stops the process on a bad index and keeps only entries whose id is in
 * `BUILTIN_MODELS`, while `load_model` falls back to an empty record. `MODEL_INDEX` and
 * `model_data` load lazily into statics that are never freed.
 */
#include "data.hpp"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qz/runtime/utf8.hpp"

namespace velqor {

namespace {

// Walks a text that the JSON reader has already accepted, so syntax needs no checking here:
// only the shapes of the records do. Every failure keeps the place where it was found.
class Cursor {
 public:
  // Only a view is kept, so the text must outlive the cursor; reading starts at offset 0.
  explicit Cursor(std::string_view text) : t_(text) {}

  const DataError& error() const { return error_; }

  // Whitespace is skipped first; the end of the text reads as '\0'.
  char peek() {
    skip_ws();
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  size_t pos() {
    skip_ws();
    return i_;
  }

  // Records a failure at byte offset `at`; always false.
  bool fail(size_t at, const std::string& what) {
    size_t line = 1, line_start = 0;
    for (size_t k = 0; k < at; ++k)
      if (t_[k] == '\n') ++line, line_start = k + 1;
    error_.line = line;
    error_.column = qz::utf8_count(t_.substr(line_start, at - line_start)) + 1;
    error_.message = what + " at line " + std::to_string(line) + " column " + std::to_string(error_.column);
    return false;
  }

  // The position is taken after whitespace, so the message points at the value itself, and
  // `describe` names what was found there.
  bool fail_type(const std::string& expected) {
    size_t at = pos();
    return fail(at, "invalid type: " + describe() + ", expected " + expected);
  }

  // Consumes the opening bracket of an array or object.
  void enter() {
    // The caller has already checked with `peek` that a bracket is here.
    skip_ws();
    ++i_;
  }

  // Before each element: false (and the closing bracket consumed) at the end of the container.
  bool more(char close, bool& first) {
    // The comma and the closing bracket are not checked for, because the text was already accepted
    // by the JSON reader: after an element the next non-space character is either `close` or a
    // comma.
    skip_ws();
    if (t_[i_] == close) {
      ++i_;
      return false;
    }
    if (!first) {
      ++i_;  // the comma
      skip_ws();
    }
    first = false;
    return true;
  }

  // A member name and its colon.
  std::string key() {
    // After the name, the colon is consumed without a check, for the same reason as in `more`.
    std::string k = string_value();
    skip_ws();
    ++i_;
    return k;
  }

  // The slice is one complete string literal of a text that already parsed, so reparsing it alone
  // yields a string value and decodes its escapes.
  std::string string_value() {
    size_t start = pos();
    size_t end = string_end(start);
    i_ = end;
    return std::get<qz::Json>(qz::json_parse(t_.substr(start, end - start))).text();
  }

  // The value's span is found by skipping over it, then only that span is parsed into a tree.
  qz::Json json_value() {
    size_t start = pos();
    skip_value();
    return std::get<qz::Json>(qz::json_parse(t_.substr(start, i_ - start)));
  }

  // The number text at the cursor, consumed.
  std::string_view number() {
    // The scan stops at a delimiter, so it also consumes `true`, `false` and `null`.
    size_t start = pos();
    while (i_ < t_.size() && !is_end(t_[i_])) ++i_;
    return t_.substr(start, i_ - start);
  }

  void skip_literal() {
    while (i_ < t_.size() && !is_end(t_[i_])) ++i_;
  }

  // Brackets are counted only outside strings, so in `[{"a":"]"}]` the depth runs 1, 2, back to 1
  // at '}' and 0 at the last ']'. The do-while starts on the opening bracket, which makes the
  // depth 1 on the first pass.
  void skip_value() {
    char c = peek();
    if (c == '"') {
      i_ = string_end(i_);
    } else if (c == '[' || c == '{') {
      size_t depth = 0;
      do {
        char d = t_[i_];
        if (d == '"') {
          i_ = string_end(i_);
          continue;
        }
        if (d == '[' || d == '{') ++depth;
        if (d == ']' || d == '}') --depth;
        ++i_;
      } while (depth > 0);
    } else {
      skip_literal();
    }
  }

  // Words for the value at the cursor in a type error.
  std::string describe() {
    // A copy of the cursor is read, so describing the value does not consume it. A number
    // containing '.', 'e' or 'E' is called floating point, so "1e3" becomes floating point `1e3`.
    char c = peek();
    switch (c) {
      case '"': {
        Cursor copy = *this;
        std::string s;
        qz::json_escape_to(s, copy.string_value());
        return "string " + s;
      }
      case '[': return "sequence";
      case '{': return "map";
      case 'n': return "null";
      case 't': return "boolean `true`";
      case 'f': return "boolean `false`";
      default: {
        Cursor copy = *this;
        std::string_view n = copy.number();
        bool integer = n.find_first_of(".eE") == std::string_view::npos;
        return std::string(integer ? "integer `" : "floating point `") + std::string(n) + "`";
      }
    }
  }

 private:
  // These are the characters that can end a bare literal in valid JSON.
  static bool is_end(char c) {
    return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\n' || c == '\t' || c == '\r';
  }

  void skip_ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\t' || t_[i_] == '\r')) ++i_;
  }

  // Offset just past the string literal that starts at `start`.
  size_t string_end(size_t start) const {
    // A backslash skips the character after it, so an escaped quote does not end the literal: for
    // `"a\"b"` starting at 0, k runs 1, 2, 4, 5 and the result is 6.
    size_t k = start + 1;
    while (t_[k] != '"') k += t_[k] == '\\' ? 2 : 1;
    return k + 1;
  }

  std::string_view t_;
  size_t i_ = 0;
  DataError error_;
};

// ---- values ----

bool read_text(Cursor& c, std::string& out) {
  if (c.peek() != '"') return c.fail_type("a string");
  out = c.string_value();
  return true;
}

bool read_optional_text(Cursor& c, std::optional<std::string>& out) {
  // In accepted JSON a value starting with 'n' can only be null.
  if (c.peek() == 'n') {
    c.skip_value();
    out.reset();
    return true;
  }
  std::string s;
  if (!read_text(c, s)) return false;
  out = std::move(s);
  return true;
}

// Any JSON value; null is none.
bool read_optional_json(Cursor& c, std::optional<qz::Json>& out) {
  if (c.peek() == 'n') {
    c.skip_value();
    out.reset();
    return true;
  }
  out = c.json_value();
  return true;
}

// Anything that is not a number, and any number in fraction or exponent form such as "1.0", is a
// type error. A whole number outside 0..255, such as 300 or -1, is an invalid value reported at
// its own offset. The text is read through a copy and consumed only after it is accepted.
bool read_u8(Cursor& c, uint8_t& out) {
  char k = c.peek();
  if (k != '-' && (k < '0' || k > '9')) return c.fail_type("u8");
  size_t at = c.pos();
  std::string n(Cursor(c).number());
  if (n.find_first_of(".eE") != std::string::npos) return c.fail_type("u8");
  std::optional<int64_t> v = qz::Json::number_text(n).as_int64();
  if (!v || *v < 0 || *v > 255) return c.fail(at, "invalid value: integer `" + n + "`, expected u8");
  out = static_cast<uint8_t>(*v);
  c.number();
  return true;
}

// `out` is cleared first, and each element starts default-constructed before its reader fills it.
template <class T, class ReadElement>
bool read_sequence(Cursor& c, std::vector<T>& out, ReadElement read_element) {
  if (c.peek() != '[') return c.fail_type("a sequence");
  c.enter();
  out.clear();
  bool first = true;
  while (c.more(']', first)) {
    T item{};
    if (!read_element(c, item)) return false;
    out.push_back(std::move(item));
  }
  return true;
}

// A fixed-length array of values; `read_at` reads element k.
template <class ReadAt>
bool read_tuple(Cursor& c, size_t size, const char* expected, ReadAt read_at) {
  // Elements past `size` are still skipped, so the full count can be reported: three elements for
  // a pair fail with "invalid length 3, expected a tuple of size 2" at the opening bracket.
  if (c.peek() != '[') return c.fail_type(expected);
  size_t at = c.pos();
  c.enter();
  size_t count = 0;
  bool first = true;
  while (c.more(']', first)) {
    if (count < size) {
      if (!read_at(c, count)) return false;
    } else {
      c.skip_value();
    }
    ++count;
  }
  if (count != size) return c.fail(at, "invalid length " + std::to_string(count) + ", expected " + expected);
  return true;
}

// An object of key -> value; a repeated key keeps the later value.
template <class T, class ReadValue>
bool read_map(Cursor& c, std::unordered_map<std::string, T>& out, ReadValue read_value) {
  // `out` is not cleared, so entries are added to what it already holds.
  if (c.peek() != '{') return c.fail_type("a map");
  c.enter();
  bool first = true;
  while (c.more('}', first)) {
    std::string k = c.key();
    T value{};
    if (!read_value(c, value)) return false;
    out.insert_or_assign(std::move(k), std::move(value));
  }
  return true;
}

// ---- records ----

template <class T>
struct Field {
  // `read` stores the field's value into its member of T and returns false after recording a
  // failure.
  const char* name;
  bool required;
  bool (*read)(Cursor&, T&);
};

// A record as an object of its fields, or as an array of its values in declaration order.
// Unknown keys are skipped; a known key may occur once; absent fields keep T's defaults.
template <class T, size_t N>
bool read_record(Cursor& c, T& out, const std::array<Field<T>, N>& fields, const char* name) {
  // In the array form values match fields by position, and trailing fields may be left out only if
  // none of them is required. For CapData, whose `name` is required, `[]` fails with "invalid
  // length 0, expected struct CapData with 11 elements".
  const std::string record = std::string("struct ") + name;
  char open = c.peek();
  if (open == '[') {
    size_t at = c.pos();
    c.enter();
    size_t count = 0;
    bool first = true;
    while (c.more(']', first)) {
      if (count < N) {
        if (!fields[count].read(c, out)) return false;
      } else {
        c.skip_value();
      }
      ++count;
    }
    bool short_of_required = false;
    for (size_t k = count; k < N; ++k) short_of_required |= fields[k].required;
    if (count > N || short_of_required)
      return c.fail(at, "invalid length " + std::to_string(count) + ", expected " + record + " with " +
                            std::to_string(N) + " elements");
    return true;
  }
  if (open != '{') return c.fail_type(record);
  c.enter();
  // `seen` catches a repeated known key; an unknown key is skipped every time it appears.
  std::bitset<N> seen;
  bool first = true;
  size_t close = 0;
  for (;;) {
    // `close` is updated before each `more`, so after the loop it holds the offset of the closing
    // brace, which is where a missing-field error points.
    close = c.pos();
    if (!c.more('}', first)) break;
    size_t key_at = c.pos();
    std::string k = c.key();
    size_t f = 0;
    while (f < N && k != fields[f].name) ++f;
    if (f == N) {
      c.skip_value();
      continue;
    }
    if (seen[f]) return c.fail(key_at, "duplicate field `" + k + "`");
    seen[f] = true;
    if (!fields[f].read(c, out)) return false;
  }
  for (size_t f = 0; f < N; ++f)
    if (fields[f].required && !seen[f]) return c.fail(close, std::string("missing field `") + fields[f].name + "`");
  return true;
}

// The array's positions are key, label, kind.
bool read_index_cap(Cursor& c, IndexCap& cap) {
  return read_tuple(c, 3, "a tuple of size 3", [&](Cursor& cc, size_t k) {
    return read_text(cc, k == 0 ? cap.key : k == 1 ? cap.label : cap.kind);
  });
}

const std::array<Field<IndexTopic>, 2> kTopicFields = {{
    {"name", true, [](Cursor& c, IndexTopic& t) { return read_text(c, t.name); }},
    {"caps", true, [](Cursor& c, IndexTopic& t) { return read_sequence(c, t.caps, read_index_cap); }},
}};

bool read_index_topic(Cursor& c, IndexTopic& t) { return read_record(c, t, kTopicFields, "IndexTopic"); }

const std::array<Field<IndexModel>, 6> kModelFields = {{
    {"id", true, [](Cursor& c, IndexModel& m) { return read_text(c, m.id); }},
    {"display", true, [](Cursor& c, IndexModel& m) { return read_text(c, m.display); }},
    {"field", true, [](Cursor& c, IndexModel& m) { return read_text(c, m.field); }},
    {"summary", true, [](Cursor& c, IndexModel& m) { return read_text(c, m.summary); }},
    {"version", true, [](Cursor& c, IndexModel& m) { return read_text(c, m.version); }},
    {"topics", true, [](Cursor& c, IndexModel& m) { return read_sequence(c, m.topics, read_index_topic); }},
}};

bool read_index_model(Cursor& c, IndexModel& m) { return read_record(c, m, kModelFields, "IndexModel"); }

const std::array<Field<Output>, 3> kOutputFields = {{
    {"symbol", false, [](Cursor& c, Output& o) { return read_text(c, o.symbol); }},
    {"meaning", false, [](Cursor& c, Output& o) { return read_text(c, o.meaning); }},
    {"unit", false, [](Cursor& c, Output& o) { return read_text(c, o.unit); }},
}};

// The pair is text and place; the place must fit a u8.
bool read_eq_run(Cursor& c, EqRun& run) {
  return read_tuple(c, 2, "a tuple of size 2", [&](Cursor& cc, size_t k) {
    return k == 0 ? read_text(cc, run.text) : read_u8(cc, run.place);
  });
}

bool read_example_value(Cursor& c, ExampleValue& v) {
  return read_tuple(c, 2, "a tuple of size 2", [&](Cursor& cc, size_t k) {
    return read_text(cc, k == 0 ? v.value : v.unit);
  });
}

// Only `name` is required, so an object holding just a name reads, with every other field left at
// its default.
const std::array<Field<CapData>, 11> kCapFields = {{
    {"name", true, [](Cursor& c, CapData& d) { return read_text(c, d.name); }},
    {"kind", false, [](Cursor& c, CapData& d) { return read_text(c, d.kind); }},
    {"purpose", false, [](Cursor& c, CapData& d) { return read_text(c, d.purpose); }},
    {"eq", false, [](Cursor& c, CapData& d) { return read_sequence(c, d.eq, read_eq_run); }},
    {"math", false, [](Cursor& c, CapData& d) { return read_optional_json(c, d.math); }},
    {"conditions", false, [](Cursor& c, CapData& d) { return read_sequence(c, d.conditions, read_text); }},
    {"cond_math", false, [](Cursor& c, CapData& d) { return read_sequence(c, d.cond_math, read_optional_json); }},
    {"outputs", false,
     [](Cursor& c, CapData& d) {
       return read_sequence(c, d.outputs,
                            [](Cursor& cc, Output& o) { return read_record(cc, o, kOutputFields, "Output"); });
     }},
    {"question", false, [](Cursor& c, CapData& d) { return read_text(c, d.question); }},
    {"target", false, [](Cursor& c, CapData& d) { return read_optional_text(c, d.target); }},
    {"example", false, [](Cursor& c, CapData& d) { return read_map(c, d.example, read_example_value); }},
}};

const std::array<Field<Explain>, 2> kExplainFields = {{
    {"standard", false, [](Cursor& c, Explain& e) { return read_optional_text(c, e.standard); }},
    {"short", false, [](Cursor& c, Explain& e) { return read_optional_text(c, e.short_); }},
}};

// `id`, `display` and `caps` are required; `dist`, `version` and `explain` may be absent.
const std::array<Field<ModelData>, 6> kModelDataFields = {{
    {"id", true, [](Cursor& c, ModelData& m) { return read_text(c, m.id); }},
    {"dist", false, [](Cursor& c, ModelData& m) { return read_text(c, m.dist); }},
    {"display", true, [](Cursor& c, ModelData& m) { return read_text(c, m.display); }},
    {"version", false, [](Cursor& c, ModelData& m) { return read_text(c, m.version); }},
    {"caps", true,
     [](Cursor& c, ModelData& m) {
       return read_map(c, m.caps, [](Cursor& cc, CapData& d) { return read_record(cc, d, kCapFields, "CapData"); });
     }},
    {"explain", false,
     [](Cursor& c, ModelData& m) {
       return read_map(c, m.explain,
                       [](Cursor& cc, Explain& e) { return read_record(cc, e, kExplainFields, "Explain"); });
     }},
}};

// Parses the whole text first, so that syntax errors and the nesting limit are reported by the
// JSON reader, then reads the records from the text itself (the tree keeps no repeated keys).
template <class T, class ReadTop>
DataResult<T> read_document(std::string_view text, ReadTop read_top) {
  // This check must come first: the `Cursor` skips commas, colons and string ends without checking
  // them, which holds only for text the JSON reader has accepted.
  auto parsed = qz::json_parse(text);
  if (auto* e = std::get_if<qz::JsonError>(&parsed)) return *e;
  Cursor c(text);
  T out{};
  // On failure the partly filled record is discarded and the position of the first failure is
  // returned.
  if (!read_top(c, out)) return c.error();
  return out;
}

// The message is flushed before `abort`, which does not flush stdio buffers itself.
[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

DataResult<std::vector<IndexModel>> read_index(std::string_view text) {
  return read_document<std::vector<IndexModel>>(
      text, [](Cursor& c, std::vector<IndexModel>& out) { return read_sequence(c, out, read_index_model); });
}

DataResult<ModelData> read_model_data(std::string_view text) {
  return read_document<ModelData>(
      text, [](Cursor& c, ModelData& out) { return read_record(c, out, kModelDataFields, "ModelData"); });
}

// Entries keep the order of the text. Each entry is tested on its own, so an id that appears twice
// is kept twice.
std::vector<IndexModel> load_index(std::string_view text) {
  auto read = read_index(text);
  if (auto* e = std::get_if<DataError>(&read)) fatal("the bundled index is valid: " + e->message);
  std::vector<IndexModel> kept;
  for (IndexModel& m : std::get<std::vector<IndexModel>>(read)) {
    for (const BuiltinModel& b : BUILTIN_MODELS) {
      if (m.id == b.id) {
        kept.push_back(std::move(m));
        break;
      }
    }
  }
  return kept;
}

// The read error is dropped, so a text that does not read looks the same as a model with no
// capabilities.
ModelData load_model(std::string_view text) {
  auto read = read_model_data(text);
  if (auto* m = std::get_if<ModelData>(&read)) return std::move(*m);
  return {};
}

// Both statics are allocated once and never freed, so that detached threads may still read
// them while the process exits.
const std::vector<IndexModel>& MODEL_INDEX() {
  // A function-local static is initialised once, even with several threads on the first call.
  static const std::vector<IndexModel>* index = new std::vector<IndexModel>(load_index(catalogue_text()));
  return *index;
}

// There is one cell per built-in model, and `call_once` loads each cell on its first request even
// under concurrent callers. Different positions load independently. The reference returned stays
// valid for the rest of the process.
const ModelData& model_data(size_t i) {
  struct Cell {
    std::once_flag once;
    ModelData data;
  };
  static std::array<Cell, BUILTIN_MODELS.size()>* cells = new std::array<Cell, BUILTIN_MODELS.size()>();
  // The position is checked before the array is indexed.
  if (i >= BUILTIN_MODELS.size()) fatal("model_data: no built-in model at position " + std::to_string(i));
  Cell& cell = (*cells)[i];
  std::call_once(cell.once, [&] { cell.data = load_model(BUILTIN_MODELS[i].display_json()); });
  return cell.data;
}

// The title is taken from the index entry of the first built-in model, found by id.
std::string window_title() {
  for (const IndexModel& m : MODEL_INDEX())
    if (m.id == BUILTIN_MODELS[0].id) return "VELQOR " + m.display;
  return "VELQOR";
}

}  // namespace velqor
