// The search index of a package, its cache, and the capability search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>

#include "qz/question/ask.hpp"
#include "qz/runtime/utf8.hpp"

namespace qz {
namespace {

// Package text shared by the search tests. The two "Twin tool" procedures have identical names,
// inputs and outputs, so only their keys and surroundings differ. twin_b has no topic.
// percent_of's second input is optional and spelt "Whole". The second form lacks a key and inputs,
// and the third is an INVALID_INPUT refusal. shop() replaces the word METHOD with long_method(),
// so circle_area's method is long enough to be cut in a snippet.
const char* const kShop = R"PKG({
 "model": "shop", "version": "1.0",
 "kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]}},
 "relations": [],
 "procedures": [
  {"key": "what_percent", "name": "What percent one number is of another", "topic": "arithmetic_percentages",
   "keywords": ["percent", "percentage"], "method": "percent = part / whole * 100", "primary": "percent",
   "templates": ["What percent of 80 is 20?"], "questions": ["20 is what percent of 80?"],
   "inputs": [{"symbol": "part", "kind": "number", "meaning": "the part", "type": "number"},
              {"symbol": "whole", "kind": "number", "meaning": "the whole", "type": "number"}],
   "outputs": [{"symbol": "percent", "kind": "number", "meaning": "the percentage"}]},
  {"key": "percent_of", "name": "Percent of a number", "topic": "arithmetic_percentages", "keywords": ["percent"],
   "method": "part = rate / 100 * whole", "primary": "part",
   "inputs": [{"symbol": "rate", "kind": "number", "meaning": "the percentage rate", "type": "number"},
              {"symbol": "Whole", "kind": "number", "meaning": "the whole", "type": "number", "required": false}],
   "outputs": [{"symbol": "part", "kind": "number", "meaning": "the part"}]},
  {"key": "circle_area", "name": "Area of a circle", "topic": "geometry_circles", "keywords": ["disc"],
   "method": "METHOD", "primary": "area",
   "inputs": [{"symbol": "r", "kind": "length", "meaning": "the radius", "type": "number"}],
   "outputs": [{"symbol": "area", "kind": "number", "meaning": "the area of the circle"}]},
  {"key": "twin_b", "name": "Twin tool", "method": "thermal second", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "input", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "output"}]},
  {"key": "twin_a", "name": "Twin tool", "topic": "pairs", "method": "first", "primary": "y",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "input", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "output"}]}
 ],
 "forms": [
  {"q": "What percent of 80 is 20?", "key": "what_percent", "outcome": "SOLVED", "inputs": {"whole": 80, "part": 20}},
  {"q": "Broken.", "outcome": "SOLVED"},
  {"q": "What percent of 0 is 5?", "outcome": "INVALID_INPUT"}
 ]})PKG";

// Records a nonfatal failure when the package does not load and returns an empty Pack instead, so
// callers never receive a null pointer and the test reports the load error rather than crashing.
std::unique_ptr<Pack> load(std::string text) {
  auto r = load_pack(text);
  if (!r) ADD_FAILURE() << r.error().message;
  return std::make_unique<Pack>(r ? std::move(*r) : Pack());
}

// The phrase is 30 characters and is repeated 20 times, giving 600 characters. Each π takes two
// bytes in UTF-8, so a cut at 160 characters falls at a byte offset other than 160.
std::string long_method() {
  std::string m;
  for (int i = 0; i < 20; ++i) m += "multiply r by itself and by \u03C0 ";
  return m;
}

const Pack& shop() {
  // Built once on first use and shared by every test that calls shop(). No test may change it,
  // because later tests expect this exact content.
  static const std::unique_ptr<Pack> p = [] {
    std::string text = kShop;
    // "METHOD" is six characters long. Only its first occurrence is replaced.
    text.replace(text.find("METHOD"), 6, long_method());
    return load(text);
  }();
  return *p;
}

// Same pattern as load(): a parse error becomes a nonfatal failure and a null Json, so the test
// keeps running and reports the bad text.
Json parse(const std::string& text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) ADD_FAILURE() << text << ": " << e->message;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Returns the "key" member of each result object in ranking order, so tests can compare rankings
// as plain string vectors.
std::vector<std::string> keys_of(const std::string& results) {
  std::vector<std::string> keys;
  const Json parsed = parse(results);
  for (const Json& r : parsed.items()) keys.push_back(r.find("key")->text());
  return keys;
}

