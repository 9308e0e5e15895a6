// A strict little checker of the XML that figure documents are made of: nested elements,
// quoted attributes, the five predefined entities and numeric references, no control
// characters and well-formed UTF-8. An empty result means the text is well-formed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qz/runtime/utf8.hpp"

namespace qz::figtest {

// Only ASCII letters, digits and "-_:." are allowed, with no special rule for the first character.
// A name may therefore start with a digit, and any non-ASCII name is rejected.
inline bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// Character data up to the next '<': entities must be known, no control characters.
inline std::string check_text(std::string_view t) {
  // The whole span is checked as UTF-8 before any single byte is examined.
  if (!utf8_valid(t)) return "ill-formed UTF-8";
  for (size_t i = 0; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return "control character";
    if (c == '>') return "bare >";  // allowed by XML, but our escaping never leaves one
    if (c == '&') {
      // The entity runs to the next ';', wherever that is. A reference counts as numeric whenever
      // it starts with '#' and has at least one more character; what follows the '#' is not
      // checked.
      size_t end = t.find(';', i);
      if (end == std::string_view::npos) return "unterminated entity";
      std::string_view ent = t.substr(i + 1, end - i - 1);
      if (ent != "amp" && ent != "lt" && ent != "gt" && ent != "quot" && ent != "apos" &&
          !(ent.size() > 1 && ent[0] == '#'))
        return "unknown entity &" + std::string(ent) + ";";
      // Resumes after the ';', so the characters of an entity name are not checked as text.
      i = end;
    }
  }
  return "";
}

// Alternates between one run of character data and one tag, keeping the names of open elements on
// a stack, and returns the first problem found as a message. A declaration such as "<?xml" fails
// as an element without a name, because '?' is not a name character.
inline std::string xml_problem(std::string_view doc) {
  std::vector<std::string> open;
  size_t i = 0;
  bool root_seen = false;
  while (i < doc.size()) {
    size_t lt = doc.find('<', i);
    std::string err = check_text(doc.substr(i, lt == std::string_view::npos ? doc.size() - i : lt - i));
    if (!err.empty()) return err;
    if (lt == std::string_view::npos) break;
    if (open.empty() && root_seen) return "content after the root element";
    // Nothing, not even a blank, may come before the root element.
    if (open.empty() && lt != i) return "text before the root element";
    i = lt + 1;
    bool closing = i < doc.size() && doc[i] == '/';
    if (closing) ++i;
    size_t start = i;
    while (i < doc.size() && name_char(doc[i])) ++i;
    std::string name(doc.substr(start, i - start));
    if (name.empty()) return "element without a name";
    if (closing) {
      // A closing tag must end right after its name, with no blank before the '>'.
      if (i >= doc.size() || doc[i] != '>') return "bad closing tag " + name;
      if (open.empty() || open.back() != name) return "mismatched </" + name + ">";
      open.pop_back();
      ++i;
      continue;
    }
    std::vector<std::string> attrs;
    // Only the space character separates attributes; a tab or newline there fails as a bad
    // attribute.
    for (;;) {
      while (i < doc.size() && doc[i] == ' ') ++i;
      if (i >= doc.size()) return "unterminated tag " + name;
      if (doc[i] == '>' || doc[i] == '/') break;
      size_t a = i;
      while (i < doc.size() && name_char(doc[i])) ++i;
      std::string attr(doc.substr(a, i - a));
      if (attr.empty() || i >= doc.size() || doc[i] != '=') return "bad attribute in " + name;
      for (const std::string& seen : attrs)
        if (seen == attr) return "repeated attribute " + attr;
      attrs.push_back(attr);
      ++i;
      if (i >= doc.size() || doc[i] != '"') return "unquoted attribute " + attr;
      size_t end = doc.find('"', i + 1);
      if (end == std::string_view::npos) return "unterminated attribute " + attr;
      std::string_view value = doc.substr(i + 1, end - i - 1);
      // '<' is checked here because check_text does not look for it; a '>' in a value is refused
      // by check_text.
      if (value.find('<') != std::string_view::npos) return "< in attribute " + attr;
      err = check_text(value);
      if (!err.empty()) return err + " in attribute " + attr;
      i = end + 1;
    }
    root_seen = true;
    // The index is in range here, because the attribute loop returns as soon as the text runs out.
    if (doc[i] == '/') {
      if (i + 1 >= doc.size() || doc[i + 1] != '>') return "bad empty tag " + name;
      i += 2;
    } else {
      open.push_back(name);
      ++i;
    }
  }
  // Reports only the innermost element that is still open.
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  if (!root_seen) return "no element";
  return "";
}

}  // namespace qz::figtest
