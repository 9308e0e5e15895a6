// The ask entry: one typed question to one answer object, through the documented
// questions first and the readers after them.
#include "qz/question/ask.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "internal.hpp"
#include "solve/text.hpp"
#include "qz/solve/entry.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using detail::join;

// Limits on the question as typed: characters are counted as UTF-8 code points, and tokens are
// counted after tokenizing. Either limit, when exceeded, yields INVALID_INPUT before any reading
// is done.
constexpr size_t kMaxQuestionChars = 2000;
constexpr size_t kMaxTokens = 399;
// Scanning stops once this many documented templates have matched, so `held` never grows past 17.
constexpr size_t kMaxTemplateMatches = 17;
constexpr size_t kMaxContentWords = 60;
// Procedure entries scoring under this share of the top entry are not read. For example, a top
// score of 8 gives a cutoff of 2.4.
constexpr float kCandidateShare = 0.3f;
constexpr size_t kMaxCandidates = 12;
constexpr size_t kMaxAlternatives = 4;
constexpr size_t kDebugLines = 8;
// Another reading displaces the leading one only when 1.5 times its score beats the leader's. With
// a leader at 6, a 4.5 wins (6.75 > 6), but a 4 does not (6 is not > 6).
constexpr float kOtherCapabilityFactor = 1.5f;

// Checked against the question's words in ask_question, where the first one found adds a single
// doubt to every reading. The entries are written without apostrophes.
const WordSet kNegationWords = {"no",       "not",     "nor",      "cant",       "dont",     "isnt",     "wont",
                                "omit",     "never",   "arent",    "except",     "ignore",   "rather",   "cannot",
                                "doesnt",   "without", "neither",  "instead",    "neglect",  "ignoring", "shouldnt",
                                "omitting", "excluding", "clockwise", "neglecting", "anticlockwise", "counterclockwise"};

// Removes every member with this key, not only the first, using erase-remove on the member list.
// It does nothing when the key is absent.
void remove_member(Json& obj, std::string_view key) {
  auto& m = obj.members();
  m.erase(std::remove_if(m.begin(), m.end(), [&](const auto& p) { return p.first == key; }), m.end());
}

// True only when the key names one of the pack's relations. A procedure key or an unknown key
// gives false.
bool is_relation(const Pack& pack, std::string_view key) { return find_capability(pack.relations, key) != nullptr; }

// A template that answers a capability is labelled by its key. Otherwise the label is "!" plus its
// outcome, so documented_answer can tell unanswered outcomes apart and leave them out of the
// alternatives.
std::string match_label(const QuestionTemplate& t) {
  if (!t.key.empty()) return t.key;
  return "!" + t.outcome;
}

// Requires a non-empty `held`. It is true only if every match has the first one's target, the same
// number of bound values, the same symbol in each position, and values whose JSON forms are equal,
// compared position by position.
bool matches_agree(const std::vector<std::pair<const QuestionTemplate*, TemplateMatch>>& held) {
  const auto& [t0, m0] = held[0];
  for (const auto& [t, m] : held) {
    if (t->target != t0->target || m.size() != m0.size()) return false;
    for (size_t i = 0; i < m.size(); ++i)
      if (m[i].first != m0[i].first || !(input_to_json(m[i].second) == input_to_json(m0[i].second))) return false;
  }
  return true;
}