TEST(SearchIndex, EntriesTermsAndWeights) {
  auto index = build_search_index(shop());
  // With no relations, each of the five procedures becomes one entry, in package order.
  ASSERT_EQ(index->entries.size(), 5u);
  EXPECT_EQ(index->entries[0].key, "what_percent");
  EXPECT_EQ(index->entries[0].kind, "procedure");
  // Underscores in a topic become spaces.
  EXPECT_EQ(index->entries[0].topic, "arithmetic percentages");
  // twin_b has no topic, so it is filed under "other".
  EXPECT_EQ(index->entries[3].topic, "other");
  // Field 1 holds terms taken from the key, which is how "circle" comes from circle_area. Field 2
  // holds the keywords.
  EXPECT_EQ(index->entries[2].fields.size(), 7u);
  EXPECT_TRUE(index->entries[2].fields[1].terms.count("circle"));  // from the key
  EXPECT_TRUE(index->entries[2].fields[2].terms.count("disc"));
  // Templates come first, then questions, then the method.
  EXPECT_EQ(index->entries[0].texts,
            (std::vector<std::string>{"What percent of 80 is 20?", "20 is what percent of 80?", "percent = part / whole * 100"}));
  // "percent" stands in three fields of what_percent and in percent_of: two entries.
  // ln(5/2 + 1) = 1.25276296849... and ln(5/1 + 1) = 1.79175946922..., to the nearest float.
  EXPECT_EQ(index->idf.at("percent"), 0x1.40b512p+0f);
  EXPECT_EQ(index->idf.at("disc"), 0x1.cab0c0p+0f);
  // The vocabulary is kept sorted, which expand_term relies on when it cuts its results in
  // vocabulary order. It has exactly one word per idf entry.
  std::vector<std::string> sorted = index->vocabulary;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(index->vocabulary, sorted);
  EXPECT_EQ(index->vocabulary.size(), index->idf.size());
  // "of" and "a" are stop words, so "Area of a circle" leaves two title terms. The title weight is
  // the sum of their idfs.
  EXPECT_EQ(index->titles[2].terms, (std::vector<std::string>{"area", "circle"}));
  EXPECT_EQ(index->titles[2].weight, index->idf.at("area") + index->idf.at("circle"));
  // A set: x is shared by both twins but appears once, and "Whole" is stored in lower case.
  EXPECT_EQ(index->input_symbols, (WordSet{"part", "whole", "rate", "r", "x"}));
}

TEST(SearchIndex, TemplatesAndSignatures) {
  auto index = build_search_index(shop());
  ASSERT_EQ(index->question_templates.size(), 2u);  // the broken entry is left out
  EXPECT_EQ(index->question_templates[0].key, "what_percent");
  EXPECT_EQ(index->question_templates[1].outcome, "INVALID_INPUT");
  // A signature is a sorted list of (type, kind) pairs. Each procedure is filed under its required
  // inputs alone, and also under all its inputs plus the marker ("*", "all"). what_percent has no
  // optional input, so it appears under both two and two_all. percent_of's required signature is
  // one, and its full signature is two.
  InputSignature two = {{"number", "number"}, {"number", "number"}};
  InputSignature two_all = two;
  two_all.emplace_back("*", "all");
  InputSignature one = {{"number", "number"}};
  EXPECT_EQ(index->signatures.at(two), (std::vector<std::string>{"what_percent"}));
  EXPECT_EQ(index->signatures.at(two_all), (std::vector<std::string>{"what_percent", "percent_of"}));
  // Keys under one signature keep package order, so twin_b precedes twin_a.
  EXPECT_EQ(index->signatures.at(one), (std::vector<std::string>{"percent_of", "twin_b", "twin_a"}));
  EXPECT_EQ(index->signatures.size(), 6u);  // and circle_area's (number, length), alone and with ("*", "all")
}

TEST(SearchIndex, RelationsComeFirst) {
  auto pack = load(R"({"kinds": {"number": {"unit": "1"}}, "procedures": [{"key": "p", "name": "P", "primary": "y",
    "inputs": [], "outputs": []}], "relations": [{"key": "rel", "name": "Rel", "equation": "y = 2 Q",
    "symbols": {"y": {"kind": "number", "desc": "height"}, "Q": {"kind": "number", "desc": "charge"}},
    "order": ["y", "Q"], "forms": {}, "residual_terms": [], "residual_bounded": [], "examples": ["a sample"]}]})");
  // The relation is listed after the procedure in the package text but is indexed first.
  auto index = build_search_index(*pack);
  ASSERT_EQ(index->entries.size(), 2u);
  EXPECT_EQ(index->entries[0].kind, "formula");
  EXPECT_EQ(index->entries[0].topic, "formulas");
  // Examples come before the equation.
  EXPECT_EQ(index->entries[0].texts, (std::vector<std::string>{"a sample", "y = 2 Q"}));
  EXPECT_EQ(index->entries[1].key, "p");
  // Field 3 holds the symbol descriptions.
  EXPECT_TRUE(index->entries[0].fields[3].terms.count("charge"));
  // The relation's symbol "Q" is stored in lower case.
  EXPECT_TRUE(index->input_symbols.count("q"));
  // p has no inputs, so its signature is empty. It is filed alone and again with ("*", "all"),
  // which gives two signatures.
  EXPECT_EQ(index->signatures.size(), 2u);  // only the procedure is filed
}

