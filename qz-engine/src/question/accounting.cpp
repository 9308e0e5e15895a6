// The accounting of a question's tokens: what every reading may take from the question alone
// (its numbers, clauses, conditions and the roles of its words), and, once a reading has placed
// its values, whether every token is accounted for and which values a word it does not read may
// change.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "internal.hpp"
#include "solve/text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

using namespace std::string_view_literals;

const WordSet kOperationWords = {
    "divided", "divide",   "ratio",      "times",    "plus",     "minus",   "multiplied", "multiply",
    "product", "squared",  "square",     "root",     "twice",    "double",  "triple",     "half",
    "adding",  "add",      "subtract",   "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent", "percentage", "fraction", "proportion", "total",  "combined"};

// Words that open a clause of its own: a condition ("if the width is doubled", "with the rate
// halved") or a circumstance.
const WordSet kConditionOpeners = {"if",    "when",     "where",   "while",  "whereas", "unless", "because",
                                   "with",  "then",     "after",   "once",   "assuming", "suppose", "supposing"};

// The openers of a condition proper, which may change any value it does not name.
const WordSet kConditions = {"if", "when", "unless", "after", "once", "assuming", "suppose", "supposing"};

// Said right after a number, these make it a difference from another quantity ("2 longer").
const WordSet kComparatives = {"more",   "less",   "fewer",  "greater", "larger",  "smaller", "longer",   "shorter",
                               "taller", "higher", "lower",  "bigger",  "wider",   "narrower", "older",   "younger",
                               "heavier", "lighter", "faster", "slower", "deeper",  "thicker"};

// Operations that scale the quantity they are said of.
const WordSet kScalingWords = {"double", "twice", "triple", "thrice", "half", "halve", "quadruple", "square", "cube"};

// After "times", these make it a count of how often ("4 times a year").
const WordSet kFrequency = {"a", "per", "each", "every", "an"};

// Parts of a whole: after a number they make it a fraction ("3 quarters", "2 thirds").
const WordSet kFractionWords = {"half", "halves", "third", "thirds", "quarter", "quarters", "fourths", "fifths", "sixths", "eighths", "tenths"};

// 'd' for a word of degrees, 'r' for one of radians, 0 for any other.
char angle_unit_word(const std::string& lower) {
  static const WordSet kDegrees = {"degree", "degrees", "deg"}, kRadians = {"radian", "radians", "rad"};
  return kDegrees.count(lower) ? 'd' : kRadians.count(lower) ? 'r' : 0;
}

// English words that only join or point (pronouns, auxiliaries, prepositions, contractions)
// beyond the stop words: they say nothing of a value.
const WordSet kFunctionWords = {
    "whose",  "being",  "am",     "did",     "done",   "doing", "onto",    "upon",   "within", "across",
    "along",  "around", "toward", "towards", "via",    "us",    "him",     "itself", "both",   "either",
    "here",   "now",    "thus",   "hence",   "therefore", "since", "whether", "though", "although", "im",
    "ive",    "id",     "youre",  "were",    "thats",  "theres", "heres",  "lets",   "may",    "might",
    "shall",  "yourself", "ourselves", "themselves", "which", "whichever", "whatever", "anyone", "someone", "something"};

// What a word does to what it is said of, looked up once per word of a question.
enum WordRole : uint8_t { kFunction = 1, kOperation = 2, kComparative = 4, kScaling = 8, kFraction = 16 };

uint8_t word_role(const std::string& word) {
  static const std::unordered_map<std::string, uint8_t> kRoles = [] {
    std::unordered_map<std::string, uint8_t> roles;
    for (const std::string& w : kFunctionWords) roles[w] |= kFunction;
    for (const std::string& w : kOperationWords) roles[w] |= kOperation;
    for (const std::string& w : kComparatives) roles[w] |= kComparative;
    for (const std::string& w : kScalingWords) roles[w] |= kScaling;
    for (const std::string& w : kFractionWords) roles[w] |= kFraction;
    return roles;
  }();
  auto it = kRoles.find(word);
  return it == kRoles.end() ? 0 : it->second;
}
bool ends_sentence(const Token& t) {
  return t.kind == TokenKind::Symbol && t.text.size() == 1 && std::string_view(".?!;").find(t.text[0]) != std::string_view::npos;
}

