// Documented questions compiled into templates, and a question matched against them.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

// Caps how many entries of "checks" are examined. The counter advances before the object test, so
// entries past the 32nd are skipped whether or not they are well formed.
constexpr size_t kMaxChecks = 32;
// Relative tolerance passed to numbers_equal whenever two documented values are compared, directly
// or through their "si" members.
constexpr double kDocumentedRel = 1e-6;
// A double read for an integer slot is refused above this magnitude. This keeps the conversion to
// int64_t in range, and well inside the span where doubles hold whole numbers exactly.
constexpr double kMaxExactInteger = 9e15;

// Compares text only, of any token kind. A number right after a caret is an exponent: it is never
// made a slot and never counted as a rival of one.
bool is_caret(const Token& t) { return t.text == "^"; }

// Used to trim trailing ".", "?" and "!" from windows, so questions that differ only in final
// punctuation give the same tokens.
bool is_end_mark(const Token& t) {
  return t.kind == TokenKind::Symbol && (t.text == "." || t.text == "?" || t.text == "!");
}

// One way a documented input could be read from the question. element is set only for ListElement
// readings; the uniqueness test treats an empty element as clashing with any other candidate on
// the same token.
struct Candidate {
  std::string name;
  size_t token = 0;
  std::optional<size_t> element;
  SlotReading reading;
};

// The token and reading kept for an input name once it passed the uniqueness test; variant checks
// may still remove it.
struct SlotEntry {
  size_t token = 0;
  SlotReading reading;
};

