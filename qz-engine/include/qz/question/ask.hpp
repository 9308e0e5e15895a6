// Question understanding: a question in words is tokenised, searched against the
// installed package, matched against its documented questions, read into one
// capability with its inputs and asked output, and answered through the solve entry.
// Everything here reads the package and never changes it; nothing fails: doubts are
// notes, refusals are outcome codes inside the answer object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qz/solve/json.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/solve/package.hpp"
#include "qz/solve/units.hpp"

namespace qz {

// ---------------------------------------------------------------- tokens

enum class TokenKind : uint8_t { Word, Number, Group, Symbol };

struct Token {
  std::string text;   // as written after the character mapping; a number tuple's canonical text
  std::string lower;  // full Unicode lower case of `text`
  double value = 0.0; // the number of a Number token, NaN otherwise
  TokenKind kind = TokenKind::Symbol;
  bool space_before = false;
  // A number whose value something written beside it changes (a minus standing apart after a
  // term, a fraction bar, a multiple of pi), which no reader here reads whole.
  bool altered = false;
  // A number written out in words ("five", "two hundred"), which may also name a place value
  // ("the nearest ten"): only a complete reading makes sure of it. On a word, the last word of a
  // number that counts the noun after it ("fourteen candidates").
  bool spelt = false;
};

using Tokens = std::span<const Token>;
using WordSet = std::unordered_set<std::string>;
using WordWeights = std::unordered_map<std::string, float>;

// At most 400 tokens from at most the first 2000 characters.
std::vector<Token> tokenize_question(std::string_view text);
std::string normalize_word(std::string_view word);
// Normalised content words of any text, in order, duplicates kept.
std::vector<std::string> text_terms(std::string_view text);
// Lower-case word pieces cut at '-', apostrophes removed; nothing dropped or normalised.
std::vector<std::string> question_words(Tokens tokens);
const std::vector<std::string>& stop_words();
bool is_stop_word(std::string_view word);

// Unicode helpers shared by the readers.
std::string lower_text(std::string_view text);
size_t char_count(std::string_view text);
std::string remove_char(std::string_view text, char c);
std::vector<std::string> split_on(std::string_view text, char sep);  // empty pieces kept

// ------------------------------------------------- numbers and units in questions

struct UnitReading {
  std::string text;   // the unit's tokens joined without separators
  size_t tokens = 0;  // how many tokens after the number it spans (1 to 7)
  Unit unit;
};

// Two finite numbers within `rel` of the larger magnitude.
bool numbers_equal(double a, double b, double rel = 1e-9);
// A plain decimal literal (sign, digits, point, exponent) read with correct rounding.
std::optional<double> read_decimal(std::string_view text);
std::optional<UnitReading> read_unit_after(Tokens tokens, size_t index);
// A list of numbers written as "(1, 2)" or "[[1, 2], [3, 4]]": at most three levels.
std::optional<Json> parse_group_value(std::string_view text);
bool group_values_equal(const Json& a, const Json& b);

// A unit written as a word: "feet", "centimetres", "square metres", "hours".
struct UnitWord {
  Unit unit;               // its dimension and SI factor
  std::string table_name;  // the unit table's name for it; empty where the table has none
  std::string written;     // as the question writes it, for notes
  size_t tokens = 1;       // how many tokens it spans
};
// The unit word that begins at token `at`, if any; "in" (inches) only right after a number.
std::optional<UnitWord> unit_word_at(Tokens tokens, size_t at, bool after_number = false);
// The unit named by "in ..." in an input's meaning ("time in years").
std::optional<UnitWord> measured_in(std::string_view meaning);

// ------------------------------------------------- documented-question templates

enum class SlotKind : uint8_t { PlainNumber, Percent, QuantityText, UnitScaled, ListElement, WholeList, ListText };

struct SlotReading {
  SlotKind kind = SlotKind::PlainNumber;
  bool integer = false;    // PlainNumber, ListElement
  std::string unit;        // QuantityText, UnitScaled
  bool negated = false;    // QuantityText
  size_t index = 0;        // ListElement
  bool bracketed = false;  // ListText
};

struct TemplateInput {
  std::string name;
  bool slot = false;
  SlotReading reading;  // slot
  size_t token = 0;     // slot: index into the template's tokens
  Json value;           // fixed
};

struct QuestionTemplate {
  std::vector<Token> tokens;
  std::vector<uint8_t> unit_mask;
  std::string outcome;
  std::string key;
  std::vector<TemplateInput> inputs;
  std::optional<std::string> target;
};

using TemplateMatch = InputPairs;
using InputSignature = std::vector<std::pair<std::string, std::string>>;

// The window of tokens left after leading filler phrases and trailing '.', '?', '!'.
std::pair<size_t, size_t> strip_fillers(Tokens tokens);
// Where a question ends before the filler said after it (", please", "Show your working."), when
// it has one; `start` is where its leading fillers end.
std::optional<size_t> trailing_filler(Tokens tokens, size_t start);
std::optional<QuestionTemplate> compile_documented_question(const Pack& pack, const Json& entry);
InputSignature input_signature(const std::vector<InputSpec>& inputs, bool required_only);
bool values_equivalent(const Json& a, const Json& b, bool by_si);
std::optional<TemplateMatch> match_question_template(const QuestionTemplate& tmpl, Tokens window);
Json input_to_json(const InputValue& value);
bool is_symbol_word(const Token& token);
std::string remove_white_space(std::string_view text);

// ------------------------------------------------------------ search index

struct WeightedField {
  float weight = 0.0f;
  WordSet terms;
};

struct SearchEntry {
  std::string key;
  std::string name;
  std::string kind;  // "formula" or "procedure"
  std::string topic;
  std::string description;
  std::vector<std::string> texts;  // snippet candidates
  std::vector<WeightedField> fields;
};

struct EntryTitle {
  std::vector<std::string> terms;  // sorted, unique
  float weight = 0.0f;
};

// The words a reader takes from one procedure's own texts, worked out once per package: reading
// a question never tokenises the package again.
struct InputProfile {
  WordSet words;                                  // input_words
  std::vector<std::string> meaning_terms;         // text_terms of the meaning, in order
  std::string lower_symbol;
  bool percent = false;                           // the meaning says "percent"
  std::optional<UnitWord> measured_in;            // the unit its meaning says it is in
  bool angle = false;                             // an angle: its words say degrees, radians or theta
  char angle_unit = 0;                            // 'd' or 'r' where its words say the one unit
  int8_t ordinal = -1;                            // the place its meaning names ("first term")
  std::vector<std::vector<std::string>> choices;  // name_words of each choice
  // What its meaning says it is of a choosing: the items chosen from ("to choose from") or those
  // chosen ("items chosen").
  enum class Choosing : uint8_t { None, Source, Chosen } choosing = Choosing::None;
};

// "choose", "picked", "selecting": a word of choosing items.
bool is_choosing_word(std::string_view lower);
// The place an ordinal word names, 0 for "first" to 9 for "tenth"; -1 for any other word.
int8_t ordinal_index(std::string_view word);
std::string_view ordinal_word(int8_t index);

struct OutputProfile {
  WordSet words;                             // output_words
  WordSet profile;                           // output_words and the whole symbol
  WordSet asked;                             // meaning terms and the whole symbol
  WordSet meaning;                           // meaning terms
  WordSet capability;                        // the capability's words with this output's
  std::vector<std::string> phrase;           // the output phrase of the meaning
  std::vector<std::string> symbol_pieces;    // normalised pieces of the symbol cut at '_'
  std::vector<std::string> qualifier_pieces; // hyphen pieces of the phrase but its last word
};

struct SiblingWords {
  std::vector<std::string> telling;  // words of this name missing from the sibling's, sorted
  std::string name;                  // the sibling's name
  bool percent = false;              // it takes a percentage
};

struct ProcedureProfile {
  std::string key;
  std::vector<InputProfile> inputs;    // parallel to the procedure's inputs
  std::vector<OutputProfile> outputs;  // parallel to its outputs
  std::vector<std::string> name_phrase;
  std::vector<Token> name_formula;  // the formula its name writes, if any
  WordSet capability;  // name, topic and keyword terms
  WordSet naming;      // name, meanings, output symbols and keywords
  WordSet own;         // naming, its key, questions, input symbols and choices: not its topic
  WordSet results;     // its outputs' words and what its questions ask ("ways"), no input's words
  WordSet name_tokens; // every word of its name, lower-cased, stop words too ("from", "after")
  std::optional<size_t> entry;  // its search entry
  std::vector<SiblingWords> siblings;  // capabilities with its input signature, as walked
};

// The word-only part of a profile (no entry, no siblings).
ProcedureProfile procedure_words(const Procedure& proc);

struct SearchIndex {
  std::vector<SearchEntry> entries;
  std::vector<std::string> vocabulary;
  std::vector<QuestionTemplate> question_templates;
  // Each documented variant's question compiled as a form of its entry, with the variant's
  // inputs; asked only when no documented question matches.
  std::vector<QuestionTemplate> variant_templates;
  // The positions of the templates of each token count, in order: a window matches no other.
  std::unordered_map<size_t, std::vector<uint32_t>> question_lengths, variant_lengths;
  std::vector<EntryTitle> titles;
  WordWeights idf;
  WordSet input_symbols;
  WordSet written_symbols;  // the procedures' input symbols as written
  std::map<InputSignature, std::vector<std::string>> signatures;
  std::vector<ProcedureProfile> profiles;  // parallel to the package's procedures
  // Each word of the index and of a procedure's own: its weight (negative where the index lacks
  // it) and the procedures whose own word it is, ascending. One lookup per word of a question.
  struct WordFacts {
    float weight = -1.0f;
    std::vector<uint32_t> owners;
  };
  std::unordered_map<std::string, WordFacts> words;
  // Each term's entries, ascending, with the highest weight of the entry's fields that hold it.
  std::unordered_map<std::string, std::vector<std::pair<uint32_t, float>>> postings;
};

// The profile of a procedure of the indexed package, or one built for it when it is not one.
ProcedureProfile procedure_profile(const Pack& pack, const SearchIndex& index, const Procedure& proc);
const ProcedureProfile* indexed_profile(const Pack& pack, const SearchIndex& index, const Procedure& proc);

std::shared_ptr<const SearchIndex> build_search_index(const Pack& pack);
// The shared index of this package, from a process-wide cache of at most 64 indices.
std::shared_ptr<const SearchIndex> index_for_package(const Pack& pack);
uint64_t package_fingerprint(const Pack& pack);
// SipHash-1-3 with both keys 0.
uint64_t siphash13(std::string_view bytes);

// ------------------------------------------------------------ capability search

struct TermMatch {
  std::string term;
  float factor = 0.0f;
};
using TermList = std::vector<TermMatch>;

struct ScoredEntry {
  size_t entry = 0;
  float score = 0.0f;
};

TermList expand_term(std::string_view word, const std::vector<std::string>& vocabulary, bool open);
std::vector<ScoredEntry> score_entries(const SearchIndex& index, const std::vector<TermList>& lists);
// JSON text of an array of {"key", "name", "kind", "topic", "score", "snippet"}, best first.
std::string search_capabilities(const Pack& pack, std::string_view query, size_t limit);

// ------------------------------------------------- value context and assignment

struct ContextWord {
  std::string word;
  float weight = 0.0f;
};

struct ValueAssignment {
  std::vector<std::pair<size_t, size_t>> pairs;  // (row, column), in the order made
  std::vector<size_t> open_rows;
  std::vector<size_t> open_columns;
};

const std::vector<std::string>& generic_data_nouns();
bool is_generic_data_noun(std::string_view word);
std::vector<const InputSpec*> open_number_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed);
std::vector<const InputSpec*> open_choice_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed);
std::vector<const InputSpec*> open_array_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed);
WordSet input_words(const InputSpec& input);
WordSet output_words(const OutputSpec& output);
std::vector<std::string> name_words(std::string_view text);
std::vector<ContextWord> context_words(Tokens tokens, size_t first, size_t span);
float context_score(const std::vector<ContextWord>& context, const WordSet& set, const WordWeights& weights);
ValueAssignment assign_values(const std::vector<std::vector<float>>& rows, float margin);
bool entry_has_word(const std::vector<SearchEntry>& entries, size_t i, const std::string& word);
std::vector<std::string> hyphen_pieces(std::string_view word);
WordSet topic_word_set(std::string_view text);
void add_topic_word(WordSet& set, std::string_view word);
std::optional<std::string> first_new_topic_word(std::vector<std::string> words, const WordSet& excluded);
size_t shared_word_count(const WordSet& a, const WordSet& b);

