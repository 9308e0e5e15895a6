// The formula reader: a question read against the formula entries (relations) of a package,
// driven by the package's reader vocabulary, labels and quantity kinds.
#include <algorithm>
#include <cmath>
#include <limits>

#include "internal.hpp"
#include "solve/text.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {

namespace {

// Caps how many scored entries are looked at. Entries with no matching relation still count toward
// the cap.
constexpr size_t kMaxFormulaEntries = 40;
// Margin for assign_values. A value is left unplaced when another cell reaches more than 80% of
// its best cell (1/1.25).
constexpr float kFormulaMargin = 1.25f;

// A number's text with any unit text appended, the words around it, and the unit's dimensions. A
// number without a unit keeps default dimensions.
struct StatedValue {
  std::string text;
  std::vector<ContextWord> nearby;
  Dims dims{};
};

// value stays NaN unless the entry has a numeric "value".
struct ImpliedEntry {
  std::string phrase, kind, role, unit;
  double value = std::numeric_limits<double>::quiet_NaN();
};

struct Label {
  std::string kind, role;
  std::vector<std::string> words;  // the phrase's name words
};

// The pack's terms must be an object. Every reader vocabulary list is looked up by key here.
const Json* term_member(const Pack& pack, std::string_view key) {
  return pack.terms.is_object() ? pack.terms.find(key) : nullptr;
}

std::vector<std::string> phrase_list(const Pack& pack, std::string_view key) {
  std::vector<std::string> out;
  const Json* list = term_member(pack, key);
  if (!list || !list->is_array()) return out;
  for (const Json& e : list->items())
    if (e.is_string()) out.push_back(e.text());
  return out;
}

std::string text_member(const Json& obj, std::string_view key, std::string fallback = {}) {
  const Json* v = obj.find(key);
  return v && v->is_string() ? v->text() : fallback;
}

// Finds run as a contiguous sequence in words. An empty run never matches.
bool run_found(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  return !run.empty() && std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

bool phrase_found(const std::vector<std::string>& words, std::string_view phrase) {
  return run_found(words, name_words(phrase));
}

// A one-word phrase of at least 6 bytes is also found at the start of a longer word.
bool phrase_found_or_prefix(const std::vector<std::string>& words, const std::string& phrase) {
  if (phrase_found(words, phrase)) return true;
  std::vector<std::string> pw = name_words(phrase);
  if (pw.size() != 1 || pw[0].size() < 6) return false;
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.rfind(pw[0], 0) == 0; });
}

// Read runs its preparatory steps in a fixed order. kind_tags needs values_ from stated_values,
// role_notes needs the tags both earlier steps add, and asked_label needs asked_ and asked_set_.
// read_relation then reads all of this shared state for each scored entry. Read moves out_ out, so
// a reader serves one call.
class FormulaReader {
 public:
  FormulaReader(const Pack& pack, const SearchIndex& index, Tokens tokens)
      : pack_(pack), index_(index), tokens_(tokens), words_(question_words(tokens)) {}

  FormulaReadings read(const std::vector<ScoredEntry>& scored) {
    wording_notes();
    context_tags();
    stated_values();
    kind_tags();
    role_notes();
    asked_list();
    asked_label();
    size_t visited = 0;
    for (const ScoredEntry& s : scored) {
      if (visited++ >= kMaxFormulaEntries) break;
      const Relation* rel = find_capability(pack_.relations, index_.entries[s.entry].key);
      if (!rel) continue;
      if (auto r = read_relation(*rel, s.score)) out_.readings.push_back(std::move(*r));
    }
    // With no label, read_relation returned empty for every entry, so the result holds only notes.
    if (!label_) out_.notes.push_back("the asked quantity is not named");
    return std::move(out_);
  }