TEST(SearchIndex, CacheSharesAndEvicts) {
  std::string own = kShop;  // a model id of its own: no other test's package shares its digest
  own.replace(own.find("\"shop\""), 6, "\"shop-cache\"");
  auto first = load(own);
  // The index is shared: a second call for the same package returns the same pointer while its
  // record is cached.
  auto a = index_for_package(*first);
  EXPECT_EQ(a.get(), index_for_package(*first).get());
  std::vector<std::unique_ptr<Pack>> others;
  // Each copy gets a distinct model id, so each takes its own cache record. Sixty-four of them are
  // enough to push out the first package's record.
  for (int i = 0; i < 64; ++i) {
    std::string text = kShop;
    text.replace(text.find("\"shop\""), 6, "\"shop" + std::to_string(i) + "\"");
    others.push_back(load(text));
    index_for_package(*others.back());
  }
  auto b = index_for_package(*first);
  EXPECT_NE(a.get(), b.get());  // the oldest record was evicted; its index lives on with `a`
  // The rebuilt index holds the same content as the evicted one.
  EXPECT_EQ(a->entries.size(), b->entries.size());
  // The rebuilt index is cached again, so the next call shares it.
  EXPECT_EQ(b.get(), index_for_package(*first).get());
}

TEST(SearchIndex, FingerprintFollowsKeysAndNames) {
  // The reference inputs reach different code paths. "abc" is a tail only. "abcdefgh" is one full
  // eight-byte block with an empty tail. The 19-byte string is two blocks and a three-byte tail.
  EXPECT_EQ(siphash13("abc"), 0xc03bc3a0042630f2ULL);
  EXPECT_EQ(siphash13("corvane\xff" "1.0.3\xff"), 0xf6016a668c9e926bULL);
  EXPECT_EQ(siphash13("0123456789abcdefXYZ"), 0x283e7687cd67183bULL);
  // CPython's hash of bytes with PYTHONHASHSEED=0 is the same SipHash-1-3 with keys 0.
  EXPECT_EQ(siphash13("abcdefgh"), 0x3f7b849c0b8e35eaULL);
  std::string all_bytes;
  // 512 bytes cycling through every byte value make 64 full blocks with no tail.
  for (int k = 0; k < 512; ++k) all_bytes += static_cast<char>(k & 0xFF);
  EXPECT_EQ(siphash13(all_bytes), 0x5f7fccf65fb272f4ULL);
  auto p = load(kShop);
  uint64_t f = package_fingerprint(*p);
  // CPython over the documented bytes: model, version, 3 forms, then each procedure's key,
  // name and its counts of templates and inputs.
  EXPECT_EQ(f, 0x4bb52cf3f0b39200ULL);
  // Changing a procedure's name changes the fingerprint, and restoring the name restores the
  // value, so the fingerprint depends only on content and not on call history.
  const std::string name = p->procedures[1].name;
  p->procedures[1].name = name + "!";
  EXPECT_NE(package_fingerprint(*p), f);
  p->procedures[1].name = name;
  EXPECT_EQ(package_fingerprint(*p), f);
  p->procedures[1].method = "changed";  // not part of the fingerprint
  EXPECT_EQ(package_fingerprint(*p), f);
  // The template count is part of the fingerprint, so adding a template changes it even though the
  // method text does not.
  p->procedures[1].templates.push_back("t");
  EXPECT_NE(package_fingerprint(*p), f);
}

