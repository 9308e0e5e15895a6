/*
 * Implements a JSON value and a parser for it. Number values keep their decimal text; a number
 * held as a double writes that text lazily, once, behind an atomic state, and concurrent readers
 * wait for the single writer. Copies take the text only when it is already written, else they
 * write their own from the copied double. The parser walks the text with an explicit stack of open
 * containers, keeps member order, lets a later duplicate key replace an earlier value, and reports
 * the first error with a line and a character column.
 */
#include "qz/solve/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <thread>
#include <unordered_map>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

Json Json::boolean(bool b) {
  Json j;
  j.type_ = Type::Bool;
  j.b_ = b;
  return j;
}

// The text is stored as given and not checked; the parser passes only number text it has already
// validated.
Json Json::number_text(std::string text) {
  Json j;
  j.type_ = Type::Number;
  j.s_ = std::move(text);
  return j;
}

// text_state_ goes pending, writing, written; only the thread that wins the compare-exchange
// writes s_, and the release store pairs with readers' acquire loads so they see the finished
// text.
void Json::write_text() const {
  uint8_t expected = kPending;
  if (text_state_.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) {
    // For 3.0 this gives "3.0" and for -42.0 "-42.0"; 1e20 is at or above 2^53 and NaN fails the
    // trunc comparison, so both take json_float_text, as does zero so that -0 keeps its sign.
    if (x_ == std::trunc(x_) && std::fabs(x_) < 0x1p53 && x_ != 0) {
      // Below 2^53 every whole number is a double, so its digits are the shortest that
      // read back as x, and they are fewer than 17: the text is the digits and ".0". Zero
      // keeps its sign through the general road.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(x_));
      s_.assign(buf, r.ptr).append(".0");
    } else {
      s_ = json_float_text(x_);
    }
    text_state_.store(kWritten, std::memory_order_release);
    return;
  }
  // Another thread is writing it.
  while (text_state_.load(std::memory_order_acquire) != kWritten) std::this_thread::yield();
}

// A pending text stays pending in the copy, which has the double to write it from.
void Json::copy_text_from(const Json& o) {
  // Only a finished text is copied; a pending or half-written one is left to be written later from
  // this object's own x_.
  if (o.text_state_.load(std::memory_order_acquire) == kWritten) {
    s_ = o.s_;
    text_state_.store(kWritten, std::memory_order_relaxed);
  } else {
    s_.clear();
    text_state_.store(kPending, std::memory_order_relaxed);
  }
}

Json::Json(const Json& o) : type_(o.type_), b_(o.b_), has_x_(o.has_x_), x_(o.x_), arr_(o.arr_), obj_(o.obj_) {
  copy_text_from(o);
}

Json& Json::operator=(const Json& o) {
  if (this == &o) return *this;
  type_ = o.type_;
  b_ = o.b_;
  has_x_ = o.has_x_;
  x_ = o.x_;
  arr_ = o.arr_;
  obj_ = o.obj_;
  copy_text_from(o);
  return *this;
}

// Integers are held only as their decimal text, which as_int64 and is_integer_text read back.
Json Json::number(int64_t i) { return number_text(std::to_string(i)); }

// Strings share the s_ field with number text and are only retagged afterwards.
Json Json::string(std::string s) {
  Json j = number_text(std::move(s));
  j.type_ = Type::String;
  return j;
}

Json Json::array(Array items) {
  Json j;
  j.type_ = Type::Array;
  j.arr_ = std::move(items);
  return j;
}

Json Json::object(Object members) {
  Json j;
  j.type_ = Type::Object;
  j.obj_ = std::move(members);
  return j;
}