// ------------------------------------------------------------ asking words

struct OutputPhrase {
  std::vector<std::string> words;     // at most 8
  std::vector<std::string> of_words;  // at most 6
};

bool is_asking_word(std::string_view lower);
OutputPhrase read_output_phrase(Tokens tokens, size_t start, size_t end);
std::pair<size_t, size_t> asked_clause(Tokens tokens);
std::vector<std::string> asked_words(Tokens tokens);

// ------------------------------------------------------------ readings

struct QuestionReading {
  std::string capability;
  InputPairs inputs;
  std::vector<std::string> needs;
  std::vector<std::string> doubt;
  std::optional<std::string> target;
  uint64_t unread = 0;
  float score = 0.0f;
  float reading_score = 0.0f;
  // Inputs whose value only this reading's whole makes sure of (a number from inside a formula,
  // one placed while other stated values found no input): an incomplete reading offers them empty.
  std::vector<std::string> unsure;
  // Doubts that tell this capability from no other (words said after all it read): they leave
  // this reading incomplete once it is the one chosen, and take no part in the choosing.
  std::vector<std::string> late_doubt;

  bool complete() const { return needs.empty() && unread == 0 && doubt.empty(); }
};

struct FormulaReadings {
  std::vector<QuestionReading> readings;
  std::vector<std::string> notes;
};