 private:
  // Unsupported phrases must match as an exact word run. Sign and refine phrases also match as the
  // prefix of a longer word.
  void wording_notes() {
    auto add = [&](const std::string& phrase) { out_.notes.push_back("the wording '" + phrase + "' is not read by this reader"); };
    for (const std::string& p : phrase_list(pack_, "unsupported"))
      if (phrase_found(words_, p)) add(p);
    for (const char* key : {"sign", "refine"})
      for (const std::string& p : phrase_list(pack_, key))
        if (phrase_found_or_prefix(words_, p)) add(p);
  }

  void context_tags() {
    const Json* list = term_member(pack_, "context");
    if (!list || !list->is_array()) return;
    for (const Json& e : list->items()) {
      if (!e.is_object()) continue;
      if (phrase_found(words_, text_member(e, "phrase"))) tags_.insert(text_member(e, "tag"));
    }
  }

  // Each value group adds a note. Numbers marked altered, and numbers right after "^" (exponents),
  // are not stated values. A unit read after a number joins its text and dimensions, and k skips
  // the unit's tokens.
  void stated_values() {
    for (size_t k = 0; k < tokens_.size(); ++k) {
      const Token& t = tokens_[k];
      if (t.kind == TokenKind::Group) {
        out_.notes.push_back("a list of values");
        continue;
      }
      if (t.kind != TokenKind::Number || t.altered) continue;
      if (k > 0 && tokens_[k - 1].kind == TokenKind::Symbol && tokens_[k - 1].text == "^") continue;
      StatedValue v;
      v.text = t.text;
      size_t span = 0;
      if (auto u = read_unit_after(tokens_, k)) {
        v.text += " " + u->text;
        v.dims = u->unit.dims;
        span = u->tokens;
      }
      v.nearby = context_words(tokens_, k, span);
      values_.push_back(std::move(v));
      k += span;
    }
  }

  // A kind's tag is set when the kind has a dimension and some stated value carries exactly that
  // dimension. Dimensionless kinds never set tags.
  void kind_tags() {
    const Json* obj = term_member(pack_, "kind_tags");
    if (!obj || !obj->is_object()) return;
    for (const auto& [kind, tag] : obj->members()) {
      auto it = pack_.kinds.find(kind);
      if (it == pack_.kinds.end() || dims_dimensionless(it->second.dim)) continue;
      bool stated = std::any_of(values_.begin(), values_.end(), [&](const StatedValue& v) { return v.dims == it->second.dim; });
      if (stated) tags_.insert(tag.is_string() ? tag.text() : std::string());
    }
  }

  // Adds one note for each listed tag that is set.
  void role_notes() {
    const Json* list = term_member(pack_, "role_default_tags");
    if (!list || !list->is_array()) return;
    for (const Json& e : list->items())
      if (tags_.count(e.is_string() ? e.text() : std::string()))
        out_.notes.push_back("the wording sets which state a stated quantity belongs to");
  }

  // "how" is kept when the clause starts with it, so "how fast" gives [how, fast]. Asked words are
  // split on hyphens. Only non-stop words enter asked_set_, normalized.
  void asked_list() {
    auto [start, end] = asked_clause(tokens_);
    (void)end;
    if (start < tokens_.size() && tokens_[start].lower == "how") asked_.push_back("how");
    for (const std::string& w : asked_words(tokens_))
      for (const std::string& p : split_on(w, '-'))
        if (!p.empty()) asked_.push_back(p);
    for (const std::string& w : asked_)
      if (!is_stop_word(w)) asked_set_.insert(normalize_word(w));
  }

