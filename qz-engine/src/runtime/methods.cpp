// Method dispatch: numbers, lists, tuples, dicts and sets here; strs, patterns,
// matches and symbolic values go to their own modules.
#include "qz/runtime/methods.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "qz/regex/re.hpp"

namespace qz {

namespace {

using Args = std::span<const PyValue>;

// Both helpers only build an error value and never throw; callers return the result straight away
// as the method's PyResult.
PyError no_method(std::string_view name) { return PyError::unsupported("method ." + std::string(name)); }
PyError missing(std::string_view name) { return PyError::type(std::string(name) + "() missing an argument"); }

PyValue int_value(size_t n) { return PyValue::integer(static_cast<int64_t>(n)); }

// Position of the first element equal to x.
std::optional<size_t> position_of(const ValueVec& items, const PyValue& x) {
  // Scans linearly with value_eq rather than with hashing, so the cost grows with the length. An
  // empty vector, or one with no match, yields nullopt.
  for (size_t i = 0; i < items.size(); ++i)
    if (value_eq(items[i], x)) return i;
  return std::nullopt;
}
// Each call runs a full linear scan through position_of. The list and set methods below therefore
// cost quadratic time when they check every incoming value against a growing vector.
bool contains(const ValueVec& items, const PyValue& x) { return position_of(items, x).has_value(); }

// ---- numbers ----

PyResult number_method(const PyValue& x, std::string_view name) {
  // Number methods take no arguments, and every numeric kind shares this one function. A name that
  // matches no branch, or whose branch finds no applicable kind, falls through to no_method.
  ValueKind k = x.kind();
  bool integer = x.is_integer();
  if (name == "conjugate") {
    // A bool's conjugate becomes a plain int (True gives 1). A complex flips the sign of its
    // imaginary part. Every other numeric kind is returned unchanged.
    if (k == ValueKind::Bool) return PyValue::integer(x.int_like());
    if (k == ValueKind::Complex) return PyValue::complex(x.re(), -x.im());
    return x;
  }
  if (name == "is_integer") {
    // is_integer holds for every integer kind. A Complex value passes none of these branches and
    // ends at no_method.
    if (integer) return PyValue::boolean(true);
    if (k == ValueKind::Float) {
      double f = x.as_float();
      // Infinities and NaN give false because of the isfinite test. For example, 3.0 gives true
      // and 2.5 gives false, since trunc(2.5) is 2.0.
      return PyValue::boolean(std::isfinite(f) && f == std::trunc(f));
    }
    // A Fraction is integral exactly when its denominator is 1, assuming the stored fraction is
    // kept in lowest terms.
    if (k == ValueKind::Fraction) return PyValue::boolean(x.frac().get_den() == 1);
  }
  // bit_length is offered only for integer kinds, so a float falls through to no_method.
  if (name == "bit_length" && integer) {
    std::optional<mpz_class> z = value_to_bigint(x);
    if (!z || *z == 0) return PyValue::integer(0);
    // mpz_sizeinbase counts the bits of the magnitude, so 255 gives 8 and -5 gives 3. Zero is
    // caught on the line above, because mpz_sizeinbase reports 1 for it.
    return PyValue::integer(static_cast<int64_t>(mpz_sizeinbase(z->get_mpz_t(), 2)));
  }
  return no_method(name);
}

// ---- lists and tuples ----

PyResult sequence_search(const PyValue& seq, std::string_view name, Args args) {
  // Implements index and count for lists and tuples. Any other sequence is first gathered into a
  // temporary vector through value_to_vec, and a failure in that conversion is returned unchanged.
  if (args.empty()) return missing(name);
  // A list or tuple is searched in place: comparing never changes it.
  const bool in_place = seq.is(ValueKind::List) || seq.is(ValueKind::Tuple);
  ValueVec collected;
  if (!in_place) {
    QZ_TRY(collected, value_to_vec(seq));
  }
  const ValueVec& items = in_place ? seq.items() : collected;
  // count compares every element and never stops early, so [1, 2, 1].count(1) gives 2.
  if (name == "count") {
    size_t n = 0;
    for (const PyValue& e : items) n += value_eq(e, args[0]) ? 1 : 0;
    return int_value(n);
  }
  // Any name other than count is treated as index here. The first match wins, so [5, 7,
  // 5].index(5) gives 0.
  if (auto at = position_of(items, args[0])) return int_value(*at);
  return PyError::value(value_repr(args[0]) + " is not in list");
}

PyResult list_method(const PyValue& list, std::string_view name, Args args) {
  // This reference is bound before any branch runs, so each mutating branch changes the receiver's
  // own storage. Deque-like names (appendleft, popleft) and set-like names (add, discard, update)
  // are also accepted on lists.
  ValueVec& items = list.items();
  if (name == "index" || name == "count") return sequence_search(list, name, args);
  if (name == "append") {
    if (args.empty()) return missing(name);
    items.push_back(args[0]);
    return PyValue::none();
  }
  // update skips values already present, checking against the list as it grows. Duplicates inside
  // the argument are therefore dropped too: [1] updated with [1, 2, 2] becomes [1, 2].
  if (name == "extend" || name == "update") {
    if (args.empty()) return missing(name);
    QZ_TRY(ValueVec more, value_to_vec(args[0]));
    for (PyValue& v : more) {
      if (name == "update" && contains(items, v)) continue;
      items.push_back(std::move(v));
    }
    return PyValue::none();
  }
  if (name == "insert") {
    // The index is normalised like a Python slice bound instead of raising an error. On three
    // items, insert(-10, x) gives -7, which clamps to 0, and insert(99, x) clamps to 3, which
    // appends.
    int64_t n = static_cast<int64_t>(items.size());
    if (args.size() < 2) return missing(name);
    QZ_TRY(int64_t i, value_to_i64(args[0]));
    if (i < 0) i += n;
    i = std::clamp<int64_t>(i, 0, n);
    items.insert(items.begin() + i, args[1]);
    return PyValue::none();
  }
  // popleft ignores any arguments and always takes index 0. pop without an argument takes the last
  // item. An explicit index may be negative but must land inside the list.
  if (name == "pop" || name == "popleft") {
    if (items.empty()) return PyError::index();
    int64_t n = static_cast<int64_t>(items.size());
    int64_t i = name == "pop" ? n - 1 : 0;
    if (name == "pop" && !args.empty()) {
      QZ_TRY(i, value_to_i64(args[0]));
      if (i < 0) i += n;
      if (i < 0 || i >= n) return PyError::index();
    }
    // The element is moved out before erase shifts the tail down. Reversing the two steps would
    // return a different element.
    PyValue out = std::move(items[static_cast<size_t>(i)]);
    items.erase(items.begin() + i);
    return out;
  }
  if (name == "appendleft") {
    if (args.empty()) return missing(name);
    items.insert(items.begin(), args[0]);
    return PyValue::none();
  }
  // Both names erase only the first equal element. Only remove reports a missing value; discard
  // silently does nothing.
  if (name == "remove" || name == "discard") {
    if (args.empty()) return missing(name);
    if (auto at = position_of(items, args[0])) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(*at));
    } else if (name == "remove") {
      return PyError::value("list.remove(x): x not in list");
    }
    return PyValue::none();
  }
  // add appends only when no equal element exists, so the list keeps the set rule that each value
  // appears once.
  if (name == "add") {
    if (args.empty()) return missing(name);
    if (!contains(items, args[0])) items.push_back(args[0]);
    return PyValue::none();
  }
  if (name == "reverse") {
    std::reverse(items.begin(), items.end());
    return PyValue::none();
  }
  if (name == "clear") {
    items.clear();
    return PyValue::none();
  }
  // copy builds a new list from the items, so mutating the copy's vector leaves the receiver's
  // vector untouched.
  if (name == "copy") return PyValue::list(items);
  return no_method(name);
}

