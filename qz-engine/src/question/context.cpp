// The words around stated values, the greedy assignment of values to inputs, and the
// topic-word operations the readers share.
#include <algorithm>
#include <cmath>

#include "internal.hpp"

namespace qz {

namespace {

// is_generic_data_noun builds its lookup from these strings, and topic and context filters drop
// every word listed here.
const std::vector<std::string> kGenericDataNouns = {
    "set",    "data",   "list",   "item",    "value",   "given",     "score",      "point",      "these",
    "those",  "above",  "below",  "entry",   "group",   "sample",    "number",     "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement"};

// Context stops at numbers, value groups, "and" and clause punctuation including the comma. Words
// around one value therefore never reach across another value or clause.
bool is_context_stop(const Token& t) {
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return true;
  if (t.lower == "and") return true;
  return t.kind == TokenKind::Symbol && t.text.size() == 1 && std::string_view(".?!;,").find(t.text[0]) != std::string_view::npos;
}

// Keeps inputs whose type passes pred and whose symbol is not yet placed. The returned pointers
// point into inputs and stay valid only while that vector is unchanged.
template <class Pred>
std::vector<const InputSpec*> open_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed, Pred pred) {
  std::vector<const InputSpec*> out;
  for (const InputSpec& in : inputs)
    if (pred(in.type) && !placed.count(in.symbol)) out.push_back(&in);
  return out;
}

// Appends the context words of one word token: its pieces that are no stop words.
void add_context_token(const Token& t, float weight, std::vector<ContextWord>& out) {
  // Each hyphen piece of the token is added separately with the token's weight.
  for (const std::string& piece : split_on(t.lower, '-')) {
    std::string w = normalize_word(remove_char(piece, '\''));
    if (!is_stop_word(w)) out.push_back({w, weight});
  }
}

// Lowercases the symbol and adds each non-empty underscore piece normalized, so "final_speed"
// contributes the normalized forms of "final" and "speed".
void insert_symbol_pieces(WordSet& set, std::string_view symbol) {
  for (const std::string& piece : split_on(lower_text(symbol), '_'))
    if (!piece.empty()) set.insert(normalize_word(piece));
}

}  // namespace

const std::vector<std::string>& generic_data_nouns() { return kGenericDataNouns; }

bool is_generic_data_noun(std::string_view word) {
  // Built on the first call as views into kGenericDataNouns, which lives for the whole program.
  static const std::unordered_set<std::string_view> kSet(kGenericDataNouns.begin(), kGenericDataNouns.end());
  return kSet.count(word) != 0;
}

std::vector<const InputSpec*> open_number_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed) {
  // An input with no stated type counts as a number input.
  return open_inputs(inputs, placed, [](const std::string& t) { return t.empty() || t == "number" || t == "integer"; });
}

std::vector<const InputSpec*> open_choice_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed) {
  return open_inputs(inputs, placed, [](const std::string& t) { return t == "choice"; });
}

std::vector<const InputSpec*> open_array_inputs(const std::vector<InputSpec>& inputs, const WordSet& placed) {
  return open_inputs(inputs, placed, [](const std::string& t) { return t == "vector" || t == "matrix" || t == "edges"; });
}

WordSet input_words(const InputSpec& input) {
  WordSet set;
  for (std::string& t : text_terms(input.meaning)) set.insert(std::move(t));
  insert_symbol_pieces(set, input.symbol);
  return set;
}

WordSet output_words(const OutputSpec& output) {
  WordSet set;
  for (std::string& t : text_terms(output.meaning)) set.insert(std::move(t));
  insert_symbol_pieces(set, output.symbol);
  return set;
}

// Hyphens and underscores become spaces before tokenizing, so "half-life" and "half_life" both
// give two words.
std::vector<std::string> name_words(std::string_view text) {
  std::string t = lower_text(text);
  std::replace(t.begin(), t.end(), '-', ' ');
  std::replace(t.begin(), t.end(), '_', ' ');
  return question_words(tokenize_question(t));
}

// Walks back from the value over up to 6 word tokens, weighting the nearest two 1.0 and the rest
// 0.8. It then walks forward from just past the number and its span of unit tokens over up to 3
// words, weighting the first 1.5 and the rest 0.5. Stop words use up a count even though they add
// nothing. In "a mass of 5 kg falls" (first=3, span=1), "mass" gets 1.0 and "falls" gets 1.5.
std::vector<ContextWord> context_words(Tokens tokens, size_t first, size_t span) {
  std::vector<ContextWord> out;
  size_t words = 0;
  for (size_t k = first; k-- > 0 && words < 6;) {
    const Token& t = tokens[k];
    if (is_context_stop(t)) break;
    if (t.kind != TokenKind::Word) continue;
    add_context_token(t, words < 2 ? 1.0f : 0.8f, out);
    ++words;
  }
  words = 0;
  for (size_t k = first + span + 1; k < tokens.size() && words < 3; ++k) {
    const Token& t = tokens[k];
    if (is_context_stop(t)) break;
    if (t.kind != TokenKind::Word) continue;
    add_context_token(t, words == 0 ? 1.5f : 0.5f, out);
    ++words;
  }
  return out;
}

