// JSON values: objects keep insertion order, numbers keep their exact decimal text.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qz {

// A double made into a Json number where the Json is made, with no Json in between to move
// (what Json::number(x) gives).
struct JsonNumber {
  double x;
};

class Json {
 public:
  enum class Type : uint8_t { Null, Bool, Number, String, Array, Object };
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() = default;  // null
  // A number made from a double writes its text when first read, on whichever thread
  // reads it: most answers' numbers are compared and checked, and many never shown.
  Json(const Json& o);
  // Moves are in line: every answer moves its numbers a few times.
  Json(Json&& o) noexcept
      : type_(o.type_), b_(o.b_), has_x_(o.has_x_), x_(o.x_), arr_(std::move(o.arr_)), obj_(std::move(o.obj_)) {
    // A moved-from value is no longer read by another thread.
    text_state_.store(o.text_state_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    s_ = std::move(o.s_);
  }
  Json& operator=(const Json& o);
  Json& operator=(Json&& o) noexcept {
    if (this == &o) return *this;
    type_ = o.type_;
    b_ = o.b_;
    has_x_ = o.has_x_;
    x_ = o.x_;
    arr_ = std::move(o.arr_);
    obj_ = std::move(o.obj_);
    text_state_.store(o.text_state_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    s_ = std::move(o.s_);
    return *this;
  }
  ~Json() = default;
  static Json null() { return Json(); }
  static Json boolean(bool b);
  static Json number_text(std::string text);  // text must be a valid JSON number
  // Finite: shortest text (json_float_text), written when first read; else null.
  static Json number(double x) { return Json(JsonNumber{x}); }
  Json(JsonNumber n) noexcept {  // not explicit: a list of answers makes its numbers in place
    if (!std::isfinite(n.x)) return;
    // The shortest text reads back as x exactly, so as_double need not parse it.
    type_ = Type::Number;
    has_x_ = true;
    x_ = n.x;
    text_state_.store(kPending, std::memory_order_relaxed);
  }
  static Json number(int64_t i);
  static Json string(std::string s);
  static Json array(Array items = {});
  static Json object(Object members = {});

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_bool() const { return type_ == Type::Bool; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_string() const { return type_ == Type::String; }
  bool is_array() const { return type_ == Type::Array; }
  bool is_object() const { return type_ == Type::Object; }

  bool as_bool() const { return b_; }
  // Number text or string contents.
  const std::string& text() const {
    if (text_state_.load(std::memory_order_acquire) != kWritten) write_text();
    return s_;
  }
  double as_double() const;                       // number read with strtod (C locale)
  std::optional<int64_t> as_int64() const;        // integer number text that fits 64 bits
  bool is_integer_text() const;                   // number text without '.', 'e' or 'E'
  Array& items() { return arr_; }
  const Array& items() const { return arr_; }
  Object& members() { return obj_; }
  const Object& members() const { return obj_; }

  const Json* find(std::string_view key) const;  // first member with that name
  Json* find(std::string_view key);
  // Replaces the value of an existing member in its place, else appends.
  Json& set(std::string key, Json value);
  void push(Json value) { arr_.push_back(std::move(value)); }

  std::string dump() const;  // compact
  void dump_to(std::string& out) const;

  bool operator==(const Json& o) const;

 private:
  // Whether s_ holds the number text of x_ yet; the first reader writes it, once.
  static constexpr uint8_t kPending = 0, kWriting = 1, kWritten = 2;
  void write_text() const;
  void copy_text_from(const Json& o);

  Type type_ = Type::Null;
  bool b_ = false;
  bool has_x_ = false;  // x_ is the value of the number text s_ (a number made from a double)
  double x_ = 0.0;
  mutable std::atomic<uint8_t> text_state_{kWritten};
  mutable std::string s_;
  Array arr_;
  Object obj_;
};

struct JsonError {
  std::string message;  // "... at line L column C"
  size_t line = 0;
  size_t column = 0;
};

// Parses a whole document (white space allowed around the value); at most 127 levels of nesting.
std::variant<Json, JsonError> json_parse(std::string_view text);
// Writes s as a JSON string literal (quotes included).
void json_escape_to(std::string& out, std::string_view s);

}  // namespace qz