bool written_in_capitals(const std::string& text) {
  if (char_count(text) < 2) return false;
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = utf8_next(text, i);
    if (!(c >= '0' && c <= '9') && !(is_letter(c) && is_upper_letter(c))) return false;
  }
  return true;
}

bool has_letter(const std::string& text) {
  size_t i = 0;
  while (i < text.size())
    if (is_letter(utf8_next(text, i))) return true;
  return false;
}
// "3 percent" and "3 per cent" say what "3%" says.
bool percent_after(Tokens tokens, size_t k) {
  if (k + 1 >= tokens.size()) return false;
  const std::string& next = tokens[k + 1].lower;
  return next == "%" || next == "percent" || (next == "per" && k + 2 < tokens.size() && tokens[k + 2].lower == "cent");
}
// A number beside an operator, or with a variable written onto it, is a coefficient of a
// formula: which input it belongs to only a reading of the whole formula knows.
bool in_formula(Tokens tokens, size_t k, bool unit) {
  if (parenthesised_alone(tokens, k)) return false;
  return (k > 0 && is_operator(tokens[k - 1])) || formula_after(tokens, k, unit);
}

// One reading's accounting of the question's tokens.
class TokenAccounting {
 public:
  explicit TokenAccounting(const ReadingMarks& r)
      : proc_(r.proc), prof_(&r.prof), profile_at_(r.profile_at), facts_(r.facts), tokens_(r.facts.tokens),
        used_(r.used), placed_at_(r.placed_at), named_(r.named), placed_(r.placed), own_formula_(r.own_formula) {}

  TokenAccount run() {
    account();
    return std::move(result_);
  }

 private:
  void mark_unsure(const std::string& symbol) {
    if (std::find(result_.unsure.begin(), result_.unsure.end(), symbol) == result_.unsure.end())
      result_.unsure.push_back(symbol);
  }

  const InputProfile& words_of(const InputSpec& in) const {
    return prof_->inputs[static_cast<size_t>(&in - proc_.inputs.data())];
  }

  // Every token of the question is this reading's to account for: a value, unit or sign it read,
  // a word of its own, or a word any question says. Whatever is left may change a stated value or
  // the result ("if the width is doubled", "3 times", "compounded monthly"): the reading is not
  // complete, and the values said beside it, or of the inputs its clause names, are not sure. A
  // word of no capability at all says nothing of the mathematics where its clause holds no value
  // and names no input, before the question is asked and in no condition ("I'm stuck on this one.
  // What is ...", but not "If both are tripled, find ...").
  void account() {
    std::vector<const std::string*> left;
    std::vector<uint32_t> clauses_done;
    for (size_t k = facts_.window_start; k < tokens_.size(); ++k) {
      if (used_[k] || facts_.places[k].unit || (k >= own_formula_.first && k < own_formula_.second)) continue;
      bool accounted = true;
      auto leave = [&](const std::string& written) {
        accounted = false;
        if (std::none_of(left.begin(), left.end(), [&](const std::string* w) { return *w == written; }))
          left.push_back(&written);
      };
      if (facts_.sign[k]) leave(tokens_[k].text);
      for (const QuestionFacts::Piece& piece : facts_.own_pieces(k)) {
        const bool own = owns(piece) || own_symbol_written(proc_, piece.word);
        if (own && !changes_beside(piece)) continue;
        if (!own && !piece.known && k < facts_.clause.first && facts_.places[k].condition == QuestionFacts::Place::kNone &&
            !speaks_of_values(k) && !beside_value(k))
          continue;
        leave(piece.written);
      }
      if (!accounted) unsure_beside(k, clauses_done);
    }
    relations(left);
    if (left.empty()) return;
    std::string said = "the question says '" + *left[0];
    for (size_t i = 1; i < left.size(); ++i) said += "', '" + *left[i];
    result_.note = said + "', which this reader does not read";
  }