// Each distinct context word found in set counts once, at its first weight in context order, so
// backward words come first. Its weight is scaled by the word's entry in weights, floored at 0.5,
// and by 1 when it has no entry. For example, "mass" at weight 1.0 with an entry of 2.3 adds 2.3.
float context_score(const std::vector<ContextWord>& context, const WordSet& set, const WordWeights& weights) {
  if (context.empty() || set.empty()) return 0.0f;
  std::vector<const std::string*> counted;  // a handful of words: no set needed
  float score = 0.0f;
  for (const ContextWord& c : context) {
    if (!set.count(c.word)) continue;
    if (std::any_of(counted.begin(), counted.end(), [&](const std::string* w) { return *w == c.word; })) continue;
    counted.push_back(&c.word);
    auto it = weights.find(c.word);
    float factor = it == weights.end() ? 1.0f : std::max(it->second, 0.5f);
    score += c.weight * factor;
  }
  return score;
}

// Greedily assigns rows to columns over at most nr+nc steps, since each step pairs, doubts, or
// stops. Each step takes the largest positive cell among open, undoubted rows and columns, with
// the first one in row order winning ties. Zero cells are never chosen. The row is doubted if
// margin times the best other cell in its row exceeds it, else the column by the same test; if
// neither, the pair is made. For example, with margin 1.25, the row [3, 2.5] is doubted because
// 3.125 > 3. Doubted rows and columns stay in the open lists.
ValueAssignment assign_values(const std::vector<std::vector<float>>& rows, float margin) {
  ValueAssignment out;
  const size_t nr = rows.size();
  // The column count comes from the first row. cell reads missing entries in shorter rows as 0.
  const size_t nc = rows.empty() ? 0 : rows[0].size();
  auto cell = [&](size_t r, size_t c) { return c < rows[r].size() ? rows[r][c] : 0.0f; };
  std::vector<bool> row_open(nr, true), row_doubt(nr, false), col_open(nc, true), col_doubt(nc, false);
  for (size_t step = 0; step < nr + nc; ++step) {
    size_t br = 0, bc = 0;
    float best = 0.0f;
    bool found = false;
    for (size_t r = 0; r < nr; ++r) {
      if (!row_open[r] || row_doubt[r]) continue;
      for (size_t c = 0; c < nc; ++c) {
        if (!col_open[c] || col_doubt[c]) continue;
        float v = cell(r, c);
        if (v > best) {
          best = v;
          br = r;
          bc = c;
          found = true;
        }
      }
    }
    if (!found) break;
    float row_rival = 0.0f, col_rival = 0.0f;
    // Rival cells include rows and columns already paired or doubted, so a value claimed elsewhere
    // can still block this one. NaN cells are ignored.
    for (size_t c = 0; c < nc; ++c)
      if (c != bc && !std::isnan(cell(br, c))) row_rival = std::max(row_rival, cell(br, c));
    for (size_t r = 0; r < nr; ++r)
      if (r != br && !std::isnan(cell(r, bc))) col_rival = std::max(col_rival, cell(r, bc));
    if (margin * row_rival > best) {
      row_doubt[br] = true;
    } else if (margin * col_rival > best) {
      col_doubt[bc] = true;
    } else {
      out.pairs.emplace_back(br, bc);
      row_open[br] = false;
      col_open[bc] = false;
    }
  }
  for (size_t r = 0; r < nr; ++r)
    if (row_open[r]) out.open_rows.push_back(r);
  for (size_t c = 0; c < nc; ++c)
    if (col_open[c]) out.open_columns.push_back(c);
  return out;
}

// i must be a valid index into entries.
bool entry_has_word(const std::vector<SearchEntry>& entries, size_t i, const std::string& word) {
  const auto& fields = entries[i].fields;
  return std::any_of(fields.begin(), fields.end(), [&](const WeightedField& f) { return f.terms.count(word) != 0; });
}

std::vector<std::string> hyphen_pieces(std::string_view word) {
  std::vector<std::string> out;
  for (const std::string& p : split_on(word, '-')) out.push_back(normalize_word(p));
  return out;
}

// Keeps terms of at least 3 characters that hold no hyphen and are not generic data nouns.
WordSet topic_word_set(std::string_view text) {
  WordSet set;
  for (std::string& t : text_terms(text))
    if (char_count(t) >= 3 && t.find('-') == std::string::npos && !is_generic_data_noun(t)) set.insert(std::move(t));
  return set;
}

void add_topic_word(WordSet& set, std::string_view word) {
  std::string w = normalize_word(word);
  if (!is_stop_word(w) && !is_generic_data_noun(w)) set.insert(std::move(w));
}

// Returns the first word, in the given order, that is at least 3 characters long, not a stop word,
// not a generic noun and not excluded.
std::optional<std::string> first_new_topic_word(std::vector<std::string> words, const WordSet& excluded) {
  for (std::string& w : words)
    if (char_count(w) >= 3 && !is_stop_word(w) && !is_generic_data_noun(w) && !excluded.count(w)) return std::move(w);
  return std::nullopt;
}

// Counts the words of a that b contains, which is the size of the intersection for sets.
size_t shared_word_count(const WordSet& a, const WordSet& b) {
  if (a.empty() || b.empty()) return 0;
  size_t n = 0;
  for (const std::string& w : a) n += b.count(w);
  return n;
}

}  // namespace qz