// Collapses the matches to their distinct labels. One label whose matches all read the same values
// gives a single answer; anything else gives AMBIGUOUS. For example, two templates of one
// capability that bind different values still give AMBIGUOUS, with that one capability as the only
// alternative.
AskResult documented_answer(const Pack& pack, const SearchIndex& index, Tokens tokens,
                            const std::vector<std::pair<const QuestionTemplate*, TemplateMatch>>& held) {
  std::vector<std::string> labels;
  for (const auto& [t, m] : held) labels.push_back(match_label(*t));
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  const QuestionTemplate& first = *held[0].first;
  if (labels.size() == 1 && matches_agree(held)) {
    // The template's target stands unless the key is a procedure, in which case the output the
    // tokens ask for replaces it. That output is chosen with the indexed profile when one exists.
    if (!first.key.empty()) {
      QuestionReading r;
      r.capability = first.key;
      r.inputs = held[0].second;
      r.target = first.target;
      if (const Procedure* proc = find_capability(pack.procedures, first.key)) {
        const ProcedureProfile* profile = indexed_profile(pack, index, *proc);
        r.target = profile ? pick_asked_output(*proc, *profile, tokens) : pick_asked_output(*proc, tokens);
      }
      return answer_reading(pack, r, "form", {});
    }
    // A documented question with no capability reports the template's own outcome, or
    // UNRECOGNIZED_FORMAT when the template gives none.
    AskResult out = outcome_object(first.outcome.empty() ? "UNRECOGNIZED_FORMAT" : first.outcome,
                                   "This documented question is not answered by the package: see the capability's "
                                   "guide for what it computes.");
    out.set("reading", Json::string("form"));
    return out;
  }
  AskResult out = outcome_object("AMBIGUOUS",
                                 "This question matches documented questions of different capabilities, or reads its "
                                 "values differently: choose one.");
  // Only capability keys are offered as alternatives; labels starting with "!" are dropped.
  std::vector<std::string> keys;
  for (const std::string& l : labels)
    if (l.empty() || l[0] != '!') keys.push_back(l);
  out.set("alternatives", alternatives_list(pack, keys));
  out.set("reading", Json::string("form"));
  return out;
}

void debug_text(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = utf8_next(s, i);
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    int8_t type = u_charType(static_cast<UChar32>(c));
    bool hidden = type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_SURROGATE || type == U_PRIVATE_USE_CHAR ||
                  type == U_UNASSIGNED || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
                  (type == U_SPACE_SEPARATOR && c != ' ') ||
                  u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
    if (hidden) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      utf8_append(out, c);
    }
  }
  out += '"';
}

// Renders a list as ["a", "b"], escaping each item with debug_text.
void debug_list(std::string& out, const std::vector<std::string>& items) {
  out += '[';
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    debug_text(out, items[i]);
  }
  out += ']';
}

// Runs only when QZ_ASK_DEBUG is exactly "1". It prints at most 8 readings, one line each, to
// stderr, building the whole text first so it goes out in one write.
void write_debug(const std::vector<QuestionReading>& readings) {
  const char* flag = std::getenv("QZ_ASK_DEBUG");
  if (!flag || std::string_view(flag) != "1") return;
  std::string text;
  for (size_t i = 0; i < std::min(readings.size(), kDebugLines); ++i) text += reading_debug_line(readings[i]) + "\n";
  std::cerr << text << std::flush;
}

// The chosen reading, with the doubts that took no part in choosing it.
AskResult answer_chosen(const Pack& pack, const QuestionReading& r, const std::vector<std::string>& alternatives) {
  // Without late doubts the reading is passed as is. Otherwise a copy gets them appended after its
  // own doubts, so the caller's reading keeps the two apart.
  if (r.late_doubt.empty()) return answer_reading(pack, r, "reader", alternatives);
  QuestionReading shown = r;
  shown.doubt.insert(shown.doubt.end(), r.late_doubt.begin(), r.late_doubt.end());
  return answer_reading(pack, shown, "reader", alternatives);
}

