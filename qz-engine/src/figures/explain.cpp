/*
 * Fills explanation templates by replacing placeholders of the form {in:name}, {out:name},
 * {val:name} or {unit:name} with readable text taken from the "inputs" and "outputs" objects of a
 * values document. fill_explanation scans the text for each brace and asks
 * parse_explain_placeholder whether a well-formed placeholder follows it. It then looks up the
 * entry and turns its "value" into words with explain_value_text, adding the entry's unit after
 * it. explain_value_text recurses through arrays and objects, so one leaf without words leaves the
 * whole value without words. If any placeholder cannot be filled, there is no result at all, not a
 * partly filled text.
 */
#include "qz/figures/explain.hpp"

#include <cmath>

#include "qz/runtime/float_text.hpp"

namespace qz {

namespace {

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// An empty name, or one that starts with a digit, is refused, so "{in:2x}" is not read as a
// placeholder.
bool is_identifier(std::string_view s) {
  if (s.empty() || !(ascii_letter(s[0]) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(ascii_letter(c) || ascii_digit(c) || c == '_')) return false;
  }
  return true;
}

// Six significant digits is the precision for every non-integer number and for both parts of a
// complex number.
std::string sig6(double x) { return format_sig(x, 6); }

// Integer text is kept exactly as written, so large integers lose no digits to a double
// conversion, and "-0" is shown as "0". Other numbers go through a double and format_sig with six
// digits.
std::optional<std::string> number_words(const Json& n) {
  const std::string& t = n.text();
  if (n.is_integer_text()) return t == "-0" ? std::string("0") : t;
  return sig6(n.as_double());
}

// A complex number is exactly the two members "re" and "im", in either order.
bool is_complex_object(const Json& v) {
  const auto& m = v.members();
  if (m.size() != 2) return false;
  return (m[0].first == "re" && m[1].first == "im") || (m[0].first == "im" && m[1].first == "re");
}

// Called only after is_complex_object, so both members exist and the pointers are found. A part
// that is not a number gives no words. The imaginary magnitude follows an explicit sign, so re 1,
// im -2.5 reads as sig6(1) + " - " + sig6(2.5) + "i".
std::optional<std::string> complex_words(const Json& v) {
  const Json* re = v.find("re");
  const Json* im = v.find("im");
  if (!re->is_number() || !im->is_number()) return std::nullopt;
  double r = re->as_double();
  double i = im->as_double();
  // NaN carries no sign worth showing: only a negative (or negative zero) imaginary part gets "-".
  const char* sign = (!std::isnan(i) && std::signbit(i)) ? "-" : "+";
  return sig6(r) + " " + sign + " " + sig6(std::fabs(i)) + "i";
}

// The entry's unit as shown after a value: "1" means dimensionless and shows nothing.
std::string entry_unit(const Json& entry) {
  const Json* u = entry.find("unit");
  std::string text;
  if (u == nullptr || u->is_null()) {
    text = "";
  } else if (u->is_string()) {
    text = u->text();
  } else {
    // A unit that is neither null nor a string, such as a number or a structure, is shown as its
    // JSON text rather than dropped.
    text = u->dump();
  }
  return text == "1" ? std::string() : text;
}

// Returns a shared empty object when the values are not an object, or when the member is missing
// or is not an object. Callers can therefore call find on the result without checking it first.
const Json& member_object(const Json& values, std::string_view name) {
  static const Json empty = Json::object();
  if (!values.is_object()) return empty;
  const Json* m = values.find(name);
  return (m != nullptr && m->is_object()) ? *m : empty;
}

}  // namespace

// rest starts just after a '{'. The kind runs up to the first colon and must be one of four words,
// and the name runs to the next '}' and must be an identifier. length counts the characters
// consumed after the brace: for "out:x}" it is 3 + 1 + 1 + 1 = 6.
std::optional<ExplainPlaceholder> parse_explain_placeholder(std::string_view rest) {
  size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view kind = rest.substr(0, colon);
  if (kind != "in" && kind != "out" && kind != "val" && kind != "unit") return std::nullopt;
  size_t close = rest.find('}', colon + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view name = rest.substr(colon + 1, close - colon - 1);
  if (!is_identifier(name)) return std::nullopt;
  return ExplainPlaceholder{std::string(kind), std::string(name), kind.size() + 1 + name.size() + 1};
}

std::optional<std::string> fill_explanation(std::string_view text, const Json& values) {
  const Json& inputs = member_object(values, "inputs");
  const Json& outputs = member_object(values, "outputs");
  std::string out;
  // Filling continues after a failure so that the scan stays in step, but at the end the result is
  // thrown away.
  bool complete = true;
  size_t pos = 0;
  while (true) {
    size_t brace = text.find('{', pos);
    if (brace == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, brace - pos));
    auto ph = parse_explain_placeholder(text.substr(brace + 1));
    if (!ph) {
      // A stray brace is literal; what follows it is scanned again.
      out += '{';
      pos = brace + 1;
      continue;
    }
    // Skips the brace plus the placeholder's length, landing just after its closing '}'.
    pos = brace + 1 + ph->length;
    const Json* entry = nullptr;
    if (ph->kind == "in") {
      entry = inputs.find(ph->name);
    } else if (ph->kind == "out") {
      entry = outputs.find(ph->name);
    } else {
      entry = outputs.find(ph->name);
      if (entry == nullptr) entry = inputs.find(ph->name);
    }
    // A missing name still moves the scan past the placeholder, but it marks the text as
    // incomplete.
    if (entry == nullptr || !entry->is_object()) {
      complete = false;
      continue;
    }
    std::string unit = entry_unit(*entry);
    if (ph->kind == "unit") {
      // A unit placeholder fails when the unit is empty, and that includes the dimensionless "1".
      if (unit.empty()) complete = false;
      out += unit;
      continue;
    }
    const Json* value = entry->find("value");
    // An entry without a "value" member counts as having no words, the same as a null value.
    std::optional<std::string> words = value ? explain_value_text(*value) : std::nullopt;
    if (!words) {
      complete = false;
      continue;
    }
    out += *words;
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  if (!complete) return std::nullopt;
  return out;
}

// Null has no words, booleans read "yes" or "no", and strings are used as they are, without
// quotes. Arrays become "[a, b]" and objects become "{k: v}" with unquoted keys, and any part
// without words leaves the whole value without words. An object made of exactly re and im is
// written as a complex number instead.
std::optional<std::string> explain_value_text(const Json& value) {
  switch (value.type()) {
    case Json::Type::Null:
      return std::nullopt;
    case Json::Type::Bool:
      return std::string(value.as_bool() ? "yes" : "no");
    case Json::Type::Number:
      return number_words(value);
    case Json::Type::String:
      return value.text();
    case Json::Type::Array: {
      std::string out = "[";
      bool first = true;
      for (const Json& item : value.items()) {
        auto words = explain_value_text(item);
        if (!words) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += *words;
      }
      out += ']';
      return out;
    }
    case Json::Type::Object: {
      if (is_complex_object(value)) return complex_words(value);
      std::string out = "{";
      bool first = true;
      for (const auto& [key, member] : value.members()) {
        auto words = explain_value_text(member);
        if (!words) return std::nullopt;
        if (!first) out += ", ";
        first = false;
        out += key;
        out += ": ";
        out += *words;
      }
      out += '}';
      return out;
    }
  }
  // Reached only if type() returns a value outside the listed cases.
  return std::nullopt;
}

}  // namespace qz
