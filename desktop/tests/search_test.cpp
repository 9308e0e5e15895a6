/*
 * Tests for turning the engine's capability search and its answers to a question into what the
 * desktop shows. make_search_hit and hits_from_results build SearchHit values, taking labels and
 * topics from the catalogue where it lists the key. search_hits keeps a one-entry cache, which the
 * tests watch through the engine_searches counter. read_question trims the question and returns
 * either an AskReading or an AskNotice, and question_result builds the same result from an answer
 * object written by hand. read_input_value turns each read value into the text and unit that are
 * shown. The keys and catalogue_entry helpers let results be compared with the catalogue and with
 * the engine's own search.
 */
#include "search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/page_rules.hpp"
#include "corvane/package.hpp"
#include "data.hpp"
#include "json_testing.hpp"
#include "qz/question/ask.hpp"

namespace velqor {
namespace {

using qz::Json;

using testing::parse;

// Reduces hits to their keys, so that an order or a cut can be compared with one EXPECT_EQ.
std::vector<std::string> keys(const std::vector<SearchHit>& hits) {
  std::vector<std::string> out;
  for (const SearchHit& h : hits) out.push_back(h.key);
  return out;
}

// The catalogue's label and topic of a key, read from the catalogue itself.
std::pair<std::string, std::string> catalogue_entry(std::string_view key) {
  // Only the first model's index is searched, so a key that only another model lists is reported
  // as missing.
  for (const IndexTopic& t : MODEL_INDEX()[0].topics)
    for (const IndexCap& c : t.caps)
      if (c.key == key) return {c.label, t.name};
  // ADD_FAILURE records the failure without stopping the test, and the empty pair makes the
  // caller's comparison fail as well instead of matching by chance.
  ADD_FAILURE() << "not in the catalogue: " << key;
  return {};
}

// ---------------------------------------------------------------- search hits

TEST(SearchHit, CatalogueLabelsWinOverTheEngineName) {
  auto [label, topic] = catalogue_entry("what_percent");
  SearchHit h = make_search_hit("corvane", "what_percent", "engine name", "engine topic", 2.5f);
  EXPECT_EQ(h.key, "what_percent");
  EXPECT_EQ(h.label, label);
  EXPECT_EQ(h.topic, topic);
  EXPECT_EQ(h.model_label, "Corvane");
  EXPECT_EQ(h.model_id, "corvane");
  // Compares pointers, not text: the hit's id must view the characters of BUILTIN_MODELS[0].id
  // rather than hold its own copy of the argument.
  EXPECT_EQ(h.model_id.data(), BUILTIN_MODELS[0].id.data()) << "refers to the model's constant id";
  EXPECT_EQ(h.score, 2.5f);

  // Keys or models the catalogue does not list. The label falls back to the given name, or to the
  // key when the name is empty, and the given topic is kept. A model id that is not built in is
  // shown as its own label.
  const struct {
    const char* model;
    const char* key;
    const char* name;
    const char* label;
    const char* model_label;
  } unlisted[] = {
      {"corvane", "not_a_key", "Its name", "Its name", "Corvane"},
      {"corvane", "not_a_key", "", "not_a_key", "Corvane"},
      {"elsewhere", "what_percent", "", "what_percent", "elsewhere"},
  };
  for (const auto& c : unlisted) {
    SearchHit u = make_search_hit(c.model, c.key, c.name, "given topic", 0);
    EXPECT_EQ(u.label, c.label);
    EXPECT_EQ(u.topic, "given topic");
    EXPECT_EQ(u.model_label, c.model_label);
  }
}

TEST(SearchHits, OrderedByScoreThenKeyAndCut) {
  // Entries without a string key ("no key", key 7) are dropped, while a score that is not a number
  // ("high") or that overflows (1e999) becomes 0. Sorting is by score descending, then key
  // ascending: beta 3.5, then alpha and zeta tied at 3.25, then delta and gamma tied at 0.
  std::vector<SearchHit> hits = hits_from_results(R"([
      {"key": "zeta", "name": "Z", "topic": "T", "score": 3.25},
      {"key": "beta", "name": "B", "topic": "T", "score": 3.5},
      {"key": "alpha", "name": "A", "topic": "T", "score": 3.25},
      {"name": "no key", "score": 9},
      {"key": 7, "score": 9},
      {"key": "gamma", "score": "high"},
      {"key": "delta", "score": 1e999}])",
                                                   10);
  EXPECT_EQ(keys(hits), (std::vector<std::string>{"beta", "alpha", "zeta", "delta", "gamma"}));
  EXPECT_EQ(hits[0].score, 3.5f);
  EXPECT_EQ(hits[3].score, 0.0f) << "a score that is not finite counts as 0";
  EXPECT_EQ(hits[4].score, 0.0f);
  EXPECT_EQ(hits[0].label, "B");
  EXPECT_EQ(hits[0].topic, "T");