  // The asked part may relate the result to an input ("the sum after its first term", "the
  // percent change from the new value to the old value"). One reading follows such a relation
  // only where it names inputs in the order the capability takes them ("from the old value to
  // the new value"); any other leaves the word unread and the inputs it names unsure. A relation
  // to a value ("after 9 days", "from 30 to 45") is the value's.
  void relations(std::vector<const std::string*>& left) {
    // words that set a thing apart from, or against, another
    static const WordSet kRelations = {"after",   "before",   "past",     "beyond",  "from",     "than",
                                       "without", "excluding", "except",  "besides", "but",      "minus",
                                       "less",    "ignoring", "omitting", "leaving", "skipping", "dropping",
                                       "removing", "discounting", "counting"};
    for (size_t k = facts_.window_start; k < tokens_.size(); ++k) {
      if (tokens_[k].kind != TokenKind::Word || !facts_.places[k].asked_sentence || !kRelations.count(tokens_[k].lower)) continue;
      // "the whole from a part", "the amount remaining after decay": the relation its name says
      if (prof_->name_tokens.count(tokens_[k].lower)) continue;
      // what it relates stands in the clause after it ("if the old price is 50" is another)
      const size_t bound = k + 1 < tokens_.size() ? facts_.places[k + 1].last : k + 1;
      size_t end = k + 1;
      while (end < bound && !kRelations.count(tokens_[end].lower) && (tokens_[k].lower != "from" || tokens_[end].lower != "to"))
        ++end;
      std::optional<size_t> related = input_related(k + 1, end);
      if (!related || *related == kNoInput) continue;
      // "from degrees to radians" says what a conversion takes and gives; a "to" that names
      // another input gives roles
      if (tokens_[k].lower == "from" && end < bound && tokens_[end].lower == "to") {
        size_t to_end = end + 1;
        while (to_end < bound && !kRelations.count(tokens_[to_end].lower)) ++to_end;
        std::optional<size_t> to = input_related(end + 1, to_end);
        if (!to || *to == kNoInput || *related < *to) continue;
        mark_unsure(proc_.inputs[*to].symbol);
      }
      mark_unsure(proc_.inputs[*related].symbol);
      if (std::none_of(left.begin(), left.end(), [&](const std::string* w) { return *w == tokens_[k].text; }))
        left.push_back(&tokens_[k].text);
    }
  }

  static constexpr size_t kNoInput = SIZE_MAX;

  // The first input, in declaration order, that the words of [from, end) name; kNoInput where
  // they name none, nothing where they state a value. A place ("after the second") names the
  // input its own place is said of ("the first term").
  std::optional<size_t> input_related(size_t from, size_t end) const {
    size_t named = kNoInput;
    for (size_t i = from; i < end; ++i) {
      // a number in words that counts its noun ("the first two terms") states no value
      if (tokens_[i].kind == TokenKind::Number || tokens_[i].kind == TokenKind::Group) return std::nullopt;
      for (const std::string& piece : facts_.content(i)) {
        const bool place = ordinal_index(piece) >= 0;
        for (size_t n = 0; n < proc_.inputs.size() && n < named; ++n) {
          const InputProfile& words = words_of(proc_.inputs[n]);
          if (words.words.count(piece) || (place && words.ordinal >= 0)) named = n;
        }
      }
    }
    return named;
  }

  // Even a word of this capability's own changes the value it stands beside where it stands in
  // the number's phrase ("a second leg 2 longer", "10% higher", "5 squared") or applies an
  // operation to an input ("double the growth rate", "twice the width").
  bool changes_beside(const QuestionFacts::Piece& piece) const {
    if (piece.changes_number) return true;
    if (piece.scales >= tokens_.size()) return false;
    const std::span<const std::string> noun = facts_.content(piece.scales);
    return std::any_of(noun.begin(), noun.end(), [&](const std::string& w) { return names_input(w); });
  }

