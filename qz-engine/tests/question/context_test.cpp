// Words around stated values, the assignment of values to inputs, the asked clause and
// its words, the asked output of a capability and the rivals of a reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

// Each weight is cut to three characters of std::to_string, so 0.8f prints "0.8" and 1.5f prints
// "1.5"; each word ends in a space, which is why expected strings end in one and an empty list
// prints "".
std::string context_text(const std::vector<ContextWord>& words) {
  std::string out;
  for (const ContextWord& w : words) out += w.word + ":" + std::to_string(w.weight).substr(0, 3) + " ";
  return out;
}

// nth is decremented only on a matching token, since && skips the decrement otherwise; index_of(t,
// "a", 1) returns the second "a". When fewer matches exist it records a failure and returns 0.
size_t index_of(const std::vector<Token>& tokens, const std::string& text, size_t nth = 0) {
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].text == text && nth-- == 0) return i;
  ADD_FAILURE() << text;
  return 0;
}

// Each case passes the token index of value and span to context_words; the expected strings list
// words in the order returned and show plural and hyphen handling ("apples" as "apple", "long-run"
// as "long" and "run") and empty results across brackets.
TEST(ValueContext, WordsAroundAValue) {
  struct Case {
    const char* question;
    const char* value;
    size_t span;
    const char* words;
  } cases[] = {
      {"a rectangle of width 3 m and height 4 m", "3", 1, "width:1.0 rectangle:0.8 "},
      {"x = 2, y = 5", "5", 0, "y:1.0 "},
      {"5 big red apples fall down", "5", 0, "big:1.5 red:0.5 apple:0.5 "},
      {"one two three four five six seven 9", "9", 0, "seven:1.0 six:1.0 five:0.8 four:0.8 three:0.8 two:0.8 "},
      {"the long-run values are 7", "7", 0, "long:0.8 run:0.8 "},
      {"speed (3, 4) of 7 km", "7", 1, ""},
      {"total 7; next", "7", 0, "total:1.0 "},
  };
  for (const Case& c : cases) {
    auto t = tokenize_question(c.question);
    EXPECT_EQ(context_text(context_words(t, index_of(t, c.value), c.span)), c.words) << c.question;
  }
}

TEST(ValueContext, ScoreCountsAWordOnceWithItsNearestWeight) {
  // "width" appears twice and "side" is not in the set, so the unweighted score of 2.0 counts
  // "width" once and "rare" once.
  std::vector<ContextWord> ctx = {{"width", 1.0f}, {"side", 0.8f}, {"width", 1.5f}, {"rare", 1.0f}};
  WordSet set = {"width", "rare", "other"};
  EXPECT_EQ(context_score(ctx, set, {}), 2.0f);
  WordWeights weights = {{"width", 0.2f}, {"rare", 3.0f}};
  // The expectation gives "width" 0.5 although its listed weight is 0.2, and "rare" its full 3.0.
  EXPECT_EQ(context_score(ctx, set, weights), 1.0f * 0.5f + 1.0f * 3.0f);
  // An empty context or an empty word set scores zero.
  EXPECT_EQ(context_score({}, set, weights), 0.0f);
  EXPECT_EQ(context_score(ctx, {}, weights), 0.0f);
}