// A non-number gives NaN; a number without a double converts its text on each call, and text that
// does not parse also gives NaN.
double Json::as_double() const {
  if (type_ != Type::Number) return std::numeric_limits<double>::quiet_NaN();
  if (has_x_) return x_;
  return parse_float_text(s_).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool Json::is_integer_text() const {
  // Integer text means no '.', 'e' or 'E': "-12" qualifies, while "1e2" and "2.0" do not.
  return type_ == Type::Number && text().find_first_of(".eE") == std::string::npos;
}

std::optional<int64_t> Json::as_int64() const {
  if (!is_integer_text()) return std::nullopt;
  int64_t v = 0;
  const std::string& t = text();
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be consumed and fit in int64; "9223372036854775808" is out of range and
  // gives nothing.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

const Json* Json::find(std::string_view key) const {
  // A linear scan returning the first member of that name.
  for (const auto& m : obj_)
    if (m.first == key) return &m.second;
  return nullptr;
}

Json* Json::find(std::string_view key) {
  return const_cast<Json*>(static_cast<const Json*>(this)->find(key));
}

// An existing key has its value replaced in place, keeping member order; a new key is appended at
// the end.
Json& Json::set(std::string key, Json value) {
  if (Json* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  obj_.emplace_back(std::move(key), std::move(value));
  return obj_.back().second;
}

// Numbers compare by their text, so 1 and 1.0 are unequal; objects compare members in order, so
// the same members in another order are unequal.
bool Json::operator==(const Json& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return b_ == o.b_;
    case Type::Number:
    case Type::String: return text() == o.text();
    case Type::Array: return arr_ == o.arr_;
    case Type::Object: return obj_ == o.obj_;
  }
  return false;
}

void json_escape_to(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  size_t run = 0;  // start of the pending run of bytes that need no escape
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  // Flushes the last run of plain bytes after the final escape.
  out.append(s, run, s.size() - run);
  out += '"';
}

void Json::dump_to(std::string& out) const {
  switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += b_ ? "true" : "false"; break;
    // text() of a number held as a double may write its text here first.
    case Type::Number: out += text(); break;
    case Type::String: json_escape_to(out, s_); break;
    case Type::Array:
      out += '[';
      for (size_t i = 0; i < arr_.size(); ++i) {
        if (i) out += ',';
        arr_[i].dump_to(out);
      }
      out += ']';
      break;
    case Type::Object:
      out += '{';
      for (size_t i = 0; i < obj_.size(); ++i) {
        if (i) out += ',';
        json_escape_to(out, obj_[i].first);
        out += ':';
        obj_[i].second.dump_to(out);
      }
      out += '}';
      break;
  }
}

std::string Json::dump() const {
  std::string out;
  dump_to(out);
  return out;
}

namespace {

// At most this many containers may be open at once; the opening bracket that would be the 128th
// fails with RecursionLimit.
constexpr size_t kMaxDepth = 127;
// Objects up to this size look up duplicate keys by a plain scan.
constexpr size_t kIndexedObject = 16;

enum class Code {
  EofValue,
  EofList,
  EofObject,
  EofString,
  ExpectedValue,
  ExpectedIdent,
  ExpectedColon,
  ListCommaOrEnd,
  ObjectCommaOrEnd,
  KeyMustBeString,
  InvalidEscape,
  InvalidNumber,
  InvalidCodePoint,
  LoneLeadingSurrogate,
  UnexpectedEndOfHexEscape,
  ControlCharacter,
  TrailingComma,
  TrailingCharacters,
  RecursionLimit,
};

// The message text for each code; fail adds the line and column to it.
const char* code_text(Code c) {
  switch (c) {
    case Code::EofValue: return "EOF while parsing a value";
    case Code::EofList: return "EOF while parsing a list";
    case Code::EofObject: return "EOF while parsing an object";
    case Code::EofString: return "EOF while parsing a string";
    case Code::ExpectedValue: return "expected value";
    case Code::ExpectedIdent: return "expected ident";
    case Code::ExpectedColon: return "expected `:`";
    case Code::ListCommaOrEnd: return "expected `,` or `]`";
    case Code::ObjectCommaOrEnd: return "expected `,` or `}`";
    case Code::KeyMustBeString: return "key must be a string";
    case Code::InvalidEscape: return "invalid escape";
    case Code::InvalidNumber: return "invalid number";
    case Code::InvalidCodePoint: return "invalid unicode code point";
    case Code::LoneLeadingSurrogate: return "lone leading surrogate in hex escape";
    case Code::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Code::ControlCharacter: return "control character (\\u0000-\\u001F) found while parsing a string";
    case Code::TrailingComma: return "trailing comma";
    case Code::TrailingCharacters: return "trailing characters";
    case Code::RecursionLimit: return "recursion limit exceeded";
  }
  // Reached only for a value outside the enumeration.
  return "invalid JSON";
}

// Returns -1 for a character that is not a hex digit, which read_hex4 reports as InvalidEscape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a document without recursion: open arrays and objects wait on an explicit stack.
class Reader {
 public:
  explicit Reader(std::string_view text) : t_(text) {}

  // Gives the whole document, or the first error that parse recorded in error_.
  std::variant<Json, JsonError> run() {
    Json out;
    if (parse(out)) return out;
    return error_;
  }

 private:
  // One open array or object, with the key of the member whose value comes next; index stays empty
  // until the object has kIndexedObject members.
  struct Frame {
    Json node;
    std::string key;  // name of the member whose value is being read
    std::unordered_map<std::string, size_t> index;  // member positions of a large object
  };

  std::string_view t_;
  size_t i_ = 0;
  std::vector<Frame> stack_;
  JsonError error_;

  bool eof() const { return i_ >= t_.size(); }
  // Callers check eof first; peek does not.
  char peek() const { return t_[i_]; }

  void skip_ws() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++i_;
    }
  }

  // An error found at the character starting at byte offset `at`.
  bool fail_at(Code code, size_t at) { return fail(code, at, true); }
  // An error found at the end of the text: reported at its last character.
  bool fail_eof(Code code) { return fail(code, t_.size(), false); }

  bool fail(Code code, size_t end, bool at_char) {
    size_t line = 1, line_start = 0;
    for (size_t k = 0; k < end; ++k)
      if (t_[k] == '\n') ++line, line_start = k + 1;
    error_.line = line;
    error_.column = utf8_count(t_.substr(line_start, end - line_start)) + (at_char ? 1 : 0);
    error_.message = std::string(code_text(code)) + " at line " + std::to_string(error_.line) + " column " +
                     std::to_string(error_.column);
    return false;
  }

  // Alternates two phases: read one value's start, then hand finished values upward through every
  // container they close. Containers wait on stack_, so nesting depth costs no native stack.
  bool parse(Json& out) {
    Json value;
    for (;;) {
      // Read the start of a value: a scalar completes at once, a container opens a frame.
      skip_ws();
      if (eof()) return fail_eof(Code::EofValue);
      bool complete = true;
      switch (peek()) {
        case '[':
        case '{': {
          // The depth limit is checked before the new frame is pushed.
          if (stack_.size() >= kMaxDepth) return fail_at(Code::RecursionLimit, i_);
          bool is_array = peek() == '[';
          ++i_;
          stack_.emplace_back();
          stack_.back().node = is_array ? Json::array() : Json::object();
          skip_ws();
          if (eof()) return fail_eof(is_array ? Code::EofList : Code::EofObject);
          // An empty container is complete at once and goes to the hand-off phase like a scalar.
          if (peek() == (is_array ? ']' : '}')) {
            ++i_;
            value = std::move(stack_.back().node);
            stack_.pop_back();
          } else {
            // An object reads its first key now, so the next pass reads that member's value.
            if (!is_array && !read_key()) return false;
            complete = false;
          }
          break;
        }
        case '"': {
          std::string s;
          if (!read_string(s)) return false;
          value = Json::string(std::move(s));
          break;
        }
        case 't':
          if (!read_literal("true")) return false;
          value = Json::boolean(true);
          break;
        case 'f':
          if (!read_literal("false")) return false;
          value = Json::boolean(false);
          break;
        case 'n':
          if (!read_literal("null")) return false;
          value = Json();
          break;
        default:
          // Only '-' or a digit can start a number; any other character, such as '+' or '.', is
          // not a value.
          if (peek() != '-' && !is_digit(peek())) return fail_at(Code::ExpectedValue, i_);
          if (!read_number(value)) return false;
      }
      if (!complete) continue;

      // Hand finished values to their containers, closing every container that ends here.
      for (;;) {
        // With no open container the top-level value is done, and only white space may follow it.
        if (stack_.empty()) {
          skip_ws();
          if (!eof()) return fail_at(Code::TrailingCharacters, i_);
          out = std::move(value);
          return true;
        }
        Frame& f = stack_.back();
        bool is_array = f.node.is_array();
        // Array elements are appended; object members go through add_member with the key read
        // before the value.
        if (is_array) f.node.push(std::move(value));
        else add_member(f, std::move(value));
        skip_ws();
        if (eof()) return fail_eof(is_array ? Code::EofList : Code::EofObject);
        char c = peek();
        if (c == ',') {
          ++i_;
          skip_ws();
          // A closing bracket right after a comma is a trailing comma; end of text here is
          // reported on the next pass as EofValue, or by read_key as EofObject.
          if (!eof() && peek() == (is_array ? ']' : '}')) return fail_at(Code::TrailingComma, i_);
          if (!is_array && !read_key()) return false;
          break;  // read the next element
        }
        if (c != (is_array ? ']' : '}')) return fail_at(is_array ? Code::ListCommaOrEnd : Code::ObjectCommaOrEnd, i_);
        ++i_;
        // A closed container becomes the finished value handed to its own parent on the next turn
        // of this loop.
        value = std::move(f.node);
        stack_.pop_back();
      }
    }
  }

  // A later member of the same name replaces the earlier one's value in its place.
  static void add_member(Frame& f, Json&& v) {
    // Below kIndexedObject members duplicates are found by scanning; from then on the frame's hash
    // index is used, built once from the members already there.
    auto& members = f.node.members();
    if (members.size() < kIndexedObject) {
      for (auto& m : members) {
        if (m.first == f.key) {
          m.second = std::move(v);
          return;
        }
      }
      members.emplace_back(std::move(f.key), std::move(v));
      return;
    }
    if (f.index.empty())
      for (size_t k = 0; k < members.size(); ++k) f.index.emplace(members[k].first, k);
    // Each new member enters the index as it is appended, so the index stays in step with members.
    auto [it, added] = f.index.emplace(f.key, members.size());
    if (added) members.emplace_back(std::move(f.key), std::move(v));
    else members[it->second].second = std::move(v);
  }

  // A member name and its colon; white space before the name is skipped here.
  bool read_key() {
    // The frame's key is overwritten for each member, after add_member has moved the previous one
    // out.
    Frame& f = stack_.back();
    skip_ws();
    if (eof()) return fail_eof(Code::EofObject);
    if (peek() != '"') return fail_at(Code::KeyMustBeString, i_);
    // Cleared because the previous key was moved from and may hold anything.
    f.key.clear();
    if (!read_string(f.key)) return false;
    skip_ws();
    if (eof()) return fail_eof(Code::EofObject);
    if (peek() != ':') return fail_at(Code::ExpectedColon, i_);
    ++i_;
    return true;
  }

  // "tru" at the end of the text fails with EofValue, and "trux" fails with ExpectedIdent at the
  // x.
  bool read_literal(std::string_view word) {
    for (char w : word) {
      if (eof()) return fail_eof(Code::EofValue);
      if (peek() != w) return fail_at(Code::ExpectedIdent, i_);
      ++i_;
    }
    return true;
  }

  // Requires at least one digit and consumes the whole run of digits.
  bool read_digits_after(size_t& digits) {
    if (eof()) return fail_eof(Code::EofValue);
    if (!is_digit(peek())) return fail_at(Code::InvalidNumber, i_);
    digits = 0;
    while (!eof() && is_digit(peek())) ++i_, ++digits;
    return true;
  }

  // Accepts an optional minus, a lone 0 or digits not starting with 0, an optional fraction and an
  // optional signed exponent; "01", "1." and "-" all fail. The text is kept verbatim, so no
  // precision is lost here.
  bool read_number(Json& value) {
    size_t start = i_;
    size_t digits = 0;
    if (peek() == '-') ++i_;
    if (eof()) return fail_eof(Code::EofValue);
    if (peek() == '0') {
      ++i_;
      // A leading zero followed by another digit is rejected at that digit.
      if (!eof() && is_digit(peek())) return fail_at(Code::InvalidNumber, i_);
    } else if (!read_digits_after(digits)) {
      return false;
    }
    if (!eof() && peek() == '.') {
      ++i_;
      if (!read_digits_after(digits)) return false;
    }
    if (!eof() && (peek() == 'e' || peek() == 'E')) {
      ++i_;
      if (!eof() && (peek() == '+' || peek() == '-')) ++i_;
      if (!read_digits_after(digits)) return false;
    }
    value = Json::number_text(std::string(t_.substr(start, i_ - start)));
    return true;
  }

  // Four hex digits of a \u escape; i_ stands on the first.
  bool read_hex4(unsigned& u) {
    u = 0;
    for (int k = 0; k < 4; ++k) {
      if (eof()) return fail_eof(Code::EofString);
      int h = hex_value(peek());
      if (h < 0) return fail_at(Code::InvalidEscape, i_);
      u = u * 16 + static_cast<unsigned>(h);
      ++i_;
    }
    return true;
  }

  // The escape after a backslash; i_ stands on the character after the backslash.
  bool read_escape(std::string& out) {
    if (eof()) return fail_eof(Code::EofString);
    char e = peek();
    ++i_;
    switch (e) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      // The error points at the escape letter, one byte back.
      default: return fail_at(Code::InvalidEscape, i_ - 1);
    }
    unsigned u;
    if (!read_hex4(u)) return false;
    // A trailing surrogate on its own is rejected, reported at the last hex digit.
    if (u >= 0xDC00 && u <= 0xDFFF) return fail_at(Code::InvalidCodePoint, i_ - 1);
    if (u >= 0xD800 && u <= 0xDBFF) {
      for (char w : {'\\', 'u'}) {
        if (eof()) return fail_eof(Code::EofString);
        if (peek() != w) return fail_at(Code::UnexpectedEndOfHexEscape, i_);
        ++i_;
      }
      unsigned low;
      if (!read_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail_at(Code::LoneLeadingSurrogate, i_ - 1);
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8_append(out, static_cast<char32_t>(u));
    return true;
  }

  // A string literal; i_ stands on the opening quote.
  bool read_string(std::string& out) {
    // Steps past the opening quote; the inner loop then copies runs of plain ASCII in one append.
    ++i_;
    for (;;) {
      size_t run = i_;
      while (i_ < t_.size()) {
        unsigned char c = static_cast<unsigned char>(t_[i_]);
        // Stops at control bytes, quote, backslash and any non-ASCII byte, each handled below.
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++i_;
      }
      out.append(t_, run, i_ - run);
      if (eof()) return fail_eof(Code::EofString);
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c == '\\') {
        ++i_;
        if (!read_escape(out)) return false;
      } else if (c < 0x20) {
        return fail_at(Code::ControlCharacter, i_);
      } else {
        // A non-ASCII byte must begin a complete UTF-8 sequence, which is copied whole; length 0
        // means it does not.
        size_t len = utf8_sequence_length(t_, i_);
        if (len == 0) return fail_at(Code::InvalidCodePoint, i_);
        out.append(t_, i_, len);
        i_ += len;
      }
    }
  }
};

}  // namespace

// Each call uses its own Reader, so separate calls share no parser state.
std::variant<Json, JsonError> json_parse(std::string_view text) { return Reader(text).run(); }

}  // namespace qz