// ---- dicts ----

std::optional<size_t> key_position(const DictEntries& entries, const PyValue& k) {
  // Dict entries are an ordered vector of key/value pairs. A lookup is a linear value_eq scan, and
  // the first equal key wins.
  for (size_t i = 0; i < entries.size(); ++i)
    if (value_eq(entries[i].first, k)) return i;
  return std::nullopt;
}

// All dict methods work on the receiver's entry vector in place. Position in that vector is
// insertion order, and it is what keys, values and items report.
PyResult dict_method(const PyValue& dict, std::string_view name, Args args) {
  DictEntries& entries = dict.entries();
  // get and pop share one lookup. They differ only in the missing-key case and in whether the
  // found entry is erased afterwards.
  if (name == "get" || name == "pop") {
    if (args.empty()) return missing(name);
    auto at = key_position(entries, args[0]);
    if (!at) {
      // An explicit default is returned for either method. In that case pop leaves the dict
      // untouched and raises no KeyError.
      if (args.size() > 1) return args[1];
      if (name == "get") return PyValue::none();
      return PyError::key(value_repr(args[0]));
    }
    PyValue v = entries[*at].second;
    if (name == "pop") entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*at));
    return v;
  }
  // If value_getitem finds the key, its value is returned at once. Otherwise a default is
  // required: a call without one returns the missing-argument error instead of inserting anything.
  if (name == "setdefault") {
    if (args.empty()) return missing(name);
    PyResult found = value_getitem(dict, args[0]);
    if (found) return found;
    if (args.size() < 2) return missing(name);
    QZ_CHECK(value_setitem(dict, args[0], args[1]));
    return args[1];
  }
  if (name == "update") {
    if (args.empty()) return missing(name);
    if (!args[0].is(ValueKind::Dict)) return PyError::unsupported("dict.update with a non-dict");
    DictEntries other = args[0].entries();  // a copy: the argument may be the receiver
    // value_setitem replaces the value of an existing key where it sits and appends new keys.
    // Merged keys therefore keep the receiver's order, and new ones follow in the argument's
    // order.
    for (auto& [k, v] : other) QZ_CHECK(value_setitem(dict, k, std::move(v)));
    return PyValue::none();
  }
  // Both views are materialised as new lists, not live views, so later changes to the dict do not
  // show in them.
  if (name == "keys" || name == "values") {
    ValueVec out;
    out.reserve(entries.size());
    for (const auto& [k, v] : entries) out.push_back(name == "keys" ? k : v);
    return PyValue::list(std::move(out));
  }
  // Each entry becomes a two-element tuple (key, value) inside a new list.
  if (name == "items") {
    ValueVec out;
    out.reserve(entries.size());
    for (const auto& [k, v] : entries) out.push_back(PyValue::tuple({k, v}));
    return PyValue::list(std::move(out));
  }
  // copy builds a new dict from the entries, so later updates to either dict leave the other's
  // entry vector alone.
  if (name == "copy") return PyValue::dict(entries);
  if (name == "clear") {
    entries.clear();
    return PyValue::none();
  }
  return no_method(name);
}