// Linear search by name that returns the first symbol of that name, or null.
const RelationSymbol* relation_symbol(const Relation& rel, std::string_view name) {
  for (const auto& s : rel.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// The quantity at a number of the question in SI for a relation symbol, with the unit
// text that was written after it when that unit has the symbol's dimensions.
std::optional<std::pair<double, std::string>> relation_quantity(const Pack& pack, const Relation& rel,
                                                                const std::string& name, Tokens tokens, size_t p) {
  // Both the symbol and its quantity kind must exist in the pack, otherwise the number gives no
  // quantity.
  const RelationSymbol* sym = relation_symbol(rel, name);
  if (!sym) return std::nullopt;
  auto kind = pack.kinds.find(sym->kind);
  if (kind == pack.kinds.end()) return std::nullopt;
  const QuantityKind& k = kind->second;
  double v = tokens[p].value;
  auto u = read_unit_after(tokens, p);
  // A unit after the number is used only when its dimensions equal the kind's. For a difference
  // kind the offset is left out, so 10 in a unit with factor 1 and offset 273.15 gives 10 rather
  // than 283.15.
  if (u && u->unit.dims == k.dim)
    return std::make_pair(u->unit.factor * v + (k.difference ? 0.0 : u->unit.offset), u->text);
  // Without a fitting unit, the bare number is accepted only for a dimensionless kind, and then
  // with empty unit text.
  if (!dims_dimensionless(k.dim)) return std::nullopt;
  return std::make_pair(v, std::string());
}

// Writes the numeric "si" member into the caller's storage and returns a pointer to it, so callers
// test and read in one step. Returns null when v is not an object or "si" is missing or not a
// number.
const double* si_of(const Json& v, double& storage) {
  if (!v.is_object()) return nullptr;
  const Json* si = v.find("si");
  if (!si || !si->is_number()) return nullptr;
  storage = json_float(*si);
  return &storage;
}

// Tries readings of a number token in a fixed order and records at most one: the token's own
// value, then a following "%" at value/100, then the unit after the token scaled by its factor and
// offset. For example, 25 followed by "%" against a documented 0.25 gives a Percent reading.
void number_candidates(const Json& v, Tokens tokens, size_t p, const std::string& name,
                       std::vector<Candidate>& out) {
  const Token& tok = tokens[p];
  if (v.is_number()) {
    double d = json_float(v);
    if (!std::isfinite(d)) return;
    SlotReading r;
    if (numbers_equal(d, tok.value)) {
      r.kind = SlotKind::PlainNumber;
      // The integer flag comes from how the documented value was written; read_slot later uses it
      // to demand a whole number from the question.
      r.integer = is_integer_literal_64(v);
    } else if (p + 1 < tokens.size() && tokens[p + 1].text == "%" && numbers_equal(tok.value / 100, d)) {
      r.kind = SlotKind::Percent;
    } else if (auto u = read_unit_after(tokens, p); u && numbers_equal(u->unit.factor * tok.value + u->unit.offset, d)) {
      r.kind = SlotKind::UnitScaled;
      r.unit = u->text;
    } else {
      return;
    }
    out.push_back({name, p, std::nullopt, r});
    return;
  }
  if (v.is_string()) {
    std::vector<Token> vt = tokenize_question(v.text());
    // A string value must start with a number equal to the token's value, as "12 kg" does for a
    // question token 12.
    if (vt.empty() || vt[0].kind != TokenKind::Number || !numbers_equal(vt[0].value, tok.value)) return;
    std::string_view t = trim_white_space(v.text());
    size_t cut = vt[0].text.size();
    // The cut falls at the byte length of the tokenized number's text. Tokenizing may have
    // replaced characters, so the cut is refused when it runs past the trimmed string or lands
    // inside a multibyte character.
    if (cut > t.size() || (cut < t.size() && utf8_is_cont(static_cast<unsigned char>(t[cut])))) return;
    std::string rest(trim_white_space(t.substr(cut)));
    if (rest.empty()) return;
    auto u = read_unit_after(tokens, p);
    // The rest of the string must equal, exactly, the unit text found after the token in the
    // question.
    if (!u || u->text != rest) return;
    SlotReading r;
    r.kind = SlotKind::QuantityText;
    r.unit = rest;
    out.push_back({name, p, std::nullopt, r});
  }
}

// For a group token, a string value is compared as a list (wrapped in brackets when written
// without them) and an array value is compared directly. Only when neither produced a candidate is
// a number value tried against each numeric element, one candidate per equal element. Group [3, 5,
// 3] with documented 3 gives candidates at elements 0 and 2, and the uniqueness test then drops
// both.
void group_candidates(const Json& v, Tokens tokens, size_t p, const std::string& name, std::vector<Candidate>& out) {
  const Token& tok = tokens[p];
  size_t before = out.size();
  // If the question's group does not parse, no reading of any kind is made.
  std::optional<Json> a = parse_group_value(tok.text);
  if (v.is_string()) {
    std::string t(trim_white_space(v.text()));
    bool bracketed = !t.empty() && t[0] == '[';
    auto b = parse_group_value(bracketed ? t : "[" + t + "]");
    if (a && b && group_values_equal(*a, *b)) {
      SlotReading r;
      r.kind = SlotKind::ListText;
      r.bracketed = bracketed;
      out.push_back({name, p, std::nullopt, r});
    }
  } else if (v.is_array()) {
    if (a && group_values_equal(*a, v)) {
      SlotReading r;
      r.kind = SlotKind::WholeList;
      out.push_back({name, p, std::nullopt, r});
    }
  }
  // Element readings apply only to a number value, and only when the group itself parsed.
  if (out.size() != before || !v.is_number() || !a) return;
  double d = json_float(v);
  if (!std::isfinite(d)) return;
  for (size_t i = 0; i < a->items().size(); ++i) {
    const Json& e = a->items()[i];
    if (!e.is_number() || !numbers_equal(json_float(e), d)) continue;
    SlotReading r;
    r.kind = SlotKind::ListElement;
    r.index = i;
    r.integer = is_integer_literal_64(v);
    out.push_back({name, p, i, r});
  }
}

// Keeps the tokens between the leading fillers and the trailing fillers and end marks. "Please
// find the area?" leaves just "area".
std::vector<Token> window_of(std::string_view q) {
  std::vector<Token> all = tokenize_question(q);
  auto [start, end] = strip_fillers(all);
  return std::vector<Token>(all.begin() + static_cast<std::ptrdiff_t>(start),
                            all.begin() + static_cast<std::ptrdiff_t>(end));
}

// Whether reading the check's own question by this slot gives the check's documented value.
bool slot_confirmed(const Pack& pack, const Relation* rel, const std::string& key, const std::string& name,
                    const SlotEntry& slot, const std::vector<Token>& check_tokens, const Json& check_inputs) {
  // A check without a documented value for this name cannot confirm the slot.
  const Json* documented = check_inputs.find(name);
  if (!documented) return false;
  // A one-input template over the check's own tokens. Every fixed token matches trivially, so the
  // match exercises only read_slot at the slot's token.
  QuestionTemplate one;
  one.tokens = check_tokens;
  one.unit_mask.assign(check_tokens.size(), 0);
  one.outcome = "SOLVED";
  one.key = key;
  TemplateInput in;
  in.name = name;
  in.slot = true;
  in.reading = slot.reading;
  in.token = slot.token;
  one.inputs.push_back(in);
  auto m = match_question_template(one, check_tokens);
  if (!m || m->empty()) return false;
  const InputValue& value = m->front().second;
  // Without a relation, the value read is compared with the documented one directly.
  if (!rel) return values_equivalent(input_to_json(value), *documented, false);
  const RelationSymbol* sym = relation_symbol(*rel, name);
  if (!sym) return false;
  auto kind = pack.kinds.find(sym->kind);
  if (kind == pack.kinds.end() || !value.is_text()) return false;
  // With a relation, the text read (a number with its unit text) is turned back into SI by the
  // symbol's kind and compared through "si".
  std::vector<Token> vt = tokenize_question(value.as_text());
  if (vt.empty() || vt[0].kind != TokenKind::Number) return false;
  double x = vt[0].value;
  // Unlike relation_quantity, this conversion does not check the unit's dimensions against the
  // kind.
  if (auto u = read_unit_after(vt, 0)) x = u->unit.factor * x + (kind->second.difference ? 0.0 : u->unit.offset);
  return values_equivalent(Json::object({{"si", float_json(x)}}), *documented, true);
}

// Compares token by token: numbers by value, everything else by exact text. So "2.0 m" equals "2
// m", but "2 M" does not.
bool values_text_equivalent(const std::string& a, const std::string& b) {
  std::vector<Token> ta = tokenize_question(a), tb = tokenize_question(b);
  if (ta.size() != tb.size()) return false;
  for (size_t i = 0; i < ta.size(); ++i) {
    if (ta[i].kind == TokenKind::Number && tb[i].kind == TokenKind::Number) {
      if (!numbers_equal(ta[i].value, tb[i].value)) return false;
    } else if (ta[i].text != tb[i].text) {
      return false;
    }
  }
  return true;
}

// Tries the text as a group first, then wrapped in brackets, so list text written without its
// brackets can still be read.
std::optional<Json> text_as_list(const std::string& t) {
  if (auto l = parse_group_value(t)) return l;
  return parse_group_value("[" + t + "]");
}

// Non-integer slots take the double as it is. Integer slots need a whole value no larger than
// kMaxExactInteger, so 3.0 gives integer 3 while 3.5 or 1e16 give nothing. NaN and infinity never
// give a value.
std::optional<InputValue> read_integer_rule(double v, bool integer) {
  if (!std::isfinite(v)) return std::nullopt;
  if (!integer) return InputValue::flt(v);
  if (v != std::trunc(v) || std::fabs(v) > kMaxExactInteger) return std::nullopt;
  return InputValue::integer(static_cast<int64_t>(v));
}

// q is the question's token at the slot. t is the template's token at the same place and is used
// only by whole-list readings.
std::optional<InputValue> read_slot(const TemplateInput& in, const Token& q, const Token& t) {
  const SlotReading& r = in.reading;
  double v = q.value;
  switch (r.kind) {
    case SlotKind::PlainNumber: return read_integer_rule(v, r.integer);
    case SlotKind::Percent: return InputValue::flt(v / 100);
    case SlotKind::QuantityText: {
      std::string text = q.text;
      // Negated readings come from a relation whose SI value is the negative of the written one.
      // Leading "+" signs are dropped and a "-" is put in front.
      if (r.negated) {
        size_t k = 0;
        while (k < text.size() && text[k] == '+') ++k;
        text = "-" + text.substr(k);
      }
      // A negated negative number loses both signs: "--" is removed wherever it stands.
      size_t k;
      while ((k = text.find("--")) != std::string::npos) text.erase(k, 2);
      // Traced: question "-5" with a negated reading and unit "m" becomes "--5", then "5", then "5
      // m".
      if (!r.unit.empty()) text += " " + r.unit;
      return InputValue::text(text);
    }
    case SlotKind::UnitScaled: {
      // The unit text is parsed again on each read; a unit that fails to parse leaves the slot
      // unreadable and fails the match.
      Res<Unit> u = parse_unit_text(r.unit);
      if (!u) return std::nullopt;
      return InputValue::flt(u->factor * v + u->offset);
    }
    case SlotKind::ListElement: {
      auto list = parse_group_value(q.text);
      // The element index was fixed when compiling; a shorter list, or a non-number at that index,
      // gives nothing.
      if (!list || r.index >= list->items().size()) return std::nullopt;
      const Json& e = list->items()[r.index];
      if (!e.is_number()) return std::nullopt;
      return read_integer_rule(json_float(e), r.integer);
    }
    case SlotKind::WholeList:
    case SlotKind::ListText: {
      auto list = parse_group_value(q.text);
      if (!list || t.kind != TokenKind::Group) return std::nullopt;
      auto tl = parse_group_value(t.text);
      // The question's token must be a Group with the same nesting depth as the template's, so [1,
      // 2] cannot fill a slot compiled from [[1, 2]].
      if (!tl || list_depth(*list) != list_depth(*tl)) return std::nullopt;
      if (r.kind == SlotKind::WholeList) return InputValue::json(std::move(*list));
      std::string_view trimmed = trim_white_space(q.text);
      // Drops the first and last characters of the trimmed group. Brackets are put back only if
      // the documented string had them, so "(1, 2)" reads as "1, 2" or as "[1, 2]".
      std::string inner(trimmed.size() >= 2 ? trimmed.substr(1, trimmed.size() - 2) : std::string_view());
      return InputValue::text(r.bracketed ? "[" + inner + "]" : inner);
    }
  }
  return std::nullopt;
}

}  // namespace

// Removes leading filler phrases and restarts the list after each removal, so "please can you find
// the" is consumed in any order. Trailing fillers and end marks are then cut. The result is a
// half-open range [start, end).
std::pair<size_t, size_t> strip_fillers(Tokens tokens) {
  static const std::vector<std::vector<std::string_view>> kFillers = {
      {"please"}, {"can", "you"}, {"could", "you"}, {"what", "is"}, {"what", "are"}, {"what's"}, {"whats"},
      {"find"},   {"compute"},    {"calculate"},    {"determine"},  {"evaluate"},    {"give"},   {"get"},
      {"obtain"}, {"tell", "me"}, {"work", "out"},  {"me"},         {"the"}};
  const size_t count = tokens.size();
  size_t start = 0;
  bool again = true;
  while (again) {
    again = false;
    for (const auto& phrase : kFillers) {
      size_t n = phrase.size();
      // A phrase is skipped unless at least one token remains after it, so a question that is only
      // "find" stays whole.
      if (count - start <= n) continue;
      bool match = true;
      for (size_t k = 0; k < n && match; ++k) {
        const Token& t = tokens[start + k];
        match = t.kind == TokenKind::Word && t.lower == phrase[k];
      }
      if (match) {
        start += n;
        again = true;
        break;
      }
    }
  }
  // Traced for "Area? Thanks.": trailing_filler returns 2, just past "?", and the loop below cuts
  // back to 1, leaving "Area".
  size_t end = trailing_filler(tokens, start).value_or(count);
  while (end > start && is_end_mark(tokens[end - 1])) --end;
  return {start, end};
}

// Peels phrases off the end one after another. Before each phrase, end marks are skipped; after
// each, commas before it are cut too. Returns the end after the last phrase removed, or nothing if
// no phrase was removed. As with leading fillers, at least one token must remain in front of a
// phrase.
std::optional<size_t> trailing_filler(Tokens tokens, size_t start) {
  // Said after a question as "Please" is said before one.
  static const std::vector<std::vector<std::string_view>> kFillers = {
      {"please"},           {"thanks"},           {"thank", "you"},           {"show", "your", "working"},
      {"show", "your", "work"}, {"show", "all", "working"}, {"show", "all", "your", "working"},
      {"show", "all", "your", "work"}, {"show", "the", "working"}, {"show", "working"},
      {"show", "your", "steps"}, {"show", "the", "steps"}, {"show", "all", "steps"}, {"cheers"},
      {"thanks", "in", "advance"}, {"thank", "you", "in", "advance"}, {"explain", "briefly"},
      {"explain", "your", "answer"}, {"explain", "your", "reasoning"}, {"explain", "your", "steps"},
      {"step", "by", "step"}};
  std::optional<size_t> cut;
  size_t end = tokens.size();
  while (true) {
    size_t e = end;
    while (e > start && is_end_mark(tokens[e - 1])) --e;
    bool found = false;
    for (const auto& phrase : kFillers) {
      const size_t n = phrase.size();
      if (e - start <= n) continue;
      bool match = true;
      for (size_t k = 0; k < n && match; ++k) {
        const Token& t = tokens[e - n + k];
        match = t.kind == TokenKind::Word && t.lower == phrase[k];
      }
      if (match) {
        e -= n;
        found = true;
        break;
      }
    }
    if (!found) return cut;
    while (e > start && tokens[e - 1].kind == TokenKind::Symbol && tokens[e - 1].text == ",") --e;
    cut = end = e;
  }
}

// Gives one (type, kind) pair per input, with an empty type counted as "number". Sorting makes two
// input lists compare equal whatever their order; required_only leaves optional inputs out.
InputSignature input_signature(const std::vector<InputSpec>& inputs, bool required_only) {
  InputSignature sig;
  for (const InputSpec& in : inputs) {
    if (required_only && !in.required) continue;
    sig.emplace_back(in.type.empty() ? "number" : in.type, in.kind);
  }
  std::sort(sig.begin(), sig.end());
  return sig;
}

// With by_si, only the "si" members are compared, and both must exist. Otherwise numbers are
// compared within kDocumentedRel, and strings are compared as lists when both read as lists, else
// token by token. Arrays are compared element by element, and a string meets an array by being
// read as a list. Anything else falls back to Json equality.
bool values_equivalent(const Json& a, const Json& b, bool by_si) {
  if (by_si) {
    double x = 0, y = 0;
    const double* pa = si_of(a, x);
    const double* pb = si_of(b, y);
    return pa && pb && numbers_equal(*pa, *pb, kDocumentedRel);
  }
  if (a.is_number() && b.is_number()) return numbers_equal(json_float(a), json_float(b), kDocumentedRel);
  if (a.is_string() && b.is_string()) {
    auto la = text_as_list(a.text()), lb = text_as_list(b.text());
    if (la && lb) return values_equivalent(*la, *lb, false);
    return values_text_equivalent(a.text(), b.text());
  }
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (size_t i = 0; i < a.items().size(); ++i)
      if (!values_equivalent(a.items()[i], b.items()[i], false)) return false;
    return true;
  }
  if (a.is_string() && b.is_array()) {
    auto la = text_as_list(a.text());
    return la && values_equivalent(*la, b, false);
  }
  if (a.is_array() && b.is_string()) return values_equivalent(b, a, false);
  return a == b;
}