  // With a limit of 1 the tie at score 1 is broken by key before the cut, so "a" is kept and "b"
  // is dropped.
  EXPECT_EQ(keys(hits_from_results(R"([{"key": "b", "score": 1}, {"key": "a", "score": 1}])", 1)),
            std::vector<std::string>{"a"});
  // Empty text, text that is not JSON, a lone object and an array of non-objects all give no hits
  // rather than an error.
  for (const char* bad : {"", "not json", R"({"key": "a"})", "[1, 2]"})
    EXPECT_TRUE(hits_from_results(bad, 10).empty()) << bad;
}

TEST(SearchHits, OneEntryCacheKeyedByTrimmedQueryAndLimit) {
  // Whitespace includes the ideographic space U+3000, so these queries count as empty.
  EXPECT_TRUE(search_hits("", 6).empty());
  EXPECT_TRUE(search_hits(" \t\u3000", 6).empty());

  // The counter is global and keeps counting across tests, so only differences from this starting
  // value are checked.
  const uint64_t before = engine_searches();
  std::vector<SearchHit> padded = search_hits("  energy \n", 6);
  EXPECT_EQ(engine_searches(), before + 1);
  std::vector<SearchHit> plain = search_hits("energy", 6);
  EXPECT_EQ(engine_searches(), before + 1) << "the same trimmed query and limit share one entry";
  EXPECT_EQ(keys(plain), keys(padded));
  EXPECT_TRUE(search_hits("   ", 6).empty());
  search_hits("energy", 6);
  EXPECT_EQ(engine_searches(), before + 1) << "an empty query leaves the cache as it was";

  // The cache holds one entry keyed by query and limit. The limit 60 misses and replaces it, so
  // going back to 6 searches a third time.
  std::vector<SearchHit> wide = search_hits("energy", 60);
  EXPECT_EQ(engine_searches(), before + 2) << "another limit searches again";
  search_hits("energy", 6);
  EXPECT_EQ(engine_searches(), before + 3) << "and replaced the one entry";
  EXPECT_LE(plain.size(), 6u);
  EXPECT_GE(wide.size(), plain.size());
}

TEST(SearchHits, AgreeWithTheEngineSearch) {
  const std::string query = "percent of a number";
  std::vector<SearchHit> hits = search_hits(query, 60);
  // The engine's raw JSON for the same query and limit. The desktop list must have exactly as many
  // entries.
  Json engine = parse(qz::search_capabilities(corvane::native_table(), query, 60));
  ASSERT_TRUE(engine.is_array());
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.size(), engine.items().size());
  // Checks each neighbouring pair against the strict order: a higher score first, or an equal
  // score with the smaller key first.
  for (size_t i = 1; i < hits.size(); ++i) {
    EXPECT_TRUE(hits[i - 1].score > hits[i].score ||
                (hits[i - 1].score == hits[i].score && hits[i - 1].key < hits[i].key))
        << hits[i - 1].key << " before " << hits[i].key;
  }
  for (const SearchHit& h : hits) {
    EXPECT_EQ(h.label, catalogue_entry(h.key).first);
    EXPECT_EQ(h.model_label, "Corvane");
  }
}