// Each row is a value and each column an input, with 1.25 as the margin passed to assign_values;
// rows like 0.9 against 0.8, or column 0 with 2.0 against 1.9, are expected to stay unpaired,
// while 0.9 against 0.1 pairs and an all-zero row stays open.
TEST(ValueContext, GreedyAssignmentRefusesCloseRivals) {
  struct Case {
    std::vector<std::vector<float>> rows;
    const char* pairs;
    const char* open_rows;
    const char* open_columns;
  } cases[] = {
      {{{0.9f, 0.8f}}, "", "0", "01"},
      {{{0.9f, 0.1f}, {0.1f, 0.9f}}, "00 11", "", ""},
      {{{0.9f}, {0.8f}}, "", "01", "0"},
      {{{0.0f, 0.0f}, {0.0f, 2.0f}}, "11", "0", "0"},
      {{{2.0f, 1.0f}, {1.9f, 0.5f}}, "", "01", "01"},
      {{{2.0f, 1.0f}, {1.0f, 1.9f}}, "00 11", "", ""},
      {{}, "", "", ""},
  };
  for (const Case& c : cases) {
    ValueAssignment a = assign_values(c.rows, 1.25f);
    std::string pairs, rows, cols;
    // Indices are printed as bare digits, so these cases must keep rows and columns below 10;
    // pairs print row then column, separated by one space.
    for (auto [r, col] : a.pairs) pairs += (pairs.empty() ? "" : " ") + std::to_string(r) + std::to_string(col);
    for (size_t r : a.open_rows) rows += std::to_string(r);
    for (size_t col : a.open_columns) cols += std::to_string(col);
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(rows, c.open_rows);
    EXPECT_EQ(cols, c.open_columns);
  }
}

TEST(ValueContext, InputGroupsAndWordSets) {
  // Seven inputs get the types below and the symbols "a" to "g" in order.
  std::vector<InputSpec> inputs(7);
  const char* types[] = {"", "number", "integer", "choice", "text", "vector", "boolean"};
  for (size_t i = 0; i < 7; ++i) {
    inputs[i].type = types[i];
    inputs[i].symbol = std::string(1, static_cast<char>('a' + i));
  }
  auto symbols = [](const std::vector<const InputSpec*>& v) {
    std::string s;
    for (const InputSpec* in : v) s += in->symbol;
    return s;
  };
  // The expectations treat empty, number and integer types as numeric; a symbol in the second
  // argument removes that input.
  EXPECT_EQ(symbols(open_number_inputs(inputs, {})), "abc");
  EXPECT_EQ(symbols(open_number_inputs(inputs, {"b"})), "ac");
  EXPECT_EQ(symbols(open_choice_inputs(inputs, {})), "d");
  EXPECT_EQ(symbols(open_array_inputs(inputs, {})), "f");

  InputSpec side;
  side.symbol = "side_A";
  side.meaning = "length of the first side";
  // Words come from the meaning and from the symbol, with "side_A" adding "a" in lower case; "of"
  // and "the" are not expected.
  EXPECT_EQ(input_words(side), (WordSet{"length", "first", "side", "a"}));
  // The trailing "3" is dropped and pieces are split at '-', '_' and spaces, then lowered.
  EXPECT_EQ(name_words("Quarter-turn_Left 3"), (std::vector<std::string>{"quarter", "turn", "left"}));
  EXPECT_TRUE(topic_word_set("the data set of sample values").empty());
  EXPECT_EQ(topic_word_set("Sum of an x-range of big costs"), (WordSet{"sum", "range", "big", "cost"}));
  // A trailing hyphen yields an empty last piece, and "values" is reduced to "value".
  EXPECT_EQ(hyphen_pieces("x-values-"), (std::vector<std::string>{"x", "value", ""}));
  WordSet set;
  for (const char* w : {"Costs", "number", "the", "x"}) add_topic_word(set, w);
  // Plurals are stripped but case is kept ("Costs" becomes "Cost"), while "number" and "the" are
  // not added.
  EXPECT_EQ(set, (WordSet{"Cost", "x"}));
  // "ab", "the" and "data" are passed over and "seen" is excluded, so "larger" is the first new
  // word.
  EXPECT_EQ(first_new_topic_word({"ab", "the", "data", "seen", "larger"}, {"seen"}), std::optional<std::string>("larger"));
  EXPECT_EQ(first_new_topic_word({"ab"}, {}), std::nullopt);
  EXPECT_EQ(shared_word_count({"a", "b", "c"}, {"b", "c", "d"}), 2u);
  EXPECT_EQ(shared_word_count({}, {"b"}), 0u);
}