  // Label phrases are tried in sorted order. The longest one found as a run in asked_ wins.
  // Another phrase of the same length with a different kind or role makes the result ambiguous,
  // unless a longer phrase turns up later. For example, asked [final, speed] picks "final speed"
  // over "speed". Leftover words are asked-set words outside the label, other than "how".
  void asked_label() {
    std::vector<std::string> phrases;
    for (const auto& [phrase, kr] : pack_.labels) phrases.push_back(phrase);
    std::sort(phrases.begin(), phrases.end());
    std::optional<Label> best;
    bool ambiguous = false;
    for (const std::string& phrase : phrases) {
      std::vector<std::string> nw = name_words(phrase);
      if (!run_found(asked_, nw)) continue;
      const auto& [kind, role] = pack_.labels.at(phrase);
      if (!best || nw.size() > best->words.size()) {
        best = Label{kind, role, nw};
        ambiguous = false;
      } else if (nw.size() == best->words.size() && (kind != best->kind || role != best->role)) {
        ambiguous = true;
      }
    }
    if (!best || ambiguous) return;
    label_ = best;
    WordSet label_words;
    for (const std::string& w : best->words) label_words.insert(normalize_word(w));
    for (const std::string& w : asked_set_)
      if (!label_words.count(w) && w != "how") leftover_.push_back(w);
    std::sort(leftover_.begin(), leftover_.end());
  }

  // Description terms plus the terms of every label phrase that has the symbol's kind and role.
  WordSet symbol_words(const RelationSymbol& s) const {
    WordSet set;
    for (std::string& t : text_terms(s.desc)) set.insert(std::move(t));
    for (const auto& [phrase, kr] : pack_.labels)
      if (kr.first == s.kind && kr.second == s.role)
        for (std::string& t : text_terms(phrase)) set.insert(std::move(t));
    return set;
  }