// ---------------------------------------------------------------- values read from a question

TEST(ReadInput, TextsSplitIntoNumberAndUnit) {
  // A string splits only when an optionally signed number with digits (and a complete exponent, if
  // any) is followed by whitespace and a unit. So "5kg", "1e kg", ". kg" and "- kg" stay whole,
  // with no unit. Outer spaces, including U+00A0, are trimmed. Non-string values are shown as
  // text: null is empty, 5.0 and 0.0 lose their ".0", and 170.50, 10.0e3 and 1e+16 keep the form
  // written. Flat arrays are joined with ", ", and nested values become compact JSON.
  const struct {
    const char* json;
    const char* value;
    const char* unit;
  } cases[] = {
      {R"("5 kg")", "5", "kg"},
      {R"("-2.5e3 m/s")", "-2.5e3", "m/s"},
      {R"("3 m s")", "3", "m s"},
      {R"("  +4.0\u00a0 km  ")", "+4.0", "km"},
      {R"("5kg")", "5kg", ""},
      {R"("x + 1")", "x + 1", ""},
      {R"("1e kg")", "1e kg", ""},
      {R"("12")", "12", ""},
      {R"(". kg")", ". kg", ""},
      {R"("- kg")", "- kg", ""},
      {R"("7 ")", "7", ""},
      {"null", "", ""},
      {"true", "true", ""},
      {"false", "false", ""},
      {"2.50", "2.50", ""},
      {"-1e3", "-1e3", ""},
      // Whole numbers that the reader made floats, wherever they stand.
      {"5.0", "5", ""},
      {"-12.0", "-12", ""},
      {"0.0", "0", ""},
      {"170.50", "170.50", ""},
      {"1e+16", "1e+16", ""},
      {"10.0e3", "10.0e3", ""},
      {"0.25", "0.25", ""},
      {"[9.0, -2.5, 3.0]", "9, -2.5, 3", ""},
      {"[[1.0, -2.0], [3.5, 40.0]]", "[[1,-2],[3.5,40]]", ""},
      {R"({"a": 1.0, "b": [2.0]})", R"({"a":1,"b":[2]})", ""},
      {R"("5.0 kg")", "5.0", "kg"},
      {R"([1, 2.5, "x"])", "1, 2.5, x", ""},
      {R"([null, true, "5 kg"])", "null, true, 5 kg", ""},
      {"[]", "", ""},
      {"[[1, 2]]", "[[1,2]]", ""},
      {R"({"a": 1})", R"({"a":1})", ""},
  };
  for (const auto& c : cases) {
    ReadInput r = read_input_value("v", parse(c.json));
    EXPECT_EQ(r.name, "v");
    EXPECT_EQ(r.value, c.value) << c.json;
    EXPECT_EQ(r.unit, c.unit) << c.json;
  }
}

// ---------------------------------------------------------------- reading questions

TEST(ReadQuestion, BlankQuestionAsksForOne) {
  // Blank includes the em space U+2003. Such a question never reaches the engine's reading, so
  // there are no hits to suggest.
  for (const char* q : {"", "   ", "\t\n\u2003"}) {
    QuestionResult r = read_question(q);
    ASSERT_TRUE(std::holds_alternative<AskNotice>(r)) << q;
    EXPECT_EQ(std::get<AskNotice>(r).message, "Type a question, e.g. one of the worked examples.");
    EXPECT_TRUE(std::get<AskNotice>(r).hits.empty());
  }
}