// What every procedure reader takes from the question alone, worked out once per question.
struct QuestionFacts {
  struct Number {
    bool percent = false;  // a '%' or the word "percent" follows
    bool formula = false;  // written inside a formula: beside an operator or a variable
    std::optional<UnitReading> unit;
    std::optional<UnitWord> word_unit;  // a unit written as a word after it ("6 feet")
    bool unit_clash = false;            // its unit and another value's measure one quantity in different sizes
    char angle = 0;                     // 'd' or 'r' where degrees or radians follow it
    InputProfile::Choosing role = InputProfile::Choosing::None;  // what "choose 5", "from 9" make it
    int8_t ordinal = -1;                // the place its words give it ("second term"), see ordinal_index
    std::vector<ContextWord> context;
    uint32_t end = 0;  // one past the number with its '%' and unit ("15 %", "6 feet", "30 degrees")
  };
  Tokens tokens;
  std::vector<std::string> words;  // question_words
  WordSet word_set;                // the words normalised
  std::pair<size_t, size_t> clause{0, 0};  // asked_clause
  OutputPhrase phrase;             // the asked clause's output phrase, after its asking word
  WordSet phrase_pieces;           // its words' hyphen pieces, normalised
  std::vector<std::string> topic;  // the asked words' topic forms, for the asked output
  std::optional<std::string> topic_key;
  std::vector<std::optional<Number>> numbers;  // per token: a number not after '^'
  // Two units of one dimension and different sizes that the question writes ("feet" and
  // "inches", "metres" and "in centimetres"), as written: a bare answer is in neither.
  std::optional<std::pair<std::string, std::string>> unit_clash;
  // Words a capability must know to read the question: those written in capitals, then the
  // asked clause's signs and word pieces, in order.
  enum class Foreign : uint8_t { Sign, Known, Distinctive };
  std::vector<std::string> capital_words;
  std::vector<std::pair<std::string, Foreign>> clause_words;
  // The same of the question asked in an earlier sentence, where the asked clause follows one
  // ("How long ...? Give half of that."): its operation is asked of that question's result.
  std::vector<std::pair<std::string, Foreign>> earlier_clause_words;
  // The nouns that a number written in words counts ("fourteen candidates"), other than "one".
  std::vector<size_t> counted;
  // Where the words after the asked phrase may begin.
  size_t ending = 0;
  // Where the leading fillers ("please", "work out") end.
  size_t window_start = 0;
  // Per token: the word pieces that only a capability's own words account for (every question
  // says the others), and whether it is a sign that a reading must read (not punctuation).
  struct Piece {
    std::string word;     // normalised
    std::string written;  // as the question writes it, for notes
    bool known = false;   // a word of some capability, or of an operation
    // What it does to a value beside it, whoever's word it is: a comparative, an operation or a
    // part right after a number, its "%" or its unit changes it ("2 longer", "10% higher", "5
    // squared"); a scaling word is said of the noun at `scales` ("double the rate"), if any.
    bool changes_number = false;
    uint32_t scales = UINT32_MAX;
    const std::vector<uint32_t>* owners = nullptr;  // the index's procedures whose own word it is
  };
  std::vector<Piece> pieces;          // of all tokens, in order
  std::vector<uint32_t> pieces_at;    // token k's are [pieces_at[k], pieces_at[k + 1])
  std::span<const Piece> own_pieces(size_t k) const {
    return std::span<const Piece>(pieces).subspan(pieces_at[k], pieces_at[k + 1] - pieces_at[k]);
  }
  // Per token: the clause it stands in, [first, last), between commas, colons, sentence ends and
  // the words that open another ("if", "with", "and"); the opener of the condition it stands in
  // within its comma or sentence, if any; whether its sentence holds the asked clause; whether it
  // is a number in words (not "one", a pronoun as often); whether it joins a value to what stands
  // beside it (a stop word, a parenthesis or a number word); whether it writes a number's unit.
  struct Place {
    static constexpr uint32_t kNone = UINT32_MAX;
    uint32_t first = 0, last = 0;
    uint32_t condition = kNone;
    bool asked_sentence = false;
    bool number_word = false;
    bool passable = false;
    bool unit = false;
  };
  std::vector<Place> places;
  // Per token: its normalised word pieces that are neither stop words nor generic data nouns.
  std::vector<std::string> words_said;
  std::vector<uint32_t> words_said_at;  // as pieces_at
  std::span<const std::string> content(size_t k) const {
    return std::span<const std::string>(words_said).subspan(words_said_at[k], words_said_at[k + 1] - words_said_at[k]);
  }
  std::vector<uint8_t> sign;
};