  // Candidates share the label's kind, and the "plain" role accepts any role. They are ranked by
  // description terms shared with the asked set. A single candidate wins even with no shared
  // terms. Otherwise the top count must be above zero and unique.
  const RelationSymbol* pick_target(const Relation& rel) const {
    std::vector<std::pair<size_t, const RelationSymbol*>> cands;
    for (const RelationSymbol& s : rel.symbols) {
      if (s.kind != label_->kind || (label_->role != "plain" && s.role != label_->role)) continue;
      WordSet desc;
      for (std::string& t : text_terms(s.desc)) desc.insert(std::move(t));
      cands.emplace_back(shared_word_count(desc, asked_set_), &s);
    }
    if (cands.empty()) return nullptr;
    if (cands.size() == 1) return cands[0].second;
    std::stable_sort(cands.begin(), cands.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (cands[0].first == 0 || cands[0].first == cands[1].first) return nullptr;
    return cands[0].second;
  }

  std::optional<QuestionReading> read_relation(const Relation& rel, float score) const {
    if (!label_) return std::nullopt;
    QuestionReading r;
    r.capability = rel.key;
    const RelationSymbol* target = pick_target(rel);
    if (!target) return std::nullopt;
    r.target = target->name;
    // A missing required situation only adds doubt, but any excluded situation that is present
    // drops the reading.
    for (const std::string& tag : rel.requires_)
      if (!tags_.count(tag)) r.doubt.push_back("the situation '" + detail::spaced(tag) + "' is not stated");
    for (const std::string& tag : rel.excludes)
      if (tags_.count(tag)) return std::nullopt;

    std::vector<const RelationSymbol*> symbols;
    for (const RelationSymbol& s : rel.symbols)
      if (s.name != target->name) symbols.push_back(&s);
    std::vector<std::string> placed(symbols.size());
    std::vector<bool> has(symbols.size(), false);

    // Rows are stated values and columns are non-target symbols. A cell is scored only when the
    // value's dimensions equal the symbol's kind dimension. Its score is the context score, plus 1
    // when exactly one symbol has that dimension. With no kinds, all cells stay 0 and no value is
    // placed.
    std::vector<std::vector<float>> rows(values_.size(), std::vector<float>(symbols.size(), 0.0f));
    if (!values_.empty() && !symbols.empty() && !pack_.kinds.empty()) {
      std::vector<const Dims*> dims(symbols.size(), nullptr);
      std::vector<WordSet> words(symbols.size());
      for (size_t c = 0; c < symbols.size(); ++c) {
        auto it = pack_.kinds.find(symbols[c]->kind);
        if (it != pack_.kinds.end()) dims[c] = &it->second.dim;
        words[c] = symbol_words(*symbols[c]);
      }
      for (size_t v = 0; v < values_.size(); ++v) {
        size_t same = 0;
        for (const Dims* d : dims) same += d && *d == values_[v].dims;
        for (size_t c = 0; c < symbols.size(); ++c) {
          if (!dims[c] || !(*dims[c] == values_[v].dims)) continue;
          rows[v][c] = context_score(values_[v].nearby, words[c], index_.idf) + (same == 1 ? 1.0f : 0.0f);
        }
      }
    }
    ValueAssignment a = assign_values(rows, kFormulaMargin);
    // Every stated value must be placed, including doubted ones, or the relation is not read.
    // Values with no symbols also fail here.
    if (!a.open_rows.empty()) return std::nullopt;
    for (auto [v, c] : a.pairs) {
      placed[c] = values_[v].text;
      has[c] = true;
    }

    // For each implied phrase found in the question, the first unfilled symbol with the same kind
    // and role gets the phrase's value and unit.
    if (const Json* implied = term_member(pack_, "implied"); implied && implied->is_array()) {
      for (const Json& e : implied->items()) {
        if (!e.is_object()) continue;
        ImpliedEntry im{text_member(e, "phrase"), text_member(e, "kind"), text_member(e, "role", "plain"),
                        text_member(e, "unit")};
        if (const Json* v = e.find("value"); v && v->is_number()) im.value = json_float(*v);
        if (!phrase_found(words_, im.phrase)) continue;
        for (size_t c = 0; c < symbols.size(); ++c) {
          if (has[c] || symbols[c]->kind != im.kind || symbols[c]->role != im.role) continue;
          placed[c] = float_repr(im.value) + " " + im.unit;
          has[c] = true;
          break;
        }
      }
    }
    for (size_t c = 0; c < symbols.size(); ++c) {
      if (has[c]) {
        r.inputs.emplace_back(symbols[c]->name, InputValue::text(placed[c]));
        continue;
      }
      const auto& def = symbols[c]->default_value;
      // An unfilled symbol is needed when it has no default, or when a tag in its default's unless
      // list is set.
      bool needed = !def || std::any_of(def->unless.begin(), def->unless.end(),
                                        [&](const std::string& tag) { return tags_.count(tag) != 0; });
      if (needed) r.needs.push_back(symbols[c]->name);
    }
    // Copies the notes gathered so far into doubt. The note added after the loop in read is not
    // among them.
    for (const std::string& n : out_.notes) r.doubt.push_back(n);

    // The first leftover asked word missing from the target's description, kind pieces and role
    // pieces, and not a generic noun, adds one doubt. Only one is reported.
    WordSet target_words;
    for (std::string& t : text_terms(target->desc)) target_words.insert(std::move(t));
    for (const std::string& p : split_on(target->kind, '_')) target_words.insert(normalize_word(p));
    for (const std::string& p : split_on(target->role, '_')) target_words.insert(normalize_word(p));
    for (const std::string& w : leftover_) {
      if (target_words.count(w) || is_generic_data_noun(w)) continue;
      r.doubt.push_back("the asked '" + w + "' is not part of " + target->desc);
      break;
    }
    r.score = score;
    return r;
  }

  const Pack& pack_;
  const SearchIndex& index_;
  Tokens tokens_;
  std::vector<std::string> words_;
  WordSet tags_;
  std::vector<StatedValue> values_;
  std::vector<std::string> asked_;
  WordSet asked_set_;
  std::optional<Label> label_;
  std::vector<std::string> leftover_;
  FormulaReadings out_;
};

}  // namespace

// Builds a fresh reader for each call, since read moves its result out.
FormulaReadings read_formula_entries(const Pack& pack, const SearchIndex& index, Tokens tokens,
                                     const std::vector<ScoredEntry>& scored) {
  return FormulaReader(pack, index, tokens).read(scored);
}

}  // namespace qz