TEST(ReadQuestion, WorkedExampleIsReadAsItsCapability) {
  const std::string q = "What percent of 80 is 12?";
  // The padding checks that the question is trimmed before reading; the bare text is then used for
  // the engine search below.
  QuestionResult r = read_question("  " + q + " ");
  ASSERT_TRUE(std::holds_alternative<AskReading>(r));
  const AskReading& a = std::get<AskReading>(r);
  EXPECT_EQ(a.hit.key, "what_percent");
  EXPECT_EQ(a.hit.label, catalogue_entry("what_percent").first);
  EXPECT_EQ(a.hit.topic, catalogue_entry("what_percent").second);
  EXPECT_GT(a.hit.score, 0.0f);
  // The score is compared only if what_percent is among the engine's top 20; otherwise the loop
  // checks nothing.
  Json search = parse(qz::search_capabilities(corvane::native_table(), q, 20));
  for (const Json& e : search.items()) {
    if (e.find("key")->text() == "what_percent") {
      EXPECT_EQ(a.hit.score, static_cast<float>(e.find("score")->as_double()));
    }
  }
  // Inputs are listed part before whole, although the question writes 80 before 12. Values go
  // through stod because the exact number text is not what this test pins.
  ASSERT_EQ(a.inputs.size(), 2u);
  EXPECT_EQ(a.inputs[0].name, "part");
  EXPECT_EQ(std::stod(a.inputs[0].value), 12);
  EXPECT_EQ(a.inputs[0].unit, "");
  EXPECT_EQ(a.inputs[1].name, "whole");
  EXPECT_EQ(std::stod(a.inputs[1].value), 80);
  EXPECT_EQ(a.outcome, "SOLVED");
  EXPECT_TRUE(a.answered);
  EXPECT_TRUE(a.needs.empty());
  // No target is named by this question, so the reading's target stays empty.
  EXPECT_FALSE(a.target);
}

// Read in part, and in whole: each value in the form as the question writes it.
TEST(ReadQuestion, ValuesShowAsTheQuestionWritesThem) {
  // With only k read, the counting question is read but not answered. Inputs come out in name
  // order (n before x) rather than the order in which the question writes them, and 3.14159 keeps
  // its written digits.
  const struct {
    const char* question;
    const char* key;
    std::vector<std::pair<std::string, std::string>> inputs;
    bool answered;
  } cases[] = {
      {"How many ways are there to choose 5 books?", "counting_choices", {{"k", "5"}}, false},
      {"How many ways are there to choose 5 books from 9?", "counting_choices", {{"k", "5"}, {"n", "9"}}, true},
      {"Round 3.14159 to 2 decimal places.", "round_decimal_places", {{"n", "2"}, {"x", "3.14159"}}, true},
  };
  for (const auto& c : cases) {
    QuestionResult r = read_question(c.question);
    ASSERT_TRUE(std::holds_alternative<AskReading>(r)) << c.question;
    const AskReading& a = std::get<AskReading>(r);
    EXPECT_EQ(a.hit.key, c.key) << c.question;
    EXPECT_EQ(a.answered, c.answered) << c.question;
    std::vector<std::pair<std::string, std::string>> got;
    for (const ReadInput& in : a.inputs) got.emplace_back(in.name, in.value);
    EXPECT_EQ(got, c.inputs) << c.question;
  }
}

TEST(ReadQuestion, TheAskBoxHintsExampleIsADocumentedQuestionThatIsAnswered) {
  const std::string_view lead = "e.g. ";
  // The hint's example is everything after "e.g. ". It must equal, byte for byte, a question
  // listed under some procedure in the package.
  const std::string example(kAskHint.substr(kAskHint.find(lead) + lead.size()));
  const Json package = parse(corvane::package_text());
  std::string documented_by;
  // If several procedures list the same question, the last one found wins.
  for (const Json& procedure : package.find("procedures")->items())
    if (const Json* questions = procedure.find("questions"))
      for (const Json& q : questions->items())
        if (q.text() == example) documented_by = procedure.find("key")->text();
  EXPECT_FALSE(documented_by.empty()) << example;
  QuestionResult r = read_question(example);
  ASSERT_TRUE(std::holds_alternative<AskReading>(r)) << example;
  const AskReading& a = std::get<AskReading>(r);
  EXPECT_EQ(a.hit.key, documented_by);
  EXPECT_TRUE(a.answered);
  EXPECT_EQ(a.outcome, "SOLVED");
}