// ---- sets ----

PyResult set_method(const PyValue& set, std::string_view name, Args args) {
  // Sets are stored as vectors of distinct values in insertion order. Every method here keeps them
  // free of duplicates.
  ValueVec& items = set.items();
  // Taken before any change, this copy is what every lookup and every result below is built from.
  // Assigning a new result to items, or erasing from it, therefore cannot disturb what is still
  // being read.
  const ValueVec snapshot = items;
  if (name == "discard" || name == "remove" || name == "add") {
    if (args.empty()) return missing(name);
    // The position comes from the snapshot, but it is valid in items too, because nothing has
    // changed items yet.
    auto at = position_of(snapshot, args[0]);
    if (name == "add") {
      if (!at) items.push_back(args[0]);
    } else if (at) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(*at));
    } else if (name == "remove") {
      return PyError::key(value_repr(args[0]));
    }
    return PyValue::none();
  }

  // Every argument is converted to a vector up front, including for methods that use no arguments.
  // A conversion failure is returned before any method runs.
  std::vector<ValueVec> others;
  others.reserve(args.size());
  for (const PyValue& a : args) {
    QZ_TRY(ValueVec v, value_to_vec(a));
    others.push_back(std::move(v));
  }
  // all_of is true over an empty range, so intersection with no arguments keeps every element.
  // Likewise none_of in equal_in_none makes difference with no arguments keep every element.
  auto equal_in_every = [&](const PyValue& e) {
    return std::all_of(others.begin(), others.end(), [&](const ValueVec& o) { return contains(o, e); });
  };
  auto equal_in_none = [&](const PyValue& e) {
    return std::none_of(others.begin(), others.end(), [&](const ValueVec& o) { return contains(o, e); });
  };
  // keep preserves the snapshot's order, so results of intersection and difference list elements
  // in the receiver's order.
  auto keep = [&](auto pred) {
    ValueVec out;
    for (const PyValue& e : snapshot)
      if (pred(e)) out.push_back(e);
    return out;
  };
  // The _update variants replace the receiver's vector and return None. The plain variants leave
  // the receiver alone and return a new set.
  auto result = [&](ValueVec out, bool in_place) {
    if (!in_place) return PyValue::set(std::move(out));
    items = std::move(out);
    return PyValue::none();
  };

  // pop removes the oldest element in insertion order, because the vector's front is the earliest
  // added.
  if (name == "pop") {
    if (items.empty()) return PyError::key("'pop from an empty set'");
    PyValue out = std::move(items.front());
    items.erase(items.begin());
    return out;
  }
  if (name == "clear") {
    items.clear();
    return PyValue::none();
  }
  if (name == "copy") return PyValue::set(snapshot);
  // A union appends the arguments' new values in argument order, checking against the growing
  // result, so duplicates across or within arguments appear once.
  if (name == "union" || name == "update") {
    ValueVec out = snapshot;
    for (const ValueVec& o : others)
      for (const PyValue& e : o)
        if (!contains(out, e)) out.push_back(e);
    return result(std::move(out), name == "update");
  }
  // An element survives intersection only if an equal value appears in every argument.
  if (name == "intersection" || name == "intersection_update")
    return result(keep(equal_in_every), name == "intersection_update");
  // An element survives difference only if no argument contains an equal value.
  if (name == "difference" || name == "difference_update")
    return result(keep(equal_in_none), name == "difference_update");
  // These four methods read only their first argument, and any further arguments are ignored.
  if (name == "symmetric_difference" || name == "issubset" || name == "issuperset" || name == "isdisjoint") {
    if (others.empty()) return missing(name);
    const ValueVec& first = others[0];
    if (name == "issubset")
      return PyValue::boolean(std::all_of(snapshot.begin(), snapshot.end(), [&](const PyValue& e) { return contains(first, e); }));
    if (name == "issuperset")
      return PyValue::boolean(std::all_of(first.begin(), first.end(), [&](const PyValue& e) { return contains(snapshot, e); }));
    if (name == "isdisjoint")
      return PyValue::boolean(std::none_of(snapshot.begin(), snapshot.end(), [&](const PyValue& e) { return contains(first, e); }));
    // The argument is deduplicated first, so a repeated value counts once. For example, {1, 2}
    // with [2, 3, 3] gives other [2, 3], keeps 1, then appends 3, producing {1, 3}.
    ValueVec other = unique_values(first);
    ValueVec out = keep([&](const PyValue& e) { return !contains(other, e); });
    for (const PyValue& e : other)
      if (!contains(snapshot, e)) out.push_back(e);
    return PyValue::set(std::move(out));
  }
  return PyError::unsupported("method set." + std::string(name));
}

}  // namespace