TEST(AskingWords, OutputPhrase) {
  struct Case {
    const char* text;
    const char* words;
    const char* of_words;
  } cases[] = {
      {"the total cost of the order", "cost", "order"},
      {"5 % discount", "discount", ""},
      {"5 % of the total", "of the total", ""},
      {"$ 5 discount", "", ""},
      {"one two three four five six seven eight nine", "one two three four five six seven eight", ""},
      {"one two three four five six seven eight of the nine", "one two three four five six seven eight", "nine"},
      {"area in a box of the sun", "area", "box sun"},
      {"area of a b c d e f g h", "area", "b c d e f g"},
      {"value of x", "of x", ""},
      {"speed value and more", "speed value", ""},
      {"area's size", "areas size", ""},
      {"area for each circle's rim, then", "area", "circles rim"},
  };
  for (const Case& c : cases) {
    auto t = tokenize_question(c.text);
    // The end index lies past the last token, so the reader must bound it by the token count; the
    // cases also expect at most eight words.
    OutputPhrase p = read_output_phrase(t, 0, t.size() + 5);
    std::string words, of;
    for (const auto& w : p.words) words += (words.empty() ? "" : " ") + w;
    for (const auto& w : p.of_words) of += (of.empty() ? "" : " ") + w;
    EXPECT_EQ(words, c.words) << c.text;
    EXPECT_EQ(of, c.of_words) << c.text;
  }
  auto t = tokenize_question("area of land");
  // A start index after the end index yields no words.
  EXPECT_TRUE(read_output_phrase(t, 2, 1).words.empty());
}

