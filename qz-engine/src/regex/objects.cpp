// The Python-visible face of regular expressions: the re module entry, re.Pattern
// and re.Match methods, and their text forms.
#include <algorithm>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {

using re_detail::char_index;

// Builds a Match value from the capture spans of a successful run. The spans are moved in. The
// pattern's name-to-group table is copied, so named lookups work without the pattern. The subject
// value is kept, so group text and character positions can be cut from it later.
PyValue re_match_from_captures(const RePattern& p, const PyValue& subject, ReCaptures captures) {
  auto* m = new ReMatch;
  m->spans = std::move(captures);
  m->group_names = p.group_names;
  m->subject = subject;
  return PyValue::from_obj(ValueKind::Match, m);
}

// Reads the optional endpos argument. It is taken only when exactly three arguments are given. A
// missing or None third argument gives an empty optional, and any other value must convert to a
// 64-bit integer or its error is returned.
Res<std::optional<int64_t>> re_optional_int_arg(std::span<const PyValue> args) {
  if (args.size() != 3 || args[2].is_none()) return std::optional<int64_t>();
  QZ_TRY(int64_t v, value_to_i64(args[2]));
  return std::optional<int64_t>(v);
}

PyResult pattern_method(const RePattern& p, std::string_view name, std::span<const PyValue> args) {
  // sub takes (repl, string[, count]), so its subject is the second argument; every other method
  // takes the subject first.
  bool entry = name == "search" || name == "match" || name == "fullmatch";
  bool sub = name == "sub";
  if (!entry && !sub && name != "findall" && name != "split") return PyError::unsupported("re." + std::string(name));
  // Checked before the subject is picked. For example, p.sub('x') with one argument is refused
  // here, so args[1] is never read out of range.
  if (args.empty() || (sub && args.size() < 2)) return PyError::type(std::string(name) + "()");
  const PyValue& subject = sub ? args[1] : args[0];
  if (!subject.is(ValueKind::Str)) return PyError::type("a str is required");
  if (sub) {
    // count stays 0 unless a third argument is given.
    int64_t count = 0;
    if (args.size() == 3) {
      QZ_TRY(count, value_to_i64(args[2]));
    }
    return re_sub(p, args[0], subject, count);
  }
  int64_t second = 0;  // pos, or maxsplit of split
  if (args.size() >= 2) {
    QZ_TRY(second, value_to_i64(args[1]));
  }
  // split reads only (string, maxsplit), so no endpos is looked at for it.
  if (name == "split") return re_split(p, subject.text(), second);
  QZ_TRY(auto endpos, re_optional_int_arg(args));
  if (entry) return re_match_entry(p, name, subject, second, endpos);
  return re_findall(p, subject.text(), second, endpos);
}

// Module-level calls such as re.search(p, s) enter here. A Pattern is reused as it is and a str is
// compiled first, so both end in the same pattern_method call as p.search(s).
PyResult re_call(std::string_view name, const PyValue& pattern, std::span<const PyValue> args) {
  PyValue compiled;
  if (pattern.is(ValueKind::Pattern)) {
    compiled = pattern;
  } else if (pattern.is(ValueKind::Str)) {
    QZ_TRY(compiled, re_compile(pattern.text()));
  } else {
    return PyError::type("a str is required");
  }
  if (name == "compile") return compiled;
  // args holds the method's own arguments, without the pattern.
  return pattern_method(compiled.payload<RePattern>(), name, args);
}