// Expects `readings` already sorted by sort_readings, best first. With no reading at all, it
// answers OUT_OF_SCOPE and offers up to 4 of the top scored entries, with any formula notes in
// parentheses.
AskResult decide(const Pack& pack, const std::vector<QuestionReading>& readings, const std::vector<ScoredEntry>& scored,
                 const SearchIndex& index, const std::vector<std::string>& formula_notes) {
  if (readings.empty()) {
    std::string extra = formula_notes.empty() ? "" : " (" + join(formula_notes, "; ") + ")";
    AskResult out = outcome_object(
        "OUT_OF_SCOPE",
        "No capability of this model reads this question" + extra + ". Search the capabilities, or use a documented example.");
    std::vector<std::string> keys;
    for (size_t i = 0; i < std::min(scored.size(), kMaxAlternatives); ++i) keys.push_back(index.entries[scored[i].entry].key);
    out.set("alternatives", alternatives_list(pack, keys));
    return out;
  }
  // `complete` keeps the sorted order, so its first element is the highest-scoring complete
  // reading.
  std::vector<QuestionReading> complete;
  for (const QuestionReading& r : readings)
    if (r.complete()) complete.push_back(r);
  const QuestionReading* top = &readings[0];
  // A reading that leaves stated values unplaced or needs more than the question gives yields to
  // a near one that places every stated value, needs nothing and is sure of all it placed.
  if (complete.empty() && (top->unread > 0 || !top->needs.empty()))
    for (const QuestionReading& r : readings)
      if (r.unread == 0 && r.needs.empty() && r.unsure.empty() && !r.inputs.empty() && r.target &&
          kOtherCapabilityFactor * r.score > top->score) {
        // The first qualifying reading in score order is taken. The leader itself never qualifies
        // here, since it has unread values or needs.
        top = &r;
        break;
      }
  const QuestionReading& best = *top;
  // With nothing complete, the chosen reading is answered as NEEDS_INPUT by answer_reading. It
  // comes with up to 4 keys of other capabilities, in score order.
  if (complete.empty()) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < readings.size() && keys.size() < kMaxAlternatives; ++i)
      if (readings[i].capability != best.capability) keys.push_back(readings[i].capability);
    return answer_chosen(pack, best, keys);
  }
  // Rivals are gathered from the complete readings after the first. Any rival turns the answer
  // into AMBIGUOUS: the solved answer is removed and the message lists `s` first, then each rival.
  const QuestionReading& s = complete[0];
  std::vector<std::string> rivals;
  size_t cursor = 1;
  while (auto k = next_rival_reading(pack.procedures, complete, cursor)) rivals.push_back(complete[*k].capability);
  if (!rivals.empty()) {
    std::vector<std::string> keys = {s.capability};
    keys.insert(keys.end(), rivals.begin(), rivals.end());
    AskResult out = answer_reading(pack, s, "reader", rivals);
    out.set("outcome", Json::string("AMBIGUOUS"));
    remove_member(out, "answer");
    out.set("message",
            Json::string("This question can be read by several capabilities (" + join(keys, ", ") + "): choose one."));
    return out;
  }
  // Here `best` is readings[0], and it differs from `s` only if it is incomplete. If `s` is within
  // the factor of it, `s` is answered. Otherwise both are offered: with best at 9 and s at 5, 7.5
  // is not > 9, so the result is AMBIGUOUS.
  if (best.capability == s.capability || kOtherCapabilityFactor * s.score > best.score)
    return answer_chosen(pack, s, {});
  AskResult out = answer_reading(pack, best, "reader", {s.capability});
  out.set("outcome", Json::string("AMBIGUOUS"));
  remove_member(out, "answer");
  out.set("message", Json::string("This could be " + capability_label(pack, best.capability).first + " or " +
                                  capability_label(pack, s.capability).first + ": choose one."));
  return out;
}

}  // namespace

// Gives every outcome the same members: capability and target are null and inputs is empty.
// Callers then overwrite members with `set`.
Json outcome_object(std::string outcome, std::string message) {
  return Json::object({{"outcome", Json::string(std::move(outcome))},
                       {"capability", Json()},
                       {"inputs", Json::object()},
                       {"target", Json()},
                       {"message", Json::string(std::move(message))}});
}

// Relations are looked up before procedures, so a key present in both reports "formula". An
// unknown key returns two empty strings.
std::pair<std::string, std::string> capability_label(const Pack& pack, std::string_view key) {
  if (const Relation* r = find_capability(pack.relations, key)) return {r->name, "formula"};
  if (const Procedure* p = find_capability(pack.procedures, key)) return {p->name, "procedure"};
  return {};
}

// Builds one {capability, name} object per key, in the order given. An unknown key gets an empty
// name.
Json alternatives_list(const Pack& pack, const std::vector<std::string>& keys) {
  Json out = Json::array();
  for (const std::string& k : keys)
    out.push(Json::object({{"capability", Json::string(k)}, {"name", Json::string(capability_label(pack, k).first)}}));
  return out;
}

