// Method calls on runtime values: receiver.name(arguments), positional only.
#pragma once

#include <span>
#include <string_view>

#include "qz/runtime/value.hpp"

namespace qz {

// receiver.name(*args) for every kind of receiver. Methods of lists, dicts and
// sets may change their receiver (seen by every holder of it); nothing else does.
PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

// The methods of a str receiver other than "translate"; text is its UTF-8 text.
PyResult str_method(std::string_view text, std::string_view name, std::span<const PyValue> args);
// str.translate(table) with a dict table of code points.
PyResult str_translate(std::string_view text, const PyValue& table);

// Unicode case mappings (full mappings; lower-casing maps a word-final capital
// sigma to the final small sigma).
std::string str_upper(std::string_view text);
std::string str_lower(std::string_view text);

// Expr and Poly receivers, owned by the symbolic algebra: each answers every
// name for its kind.
PyResult sym_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);
PyResult poly_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args);

}  // namespace qz