QuestionFacts question_facts(Tokens tokens, const SearchIndex& index);
QuestionReading read_procedure(const Pack& pack, const SearchIndex& index, const Procedure& proc, Tokens tokens);
QuestionReading read_procedure(const Pack& pack, const SearchIndex& index, const Procedure& proc,
                               const QuestionFacts& facts);
FormulaReadings read_formula_entries(const Pack& pack, const SearchIndex& index, Tokens tokens,
                                     const std::vector<ScoredEntry>& scored);

std::optional<std::string> pick_asked_output(const Procedure& proc, Tokens tokens);
std::optional<std::string> pick_asked_output(const Procedure& proc, const ProcedureProfile& profile, Tokens tokens);
std::optional<std::string> pick_asked_output(const Procedure& proc, const ProcedureProfile& profile,
                                             const QuestionFacts& facts);
std::optional<std::vector<std::string>> asked_output_stems(const std::vector<Procedure>& procedures,
                                                           const QuestionReading& reading);
// The next reading of `complete` at or after `cursor` that rivals complete[0]; the cursor
// moves past it.
std::optional<size_t> next_rival_reading(const std::vector<Procedure>& procedures,
                                         const std::vector<QuestionReading>& complete, size_t& cursor);

// ------------------------------------------------------------ answer object and entry

using AskResult = Json;

Json outcome_object(std::string outcome, std::string message);
std::pair<std::string, std::string> capability_label(const Pack& pack, std::string_view key);
Json alternatives_list(const Pack& pack, const std::vector<std::string>& keys);
Json answer_reading(const Pack& pack, const QuestionReading& reading, std::string_view label,
                    const std::vector<std::string>& alternatives);

std::vector<TermList> content_words(Tokens window);
void sort_readings(std::vector<QuestionReading>& readings);
// One line of the QZ_ASK_DEBUG dump, without its line break.
std::string reading_debug_line(const QuestionReading& reading);
AskResult ask_question(const Pack& pack, std::string_view question);

}  // namespace qz