namespace {

// What an incomplete reading may put into the form: a value it is unsure of stays empty, and a
// required input so emptied is needed like any other.
QuestionReading offered(const Pack& pack, const QuestionReading& reading) {
  // Works on a copy. The unsure test reads the original reading, so removing inputs from the copy
  // does not change it.
  QuestionReading r = reading;
  auto unsure = [&](const std::string& symbol) {
    return std::find(reading.unsure.begin(), reading.unsure.end(), symbol) != reading.unsure.end();
  };
  r.inputs.erase(std::remove_if(r.inputs.begin(), r.inputs.end(), [&](const auto& p) { return unsure(p.first); }),
                 r.inputs.end());
  // For a procedure, needs are rebuilt in the procedure's input order. Any need that is not among
  // its inputs drops out. For example, with required a, optional b, needs {b} and unsure {a}, the
  // result is needs {a, b}. For a relation, needs stay as they were.
  if (const Procedure* proc = find_capability(pack.procedures, reading.capability)) {
    r.needs.clear();
    for (const InputSpec& in : proc->inputs) {
      const bool needed = std::find(reading.needs.begin(), reading.needs.end(), in.symbol) != reading.needs.end();
      if (needed || (in.required && unsure(in.symbol))) r.needs.push_back(in.symbol);
    }
  }
  return r;
}

}  // namespace

Json answer_reading(const Pack& pack, const QuestionReading& whole, std::string_view label,
                    const std::vector<std::string>& alternatives) {
  // A reading that is complete, or has no unsure values, is shown whole. Only the others are
  // trimmed by `offered`.
  const bool sure = whole.complete() || whole.unsure.empty();
  const QuestionReading& reading = sure ? whole : offered(pack, whole);
  auto [name, kind] = capability_label(pack, reading.capability);
  Json inputs = Json::object();
  for (const auto& [symbol, value] : reading.inputs) inputs.set(symbol, input_to_json(value));
  const bool formula = kind == "formula";
  // The request carries a target only for a formula. A procedure's request target is null, even
  // though its shown target may be set.
  Json request = Json::object({{"key", Json::string(reading.capability)},
                               {"inputs", inputs},
                               {"target", formula && reading.target ? Json::string(*reading.target) : Json()}});
  Json out = Json::object({{"capability", Json::string(reading.capability)},
                           {"name", Json::string(name)},
                           {"kind", Json::string(kind)},
                           {"inputs", inputs},
                           {"target", reading.target ? Json::string(*reading.target) : Json()},
                           {"request", std::move(request)},
                           {"reading", Json::string(std::string(label))}});
  if (!alternatives.empty()) out.set("alternatives", alternatives_list(pack, alternatives));
  // Only a complete reading is solved. Since complete implies `sure`, `reading` is then the whole
  // reading. The message is the capability name plus "." on SOLVED, and the solver's message
  // otherwise.
  if (whole.complete()) {
    Outcome answer;
    solve(answer, pack, reading.capability, reading.inputs, formula ? reading.target : std::nullopt);
    out.set("outcome", Json::string(answer.outcome));
    out.set("message", Json::string(answer.outcome == "SOLVED" ? name + "." : answer.message));
    out.set("answer", outcome_to_json(answer));
    return out;
  }
  // An incomplete reading becomes NEEDS_INPUT. Its message lists, in order, the needs, the count
  // of unplaced values, and each doubt, separated by "; ".
  std::vector<std::string> details;
  if (!reading.needs.empty()) details.push_back("it needs: " + join(reading.needs, ", "));
  if (reading.unread > 0) details.push_back(std::to_string(reading.unread) + " stated value(s) could not be placed");
  details.insert(details.end(), reading.doubt.begin(), reading.doubt.end());
  Json needs = Json::array();
  for (const std::string& n : reading.needs) needs.push(Json::string(n));
  out.set("outcome", Json::string("NEEDS_INPUT"));
  out.set("needs", std::move(needs));
  out.set("message", Json::string("This looks like " + name + ", but the question could not be read completely (" +
                                  join(details, "; ") + "). Check the inputs and solve it from the form."));
  return out;
}