  bool owns(const QuestionFacts::Piece& piece) const {
    if (profile_at_ == ReadingMarks::kNotIndexed) return prof_->own.count(piece.word) != 0;
    return piece.owners && std::binary_search(piece.owners->begin(), piece.owners->end(), profile_at_);
  }

  // Whether the piece names one of this capability's inputs.
  bool names_input(const std::string& piece) const {
    return std::any_of(proc_.inputs.begin(), proc_.inputs.end(), [&](const InputSpec& in) {
      return words_of(in).words.count(piece) || words_of(in).lower_symbol == piece;
    });
  }

  bool value_token(size_t i) const {
    const TokenKind kind = tokens_[i].kind;
    return kind == TokenKind::Number || kind == TokenKind::Group || facts_.places[i].number_word;
  }

  // Whether the clause of token k states a value (in digits or words) or names an input.
  bool speaks_of_values(size_t k) const {
    const QuestionFacts::Place& at = facts_.places[k];
    for (size_t i = at.first; i < at.last; ++i) {
      if (value_token(i)) return true;
      for (const std::string& piece : facts_.content(i))
        if (names_input(piece)) return true;
    }
    return false;
  }

  // The nearest tokens on either side of k past the stop words and number words that join them
  // to it ("1 and a quarter", "the root of 49"), within its comma or sentence.
  template <typename Visit>
  void beside(size_t k, Visit visit) const {
    for (size_t i = k; i-- > 0 && !ends_segment(tokens_[i]);)
      if (visit(i) || !facts_.places[i].passable) break;
    for (size_t i = k + 1; i < tokens_.size() && !ends_segment(tokens_[i]); ++i)
      if (visit(i) || !facts_.places[i].passable) break;
  }

  bool beside_value(size_t k) const {
    bool found = false;
    beside(k, [&](size_t i) { return found = found || tokens_[i].kind == TokenKind::Number || facts_.places[i].number_word; });
    return found;
  }

  // The values a word or sign left unread at k may change: the nearest value on either side
  // ("3 and a half", "4 more", "the root of 49"); every value its clause states unnamed ("3 times
  // the width of 4", "a car travels 150 miles"); and, where it stands in a condition or in a
  // sentence that asks nothing, and that states no value and writes no formula, the inputs and
  // values it speaks of ("if the width is doubled", "if the number of books is doubled"). A value
  // named by its symbol is its input's, whatever else the clause says; a clause of the asked
  // sentence that is no condition says something of the result ("rounded to one place").
  void unsure_beside(size_t k, std::vector<uint32_t>& clauses_done) {
    beside(k, [&](size_t i) {
      if (const std::string* symbol = placed_at_[i]) mark_unsure(*symbol);
      return false;
    });
    // what a clause may change does not depend on which of its words is left
    const QuestionFacts::Place& at = facts_.places[k];
    if (std::find(clauses_done.begin(), clauses_done.end(), at.first) != clauses_done.end()) return;
    clauses_done.push_back(at.first);
    for (size_t i = at.first; i < at.last; ++i)
      if (const std::string* symbol = placed_at_[i]; symbol && std::find(named_.begin(), named_.end(), symbol) == named_.end())
        mark_unsure(*symbol);
    const bool condition = at.condition != QuestionFacts::Place::kNone;
    if (at.asked_sentence && !condition) return;
    // a condition runs from its opening word over the clauses joined to it
    const size_t first = condition ? at.condition + 1 : at.first;
    std::vector<const std::string*> spoken;
    for (size_t i = first; i < at.last; ++i) {
      if (value_token(i) || facts_.sign[i]) return;
      for (const std::string& piece : facts_.content(i)) spoken.push_back(&piece);
    }
    auto said = [&](const std::string& w) {
      return std::any_of(spoken.begin(), spoken.end(), [&](const std::string* p) { return *p == w; });
    };
    bool named = false;
    for (const InputSpec& in : proc_.inputs) {
      if (!placed_.count(in.symbol)) continue;
      const InputProfile& words = words_of(in);
      if (said(words.lower_symbol) ||
          std::any_of(spoken.begin(), spoken.end(), [&](const std::string* p) { return words.words.count(*p) != 0; })) {
        mark_unsure(in.symbol);
        named = true;
      }
    }
    // a value whose own clause says a word of the condition ("4 books", "if the number of books")
    for (size_t pos = 0; pos < placed_at_.size(); ++pos) {
      if (!placed_at_[pos] || !facts_.numbers[pos]) continue;
      const QuestionFacts::Place& own = facts_.places[pos];
      for (size_t i = own.first; i < own.last; ++i) {
        const std::span<const std::string> words = facts_.content(i);
        if (std::any_of(words.begin(), words.end(), said)) {
          mark_unsure(*placed_at_[pos]);
          break;
        }
      }
    }
    // "after each side has been halved", "if the number of books is doubled": of which input, the
    // words do not tell
    if (!named && condition && kConditions.count(tokens_[at.condition].lower))
      for (const auto& [symbol, value] : placed_) mark_unsure(symbol);
  }