TEST(CapabilitySearch, ExpandTerm) {
  const std::vector<std::string> vocab = {"percent", "percentage", "perch", "pi", "pie", "rate", "ratio", "x", "xy"};
  auto expand = [&](const char* w, bool open) {
    std::string out;
    // A factor of 0.850000 prints as "0.85" after the cut to four characters. Results are ordered
    // by factor, highest first, and alphabetically among equal factors.
    for (const TermMatch& m : expand_term(w, vocab, open)) out += m.term + "=" + std::to_string(m.factor).substr(0, 4) + " ";
    return out;
  };
  // An open word matches as a prefix at 0.85, and a closed one at 0.70.
  EXPECT_EQ(expand("perc", true), "percent=0.85 percentage=0.85 perch=0.85 ");
  EXPECT_EQ(expand("perc", false), "percent=0.70 percentage=0.70 perch=0.70 ");
  // An exact match scores 1.00. A two-letter word gets prefix matches only while open, and the
  // one-letter "x" gets none even when open.
  EXPECT_EQ(expand("pi", true), "pi=1.00 pie=0.85 ");
  EXPECT_EQ(expand("pi", false), "pi=1.00 ");
  EXPECT_EQ(expand("x", true), "x=1.00 ");
  // "rati" is a closed prefix of "ratio" (0.70). It is one substitution away from "rate", which
  // scores 0.65.
  EXPECT_EQ(expand("rati", false), "ratio=0.70 rate=0.65 ");   // distance 1 for a short word
  EXPECT_EQ(expand("percant", false), "percent=0.65 ");  // "percentage" is 3 characters longer
  EXPECT_EQ(expand("pecrentage", false), "percentage=0.50 ");  // 7 or more characters: distance 2
  // "parcant" differs from "percent" in two places and scores 0.50, the same as a transposition.
  EXPECT_EQ(expand("parcant", false), "percent=0.50 ");
  EXPECT_EQ(expand("prcnt", false), "");  // 6 or fewer characters: distance 1 only
  EXPECT_EQ(expand("", true), "");

  std::vector<std::string> many;
  for (int i = 0; i < 50; ++i) many.push_back("term" + std::to_string(100 + i));
  // All 50 words share the prefix. The result is capped at 40, keeping the first 40 in vocabulary
  // order: term100 to term139.
  auto cut = expand_term("term", many, false);
  ASSERT_EQ(cut.size(), 40u);
  EXPECT_EQ(cut.front().term, "term100");
  EXPECT_EQ(cut.back().term, "term139");
}

TEST(CapabilitySearch, ScoreEntriesAddsTheExactTitleShare) {
  auto index = build_search_index(shop());
  std::vector<TermList> lists = {{{"disc", 1.0f}}};
  auto scored = score_entries(*index, lists);
  ASSERT_EQ(scored.size(), 1u);
  // "disc" is a keyword of circle_area only. The score is 3 (the keyword weight) times the factor
  // times the idf.
  EXPECT_EQ(scored[0].score, 3.0f * 1.0f * index->idf.at("disc"));
  lists = {{{"circle", 1.0f}}};
  scored = score_entries(*index, lists);
  ASSERT_EQ(scored.size(), 1u);
  float expected = 4.0f * index->idf.at("circle");
  // "circle" is an exact title term, so it adds 4 times its share of the title weight, where the
  // title weight is idf(area) + idf(circle).
  expected += 4.0f * index->idf.at("circle") / index->titles[2].weight;
  EXPECT_EQ(scored[0].score, expected);
  lists = {{{"circle", 0.85f}}};  // a prefix match gains no title share
  EXPECT_EQ(score_entries(*index, lists)[0].score, 4.0f * 0.85f * index->idf.at("circle"));
  // An empty list of terms, or terms absent from the index, give no scored entries.
  EXPECT_TRUE(score_entries(*index, {}).empty());
  EXPECT_TRUE(score_entries(*index, {{{"nothing", 1.0f}}}).empty());
}

TEST(CapabilitySearch, RankingAndBonuses) {
  const Pack& p = shop();
  // "what" is a stop word, and "percent" is found in what_percent's name, keywords and template,
  // so what_percent ranks above percent_of.
  EXPECT_EQ(keys_of(search_capabilities(p, "what percent", 60)).front(), "what_percent");
  // Typed whole, the underscored key matches no indexed term. Terms from a key are only its
  // separate words.
  EXPECT_EQ(search_capabilities(p, "what_percent", 60), "[]");
  // twin_a ranks before twin_b, although twin_b comes first in the package.
  EXPECT_EQ(keys_of(search_capabilities(p, "twin", 60)), (std::vector<std::string>{"twin_a", "twin_b"}));
  // A limit of 0 gives an empty list, and a limit of 1 cuts the ranking to its top result.
  EXPECT_EQ(search_capabilities(p, "percent", 0), "[]");
  EXPECT_EQ(keys_of(search_capabilities(p, "percent", 1)).size(), 1u);
  EXPECT_EQ(search_capabilities(p, "", 10), "[]");
  // The trailing space closes "the", and a closed stop word is dropped, leaving no terms.
  EXPECT_EQ(search_capabilities(p, "the ", 10), "[]");
  EXPECT_NE(search_capabilities(p, "the", 10), "[]");  // an open stop word is still expanded
  EXPECT_EQ(search_capabilities(p, "zzzz", 10), "[]");
  // The last word typed is open: "circ" finds the circle by prefix only while it is being typed.
  EXPECT_EQ(keys_of(search_capabilities(p, "ci", 10)), (std::vector<std::string>{"circle_area"}));
  // With the space, "ci" is closed, and a closed two-letter word has no prefix match.
  EXPECT_EQ(search_capabilities(p, "ci ", 10), "[]");
}