// Each distinct word that is not a stop word becomes its own group with weight 1.0, after
// apostrophes are removed and the word is normalized (so "don't" is looked up as "dont"). Groups
// keep first-occurrence order, and at most 60 are made.
std::vector<TermList> content_words(Tokens window) {
  std::vector<TermList> groups;
  std::vector<std::string> seen;
  for (const Token& t : window) {
    if (groups.size() == kMaxContentWords) break;
    if (t.kind != TokenKind::Word) continue;
    std::string w = normalize_word(remove_char(t.lower, '\''));
    if (is_stop_word(w) || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
    seen.push_back(w);
    groups.push_back({TermMatch{w, 1.0f}});
  }
  return groups;
}

// Sorts by descending score, with ties broken by capability key. The sort is stable, so equal
// score and key keep their insertion order, which puts formula readings before procedure readings.
void sort_readings(std::vector<QuestionReading>& readings) {
  std::stable_sort(readings.begin(), readings.end(), [](const QuestionReading& a, const QuestionReading& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.capability < b.capability;
  });
}

// Pads the capability with spaces to 40 characters, as counted by char_count; longer keys are not
// cut. The score gets 7 columns and 3 decimals, and the target is shown as Some("…") or None.
std::string reading_debug_line(const QuestionReading& r) {
  std::string line = r.capability;
  if (char_count(line) < 40) line.append(40 - char_count(line), ' ');
  char score[64];
  std::snprintf(score, sizeof score, " score %7.3f", static_cast<double>(r.score));
  line += score;
  line += r.complete() ? " complete true" : " complete false";
  line += " needs ";
  debug_list(line, r.needs);
  line += " unread " + std::to_string(r.unread);
  line += " doubt ";
  debug_list(line, r.doubt);
  line += " target ";
  if (r.target) {
    line += "Some(";
    debug_text(line, *r.target);
    line += ")";
  } else {
    line += "None";
  }
  return line;
}

AskResult ask_question(const Pack& pack, std::string_view question) {
  // Checks run in this order: character count, UTF-8 validity, token count, then emptiness.
  if (utf8_count(question) > kMaxQuestionChars)
    return outcome_object("INVALID_INPUT", "The question is longer than " + std::to_string(kMaxQuestionChars) + " characters.");
  if (!utf8_valid(question)) return outcome_object("INVALID_INPUT", "The question is not valid UTF-8 text.");
  std::vector<Token> tokens = tokenize_question(question);
  if (tokens.size() > kMaxTokens) return outcome_object("INVALID_INPUT", "The question is too long to read.");
  if (tokens.empty()) return outcome_object("UNRECOGNIZED_FORMAT", "Type a question, e.g. one of the documented examples.");
  // "negative 150" is -150 to a documented question as to the readers.
  if (auto signed_numbers = read_number_signs(tokens)) tokens = std::move(*signed_numbers);

  // `window` drops fillers at both ends and is what templates and content words see.
  std::shared_ptr<const SearchIndex> index = index_for_package(pack);
  auto [start, end] = strip_fillers(tokens);
  const Tokens window = Tokens(tokens).subspan(start, end - start);
  // The readers read the question without what is said after it.
  const Tokens tokens_as_said = Tokens(tokens).first(trailing_filler(tokens, start).value_or(tokens.size()));

  std::vector<std::pair<const QuestionTemplate*, TemplateMatch>> held;
  // Only templates with exactly as many tokens as the window are tried, found through the length
  // map. The loop stops as soon as 17 have matched.
  auto scan = [&](const std::vector<QuestionTemplate>& templates,
                  const std::unordered_map<size_t, std::vector<uint32_t>>& lengths) {
    auto same_length = lengths.find(window.size());
    if (same_length == lengths.end()) return;
    for (uint32_t i : same_length->second) {
      if (auto m = match_question_template(templates[i], window)) held.emplace_back(&templates[i], std::move(*m));
      if (held.size() == kMaxTemplateMatches) break;
    }
  };
  scan(index->question_templates, index->question_lengths);
  // Variant templates are tried only if no primary question template matched.
  if (held.empty()) scan(index->variant_templates, index->variant_lengths);
  // A documented question asked word for word is its own entry, even where an answered
  // entry's form would read its values as well.
  auto verbatim = [&](const QuestionTemplate* t) {
    // Word for word means the same number of tokens with equal text at each position.
    return std::equal(window.begin(), window.end(), t->tokens.begin(), t->tokens.end(),
                      [](const Token& a, const Token& b) { return a.text == b.text; });
  };
  // If any match is verbatim, every non-verbatim match is dropped, leaving only the verbatim ones.
  if (std::any_of(held.begin(), held.end(), [&](const auto& h) { return verbatim(h.first); }))
    held.erase(std::remove_if(held.begin(), held.end(), [&](const auto& h) { return !verbatim(h.first); }), held.end());
  // A documented match answers here, before any scoring. It gets `tokens_as_said` so the asked
  // output can be picked from the full wording.
  if (!held.empty()) return documented_answer(pack, *index, tokens_as_said, held);

  const std::vector<ScoredEntry> scored = score_entries(*index, content_words(window));
  if (scored.empty())
    return outcome_object("UNRECOGNIZED_FORMAT",
                          "No capability of this model matches these words. Search the capabilities or use one of "
                          "the documented examples.");

  // The readers read "five percent" as they read "5 percent".
  const std::optional<std::vector<Token>> spelt = read_number_words(tokens_as_said);
  // When no number words are found, the readers use the tokens unchanged.
  const Tokens tokens_read = spelt ? Tokens(*spelt) : tokens_as_said;

  std::vector<QuestionReading> readings;
  std::vector<std::string> formula_notes;
  // Formula readings exist only for packs with relations, and they are placed before any procedure
  // reading.
  if (!pack.relations.empty()) {
    FormulaReadings f = read_formula_entries(pack, *index, tokens_read, scored);
    readings = std::move(f.readings);
    formula_notes = std::move(f.notes);
  }
  const QuestionFacts facts = question_facts(tokens_read, *index);
  // Scanning stops at the first entry below the cutoff and after 12 entries. Entries that are not
  // procedures are skipped, since relations were read above.
  const float threshold = kCandidateShare * scored[0].score;
  for (size_t i = 0; i < std::min(scored.size(), kMaxCandidates); ++i) {
    if (scored[i].score < threshold) break;
    const Procedure* proc = find_capability(pack.procedures, index->entries[scored[i].entry].key);
    if (!proc) continue;
    QuestionReading r = read_procedure(pack, *index, *proc, facts);
    // A procedure reading's score is the entry's search score plus how well the reading went.
    r.score = scored[i].score + r.reading_score;
    // Formula notes beginning "the wording" also become doubts on each procedure reading.
    for (const std::string& n : formula_notes)
      if (n.rfind("the wording", 0) == 0) r.doubt.push_back(n);
    readings.push_back(std::move(r));
  }
  sort_readings(readings);

  // Only the first negation word, in the order of facts.words, is reported, with one identical
  // doubt added to every reading.
  for (const std::string& w : facts.words) {
    if (!kNegationWords.count(w)) continue;
    for (QuestionReading& r : readings)
      r.doubt.push_back("the word '" + w + "' changes the meaning in a way this reader does not read");
    break;
  }

  // Read bare, such a number would be a wrong value, and no reading here reads it whole.
  auto altered = std::find_if(tokens_read.begin(), tokens_read.end(), [](const Token& t) { return t.altered; });
  if (altered != tokens_read.end())
    for (QuestionReading& r : readings)
      r.doubt.push_back(altered->text + " is written with a minus sign, fraction bar or pi beside it, which this reader does not read");

  // Once any complete relation reading exists, every procedure reading is removed, whatever its
  // score.
  if (!pack.relations.empty() && !readings.empty()) {
    auto first = std::find_if(readings.begin(), readings.end(),
                              [&](const QuestionReading& r) { return r.complete() && is_relation(pack, r.capability); });
    if (first != readings.end())
      readings.erase(std::remove_if(readings.begin(), readings.end(),
                                    [&](const QuestionReading& r) { return !is_relation(pack, r.capability); }),
                     readings.end());
  }
  // The debug lines show the readings after sorting, doubts and filtering, which is exactly what
  // `decide` receives.
  write_debug(readings);
  return decide(pack, readings, scored, *index, formula_notes);
}

}  // namespace qz