namespace {

// A group reference (a name, or a number from 0 to groups) as a group number.
Res<uint32_t> resolve_group(const ReMatch& m, const PyValue& ref) {
  if (ref.is(ValueKind::Str)) {
    // A name is looked up by a linear walk of the table. An unknown name is an index error.
    for (const auto& [name, group] : m.group_names)
      if (name == ref.text()) return group;
    return PyError::index();
  }
  // Group 0 is the whole match. With 2 groups, refs 0 to 2 pass, while -1 or 3 give an index
  // error.
  if (ref.is(ValueKind::Int) && ref.as_int() >= 0 && ref.as_int() <= static_cast<int64_t>(m.groups()))
    return static_cast<uint32_t>(ref.as_int());
  return PyError::index();
}

PyValue group_or(const ReMatch& m, uint32_t g, const PyValue& absent) {
  // A group that took no part yields the caller's default: None for group(), or the given default
  // for groups() and groupdict().
  return m.spans[g].present ? re_group_text(m.subject.text(), m.spans, g) : absent;
}

// Character positions of group g; (-1, -1) when it did not take part.
std::pair<int64_t, int64_t> char_span(const ReMatch& m, uint32_t g) {
  const ReSpan& s = m.spans[g];
  if (!s.present) return {-1, -1};
  std::string_view text = m.subject.text();
  // Spans are byte offsets into the UTF-8 subject. The start is turned into a character index, and
  // the end is that index plus the characters inside the span. For example, "1" at bytes 2..3 of
  // "é1" gives (1, 2).
  size_t start = char_index(text, s.start);
  return {static_cast<int64_t>(start), static_cast<int64_t>(start + utf8_count(text.substr(s.start, s.end - s.start)))};
}

}  // namespace

PyResult match_group_value(const ReMatch& m, const PyValue& g) {
  QZ_TRY(uint32_t group, resolve_group(m, g));
  return group_or(m, group, PyValue::none());
}

PyResult match_method(const ReMatch& m, std::string_view name, std::span<const PyValue> args) {
  if (name == "group") {
    if (args.empty()) return group_or(m, 0, PyValue::none());
    if (args.size() == 1) return match_group_value(m, args[0]);
    // Several refs give a tuple in argument order. The first ref that fails returns its error and
    // drops the rest.
    ValueVec values;
    for (const PyValue& a : args) {
      QZ_TRY(PyValue v, match_group_value(m, a));
      values.push_back(std::move(v));
    }
    return value_new_tuple(std::move(values));
  }
  if (name == "start" || name == "end" || name == "span") {
    uint32_t g = 0;
    if (!args.empty()) {
      QZ_TRY(g, resolve_group(m, args[0]));
    }
    auto [start, end] = char_span(m, g);
    if (name == "start") return PyValue::integer(start);
    if (name == "end") return PyValue::integer(end);
    return value_new_tuple({PyValue::integer(start), PyValue::integer(end)});
  }
  if (name == "groups" || name == "groupdict") {
    // The first argument, when given, stands in for groups that took no part.
    PyValue absent = args.empty() ? PyValue::none() : args[0];
    if (name == "groups") {
      ValueVec values;
      for (uint32_t g = 1; g <= m.groups(); ++g) values.push_back(group_or(m, g, absent));
      return value_new_tuple(std::move(values));
    }
    DictEntries entries;
    // Keys follow the order of group_names; only named groups appear.
    for (const auto& [key, g] : m.group_names) entries.emplace_back(value_new_str(key), group_or(m, g, absent));
    return value_new_dict(std::move(entries));
  }
  return PyError::unsupported("Match." + std::string(name));
}

std::string re_pattern_repr(const PyValue& p) { return "re.compile(" + str_repr(p.payload<RePattern>().pattern) + ")"; }

std::string re_match_repr(const PyValue& v) {
  const ReMatch& m = v.payload<ReMatch>();
  auto [start, end] = char_span(m, 0);
  // The span shows character positions, but the match text is cut with the byte offsets.
  const ReSpan& s = m.spans[0];
  return "<re.Match object; span=(" + std::to_string(start) + ", " + std::to_string(end) +
         "), match=" + str_repr(m.subject.text().substr(s.start, s.end - s.start)) + ">";
}

// m[key] uses the same lookup as m.group(key).
PyResult re_match_getitem(const PyValue& m, const PyValue& key) { return match_group_value(m.payload<ReMatch>(), key); }

}  // namespace qz