// Dispatches on the receiver's kind alone. Numbers ignore args. Strings, patterns, matches and
// symbolic values are handed to their own method functions, and every unsupported kind or name
// ends in no_method.
PyResult call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  switch (receiver.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Complex:
    case ValueKind::Fraction:
      return number_method(receiver, name);
    case ValueKind::Str:
      return str_method(receiver.text(), name, args);
    case ValueKind::List:
      return list_method(receiver, name, args);
    case ValueKind::Tuple:
      // Tuples are immutable here, so only the two searching methods are offered, sharing the
      // list's implementation.
      if (name == "index" || name == "count") return sequence_search(receiver, name, args);
      return no_method(name);
    case ValueKind::Dict:
      return dict_method(receiver, name, args);
    case ValueKind::Set:
      return set_method(receiver, name, args);
    case ValueKind::Pattern:
      return pattern_method(receiver.payload<RePattern>(), name, args);
    case ValueKind::Match:
      return match_method(receiver.payload<ReMatch>(), name, args);
    case ValueKind::Expr:
      return sym_method(receiver, name, args);
    case ValueKind::Poly:
      return poly_method(receiver, name, args);
    // These kinds have no methods, so they break out of the switch to the shared no_method error.
    case ValueKind::None:
    case ValueKind::Function:
    case ValueKind::Mpf:
      break;
  }
  return no_method(name);
}

}  // namespace qz