TEST(ReadQuestion, UnreadQuestionShowsTheClosestCapabilities) {
  const std::string q = "Who painted the ceiling of the Sistine Chapel?";
  // The engine itself must read no capability here, or this test would not be exercising the
  // notice path.
  Json asked = qz::ask_question(corvane::native_table(), q);
  ASSERT_TRUE(asked.find("capability") && asked.find("capability")->is_null()) << asked.dump();
  QuestionResult r = read_question(q);
  ASSERT_TRUE(std::holds_alternative<AskNotice>(r));
  const AskNotice& n = std::get<AskNotice>(r);
  EXPECT_EQ(n.message, "No model reads this question. Try other words, use a worked example's wording, or search on the left.");
  EXPECT_LE(n.hits.size(), 6u);
  const Json* alternatives = asked.find("alternatives");
  // The fallback to search hits is pinned only when the engine offers no alternatives. Otherwise
  // only the cap of six is checked.
  if (!alternatives || alternatives->items().empty()) {
    EXPECT_EQ(keys(n.hits), keys(search_hits(q, 6)));
    EXPECT_FALSE(n.hits.empty());
  }
}

// Answer objects written by hand, for the paths that real questions reach only rarely.
TEST(QuestionResult, ReadingFromAnAnswerObject) {
  // The request's inputs are used in place of the top-level "inputs", so "ignored" never appears.
  Json a = parse(R"({
    "capability": "what_percent", "name": "Engine name", "kind": "procedure",
    "inputs": {"ignored": "1"},
    "request": {"key": "what_percent", "inputs": {"part": "12 kg", "whole": [1, 2]}, "target": "percent"},
    "alternatives": [{"capability": "percent_of_number", "name": "P"}, {"capability": "what_percent"},
                     {"capability": "percent_of_number"}, {"name": "no key"}, {"capability": "a1"},
                     {"capability": "a2"}, {"capability": "a3"}, {"capability": "a4"}, {"capability": "a5"},
                     {"capability": "a6"}],
    "outcome": "NEEDS_INPUT", "message": "needs more", "needs": ["whole", 3, "part"], "answer": null})");
  QuestionResult r = question_result("What percent of 80 is 12?", a);
  ASSERT_TRUE(std::holds_alternative<AskReading>(r));
  const AskReading& reading = std::get<AskReading>(r);
  EXPECT_EQ(reading.hit.key, "what_percent");
  ASSERT_EQ(reading.inputs.size(), 2u);
  EXPECT_EQ(reading.inputs[0].value, "12");
  EXPECT_EQ(reading.inputs[0].unit, "kg");
  // An array input is shown as its items joined with ", ", as in read_input_value.
  EXPECT_EQ(reading.inputs[1].value, "1, 2");
  EXPECT_EQ(reading.target, "percent");
  // The read capability, the repeated percent_of_number and the entry without a capability are
  // dropped before the cut to six, so a6 falls off.
  EXPECT_EQ(keys(reading.alternatives),
            (std::vector<std::string>{"percent_of_number", "a1", "a2", "a3", "a4", "a5"}))
      << "repeats and the read capability dropped, then six kept";
  // Alternatives carry no score in the answer object, so each gets 0.
  for (const SearchHit& h : reading.alternatives) EXPECT_EQ(h.score, 0.0f);
  EXPECT_EQ(reading.alternatives[0].label, catalogue_entry("percent_of_number").first);
  // a1 is not in the catalogue and has no name, so its label falls back to the key.
  EXPECT_EQ(reading.alternatives[1].label, "a1");
  EXPECT_EQ(reading.outcome, "NEEDS_INPUT");
  EXPECT_EQ(reading.message, "needs more");
  // Only string entries of needs are kept; the number 3 is dropped.
  EXPECT_EQ(reading.needs, (std::vector<std::string>{"whole", "part"}));
  EXPECT_FALSE(reading.answered) << "a null answer";

  // An answer object must be present, and an AMBIGUOUS outcome over a SOLVED answer does not count
  // as answered.
  const struct {
    const char* json;
    bool answered;
  } answered_cases[] = {
      {R"({"capability": "x", "outcome": "SOLVED", "answer": {"outcome": "SOLVED"}})", true},
      {R"({"capability": "x", "outcome": "INVALID_INPUT", "answer": {"outcome": "INVALID_INPUT"}})", true},
      {R"({"capability": "x", "outcome": "AMBIGUOUS", "answer": {"outcome": "SOLVED"}})", false},
      {R"({"capability": "x", "outcome": "SOLVED"})", false},
  };
  for (const auto& c : answered_cases) {
    QuestionResult x = question_result("q", parse(c.json));
    ASSERT_TRUE(std::holds_alternative<AskReading>(x));
    EXPECT_EQ(std::get<AskReading>(x).answered, c.answered) << c.json;
  }

  // Without a request, the object's top-level inputs are read, and the number 5 is shown as "5".
  QuestionResult own_inputs = question_result("q", parse(R"({"capability": "x", "inputs": {"n": 5}})"));
  ASSERT_EQ(std::get<AskReading>(own_inputs).inputs.size(), 1u);
  EXPECT_EQ(std::get<AskReading>(own_inputs).inputs[0].value, "5") << "the answer's own inputs without a request";
}