  const Procedure& proc_;
  const ProcedureProfile* prof_;
  uint32_t profile_at_;
  const QuestionFacts& facts_;
  Tokens tokens_;
  const std::vector<bool>& used_;
  const std::vector<const std::string*>& placed_at_;
  const std::vector<const std::string*>& named_;
  const std::unordered_map<std::string, InputValue>& placed_;
  std::pair<size_t, size_t> own_formula_;
  TokenAccount result_;
};

// The signs and word pieces of the clause [start, end) that a capability must know to read it.
std::vector<std::pair<std::string, QuestionFacts::Foreign>> clause_words(Tokens tokens, size_t start, size_t end) {
  std::vector<std::pair<std::string, QuestionFacts::Foreign>> words;
  for (size_t k = start; k < end; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Symbol) {
      if (t.text == "/" || t.text == "+" || t.text == "*" || t.text == "|") words.emplace_back(t.text, QuestionFacts::Foreign::Sign);
      continue;
    }
    if (t.kind != TokenKind::Word) continue;
    if (t.lower == "cent" && k > start && tokens[k - 1].lower == "per") continue;  // "per cent" is the percent sign
    const bool capitals = written_in_capitals(t.text);
    for (const std::string& raw : split_on(t.lower, '-')) {
      std::string piece = normalize_word(remove_char(raw, '\''));
      if (is_stop_word(piece) || char_count(piece) < 2) continue;
      const bool known = capitals || kOperationWords.count(piece);
      words.emplace_back(std::move(piece), known ? QuestionFacts::Foreign::Known : QuestionFacts::Foreign::Distinctive);
    }
  }
  return words;
}

}  // namespace

bool is_operation_word(const std::string& word) { return kOperationWords.count(word) != 0; }

// "S_n" and "a_n" are this capability's outputs sn and an, written with the index's bar.
bool own_symbol_written(const Procedure& proc, const std::string& piece) {
  if (piece.find('_') == std::string::npos) return false;
  const std::string bare = remove_char(piece, '_');
  auto same = [&](const std::string& symbol) { return remove_char(lower_text(symbol), '_') == bare; };
  return std::any_of(proc.outputs.begin(), proc.outputs.end(), [&](const OutputSpec& o) { return same(o.symbol); }) ||
         std::any_of(proc.inputs.begin(), proc.inputs.end(), [&](const InputSpec& in) { return same(in.symbol); });
}

TokenAccount account_tokens(const ReadingMarks& reading) { return TokenAccounting(reading).run(); }