TEST(CapabilitySearch, ResultObjects) {
  const Pack& p = shop();
  Json hits = parse(search_capabilities(p, "disc", 5));
  ASSERT_EQ(hits.items().size(), 1u);
  const Json& hit = hits.items()[0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : hit.members()) keys.push_back(k);
  // Members appear in this fixed order.
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "name", "kind", "topic", "score", "snippet"}));
  EXPECT_EQ(hit.find("topic")->text(), "geometry circles");
  // Score: keyword weight 3 times the idf of a term found in one of five entries,
  // 3 ln 6 = 5.37528..., to 3 decimals.
  EXPECT_EQ(hit.find("score")->as_double(), 5.375);
  // No template of the circle holds "disc": the snippet is its method, cut to 160 characters.
  const std::string method = long_method();
  // utf8_offset turns 160 characters into a byte offset, which is needed because π is two bytes.
  // An ellipsis marks the cut.
  EXPECT_EQ(hit.find("snippet")->text(), method.substr(0, utf8_offset(method, 160)) + "\u2026");

  const Json percent_hits = parse(search_capabilities(p, "what percent", 1));
  const Json& percent = percent_hits.items()[0];
  // A template holding the query words is preferred as the snippet. It is short enough to need no
  // ellipsis.
  EXPECT_EQ(percent.find("snippet")->text(), "What percent of 80 is 20?");
}

TEST(CapabilitySearch, NameHoldingTheWholeQuery) {
  auto pack = load(R"({"kinds": {}, "relations": [], "procedures": [
    {"key": "b_first", "name": "Tool twin", "primary": "y", "inputs": [], "outputs": []},
    {"key": "a_second", "name": "Twin tool", "primary": "y", "inputs": [], "outputs": []}]})");
  // Both names hold both words. Only a_second's name holds them in the order typed.
  Json hits = parse(search_capabilities(*pack, "twin tool", 5));
  ASSERT_EQ(hits.items().size(), 2u);
  // a_second ranks first, although b_first comes first in the package, because of the name bonus.
  EXPECT_EQ(hits.items()[0].find("key")->text(), "a_second");
  // The name bonus is 3.
  EXPECT_NEAR(hits.items()[0].find("score")->as_double() - hits.items()[1].find("score")->as_double(), 3.0, 1e-3);
  Json short_hits = parse(search_capabilities(*pack, "tw", 5));
  ASSERT_EQ(short_hits.items().size(), 2u);  // two characters are too few for the name bonus
  // Without the bonus, the two names score the same.
  EXPECT_EQ(short_hits.items()[0].find("score")->as_double(), short_hits.items()[1].find("score")->as_double());
}

TEST(CapabilitySearch, HyphenatedAndManyWords) {
  auto pack = load(R"({"kinds": {}, "relations": [], "procedures": [
    {"key": "intercepts", "name": "Intercepts of a line", "primary": "b", "inputs": [], "outputs": []},
    {"key": "x_only", "name": "Value of x", "primary": "b", "inputs": [], "outputs": []},
    {"key": "zeta", "name": "Zeta function", "primary": "z", "inputs": [], "outputs": []}]})");
  // "x-intercepts" is read as "x-intercept" and "intercept"; the piece "x" is too short to search.
  EXPECT_EQ(keys_of(search_capabilities(*pack, "x-intercepts ", 10)), (std::vector<std::string>{"intercepts"}));
  // Twelve words: the single letters are too short or are stop words, so zeta, the twelfth word,
  // is the only term read.
  std::string twelve = "a b c d e f g h i j k zeta";
  EXPECT_EQ(keys_of(search_capabilities(*pack, twelve, 10)), (std::vector<std::string>{"zeta"}));
  EXPECT_EQ(search_capabilities(*pack, "a b c d e f g h i j k l zeta", 10), "[]");  // the 13th word is not read
  // "zet" is the last word typed, so it is open and finds "zeta" by prefix.
  EXPECT_EQ(keys_of(search_capabilities(*pack, "a b c d e f g h i j k zet", 10)), (std::vector<std::string>{"zeta"}));
}

}  // namespace
}  // namespace qz
