// The words of each procedure's own texts, worked out once when the index is built.
#include <algorithm>

#include "internal.hpp"
#include "solve/text.hpp"

namespace qz {

namespace {

// Caps how many other keys sibling_list walks for one procedure; the count rises before the
// capability lookup, so keys with no procedure still use up the 64.
constexpr size_t kMaxSiblings = 64;

void insert_terms(WordSet& set, std::string_view text) {
  for (std::string& t : text_terms(text)) set.insert(std::move(t));
}

// Reads the output phrase across every token of the text, starting at token 0, and keeps only its
// words.
std::vector<std::string> phrase_words(std::string_view text) {
  std::vector<Token> t = tokenize_question(text);
  return read_output_phrase(t, 0, t.size()).words;
}

// A case-insensitive substring test, so a meaning such as "percentage of the total" also counts.
bool says_percent(const InputSpec& in) { return lower_text(in.meaning).find("percent") != std::string::npos; }

// The formula a capability's name writes ("Radical equation sqrt(ax + b) = cx + d"): from its
// first symbol, with the word written onto it; none shorter than three tokens.
std::vector<Token> name_formula(std::string_view name) {
  std::vector<Token> tokens = tokenize_question(name);
  auto first = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == TokenKind::Symbol; });
  if (first == tokens.end()) return {};
  // Steps back one token when the first symbol is written directly onto the token before it, so in
  // "sqrt(ax + b)" the formula starts at "sqrt" rather than at "(".
  if (first != tokens.begin() && !first->space_before) --first;
  // Counts from the chosen start, so a symbol with the glued word and one more token still makes
  // three.
  if (std::distance(first, tokens.end()) < 3) return {};
  return std::vector<Token>(first, tokens.end());
}

constexpr std::string_view kOrdinals[] = {"first", "second", "third",   "fourth", "fifth",
                                          "sixth", "seventh", "eighth", "ninth",  "tenth"};

// Only the first choosing word decides: "from" right after it marks the pool being chosen from
// (Source), anything else marks the chosen item. For example, "cards to choose from" gives Source
// and "the selected card" gives Chosen.
InputProfile::Choosing choosing_of(std::string_view meaning) {
  const std::vector<Token> tokens = tokenize_question(meaning);
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Word || !is_choosing_word(tokens[k].lower)) continue;
    const bool from = k + 1 < tokens.size() && tokens[k + 1].lower == "from";
    return from ? InputProfile::Choosing::Source : InputProfile::Choosing::Chosen;
  }
  return InputProfile::Choosing::None;
}

InputProfile input_profile(const InputSpec& in) {
  InputProfile p;
  p.words = input_words(in);
  p.meaning_terms = text_terms(in.meaning);
  p.lower_symbol = lower_text(in.symbol);
  p.percent = says_percent(in);
  p.measured_in = measured_in(in.meaning);
  p.choosing = choosing_of(in.meaning);
  // angle is set by any of degree, radian or theta; angle_unit is 'd' or 'r' only when exactly one
  // of degree and radian appears, and 0 when both or neither do.
  const bool degrees = p.words.count("degree") != 0, radians = p.words.count("radian") != 0;
  p.angle = degrees || radians || p.words.count("theta");
  p.angle_unit = degrees == radians ? 0 : degrees ? 'd' : 'r';
  // Stops at the first meaning term that is an ordinal, so "second root" gives 1. When there are
  // terms but none is an ordinal, the last lookup leaves -1.
  for (const std::string& w : p.meaning_terms)
    if ((p.ordinal = ordinal_index(w)) >= 0) break;
  for (const std::string& choice : in.choices) p.choices.push_back(name_words(choice));
  return p;
}

// Builds overlapping sets from one output. profile is the output words plus the whole normalized
// symbol. asked is the meaning terms plus that symbol. capability is the procedure's capability
// words plus both of these.
OutputProfile output_profile(const OutputSpec& out, const WordSet& capability) {
  OutputProfile p;
  const std::string whole = normalize_word(lower_text(out.symbol));
  p.words = output_words(out);
  p.profile = p.words;
  p.profile.insert(whole);
  insert_terms(p.meaning, out.meaning);
  p.asked = p.meaning;
  p.asked.insert(whole);
  p.capability = capability;
  p.capability.insert(p.words.begin(), p.words.end());
  p.capability.insert(whole);
  p.phrase = phrase_words(out.meaning);
  for (const std::string& piece : split_on(lower_text(out.symbol), '_')) p.symbol_pieces.push_back(normalize_word(piece));
  // Every phrase word except the last is split at hyphens into qualifier_pieces; the last phrase
  // word is never added.
  for (size_t k = 0; k + 1 < p.phrase.size(); ++k)
    for (std::string& piece : hyphen_pieces(p.phrase[k])) p.qualifier_pieces.push_back(std::move(piece));
  return p;
}