QuestionFacts question_facts(Tokens tokens, const SearchIndex& index) {
  QuestionFacts f;
  f.tokens = tokens;
  f.words = question_words(tokens);
  for (const std::string& w : f.words) f.word_set.insert(normalize_word(w));
  f.clause = asked_clause(tokens);
  const auto [start, end] = f.clause;
  const std::vector<std::string> asked = asked_words(tokens);
  if (!asked.empty()) {
    size_t from = start;
    if (start < tokens.size() && tokens[start].kind == TokenKind::Word && is_asking_word(tokens[start].lower)) ++from;
    f.phrase = read_output_phrase(tokens, from, end);
    for (const std::string& w : f.phrase.words)
      for (const std::string& piece : split_on(lower_text(w), '-')) f.phrase_pieces.insert(normalize_word(piece));
  }
  asked_topic(f, asked);
  for (size_t k = 0; k + 1 < tokens.size(); ++k)
    if (tokens[k].kind == TokenKind::Word && tokens[k].spelt) f.counted.push_back(k + 1);
  f.numbers.resize(tokens.size());
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Number) continue;
    if (k > 0 && tokens[k - 1].text == "^") continue;
    QuestionFacts::Number& n = f.numbers[k].emplace();
    n.percent = percent_after(tokens, k);
    n.unit = read_unit_after(tokens, k);
    n.word_unit = unit_word_at(tokens, k + 1, true);
    if (n.word_unit) n.unit.reset();  // "1 day" reads as "2 days" does
    n.formula = in_formula(tokens, k, n.unit || n.word_unit || n.percent);
    n.angle = k + 1 < tokens.size() ? angle_unit_word(tokens[k + 1].lower) : 0;
    // "choose 5 (books)": the number right after a word of choosing is the count chosen; the one
    // after "from" or "out of" is what they are chosen from
    if (k > 0) {
      const std::string& before = tokens[k - 1].lower;
      const bool out_of = before == "of"sv && k >= 2 && tokens[k - 2].lower == "out"sv;
      n.role = is_choosing_word(before) ? InputProfile::Choosing::Chosen
               : before == "from"sv || out_of ? InputProfile::Choosing::Source
                                            : InputProfile::Choosing::None;
    }
    // The word "percent" stays a context word: it tells a percentage input as "%" cannot.
    const bool sign = n.percent && tokens[k + 1].text == "%";
    const size_t span = sign ? 1 : n.unit ? n.unit->tokens : 0;
    n.context = context_words(tokens, k, span);
    // the "%" is read as the number's unit too: it is counted once
    size_t at = k + 1;
    if (n.percent) {
      at += tokens[k + 1].lower == "per"sv ? 2 : 1;
    } else if (n.unit) {
      at += n.unit->tokens;
    }
    if (auto word = unit_word_at(tokens, at, true)) {
      at += word->tokens;
    } else if (at < tokens.size() && angle_unit_word(tokens[at].lower)) {
      ++at;
    }
    n.end = static_cast<uint32_t>(at);
    for (const ContextWord& w : n.context)
      if ((n.ordinal = ordinal_index(w.word)) >= 0) break;
  }
  f.unit_clash = clashing_units(tokens, f.numbers);
  for (const Token& t : tokens)
    if (t.kind == TokenKind::Word && written_in_capitals(t.text) && has_letter(t.text))
      f.capital_words.push_back(normalize_word(t.lower));
  f.clause_words = clause_words(tokens, start, end);
  size_t sentence = start;
  while (sentence > 0 && !ends_sentence(tokens[sentence - 1])) --sentence;
  for (size_t k = sentence; k-- > 0;) {
    if (tokens[k].kind != TokenKind::Word || !is_asking_word(tokens[k].lower)) continue;
    size_t last = k + 1;
    while (last < sentence && !ends_sentence(tokens[last])) ++last;
    // its signs write the values it gives ("-1/2", "y = mx + b"); its words say what it asks
    for (auto& word : clause_words(tokens, k, last))
      if (word.second != QuestionFacts::Foreign::Sign) f.earlier_clause_words.push_back(std::move(word));
    break;
  }
  f.ending = start < tokens.size() && tokens[start].kind == TokenKind::Word && is_asking_word(tokens[start].lower) ? start + 1 : 0;
  f.window_start = strip_fillers(tokens).first;
  // A word many capabilities' texts hold is one questions say in general, unless it names an
  // operation; a word of a number counts or states, and either is read as such.
  const float distinctive = std::log(static_cast<float>(index.entries.size()) / 15.0f + 1.0f);
  std::vector<bool> after_number(tokens.size() + 1, false);
  for (const std::optional<QuestionFacts::Number>& n : f.numbers)
    if (n) after_number[n->end] = true;
  f.pieces_at.resize(tokens.size() + 1);
  f.words_said_at.resize(tokens.size() + 1);
  f.pieces.reserve(tokens.size());
  f.words_said.reserve(tokens.size());
  f.sign.resize(tokens.size(), 0);
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    f.pieces_at[k] = static_cast<uint32_t>(f.pieces.size());
    f.words_said_at[k] = static_cast<uint32_t>(f.words_said.size());
    if (t.kind == TokenKind::Symbol) {
      f.sign[k] = std::string_view(",.?!;:'\"()[]{}%$\u00A3\u20AC").find(t.text) == std::string_view::npos;
      continue;
    }
    if (t.kind != TokenKind::Word) continue;
    // "15th": the ordinal's ending is the number's
    const bool ordinal = k > 0 && tokens[k - 1].kind == TokenKind::Number && !t.space_before && is_ordinal_ending(t.lower);
    auto add = [&](std::string_view raw) {
      std::string bare = raw.find('\'') == std::string_view::npos ? std::string(raw) : remove_char(raw, '\'');
      if (bare.empty() || is_stop_word(bare)) return;
      std::string piece = normalize_word(bare);
      if ((piece != bare && is_stop_word(piece)) || is_generic_data_noun(piece)) return;
      f.words_said.push_back(piece);
      if (ordinal || char_count(piece) < 2) return;
      const uint8_t role = word_role(piece) | (bare == piece ? 0 : word_role(bare));
      // a number in words counts or states; a scale word after digits changes them ("3 million")
      const bool scales_digits = k > 0 && tokens[k - 1].kind == TokenKind::Number;
      if ((role & kFunction) || is_asking_word(raw) || (is_number_word(raw) && !scales_digits)) return;
      const bool operation = role & kOperation;
      auto facts = index.words.find(piece);
      const float weight = facts == index.words.end() ? -1.0f : facts->second.weight;
      // Right after a number, its "%" or its unit, a comparative, an operation or a part changes
      // it, whoever's word it is: "4 more", "10% higher", "20 cm longer", "5 squared", "3 quarters".
      // "4 times a year" counts how often.
      const bool frequency = piece == "times"sv && k + 1 < tokens.size() && kFrequency.count(tokens[k + 1].lower);
      const bool changes = (role & (kComparative | kOperation | kScaling | kFraction)) && !frequency && k > 0 &&
                           (tokens[k - 1].kind == TokenKind::Number || after_number[k]);
      if (!operation && !changes && weight >= 0.0f && weight < distinctive) return;
      QuestionFacts::Piece& own = f.pieces.emplace_back();
      own.changes_number = changes;
      if (role & kScaling) {
        static const WordSet kDeterminers = {"the", "a", "an", "its", "their", "of", "that", "this"};
        size_t next = k + 1;
        while (next < tokens.size() && kDeterminers.count(tokens[next].lower)) ++next;
        if (next < tokens.size()) own.scales = static_cast<uint32_t>(next);
      }
      own.word = std::move(piece);
      own.written = std::move(bare);
      own.known = operation || weight >= 0.0f;
      if (facts != index.words.end() && !facts->second.owners.empty()) own.owners = &facts->second.owners;
    };
    // most words have no hyphen to cut
    if (t.lower.find('-') == std::string::npos) {
      add(t.lower);
    } else {
      for (const std::string& raw : split_on(t.lower, '-')) add(raw);
    }
  }
  f.pieces_at[tokens.size()] = static_cast<uint32_t>(f.pieces.size());
  f.words_said_at[tokens.size()] = static_cast<uint32_t>(f.words_said.size());
  // Each token's clause, the condition it stands in, and whether its sentence asks.
  auto boundary = [&](size_t i) {
    const Token& t = tokens[i];
    if (ends_segment(t) || t.text == ":"sv) return true;
    return t.kind == TokenKind::Word && (t.lower == "and"sv || t.lower == "but"sv || kConditionOpeners.count(t.lower));
  };
  f.places.resize(tokens.size());
  uint32_t clause_first = 0, opener = QuestionFacts::Place::kNone;
  size_t sentence_first = 0;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    QuestionFacts::Place& at = f.places[k];
    at.first = clause_first;
    at.condition = opener;
    at.number_word = t.kind == TokenKind::Word && t.lower != "one"sv && is_number_word(t.lower);
    const bool ends = boundary(k);
    at.passable = t.text == "("sv || t.text == ")"sv || at.number_word ||
                  (t.kind == TokenKind::Word && (t.lower == "and"sv || (!ends && is_stop_word(t.lower))));
    if (ends) clause_first = static_cast<uint32_t>(k + 1);
    if (ends_segment(t)) opener = QuestionFacts::Place::kNone;
    if (t.kind == TokenKind::Word && kConditionOpeners.count(t.lower)) opener = static_cast<uint32_t>(k);
    if (ends_sentence(t) || k + 1 == tokens.size()) {
      const bool asked = f.clause.first >= sentence_first && f.clause.first <= k;
      for (size_t i = sentence_first; i <= k; ++i) f.places[i].asked_sentence = asked;
      sentence_first = k + 1;
    }
  }
  for (size_t k = tokens.size(), last = tokens.size(); k-- > 0;) {
    if (boundary(k)) {
      f.places[k].last = static_cast<uint32_t>(k + 1);
      last = k;
      continue;
    }
    f.places[k].last = static_cast<uint32_t>(last);
  }
  // "<3, -1, 2>" writes a vector: its angle brackets are no comparison.
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].text != "<"sv) continue;
    size_t close = k + 1;
    while (close < tokens.size() && (tokens[close].kind == TokenKind::Number || tokens[close].text == ","sv)) ++close;
    if (close > k + 1 && close < tokens.size() && tokens[close].text == ">"sv) f.sign[k] = f.sign[close] = 0;
  }
  // "1 over 4" divides: a sign, which no reading reads.
  for (size_t k = 1; k + 1 < tokens.size(); ++k)
    if (tokens[k].lower == "over"sv && tokens[k - 1].kind == TokenKind::Number && tokens[k + 1].kind == TokenKind::Number)
      f.sign[k] = 1;
  // A unit ("6 feet", "per month", "5 per cent") is read as one by every reading: one it cannot
  // take leaves its value unplaced, or in doubt where units clash.
  auto unit_tokens = [&](size_t from, size_t count) {
    for (size_t i = from; i < std::min(tokens.size(), from + count); ++i) {
      f.places[i].unit = true;
      f.sign[i] = 0;
    }
  };
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (!f.numbers[k]) continue;
    const QuestionFacts::Number& n = *f.numbers[k];
    // the unit of a number, and the step of its rate ("5% per hour", "60 miles per hour")
    const size_t at = n.end;
    unit_tokens(k + 1, at - k - 1);
    if (at + 1 < tokens.size() && (tokens[at].lower == "per"sv || tokens[at].lower == "a"sv))
      if (auto step = unit_word_at(tokens, at + 1)) unit_tokens(at + 1, step->tokens);
  }
  return f;
}

}  // namespace qz
