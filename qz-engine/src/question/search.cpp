// Capability search: typed words ranked against the search index.
#include <algorithm>
#include <cmath>

#include "internal.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {

namespace {

// The most expansions kept for one typed word, taken after sorting, so the weakest and
// alphabetically last are dropped.
constexpr size_t kMaxMatches = 40;
// Edit distance compares only the first 40 code points of each word, which bounds its cost.
constexpr size_t kDistanceChars = 40;
// Queries are cut to 200 code points and 12 words before any matching.
constexpr size_t kQueryChars = 200;
constexpr size_t kQueryWords = 12;
constexpr size_t kSnippetChars = 160;

// Decodes code points until the limit or the end of s, so the result holds at most limit
// characters.
std::u32string first_chars(std::string_view s, size_t limit) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size() && out.size() < limit) out += utf8_next(s, i);
  return out;
}

// Levenshtein distance, or limit + 1 as soon as every value of a row exceeds the limit.
size_t bounded_distance(const std::u32string& a, const std::u32string& b, size_t limit) {
  std::vector<size_t> prev(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    size_t best = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
    std::swap(prev, row);
  }
  return prev[b.size()];
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

void sort_scored(std::vector<ScoredEntry>& scored, const SearchIndex& index) {
  // Ties in score fall back to the key, so results come out in the same order on every run.
  std::stable_sort(scored.begin(), scored.end(), [&](const ScoredEntry& a, const ScoredEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.entry].key < index.entries[b.entry].key;
  });
}

float idf_of(const SearchIndex& index, const std::string& term) {
  auto it = index.idf.find(term);
  // Terms missing from the idf table weigh 0 and add nothing to any score.
  return it == index.idf.end() ? 0.0f : it->second;
}

// Uses the first entry text that shares a term with the query, or the description otherwise, and
// cuts it at 160 code points with an ellipsis.
std::string snippet_of(const SearchEntry& e, const WordSet& matched) {
  const std::string* source = &e.description;
  if (!matched.empty()) {
    for (const std::string& t : e.texts) {
      auto terms = text_terms(t);
      if (std::any_of(terms.begin(), terms.end(), [&](const std::string& w) { return matched.count(w) != 0; })) {
        source = &t;
        break;
      }
    }
  }
  if (char_count(*source) <= kSnippetChars) return *source;
  return source->substr(0, utf8_offset(*source, kSnippetChars)) + "\u2026";
}

}  // namespace

TermList expand_term(std::string_view word, const std::vector<std::string>& vocabulary, bool open) {
  const size_t n = char_count(word);
  // Prefix matches weigh more while the word is still being typed (0.85 against 0.70), and open
  // words of two letters may prefix-match.
  const float prefix = open ? 0.85f : 0.70f;
  // Allows one edit under seven characters and two from seven up. For example, "triangel" against
  // "triangle" is two substitutions, within 2, so it gets 0.5.
  const size_t limit = n < 7 ? 1 : 2;
  const std::u32string w40 = first_chars(word, kDistanceChars);
  TermList out;
  for (const std::string& v : vocabulary) {
    if (v == word) {
      out.push_back({v, 1.0f});
      continue;
    }
    if (n < 2) continue;
    if (starts_with(v, word)) {
      if (n >= 3 || open) out.push_back({v, prefix});
      continue;
    }
    if (n < 4) continue;
    std::u32string v40 = first_chars(v, kDistanceChars);
    size_t gap = v40.size() > w40.size() ? v40.size() - w40.size() : w40.size() - v40.size();
    // Distance is at least the length gap, so words too different in length are skipped without
    // computing it.
    if (gap > limit) continue;
    size_t d = bounded_distance(w40, v40, limit);
    if (d > limit) continue;
    if (d <= 1) {
      out.push_back({v, 0.65f});
    } else if (d == 2) {
      out.push_back({v, 0.5f});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const TermMatch& a, const TermMatch& b) {
    if (a.factor != b.factor) return a.factor > b.factor;
    return a.term < b.term;
  });
  if (out.size() > kMaxMatches) out.resize(kMaxMatches);
  return out;
}