// Needs an object with a string "q"; the window of that question becomes the template's tokens.
std::optional<QuestionTemplate> compile_documented_question(const Pack& pack, const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const Json* q = entry.find("q");
  if (!q || !q->is_string()) return std::nullopt;
  QuestionTemplate tmpl;
  tmpl.tokens = window_of(q->text());
  tmpl.unit_mask.assign(tmpl.tokens.size(), 0);
  const Json* outcome = entry.find("outcome");
  const Json* key = entry.find("key");
  tmpl.outcome = outcome && outcome->is_string() ? outcome->text() : "";
  std::string key_text = key && key->is_string() ? key->text() : "";
  // Any outcome other than SOLVED, including a missing one, returns at once with tokens, mask and
  // outcome only. The key is not stored in that case.
  if (tmpl.outcome != "SOLVED") return tmpl;
  const Json* inputs = entry.find("inputs");
  // A SOLVED entry without a key or an inputs object gives no template at all.
  if (key_text.empty() || !inputs || !inputs->is_object()) return std::nullopt;
  tmpl.key = key_text;
  // When the key names a relation, every input is handled as a physical quantity compared in SI.
  const Relation* rel = find_capability(pack.relations, key_text);
  const std::vector<Token>& tokens = tmpl.tokens;

  // Candidate slots: documented values that stand at a number or group of the question.
  std::vector<Candidate> cands;
  if (!tokens.empty() && !inputs->members().empty()) {
    for (size_t p = 0; p < tokens.size(); ++p) {
      const Token& tok = tokens[p];
      if (tok.kind != TokenKind::Number && tok.kind != TokenKind::Group) continue;
      if (p > 0 && is_caret(tokens[p - 1])) continue;
      for (const auto& [name, v] : inputs->members()) {
        // Relation path: only number tokens count, and the documented value must carry "si". The
        // written quantity's SI value must equal it, or equal its negative, which gives a negated
        // reading. Either way, this input is not tried by the plain readers.
        if (rel) {
          if (tok.kind != TokenKind::Number) continue;
          double s = 0;
          if (!si_of(v, s)) continue;
          auto x = relation_quantity(pack, *rel, name, tokens, p);
          if (!x) continue;
          SlotReading r;
          r.kind = SlotKind::QuantityText;
          r.unit = x->second;
          if (numbers_equal(x->first, s)) {
            cands.push_back({name, p, std::nullopt, r});
          } else if (numbers_equal(-x->first, s)) {
            r.negated = true;
            cands.push_back({name, p, std::nullopt, r});
          }
          continue;
        }
        if (tok.kind == TokenKind::Number) {
          number_candidates(v, tokens, p, name, cands);
        } else {
          group_candidates(v, tokens, p, name, cands);
        }
      }
    }
  }

  // A slot must be the only candidate of its name and of its token, at a token written once.
  std::unordered_map<std::string, SlotEntry> slots;
  // A candidate is dropped if another candidate has its name, or sits on its token unless both are
  // ListElement readings of different elements. It is also dropped if the same text of the same
  // kind stands at another non-exponent token. In "add 2 and 2" neither 2 becomes a slot.
  for (size_t i = 0; i < cands.size(); ++i) {
    const Candidate& c = cands[i];
    bool unique = true;
    for (size_t j = 0; j < cands.size() && unique; ++j) {
      if (i == j) continue;
      const Candidate& o = cands[j];
      if (o.name == c.name) unique = false;
      if (o.token == c.token && (o.element == c.element || !o.element || !c.element)) unique = false;
    }
    for (size_t p = 0; p < tokens.size() && unique; ++p) {
      if (p == c.token || (p > 0 && is_caret(tokens[p - 1]))) continue;
      if (tokens[p].kind == tokens[c.token].kind && tokens[p].lower == tokens[c.token].lower) unique = false;
    }
    if (unique) slots[c.name] = {c.token, c.reading};
  }

  // Variant questions confirm the slots that change with their values.
  const Json* checks = entry.find("checks");
  // A check counts only if its window has the template's length and differs at exactly one token
  // that holds a slot. Its slots there are confirmed when the changed inputs are exactly those
  // slots and each reads back the check's value; otherwise they are refuted.
  if (checks && checks->is_array()) {
    std::unordered_map<std::string, bool> confirmed, refuted;
    size_t looked = 0;
    for (const Json& check : checks->items()) {
      if (looked++ >= kMaxChecks) break;
      if (!check.is_object()) continue;
      const Json* cq = check.find("q");
      const Json* cin = check.find("inputs");
      if (!cq || !cq->is_string() || !cin || !cin->is_object()) continue;
      std::vector<Token> ct = window_of(cq->text());
      // Token text is compared exactly here, so a difference in case alone also counts as the one
      // changed token.
      if (ct.size() != tokens.size()) continue;
      std::optional<size_t> diff;
      bool single = true;
      for (size_t i = 0; i < ct.size() && single; ++i) {
        if (ct[i].text == tokens[i].text) continue;
        if (diff) single = false;
        diff = i;
      }
      if (!single || !diff) continue;
      std::vector<std::string> s_names;
      for (const auto& [name, slot] : slots)
        if (slot.token == *diff) s_names.push_back(name);
      if (s_names.empty()) continue;
      std::vector<std::string> changed;
      for (const auto& [name, v] : inputs->members()) {
        const Json* cv = cin->find(name);
        // Changed inputs are found with the same SI comparison the relation path uses. An input
        // missing from either side also counts as changed.
        if (!cv || !values_equivalent(v, *cv, rel != nullptr)) changed.push_back(name);
      }
      for (const auto& [name, v] : cin->members())
        if (!inputs->find(name)) changed.push_back(name);
      // The count must match, and each slot name must be among the changed inputs and be confirmed
      // by slot_confirmed.
      bool all = s_names.size() == changed.size();
      for (size_t k = 0; k < s_names.size() && all; ++k) {
        const std::string& name = s_names[k];
        all = std::find(changed.begin(), changed.end(), name) != changed.end() &&
              slot_confirmed(pack, rel, key_text, name, slots[name], ct, *cin);
      }
      for (const std::string& name : s_names) (all ? confirmed : refuted)[name] = true;
    }
    // When a checks array is present, a slot survives only if some check confirmed it and none
    // refuted it. Slots that no check touched are dropped; without a checks array every slot is
    // kept.
    for (auto it = slots.begin(); it != slots.end();) {
      if (confirmed.count(it->first) && !refuted.count(it->first)) {
        ++it;
      } else {
        it = slots.erase(it);
      }
    }
  }

  // Inputs are built in the order of the documented members, and the match returns them in that
  // order.
  for (const auto& [name, v] : inputs->members()) {
    TemplateInput in;
    in.name = name;
    auto s = slots.find(name);
    if (s != slots.end()) {
      in.slot = true;
      in.token = s->second.token;
      in.reading = s->second.reading;
      // The unit's tokens after a slot's number are marked so matching compares them by exact
      // text. The loop stays inside the template.
      if (!in.reading.unit.empty()) {
        if (auto u = read_unit_after(tokens, in.token))
          for (size_t k = 1; k <= u->tokens && in.token + k < tokens.size(); ++k) tmpl.unit_mask[in.token + k] = 1;
      }
    } else if (rel) {
      double si = 0;
      // Under a relation a fixed input must carry "si"; one that does not rejects the whole
      // template.
      if (!si_of(v, si)) return std::nullopt;
      in.value = float_json(si);
    } else {
      in.value = v;
    }
    tmpl.inputs.push_back(std::move(in));
  }
  if (const Json* target = entry.find("target"); target && target->is_string()) tmpl.target = target->text();
  return tmpl;
}

