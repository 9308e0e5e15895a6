// What a question asks for: the asked clause and its words, the asked output of a
// capability, and the rivals of the best reading.
#include <algorithm>

#include "internal.hpp"

namespace qz {

namespace {

constexpr size_t kMaxPhraseWords = 8;
constexpr size_t kMaxOfWords = 6;

const WordSet kAskingWords = {"how",     "what",    "find",     "give",     "which",    "state",     "obtain",
                              "compute", "express", "predict",  "estimate", "evaluate", "calculate", "determine"};

const WordSet kStatementOpeners = {
    "verify", "check", "show", "prove", "decide", "test",  "confirm", "is",   "are",   "does", "do",  "can", "will",
    "would",  "should", "could", "if",  "given",  "suppose", "assume", "consider", "let", "use", "using", "with",
    "for",    "in",    "a",     "an",   "there",  "we",    "i",       "you",  "they",  "it",   "here", "this", "that",
    "these",  "those", "imagine", "assess", "tell", "say", "on",      "at",   "after", "when", "two", "three"};

const WordSet kConnectiveWords = {
    "given", "with",  "when",   "if",     "where",   "using", "that",   "which", "whose", "assuming", "for",
    "from",  "of",    "in",     "at",     "to",      "by",    "on",     "after", "before", "under",   "between",
    "while", "as",    "than",   "and",    "or",      "is",    "are",    "was",   "were",  "be",       "will",
    "does",  "do",    "would",  "should", "can",     "could", "must",   "has",   "have",  "had",      "about",
    "around", "over", "across", "among",  "within",  "per",   "versus", "vs",    "into",  "onto",     "through"};

const WordSet kLeadingFillers = {"a",     "is",     "an",     "be",       "are",       "was",       "the",      "its",
                                 "new",   "were",   "this",   "that",     "will",      "much",      "many",     "their",
                                 "these", "would",  "value",  "exact",    "total",     "values",    "needed",   "required",
                                 "expected", "resulting", "numerical", "approximate", "corresponding"};

const WordSet kPhraseOpeners = {"of", "in", "for", "about", "around"};
const WordSet kPhraseFillers = {"a", "an", "of", "the", "its", "for", "this", "each", "these", "their"};

bool is_sentence_end(const Token& t) {
  return t.kind == TokenKind::Symbol && t.text.size() == 1 && std::string_view(".?!;").find(t.text[0]) != std::string_view::npos;
}

bool is_asking_token(const Token& t) { return t.kind == TokenKind::Word && is_asking_word(t.lower); }

bool dropped_topic(const std::string& w) { return is_stop_word(w) || is_generic_data_noun(w); }

std::vector<std::string> phrase_words_of(std::string_view text) {
  std::vector<Token> t = tokenize_question(text);
  return read_output_phrase(t, 0, t.size()).words;
}

std::optional<std::string> asked_by_key_word(const Procedure& proc, const ProcedureProfile& prof,
                                             const std::vector<std::string>& topic, const std::string& key) {
  std::vector<size_t> candidates;
  for (size_t i = 0; i < proc.outputs.size(); ++i) {
    const OutputProfile& out = prof.outputs[i];
    const auto& pieces = out.symbol_pieces;
    if ((!out.phrase.empty() && normalize_word(out.phrase.back()) == key) ||
        std::find(pieces.begin(), pieces.end(), key) != pieces.end())
      candidates.push_back(i);
  }
  // Falls back to every output as a candidate only when no output's phrase ends in the key and no
  // symbol piece equals it. The profile test below still filters this wider list.
  if (candidates.empty())
    for (size_t i = 0; i < proc.outputs.size(); ++i) candidates.push_back(i);
  // Each candidate whose profile contains the key is scored by how many topic words its profile
  // holds. For example, with topic [final, velocity] and key velocity, an output whose profile has
  // both words scores 2 and beats one scoring 1.
  std::vector<std::pair<size_t, const std::string*>> matches;
  for (size_t i : candidates) {
    const WordSet& profile = prof.outputs[i].profile;
    if (profile.empty() || !profile.count(key)) continue;
    size_t count = 0;
    for (const std::string& w : topic) count += profile.count(w);
    matches.emplace_back(count, &proc.outputs[i].symbol);
  }
  if (!matches.empty()) {
    size_t m = 0;
    for (const auto& x : matches) m = std::max(m, x.first);
    const std::string* only = nullptr;
    for (const auto& x : matches) {
      if (x.first != m) continue;
      // A tie at the top score means no single output is asked, so the result is empty rather than
      // an arbitrary pick.
      if (only) return std::nullopt;
      only = x.second;
    }
    return *only;
  }
  // When no profile holds the key, the procedure's own name phrase can still point to an output.
  // Its last word must equal the key, and the primary output wins, else a sole output.
  const auto& name_words = prof.name_phrase;
  if (name_words.empty() || normalize_word(name_words.back()) != key || proc.outputs.empty()) return std::nullopt;
  for (const OutputSpec& out : proc.outputs)
    if (out.symbol == proc.primary) return out.symbol;
  if (proc.outputs.size() == 1) return proc.outputs[0].symbol;
  return std::nullopt;
}

// Collects the asked clause's words, normalized with apostrophes removed and without stop words or
// generic data nouns. Each output is ranked by how many of these words its asked set shares.
// prof.outputs is indexed in step with proc.outputs.
std::optional<std::string> asked_by_clause(const Procedure& proc, const ProcedureProfile& prof, Tokens tokens) {
  auto [start, end] = asked_clause(tokens);
  WordSet clause;
  for (size_t k = start; k < end; ++k) {
    if (tokens[k].kind != TokenKind::Word) continue;
    std::string w = normalize_word(remove_char(tokens[k].lower, '\''));
    if (!dropped_topic(w)) clause.insert(std::move(w));
  }
  if (proc.outputs.empty()) return std::nullopt;
  std::vector<std::pair<size_t, const std::string*>> counts;
  for (size_t i = 0; i < proc.outputs.size(); ++i)
    counts.emplace_back(shared_word_count(clause, prof.outputs[i].asked), &proc.outputs[i].symbol);
  // A single output is only taken when it shares at least one clause word.
  if (counts.size() == 1) return counts[0].first > 0 ? std::optional<std::string>(*counts[0].second) : std::nullopt;
  // stable_sort keeps output order among equal counts, but the strict test below rejects any tie
  // at the top anyway.
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (counts[0].first > 0 && counts[0].first > counts[1].first) return *counts[0].second;
  return std::nullopt;
}

}  // namespace

bool is_asking_word(std::string_view lower) { return kAskingWords.count(std::string(lower)) != 0; }

// Skips leading fillers, then gathers words until a connective word, a non-word token, or the word
// cap. Before the first word, numbers, apostrophes and percent signs are passed over. For example,
// "the final speed of the car" gives words [final, speed], stopping at "of". Because "of" is an
// opener, it then gives of_words [car], with "the" skipped as a filler.
OutputPhrase read_output_phrase(Tokens tokens, size_t start, size_t end) {
  OutputPhrase out;
  end = std::min(end, tokens.size());
  if (start >= end) return out;
  size_t j = start;
  for (; j < end; ++j) {
    const Token& t = tokens[j];
    if (t.kind == TokenKind::Word) {
      std::string w = remove_char(t.lower, '\'');
      if (out.words.empty() && kLeadingFillers.count(w)) continue;
      if (!out.words.empty() && kConnectiveWords.count(w)) break;
      out.words.push_back(std::move(w));
      if (out.words.size() == kMaxPhraseWords) {
        // Stepping past the capped word makes the opener test look at the token after the phrase,
        // not at its last word.
        ++j;
        break;
      }
      continue;
    }
    if (!out.words.empty()) break;
    if (t.kind == TokenKind::Number || t.text == "'" || t.text == "%") continue;
    break;
  }
  // j is the token that ended the phrase. Only when it is an opener does an of-phrase follow,
  // itself ended by a non-word, a connective, or kMaxOfWords.
  if (j < end && kPhraseOpeners.count(tokens[j].lower)) {
    for (size_t k = j + 1; k < end && out.of_words.size() < kMaxOfWords; ++k) {
      if (tokens[k].kind != TokenKind::Word) break;
      std::string w = remove_char(tokens[k].lower, '\'');
      if (kPhraseFillers.count(w)) continue;
      if (kConnectiveWords.count(w)) break;
      out.of_words.push_back(std::move(w));
    }
  }
  return out;
}

// The clause starts at the last asking word, or at 0 when there is none. It ends at the first
// sentence end after that start, else at the token count. In "A car moves. What is its speed?", it
// runs from "What" up to the "?".
std::pair<size_t, size_t> asked_clause(Tokens tokens) {
  if (tokens.empty()) return {0, 0};
  size_t start = 0;
  for (size_t k = 0; k < tokens.size(); ++k)
    if (is_asking_token(tokens[k])) start = k;
  size_t end = tokens.size();
  for (size_t k = start + 1; k < tokens.size(); ++k)
    if (is_sentence_end(tokens[k])) {
      end = k;
      break;
    }
  return {start, end};
}

// With an asking word at the start, the phrase is read after it, so in "what is the speed" the
// filler "is" is dropped. Without one, a question may still name its output directly, as in "Speed
// of the car?". This works unless it opens with a non-word or a statement opener.
std::vector<std::string> asked_words(Tokens tokens) {
  auto [start, end] = asked_clause(tokens);
  if (start < tokens.size() && is_asking_token(tokens[start])) return read_output_phrase(tokens, start + 1, end).words;
  if (tokens.empty() || tokens[0].kind != TokenKind::Word || kStatementOpeners.count(tokens[0].lower)) return {};
  return read_output_phrase(tokens, 0, end).words;
}

std::optional<std::string> pick_asked_output(const Procedure& proc, Tokens tokens) {
  return pick_asked_output(proc, procedure_words(proc), tokens);
}

// Adds each asked word normalized, plus each non-empty hyphen piece, dropping stop words and
// generic nouns. Words are appended to any existing topic. The key is the only topic word, else
// the last one of at least 2 characters. For example, "half-life" adds the whole word, then "half"
// and "life", and the key becomes "life". An empty topic leaves the key unset.
void asked_topic(QuestionFacts& f, const std::vector<std::string>& asked) {
  for (const std::string& w : asked) {
    std::vector<std::string> forms = {normalize_word(w)};
    if (w.find('-') != std::string::npos)
      for (const std::string& p : split_on(w, '-'))
        if (!p.empty()) forms.push_back(normalize_word(p));
    for (std::string& form : forms)
      if (!dropped_topic(form)) f.topic.push_back(std::move(form));
  }
  if (f.topic.size() == 1) {
    f.topic_key = f.topic[0];
  } else {
    for (size_t k = f.topic.size(); k-- > 0;)
      if (char_count(f.topic[k]) >= 2) {
        f.topic_key = f.topic[k];
        break;
      }
  }
}

// Builds the facts from the tokens alone, so the key and clause paths see the same topic a full
// reading would derive.
std::optional<std::string> pick_asked_output(const Procedure& proc, const ProcedureProfile& profile, Tokens tokens) {
  QuestionFacts f;
  f.tokens = tokens;
  asked_topic(f, asked_words(tokens));
  return pick_asked_output(proc, profile, f);
}

// A topic key selects the key-word path. Without one, the clause's shared words decide.
std::optional<std::string> pick_asked_output(const Procedure& proc, const ProcedureProfile& profile,
                                             const QuestionFacts& facts) {
  if (facts.topic_key) return asked_by_key_word(proc, profile, facts.topic, *facts.topic_key);
  return asked_by_clause(proc, profile, facts.tokens);
}

// Returns the normalized phrase words of the meaning of the reading's target output. The result is
// empty when the capability, target, outputs, matching output or phrase words are missing.
std::optional<std::vector<std::string>> asked_output_stems(const std::vector<Procedure>& procedures,
                                                           const QuestionReading& reading) {
  const Procedure* proc = find_capability(procedures, reading.capability);
  if (!proc || !reading.target || proc->outputs.empty()) return std::nullopt;
  for (const OutputSpec& out : proc->outputs) {
    if (out.symbol != *reading.target) continue;
    auto words = phrase_words_of(out.meaning);
    if (words.empty()) return std::nullopt;
    for (std::string& w : words) w = normalize_word(w);
    return words;
  }
  return std::nullopt;
}

// Compares readings from cursor onward against complete[0], the best one. Cursor persists between
// calls and ends just past a returned rival. A reading is a rival when 1.2 times its score reaches
// the best score. Otherwise it needs half the best score and the same target, or the same asked
// output stems. With a best score of 10, a score of 8.5 qualifies outright and 6 qualifies only
// through a shared target or stems. At cursor 0, the best reading itself qualifies when its score
// is not negative.
std::optional<size_t> next_rival_reading(const std::vector<Procedure>& procedures,
                                         const std::vector<QuestionReading>& complete, size_t& cursor) {
  if (complete.empty()) return std::nullopt;
  const QuestionReading& s = complete[0];
  for (; cursor < complete.size(); ++cursor) {
    const QuestionReading& r = complete[cursor];
    bool rival;
    if (1.2f * r.score >= s.score) {
      rival = true;
    } else if (r.target && s.target && *r.target == *s.target) {
      rival = 2.0f * r.score >= s.score;
    } else {
      auto rs = asked_output_stems(procedures, r);
      // The best reading's stems are only looked up once the rival's stems exist, since both are
      // needed for a match.
      auto ss = rs ? asked_output_stems(procedures, s) : std::nullopt;
      rival = rs && ss && *rs == *ss && 2.0f * r.score >= s.score;
    }
    if (rival) return cursor++;
  }
  return std::nullopt;
}

}  // namespace qz