std::vector<ScoredEntry> score_entries(const SearchIndex& index, const std::vector<TermList>& lists) {
  std::vector<ScoredEntry> scored;
  if (index.entries.empty() || lists.empty()) return scored;
  // Term by term through the postings; an entry's best over its fields is its highest field
  // weight times the factor and the idf (rounding keeps the order of products).
  const size_t n = index.entries.size();
  // For each typed word, an entry keeps only its best product over that word's expansions and
  // fields, so several fuzzy matches of one word never add up. Different words do add.
  std::vector<float> totals(n, 0.0f), best(n);
  for (const TermList& list : lists) {
    std::fill(best.begin(), best.end(), 0.0f);
    for (const TermMatch& m : list) {
      auto it = index.postings.find(m.term);
      if (it == index.postings.end()) continue;
      const float idf = idf_of(index, m.term);
      for (const auto& [e, weight] : it->second) best[e] = std::max(best[e], weight * m.factor * idf);
    }
    for (size_t i = 0; i < n; ++i) totals[i] += best[i];
  }
  for (size_t i = 0; i < n; ++i)
    if (totals[i] > 0.0f) scored.push_back({i, totals[i]});
  sort_scored(scored, index);
  WordSet exact;
  for (const TermList& list : lists)
    for (const TermMatch& m : list)
      if (m.factor >= 1.0f) exact.insert(m.term);
  if (exact.empty()) return scored;
  for (ScoredEntry& s : scored) {
    const EntryTitle& title = index.titles[s.entry];
    // Skips zero, negative and NaN weights, which would otherwise divide badly.
    if (!(title.weight > 0.0f)) continue;
    float sum = 0.0f;
    for (const std::string& t : title.terms)
      if (exact.count(t)) sum += idf_of(index, t);
    // A title bonus: four times the idf of exactly typed title terms over the title weight. For
    // example, idfs 2 and 1 with weight 3 add 4.
    s.score += 4.0f * sum / title.weight;
  }
  sort_scored(scored, index);
  return scored;
}

std::string search_capabilities(const Pack& pack, std::string_view query, size_t limit) {
  std::shared_ptr<const SearchIndex> index = index_for_package(pack);
  const std::string cut(query.substr(0, utf8_offset(query, kQueryChars)));
  bool open = false;
  if (!cut.empty()) {
    size_t i = 0;
    char32_t last = 0;
    while (i < cut.size()) last = utf8_next(cut, i);
    // A query that does not end in white space has its last word still being typed, which makes
    // that word open.
    open = !is_white_space(last);
  }
  std::vector<std::string> words;
  for (const Token& t : tokenize_question(cut)) {
    if (t.kind != TokenKind::Word) continue;
    if (words.size() == kQueryWords) break;
    words.push_back(remove_char(t.lower, '\''));
  }
  std::vector<TermList> lists;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool open_word = open && i + 1 == words.size();
    // Stop words are skipped unless they are the open last word, which may be the start of a
    // longer word.
    if (is_stop_word(w) && !open_word) continue;
    lists.push_back(expand_term(normalize_word(w), index->vocabulary, open_word));
    if (w.find('-') == std::string::npos) continue;
    for (const std::string& piece : split_on(w, '-'))
      if (piece.size() >= 2) lists.push_back(expand_term(normalize_word(piece), index->vocabulary, false));
  }
  const std::string q = lower_text(trim_white_space(cut));
  std::string q_key = q;
  // Turns "quadratic formula" into "quadratic_formula" so it can be compared with keys.
  std::replace(q_key.begin(), q_key.end(), ' ', '_');

  std::vector<ScoredEntry> scored = score_entries(*index, lists);
  for (ScoredEntry& s : scored) {
    const SearchEntry& e = index->entries[s.entry];
    const EntryTitle& title = index->titles[s.entry];
    if (!title.terms.empty()) {
      float sum = 0.0f;
      for (const std::string& t : title.terms) {
        float best = 0.0f;
        for (const TermList& list : lists)
          for (const TermMatch& m : list)
            if (m.term == t) best = std::max(best, m.factor);
        sum += best;
      }
      // Adds title coverage: three times the mean best factor over the title terms. For example,
      // two terms with one exact and one unmatched add 1.5.
      s.score += 3.0f * sum / static_cast<float>(title.terms.size());
    }
    if (q.empty()) continue;
    // An exact key match adds 10. Otherwise, a query of three or more characters found inside the
    // name adds 3.
    if (lower_text(e.key) == q_key) {
      s.score += 10.0f;
    } else if (char_count(q) >= 3 && lower_text(e.name).find(q) != std::string::npos) {
      s.score += 3.0f;
    }
  }
  sort_scored(scored, *index);

  WordSet matched;
  for (const TermList& list : lists)
    for (const TermMatch& m : list) matched.insert(m.term);
  Json out = Json::array();
  for (size_t k = 0; k < std::min(limit, scored.size()); ++k) {
    const SearchEntry& e = index->entries[scored[k].entry];
    // Scores are rounded to three decimals for output only; ranking already used the full values.
    double score = std::round(static_cast<double>(scored[k].score) * 1000.0) / 1000.0;
    out.push(Json::object({{"key", Json::string(e.key)},
                           {"name", Json::string(e.name)},
                           {"kind", Json::string(e.kind)},
                           {"topic", Json::string(e.topic)},
                           {"score", Json::number(score)},
                           {"snippet", Json::string(snippet_of(e, matched))}}));
  }
  return out.dump();
}

}  // namespace qz