// The capabilities that take the same inputs, each with the words of this name that the
// sibling's name lacks; a sibling whose name has them all tells nothing and is left out.
std::vector<SiblingWords> sibling_list(const Pack& pack, const SearchIndex& index, const Procedure& proc) {
  // Collects distinct keys in first-seen order from two signature lookups: input_signature with
  // true, then with false plus an extra ("*", "all") element.
  std::vector<std::string> keys;
  auto add = [&](const InputSignature& sig) {
    auto it = index.signatures.find(sig);
    if (it == index.signatures.end()) return;
    for (const std::string& k : it->second)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  };
  add(input_signature(proc.inputs, true));
  InputSignature all = input_signature(proc.inputs, false);
  all.emplace_back("*", "all");
  add(all);
  std::vector<SiblingWords> out;
  // With fewer than two keys no siblings are returned, even when the single key belongs to another
  // procedure.
  if (keys.size() < 2) return out;
  const WordSet own = topic_word_set(proc.name);
  size_t walked = 0;
  for (const std::string& key : keys) {
    if (key == proc.key) continue;
    if (walked++ >= kMaxSiblings) break;
    const Procedure* other = find_capability(pack.procedures, key);
    if (!other) continue;
    const WordSet theirs = topic_word_set(other->name);
    SiblingWords s;
    // A sibling's telling words are this name's topic words that its own name lacks, sorted so the
    // output order does not depend on set order.
    for (const std::string& w : own)
      if (!theirs.count(w)) s.telling.push_back(w);
    if (s.telling.empty()) continue;
    std::sort(s.telling.begin(), s.telling.end());
    s.name = other->name;
    s.percent = std::any_of(other->inputs.begin(), other->inputs.end(),
                            [](const InputSpec& in) { return says_percent(in); });
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

// Matches exact lowercase strings only, so callers must pass lowered text.
bool is_choosing_word(std::string_view lower) {
  static const WordSet kWords = {"choose", "chose",    "chosen", "choosing", "pick",      "picks",    "picked",
                                 "picking", "select", "selects", "selected", "selecting", "chooses"};
  return kWords.count(std::string(lower)) != 0;
}

int8_t ordinal_index(std::string_view word) {
  for (size_t i = 0; i < std::size(kOrdinals); ++i)
    if (word == kOrdinals[i]) return static_cast<int8_t>(i);
  return -1;
}

// Has no range check: index must be 0 to 9, such as a non-negative result of ordinal_index.
std::string_view ordinal_word(int8_t index) { return kOrdinals[static_cast<size_t>(index)]; }

ProcedureProfile procedure_words(const Procedure& proc) {
  ProcedureProfile p;
  p.key = proc.key;
  // capability must be complete before the outputs loop, because output_profile copies it into
  // each output.
  insert_terms(p.capability, proc.name);
  insert_terms(p.capability, proc.topic);
  for (const std::string& k : proc.keywords) insert_terms(p.capability, k);
  for (const InputSpec& in : proc.inputs) p.inputs.push_back(input_profile(in));
  for (const OutputSpec& out : proc.outputs) p.outputs.push_back(output_profile(out, p.capability));
  p.name_phrase = phrase_words(proc.name);
  p.name_formula = name_formula(proc.name);
  insert_terms(p.naming, proc.name);
  for (const OutputSpec& out : proc.outputs) {
    insert_terms(p.naming, out.meaning);
    p.naming.insert(normalize_word(lower_text(out.symbol)));
  }
  for (const InputSpec& in : proc.inputs) insert_terms(p.naming, in.meaning);
  for (const std::string& k : proc.keywords) insert_terms(p.naming, k);
  // Its own words: what it is called and asked, and what its inputs and outputs mean; the
  // topic it shares with others is not among them.
  p.own = p.naming;
  // own extends naming with the spaced key, the templates, the questions, the input symbols and
  // the choice texts.
  insert_terms(p.own, detail::spaced(proc.key));
  for (const std::string& q : proc.templates) insert_terms(p.own, q);
  for (const std::string& q : proc.questions) insert_terms(p.own, q);
  for (const InputSpec& in : proc.inputs) {
    p.own.insert(normalize_word(lower_text(in.symbol)));
    for (const std::string& choice : in.choices) insert_terms(p.own, choice);
  }
  // These are raw lowercase tokens, not normalized terms, so symbols and stop words stay.
  for (const Token& t : tokenize_question(proc.name)) p.name_tokens.insert(t.lower);
  // What it gives, in its own words and as its questions ask for it ("how many ways").
  for (const OutputProfile& out : p.outputs) p.results.insert(out.words.begin(), out.words.end());
  // Adds the words the questions ask for, after normalizing them, dropping stop words and generic
  // data nouns. Any word an input also carries is then erased, so a result never repeats an
  // input's words.
  for (const std::string& q : proc.questions)
    for (const std::string& w : asked_words(tokenize_question(q))) {
      std::string word = normalize_word(w);
      if (!is_stop_word(word) && !is_generic_data_noun(word)) p.results.insert(std::move(word));
    }
  for (const InputProfile& in : p.inputs)
    for (const std::string& w : in.words) p.results.erase(w);
  return p;
}

ProcedureProfile procedure_profile(const Pack& pack, const SearchIndex& index, const Procedure& proc) {
  ProcedureProfile p = procedure_words(proc);
  // A linear scan that takes the first entry with this key; when no entry matches, entry keeps its
  // default value.
  for (size_t e = 0; e < index.entries.size(); ++e)
    if (index.entries[e].key == proc.key) {
      p.entry = e;
      break;
    }
  p.siblings = sibling_list(pack, index, proc);
  return p;
}

const ProcedureProfile* indexed_profile(const Pack& pack, const SearchIndex& index, const Procedure& proc) {
  const auto& procs = pack.procedures;
  // Returns a profile only when proc is an element of pack.procedures itself, since its position
  // is derived from its address; a copy made elsewhere gives nullptr.
  if (procs.empty() || &proc < procs.data() || &proc >= procs.data() + procs.size()) return nullptr;
  const size_t at = static_cast<size_t>(&proc - procs.data());
  // Relies on index.profiles following the order of pack.procedures; a key mismatch at that
  // position gives nullptr rather than another procedure's profile.
  if (at >= index.profiles.size() || index.profiles[at].key != proc.key) return nullptr;
  return &index.profiles[at];
}

}  // namespace qz