// A word counts as a symbol when it is not a stop word and either has fewer than 3 characters or
// has an uppercase letter after the first. So "m" and "Hz" count, but "Mass" does not.
bool is_symbol_word(const Token& token) {
  if (token.kind != TokenKind::Word || is_stop_word(token.lower)) return false;
  if (char_count(token.text) < 3) return true;
  size_t i = 0;
  utf8_next(token.text, i);
  while (i < token.text.size())
    if (is_upper_letter(utf8_next(token.text, i))) return true;
  return false;
}

// Walks code points, so multibyte white space is removed whole and other characters are copied
// unchanged.
std::string remove_white_space(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t k = i;
    char32_t c = utf8_next(text, k);
    if (!is_white_space(c)) out.append(text.substr(i, k - i));
    i = k;
  }
  return out;
}

std::optional<TemplateMatch> match_question_template(const QuestionTemplate& tmpl, Tokens window) {
  const auto& tt = tmpl.tokens;
  // Templates match only windows of exactly their length; tokens are compared position by
  // position.
  if (window.size() != tt.size()) return std::nullopt;
  auto slot_at = [&](size_t i) {
    return std::any_of(tmpl.inputs.begin(), tmpl.inputs.end(), [&](const TemplateInput& in) { return in.slot && in.token == i; });
  };
  // The fixed tokens first: they turn most templates away before a slot is read.
  for (size_t i = 0; i < tt.size(); ++i) {
    if (slot_at(i)) continue;
    const Token& t = tt[i];
    const Token& q = window[i];
    const bool same_text = t.text == q.text;
    const bool same_word = t.kind == q.kind && t.lower == q.lower;
    // Which comparison applies matters only where the two disagree.
    bool same = same_text;
    // Where text and case-insensitive word equality disagree, unit tokens and symbol-like words
    // need the exact text, while other words ignore case. So "Find" matches "find", but "m" does
    // not match "M".
    if (same_text != same_word)
      same = (tmpl.unit_mask[i] || is_symbol_word(t) || is_symbol_word(q)) ? same_text : same_word;
    // Groups still match when they differ only in case and white space, as with "[1,2]" and "[1,
    // 2]".
    if (!same && t.kind == TokenKind::Group && q.kind == TokenKind::Group)
      same = remove_white_space(t.lower) == remove_white_space(q.lower);
    if (!same) return std::nullopt;
  }
  for (size_t i = 0; i < tt.size(); ++i) {
    if (!slot_at(i)) continue;
    const Token& t = tt[i];
    const Token& q = window[i];
    // The slot's token must have the template token's kind and altered flag. A number that stands
    // in a fraction, for example, cannot fill a slot compiled from a plain number.
    if (q.kind != t.kind || q.altered != t.altered) return std::nullopt;
    std::vector<size_t> read;
    for (const TemplateInput& in : tmpl.inputs)
      if (in.slot && in.token == i && in.reading.kind == SlotKind::ListElement) read.push_back(in.reading.index);
    if (read.empty()) continue;
    auto lt = parse_group_value(t.text), lq = parse_group_value(q.text);
    if (!lt || !lq || lt->items().size() != lq->items().size()) return std::nullopt;
    for (size_t k = 0; k < lq->items().size(); ++k) {
      if (!lq->items()[k].is_number()) return std::nullopt;
      if (std::find(read.begin(), read.end(), k) != read.end()) continue;
      if (!group_values_equal(lt->items()[k], lq->items()[k])) return std::nullopt;
    }
  }
  TemplateMatch out;
  for (const TemplateInput& in : tmpl.inputs) {
    // Fixed inputs take their documented value; any slot that fails to read rejects the whole
    // match.
    if (!in.slot) {
      out.emplace_back(in.name, json_to_input(in.value));
      continue;
    }
    auto v = read_slot(in, window[in.token], tt[in.token]);
    if (!v) return std::nullopt;
    out.emplace_back(in.name, std::move(*v));
  }
  return out;
}

}  // namespace qz