TEST(QuestionResult, NoticeFromAnAnswerObject) {
  const std::string fixed =
      "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
  const struct {
    const char* json;
    const char* message;
    std::vector<std::string> hits;
  } cases[] = {
      {R"({"outcome": "AMBIGUOUS", "message": "two documented answers",
           "alternatives": [{"capability": "b"}, {"capability": "b"}, {"capability": "a"}]})",
       "two documented answers", {"b", "b", "a"}},
      {R"({"outcome": "AMBIGUOUS", "message": "", "alternatives": [{"capability": "b"}]})", nullptr, {"b"}},
      {R"({"outcome": "OUT_OF_SCOPE", "message": "not shown", "alternatives": [{"capability": "c"}]})", nullptr, {"c"}},
      {R"({"outcome": "INVALID_INPUT", "message": "too long",
           "alternatives": [{"capability": "1"}, {"capability": "2"}, {"capability": "3"}, {"capability": "4"},
                            {"capability": "5"}, {"capability": "6"}, {"capability": "7"}]})",
       nullptr, {"1", "2", "3", "4", "5", "6"}},
  };
  for (const auto& c : cases) {
    QuestionResult r = question_result("percent", parse(c.json));
    ASSERT_TRUE(std::holds_alternative<AskNotice>(r)) << c.json;
    const AskNotice& n = std::get<AskNotice>(r);
    EXPECT_EQ(n.message, c.message ? c.message : fixed) << c.json;
    EXPECT_EQ(keys(n.hits), c.hits) << c.json;
  }

  // Empty alternatives fall back to the six best search hits for the trimmed question.
  QuestionResult none = question_result("  percent ", parse(R"({"outcome": "OUT_OF_SCOPE", "alternatives": []})"));
  EXPECT_EQ(keys(std::get<AskNotice>(none).hits), keys(search_hits("percent", 6)))
      << "without alternatives, the best six search hits";
  EXPECT_FALSE(std::get<AskNotice>(none).hits.empty());
}

}  // namespace
}  // namespace velqor