TEST(AskingWords, ClauseAndWords) {
  struct Case {
    const char* text;
    const char* clause;  // token texts from start to end
    const char* words;
  } cases[] = {
      {"What is the area of a circle of radius 3?", "What is the area of a circle of radius 3", "area"},
      {"The speed is 3 m/s. How far does it go in 5 s?", "How far does it go in 5 s", "far"},
      {"How long is it? Find the speed.", "Find the speed", "speed"},
      {"Give me x", "Give me x", "me x"},
      {"Given a = 3 and b = 4, the hypotenuse.", "Given a = 3 and b = 4 , the hypotenuse", ""},
      {"Area of a circle of radius 2", "Area of a circle of radius 2", "area"},
      {"Area of a circle. Radius 2.", "Area of a circle", "area"},
      {"3 apples here", "3 apples here", ""},
      {"WHAT is the mass?", "WHAT is the mass", "mass"},
      {"Whatever the mass", "Whatever the mass", "whatever the mass"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    auto t = tokenize_question(c.text);
    // The clause is a half-open range [s, e) of token indices, joined back with single spaces
    // below.
    auto [s, e] = asked_clause(t);
    std::string clause, words;
    for (size_t k = s; k < e; ++k) clause += (clause.empty() ? "" : " ") + t[k].text;
    for (const auto& w : asked_words(t)) words += (words.empty() ? "" : " ") + w;
    EXPECT_EQ(clause, c.clause) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
}

// Builds an OutputSpec with just a symbol and a meaning.
OutputSpec output(const char* symbol, const char* meaning) {
  OutputSpec o;
  o.symbol = symbol;
  o.meaning = meaning;
  return o;
}

// Builds a Procedure with just a key, name, primary output symbol and outputs.
Procedure procedure(const char* key, const char* name, const char* primary, std::vector<OutputSpec> outputs) {
  Procedure p;
  p.key = key;
  p.name = name;
  p.primary = primary;
  p.outputs = std::move(outputs);
  return p;
}

TEST(AskedOutput, PickAskedOutput) {
  const Procedure xy = procedure("xy", "Point", "y", {output("x", "the x coordinate"), output("y", "the y coordinate")});
  const Procedure roots = procedure("roots", "Roots", "r1",
                                    {output("r1", "the smaller root"), output("r2", "the larger root")});
  const Procedure heron = procedure("heron", "Triangle area", "K",
                                    {output("s", "the semi-perimeter"), output("K", "the enclosed size")});
  const Procedure box = procedure("box", "Box", "o1",
                                  {output("o1", "the big red total"), output("o2", "the big box length")});
  const Procedure box2 = procedure("box2", "Box", "o1", {output("o1", "the big red total"), output("o2", "the big box")});
  const Procedure none = procedure("none", "Triangle area", "K", {});
  struct Case {
    const Procedure* proc;
    const char* question;
    const char* target;  // empty: none
  } cases[] = {
      {&xy, "Find x", "x"},                          // a one-letter key word counts when it is the only one
      {&xy, "Find x y", ""},                         // two one-letter words: no key word, the clause decides
      {&roots, "Find the root of the equation", ""},  // both outputs hold "root" with one topic word each
      {&roots, "Find the larger root", "r2"},
      {&heron, "What is the area of the triangle?", "K"},  // the name ends in the asked word: the primary
      {&heron, "What is the semi-perimeter?", "s"},
      {&none, "What is the area?", ""},
      {&box, "Find: big red box length.", "o2"},  // no asked words: 3 shared clause words against 2
      {&box2, "Find: big red box length.", ""},   // 2 against 2
      {&xy, "What is it?", ""},
  };
  for (const Case& c : cases) {
    // A missing target is compared as "", which is what empty expected targets mean.
    auto got = pick_asked_output(*c.proc, tokenize_question(c.question));
    EXPECT_EQ(got.value_or(""), c.target) << c.question;
  }
}

// Builds a reading with a capability key, score and optional target symbol.
QuestionReading reading(const char* key, float score, std::optional<std::string> target) {
  QuestionReading r;
  r.capability = key;
  r.score = score;
  r.target = std::move(target);
  return r;
}

// The cursor starts at 1, past the first reading, which every case gives the top score. The loop
// ends only when next_rival_reading returns nullopt, so that call must move the cursor forward.
std::string rivals(const std::vector<Procedure>& procs, const std::vector<QuestionReading>& complete) {
  std::string out;
  size_t cursor = 1;
  while (auto k = next_rival_reading(procs, complete, cursor)) out += complete[*k].capability;
  return out;
}

TEST(AskedOutput, Rivals) {
  std::vector<Procedure> procs = {
      procedure("s", "S", "m", {output("m", "the total mass"), output("v", "the volume")}),
      procedure("a", "A", "w", {output("w", "total mass"), output("z", "the speed")}),
      procedure("b", "B", "q", {output("q", "the volume")}),
  };
  // "the total mass" and "total mass" both give the stem "mass"; a reading without a target, or
  // with an unknown capability key, gives nullopt.
  EXPECT_EQ(asked_output_stems(procs, reading("a", 1, "w")), (std::vector<std::string>{"mass"}));
  EXPECT_EQ(asked_output_stems(procs, reading("s", 1, "m")), (std::vector<std::string>{"mass"}));
  EXPECT_EQ(asked_output_stems(procs, reading("a", 1, std::nullopt)), std::nullopt);
  EXPECT_EQ(asked_output_stems(procs, reading("zz", 1, "w")), std::nullopt);

  // Against a leader scoring 10, 8.4 is kept as a rival and 8.3 is not, unless the two readings
  // share a target symbol or asked stems; even then 4.9 is too low.
  EXPECT_EQ(rivals(procs, {reading("s", 10, "m"), reading("b", 8.4f, "q")}), "b");
  EXPECT_EQ(rivals(procs, {reading("s", 10, "m"), reading("b", 8.3f, "q")}), "");
  EXPECT_EQ(rivals(procs, {reading("s", 10, "v"), reading("b", 8.3f, "v")}), "b");   // same target symbol
  EXPECT_EQ(rivals(procs, {reading("s", 10, "m"), reading("a", 8.3f, "w")}), "a");   // same asked words
  EXPECT_EQ(rivals(procs, {reading("s", 10, "m"), reading("a", 4.9f, "w")}), "");
  EXPECT_EQ(rivals(procs, {reading("s", 10, std::nullopt), reading("b", 8.3f, std::nullopt)}), "");
  // The reading of "b" at score 1 is skipped while "a" at 9 and "b" at 8.4 are both returned, in
  // list order.
  EXPECT_EQ(rivals(procs, {reading("s", 10, "m"), reading("b", 1, "q"), reading("a", 9, "z"), reading("b", 8.4f, "q")}),
            "ab");
}

}  // namespace
}  // namespace qz
