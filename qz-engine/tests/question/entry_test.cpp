// The ask entry and the question reader's answer object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

// what_percent and percent_of answer through a native hook; twin_a and twin_b read alike;
// the documented questions include a refusal, two readings of one question, and an entry
// without outcome.
const char* const kShop = R"PKG({
 "model": "shop-entry", "version": "2",
 "kinds": {"number": {"unit": "1"}},
 "relations": [],
 "procedures": [
  {"key": "what_percent", "name": "Percentage of a whole", "native": true, "primary": "percent",
   "topic": "arithmetic", "keywords": ["percent"], "templates": ["What percent of 80 is 20?"],
   "inputs": [{"symbol": "part", "kind": "number", "meaning": "the part", "type": "number"},
              {"symbol": "whole", "kind": "number", "meaning": "the whole", "type": "number"}],
   "outputs": [{"symbol": "percent", "kind": "number", "meaning": "the percentage"},
               {"symbol": "ratio", "kind": "number", "meaning": "the quotient as a fraction"}]},
  {"key": "percent_of", "name": "Percent of a number", "native": true, "primary": "part", "topic": "arithmetic",
   "keywords": ["percent"],
   "inputs": [{"symbol": "rate", "kind": "number", "meaning": "the percentage rate", "type": "number"},
              {"symbol": "whole", "kind": "number", "meaning": "the whole", "type": "number"}],
   "outputs": [{"symbol": "part", "kind": "number", "meaning": "the part"}]},
  {"key": "twin_a", "name": "Twin gadget", "native": true, "primary": "y", "topic": "tools",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the input", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the gadget output"}]},
  {"key": "twin_b", "name": "Twin gadget", "native": true, "primary": "y", "topic": "tools",
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the input", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the gadget output"}]}
 ],
 "forms": [
  {"q": "What percent of 80 is 20?", "key": "what_percent", "outcome": "SOLVED", "inputs": {"whole": 80, "part": 20}},
  {"q": "What percent of 0 is 5?", "outcome": "INVALID_INPUT"},
  {"q": "Odd question 7.", "key": "twin_a", "outcome": "SOLVED", "inputs": {"x": 7}},
  {"q": "Odd question 7.", "key": "twin_a", "outcome": "SOLVED", "inputs": {"x": 7.5}, "checks": []},
  {"q": "Blank question."}
 ]})PKG";

// Each native key gets its own formula: what_percent returns percent = part / whole * 100 and
// ratio = part / whole (part 20, whole 80 gives 25 and 0.25), and percent_of returns rate * whole
// / 100. Any other key falls into the last branch, which doubles x; that covers twin_a, twin_b and
// z13 of the gadget packs (x = 3 gives 6).
NativeOutcome shop_hook(const std::string& key, const ArgMap& args) {
  NativeOutcome::Checked c;
  if (key == "what_percent") {
    double part = args.at("part").as_number(), whole = args.at("whole").as_number();
    c.entries = {{"percent", Json::number(part / whole * 100)}, {"ratio", Json::number(part / whole)}};
  } else if (key == "percent_of") {
    c.entries = {{"part", Json::number(args.at("rate").as_number() * args.at("whole").as_number() / 100)}};
  } else {
    c.entries = {{"y", Json::number(args.at("x").as_number() * 2)}};
  }
  return {c};
}

// A pack that fails to load records a test failure with the loader's message but still yields an
// empty Pack, so the test keeps running. The hook is installed on every pack built here, the
// shared shop and each test's own pack alike.
std::unique_ptr<Pack> load(const std::string& text) {
  auto r = load_pack(text);
  if (!r) ADD_FAILURE() << r.error().message;
  auto p = std::make_unique<Pack>(r ? std::move(*r) : Pack());
  p->native = shop_hook;
  return p;
}

// The function-local static is built once, on first use, and then shared by every test in this
// file; the unique_ptr keeps that Pack at one address for the whole run.
const Pack& shop() {
  static const std::unique_ptr<Pack> p = load(kShop);
  return *p;
}

// Member names are joined in object order, each followed by a space, so one comparison checks both
// which keys appear and their order.
std::string keys_of(const Json& obj) {
  std::string out;
  for (const auto& [k, v] : obj.members()) out += k + " ";
  return out;
}

// A string member comes back unquoted and any other value as its JSON dump (null gives "null"); a
// missing key gives "<absent>", so a missing member and a null one never compare equal.
std::string text(const Json& obj, const char* key) {
  const Json* v = obj.find(key);
  return v && v->is_string() ? v->text() : (v ? v->dump() : "<absent>");
}

// The outcome object always has the same five keys in a fixed order. An unknown key gets an empty
// name and kind, and alternatives_list keeps unknown keys, in the order given, with an empty name.
TEST(AnswerObject, OutcomeObjectAndLabels) {
  EXPECT_EQ(outcome_object("INVALID_INPUT", "x").dump(),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"x"})");
  EXPECT_EQ(capability_label(shop(), "percent_of"), std::make_pair(std::string("Percent of a number"), std::string("procedure")));
  EXPECT_EQ(capability_label(shop(), "nothing"), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(alternatives_list(shop(), {"twin_b", "zz"}).dump(),
            R"([{"capability":"twin_b","name":"Twin gadget"},{"capability":"zz","name":""}])");
}

TEST(AnswerObject, CompleteReadingIsSolved) {
  QuestionReading r;
  r.capability = "what_percent";
  // The second "part" replaces the value 20 with 30. flt dumps as 30.0 and integer as 80, so the
  // InputValue's type shows in the JSON.
  r.inputs = {{"part", InputValue::flt(20)}, {"whole", InputValue::integer(80)}, {"part", InputValue::flt(30)}};
  // The reading's target is echoed in "target", but the request carries null, so the answer is 30
  // / 80 * 100 = 37.5 rather than the ratio 0.375.
  r.target = "ratio";
  Json out = answer_reading(shop(), r, "reader", {});
  // With no alternatives passed, no "alternatives" key is written; compare the unknown case below,
  // where it comes right after "reading".
  EXPECT_EQ(keys_of(out), "capability name kind inputs target request reading outcome message answer ");
  EXPECT_EQ(text(out, "kind"), "procedure");
  EXPECT_EQ(out.find("inputs")->dump(), R"({"part":30.0,"whole":80})");  // a repeated symbol keeps its place
  EXPECT_EQ(text(out, "target"), "ratio");
  EXPECT_EQ(out.find("request")->dump(), R"({"key":"what_percent","inputs":{"part":30.0,"whole":80},"target":null})");
  EXPECT_EQ(text(out, "outcome"), "SOLVED");
  // The top-level message is the capability's name with a full stop, while the nested answer's
  // message is empty.
  EXPECT_EQ(text(out, "message"), "Percentage of a whole.");
  const Json& answer = *out.find("answer");
  EXPECT_EQ(text(answer, "outcome"), "SOLVED");
  EXPECT_EQ(text(answer, "message"), "");
  EXPECT_EQ(answer.find("value")->as_double(), 37.5);  // solved for the primary output: no target was passed
  EXPECT_EQ(text(answer, "solved_for"), "percent");

  // An unknown capability yields empty inputs and name and an INVALID_INPUT outcome, and the
  // top-level message copies the answer's.
  QuestionReading bare;
  bare.capability = "nothing";
  Json unknown = answer_reading(shop(), bare, "form", {"twin_a"});
  EXPECT_EQ(keys_of(unknown), "capability name kind inputs target request reading alternatives outcome message answer ");
  EXPECT_EQ(unknown.find("inputs")->dump(), "{}");
  EXPECT_EQ(unknown.find("request")->find("inputs")->dump(), "{}");
  EXPECT_EQ(text(unknown, "name"), "");
  EXPECT_EQ(text(unknown, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text(unknown, "message"), text(*unknown.find("answer"), "message"));
}

// Needs and a count of unread values make the reading incomplete: the outcome is NEEDS_INPUT, a
// "needs" key is added and no answer is computed.
TEST(AnswerObject, IncompleteReadingNeedsInput) {
  QuestionReading r;
  r.capability = "percent_of";
  r.needs = {"a", "b"};
  r.unread = 2;
  r.doubt = {"a note"};
  Json out = answer_reading(shop(), r, "reader", {});
  EXPECT_EQ(keys_of(out), "capability name kind inputs target request reading outcome needs message ");
  EXPECT_EQ(text(out, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(out.find("needs")->dump(), R"(["a","b"])");
  // The parenthesis lists the needs, then the unread count, then each doubt, separated by
  // semicolons.
  EXPECT_EQ(text(out, "message"),
            "This looks like Percent of a number, but the question could not be read completely (it needs: a, b; 2 stated "
            "value(s) could not be placed; a note). Check the inputs and solve it from the form.");
  // A doubt alone is enough to make the reading incomplete; "needs" is still written, as an empty
  // array, and the parenthesis holds only the doubt.
  QuestionReading doubtful;
  doubtful.capability = "percent_of";
  doubtful.doubt = {"only this"};
  Json d = answer_reading(shop(), doubtful, "reader", {});
  EXPECT_EQ(d.find("needs")->dump(), "[]");
  EXPECT_EQ(text(d, "message"),
            "This looks like Percent of a number, but the question could not be read completely (only this). Check the "
            "inputs and solve it from the form.");
}

// A value the reader is not sure of is offered only with a reading that is sure as a whole.
TEST(AnswerObject, UnsureValuesStayOutOfAnIncompleteForm) {
  QuestionReading r;
  r.capability = "percent_of";
  r.inputs = {{"rate", InputValue::flt(12)}, {"whole", InputValue::flt(80)}};
  // The reading as a whole is unsure only while there is a doubt; in that case rate is removed
  // from inputs and request and reported under needs.
  r.unsure = {"rate"};
  r.doubt = {"a note"};
  Json out = answer_reading(shop(), r, "reader", {});
  EXPECT_EQ(text(out, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(out.find("inputs")->dump(), R"({"whole":80.0})");
  EXPECT_EQ(out.find("request")->find("inputs")->dump(), R"({"whole":80.0})");
  EXPECT_EQ(out.find("needs")->dump(), R"(["rate"])");
  EXPECT_EQ(text(out, "message"),
            "This looks like Percent of a number, but the question could not be read completely (it needs: rate; a "
            "note). Check the inputs and solve it from the form.");
  // With no doubt left the reading is complete, so the unsure rate is kept and the procedure is
  // solved.
  r.doubt.clear();
  Json solved = answer_reading(shop(), r, "reader", {});
  EXPECT_EQ(text(solved, "outcome"), "SOLVED");
  EXPECT_EQ(solved.find("inputs")->dump(), R"({"rate":12.0,"whole":80.0})");
}

TEST(AskEntry, LimitsOnTheText) {
  const Pack& p = shop();
  // After the prefix the text is 2000 characters but 2001 bytes, so it passes a limit counted in
  // characters and fails only because it matches nothing.
  std::string at_limit(1999, ' ');
  at_limit = "\u00E9" + at_limit;  // one character of two bytes
  EXPECT_EQ(text(ask_question(p, at_limit), "outcome"), "UNRECOGNIZED_FORMAT");
  Json over = ask_question(p, at_limit + "x");
  EXPECT_EQ(text(over, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text(over, "message"), "The question is longer than 2000 characters.");
  // Length is rejected before any reading, so the object has the bare outcome keys and no
  // "reading".
  EXPECT_EQ(keys_of(over), "outcome capability inputs target message ");

  std::string tokens;
  // 399 copies of "x " give 399 tokens; appending "x" gives 400, the first count that is refused.
  for (int i = 0; i < 399; ++i) tokens += "x ";
  EXPECT_NE(text(ask_question(p, tokens), "message"), "The question is too long to read.");
  EXPECT_EQ(text(ask_question(p, tokens + "x"), "message"), "The question is too long to read.");
  // An empty string and whitespace-only text get the same prompt.
  for (const char* blank : {"", "  \t "}) {
    Json r = ask_question(p, blank);
    EXPECT_EQ(text(r, "outcome"), "UNRECOGNIZED_FORMAT");
    EXPECT_EQ(text(r, "message"), "Type a question, e.g. one of the documented examples.");
  }
  // Each string holds bytes that are not valid UTF-8 and is rejected with INVALID_INPUT; the text
  // is streamed with a failure so the failing case can be seen.
  for (const char* bytes : {"\xF8y", "area of a circle of radius 3\xE2\x80", "\xED\xA0\x80 2 + 2"}) {
    Json r = ask_question(p, bytes);
    EXPECT_EQ(text(r, "outcome"), "INVALID_INPUT") << bytes;
    EXPECT_EQ(text(r, "message"), "The question is not valid UTF-8 text.") << bytes;
  }
  // Words that match no keyword or name of the pack give UNRECOGNIZED_FORMAT.
  Json none = ask_question(p, "zzz qqq");
  EXPECT_EQ(text(none, "outcome"), "UNRECOGNIZED_FORMAT");
  EXPECT_EQ(text(none, "message"),
            "No capability of this model matches these words. Search the capabilities or use one of the documented "
            "examples.");
}

TEST(AskEntry, DocumentedQuestions) {
  const Pack& p = shop();
  // The extra word and the different numbers still match the what_percent template, and the values
  // are taken from the question, not from the form's stored inputs.
  Json r = ask_question(p, "Please what percent of 50 is 10?");
  EXPECT_EQ(text(r, "reading"), "form");
  EXPECT_EQ(text(r, "capability"), "what_percent");
  EXPECT_EQ(r.find("inputs")->dump(), R"({"whole":50,"part":10})");
  EXPECT_EQ(text(r, "target"), "percent");  // asked output of the procedure; the entry names none
  EXPECT_EQ(text(r, "outcome"), "SOLVED");
  // 10 / 50 * 100 = 20, solved through the hook.
  EXPECT_EQ(r.find("answer")->find("value")->as_double(), 20.0);

  Json refused = ask_question(p, "What percent of 0 is 5?");
  // It also matches the template of what_percent, but asked word for word it is its own entry.
  EXPECT_EQ(text(refused, "outcome"), "INVALID_INPUT");
  EXPECT_EQ(text(refused, "reading"), "form");

  // Two forms have this exact text but different inputs, so no single one can be chosen.
  Json odd = ask_question(p, "Odd question 7.");  // read as 7 by one template, fixed at 7.5 by the other
  EXPECT_EQ(text(odd, "outcome"), "AMBIGUOUS");
  EXPECT_EQ(text(odd, "message"),
            "This question matches documented questions of different capabilities, or reads its values differently: "
            "choose one.");
  // Both forms name twin_a, which is listed once.
  EXPECT_EQ(odd.find("alternatives")->dump(), R"([{"capability":"twin_a","name":"Twin gadget"}])");
  EXPECT_EQ(text(odd, "reading"), "form");

  // The question mark differs from the form's full stop, yet the form is still matched.
  Json blank = ask_question(p, "Blank question?");
  // A form without an outcome gives no answer, and "reading" is added after the bare outcome keys.
  EXPECT_EQ(keys_of(blank), "outcome capability inputs target message reading ");
  EXPECT_EQ(text(blank, "outcome"), "UNRECOGNIZED_FORMAT");
  EXPECT_EQ(text(blank, "message"),
            "This documented question is not answered by the package: see the capability's guide for what it computes.");
}

TEST(AskEntry, OnlyTheFirstSeventeenMatchesCount) {
  std::string forms;
  // Seventeen identical twin_a forms all match "Gadget 5.", since only the number differs.
  for (int i = 0; i < 17; ++i) forms += R"({"q": "Gadget 3.", "key": "twin_a", "outcome": "SOLVED", "inputs": {"x": 3}},)";
  std::string text17 = kShop;
  // 11 is the length of the text being replaced, so the generated forms are spliced in right after
  // the opening bracket.
  text17.replace(text17.find(R"( "forms": [)"), 11, " \"forms\": [" + forms);
  // The copy is taken before the twin_b form is appended at the end of text17, so text18 holds
  // only the front twin_b form and the seventeen twin_a forms.
  std::string text18 = text17;
  text18.replace(text18.find(R"( "forms": [)"), 11,
                 R"( "forms": [{"q": "Gadget 3.", "key": "twin_b", "outcome": "SOLVED", "inputs": {"x": 3}},)");
  // 18 is the length of the last form's text; twin_b's form is appended after it, as the 18th
  // "Gadget" match.
  text17.replace(text17.find("\"Blank question.\"}"), 18,
                 R"("Blank question."}, {"q": "Gadget 3.", "key": "twin_b", "outcome": "SOLVED", "inputs": {"x": 3}})");
  auto later = load(text17);  // twin_b's template is the 18th match
  auto first = load(text18);  // twin_b's template is the 1st
  // The 18th match is never looked at, so only twin_a is seen.
  EXPECT_EQ(text(ask_question(*later, "Gadget 5."), "capability"), "twin_a");
  // With twin_b first among the matches, two capabilities compete.
  EXPECT_EQ(text(ask_question(*first, "Gadget 5."), "outcome"), "AMBIGUOUS");
}

TEST(AskEntry, ReaderDecisions) {
  const Pack& p = shop();
  // The wording matches no template, so the reader, not a form, reads part and whole.
  Json solved = ask_question(p, "What percentage is the part 20 of the whole 80?");
  EXPECT_EQ(text(solved, "reading"), "reader");
  EXPECT_EQ(text(solved, "capability"), "what_percent");
  EXPECT_EQ(text(solved, "outcome"), "SOLVED") << solved.dump();

  // twin_a and twin_b have identical inputs and outputs, so the reader cannot tell them apart.
  Json twins = ask_question(p, "What is the gadget output when x = 3?");
  EXPECT_EQ(text(twins, "outcome"), "AMBIGUOUS") << twins.dump();
  EXPECT_EQ(text(twins, "message"), "This question can be read by several capabilities (twin_a, twin_b): choose one.");
  // Only the capability that was not chosen is listed, and nothing is solved while the choice is
  // open.
  EXPECT_EQ(twins.find("alternatives")->dump(), R"([{"capability":"twin_b","name":"Twin gadget"}])");
  EXPECT_EQ(twins.find("answer"), nullptr);

  // A negation word makes an otherwise complete reading incomplete, with a note naming the word.
  Json negated = ask_question(p, "What percentage is the part 20 of the whole 80, or not?");
  EXPECT_EQ(text(negated, "outcome"), "NEEDS_INPUT");
  EXPECT_NE(text(negated, "message").find("the word 'not' changes the meaning in a way this reader does not read"),
            std::string::npos);
  struct Case {
    const char* question;
    // The expected word is the one as the reader normalises it: "Can't" is reported as "cant" and
    // "anti-clockwise" as "clockwise".
    const char* word;  // the first negation word, the only one noted
  } cases[] = {{"What percentage is the part 20 of the whole 80 without rounding, not more?", "without"},
               {"Can't you find what percentage is the part 20 of the whole 80?", "cant"},
               {"Turn anti-clockwise: what percentage is the part 20 of the whole 80?", "clockwise"}};
  for (const Case& c : cases) {
    Json r = ask_question(p, c.question);
    EXPECT_EQ(text(r, "outcome"), "NEEDS_INPUT") << c.question;
    std::string message = text(r, "message");
    std::string note = std::string("the word '") + c.word + "' changes the meaning in a way this reader does not read";
    EXPECT_NE(message.find(note), std::string::npos) << message;
    // find and rfind agree only if the note appears once, so a second negation word adds no note.
    EXPECT_EQ(message.find("changes the meaning"), message.rfind("changes the meaning")) << message;
  }
}

// Twelve capabilities that the words "gadget widget" find first, none of which reads x,
// and a thirteenth, found less well, that reads the question completely.
std::string gadgets(int others) {
  // Each of the others gets the name Gadget and the keyword widget, which match the question
  // better, but an integer input q that "x = 3" does not fill. z13 has no keywords and is found
  // only through its output's meaning, but reads x.
  std::string procs;
  for (int i = 1; i <= others; ++i) {
    char key[8];
    // "g%02d" gives keys g01 to g99, which fit the eight-byte buffer.
    std::snprintf(key, sizeof key, "g%02d", i);
    procs += std::string(R"({"key": ")") + key + R"(", "name": "Gadget", "keywords": ["widget"], "native": true,
      "primary": "z", "inputs": [{"symbol": "q", "kind": "number", "meaning": "the quantity", "type": "integer"}],
      "outputs": [{"symbol": "z", "kind": "number", "meaning": "the zeta"}]},)";
  }
  procs += R"({"key": "z13", "name": "Gadget", "native": true, "primary": "y",
      "inputs": [{"symbol": "x", "kind": "number", "meaning": "the value", "type": "number"}],
      "outputs": [{"symbol": "y", "kind": "number", "meaning": "the widget"}]})";
  return R"({"model": "gadgets", "kinds": {"number": {"unit": "1"}}, "relations": [], "procedures": [)" + procs + "]}";
}

TEST(AskEntry, OnlyTwelveCandidatesAreRead) {
  // Twelve others put z13 thirteenth, outside the candidates read, so the best candidate, g01, is
  // reported as needing q.
  auto thirteen = load(gadgets(12));
  Json r = ask_question(*thirteen, "Gadget widget with x = 3.");
  EXPECT_EQ(text(r, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(text(r, "capability"), "g01");
  // With eleven others z13 is twelfth and is read; x = 3 doubles to 6.
  auto twelve = load(gadgets(11));
  Json read = ask_question(*twelve, "Gadget widget with x = 3.");
  EXPECT_EQ(text(read, "capability"), "z13");
  EXPECT_EQ(text(read, "outcome"), "SOLVED");
  EXPECT_EQ(read.find("answer")->find("value")->as_double(), 6.0);
}

TEST(AskEntry, DebugLines) {
  auto pack = load(gadgets(12));
  // The lambda always unsets the variable afterwards, so a flag set here never leaks into later
  // tests.
  auto lines = [&](const char* flag) {
    if (flag) {
      setenv("QZ_ASK_DEBUG", flag, 1);
    } else {
      unsetenv("QZ_ASK_DEBUG");
    }
    testing::internal::CaptureStderr();
    ask_question(*pack, "Gadget widget with x = 3.");
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("QZ_ASK_DEBUG");
    return err;
  };
  std::string on = lines("1");
  // The value "1" turns on eight lines for this question and pack.
  EXPECT_EQ(std::count(on.begin(), on.end(), '\n'), 8);
  // The key is padded to 40 columns and followed by " score ", 47 characters in all.
  EXPECT_EQ(on.substr(0, on.find('\n')).substr(0, 47), "g01                                      score ");
  // Only the exact value "1" turns the lines on: "true", "1 " with a trailing space, and an unset
  // variable print nothing.
  EXPECT_EQ(lines("true"), "");
  EXPECT_EQ(lines("1 "), "");
  EXPECT_EQ(lines(nullptr), "");

  QuestionReading r;
  r.capability = "abc";
  r.score = 1.5f;
  r.needs = {"a\"b\\"};
  r.unread = 2;
  // The doubts hold a newline and a tab, an embedded control byte and NUL, and non-ASCII text, to
  // pin down how each is escaped.
  r.doubt = {"x\ny\t", std::string("\x01\0z", 3), "caf\u00e9\u00a0e\u0301"};
  r.target = "t";
  EXPECT_EQ(reading_debug_line(r), std::string("abc") + std::string(37, ' ') +
                                       R"( score   1.500 complete false needs ["a\"b\\"] unread 2 doubt ["x\ny\t", "\u{1}\0z", "café\u{a0}e\u{301}"] target Some("t"))");
  QuestionReading empty;
  // A 45-character key is longer than the 40-column pad, so one space follows it; 12.3456 is
  // rounded to 12.346.
  empty.capability = std::string(45, 'k');
  empty.score = 12.3456f;
  EXPECT_EQ(reading_debug_line(empty), std::string(45, 'k') + " score  12.346 complete true needs [] unread 0 doubt [] target None");
}

TEST(AskEntry, BetterIncompleteReadingOfAnotherCapability) {
  // big's name holds all three words but its input is the integer q, which "x = 3" does not fill;
  // small matches only two keywords but reads x completely.
  auto pack = load(R"({"model": "pair", "kinds": {"number": {"unit": "1"}}, "relations": [], "procedures": [
    {"key": "big", "name": "Alpha beta gamma", "native": true, "primary": "o",
     "inputs": [{"symbol": "q", "kind": "number", "meaning": "the quantity", "type": "integer"}],
     "outputs": [{"symbol": "o", "kind": "number", "meaning": "the alpha"}]},
    {"key": "small", "name": "Small tool", "keywords": ["alpha", "beta"], "native": true, "primary": "y",
     "inputs": [{"symbol": "x", "kind": "number", "meaning": "the value", "type": "number"}],
     "outputs": [{"symbol": "y", "kind": "number", "meaning": "the gamma"}]}]})");
  Json r = ask_question(*pack, "Alpha beta gamma with x = 3.");
  EXPECT_EQ(text(r, "outcome"), "AMBIGUOUS") << r.dump();
  EXPECT_EQ(text(r, "message"), "This could be Alpha beta gamma or Small tool: choose one.");
  // The better-matching but incomplete reading stays the reported capability, with its needs, and
  // the complete one is offered only as an alternative; nothing is solved.
  EXPECT_EQ(text(r, "capability"), "big");
  EXPECT_EQ(r.find("needs")->dump(), R"(["q"])");
  EXPECT_EQ(r.find("alternatives")->dump(), R"([{"capability":"small","name":"Small tool"}])");
  EXPECT_EQ(keys_of(r), "capability name kind inputs target request reading alternatives outcome needs message ");
}

TEST(AskEntry, ThreadsShareTheIndex) {
  auto pack = load(gadgets(12));
  const std::vector<std::string> questions = {"Gadget widget with x = 3.", "What is the gadget?", "zzz", "x = 2"};
  std::vector<std::string> expected;
  // The expected dumps are computed on one thread first; the threads then ask the same pack and
  // must reproduce them exactly.
  for (const auto& q : questions) expected.push_back(ask_question(*pack, q).dump());
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round)
        for (size_t i = 0; i < questions.size(); ++i) mismatches[t] += ask_question(*pack, questions[i]).dump() != expected[i];
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(AskEntry, CandidatesFarBelowTheBestAreNotRead) {
  auto pair = [](const char* keywords) {
    return load(std::string(R"({"model": "far", "kinds": {"number": {"unit": "1"}}, "relations": [], "procedures": [
      {"key": "big", "name": "Alpha beta gamma delta", "native": true, "primary": "o",
       "inputs": [{"symbol": "q", "kind": "number", "meaning": "the quantity", "type": "integer"}],
       "outputs": [{"symbol": "o", "kind": "number", "meaning": "the output"}]},
      {"key": "small", "name": "Small tool", "keywords": )") + keywords + R"(, "native": true, "primary": "y",
       "inputs": [{"symbol": "x", "kind": "number", "meaning": "the value", "type": "number"}],
       "outputs": [{"symbol": "y", "kind": "number", "meaning": "the result"}]}]})");
  };
  // Both packages stay alive: the index cache knows a package by its address and a digest of
  // its keys and names, which these two share.
  auto one_word = pair(R"(["delta"])");
  // The packs differ only in small's keywords.
  auto all_words = pair(R"(["alpha", "beta", "gamma", "delta"])");
  // "small" shares one of the four words: its score is below 0.3 times the best, so it is not read.
  Json alone = ask_question(*one_word, "Alpha beta gamma delta.");
  EXPECT_EQ(text(alone, "capability"), "big");
  EXPECT_EQ(alone.find("alternatives"), nullptr) << alone.dump();
  // Sharing all four words keeps small close enough to the best to be read and offered as an
  // alternative.
  Json both = ask_question(*all_words, "Alpha beta gamma delta.");
  EXPECT_EQ(text(both, "capability"), "big");
  ASSERT_NE(both.find("alternatives"), nullptr) << both.dump();
  EXPECT_EQ(both.find("alternatives")->dump(), R"([{"capability":"small","name":"Small tool"}])");
}

// LABELS and PROCEDURE are placeholders that physics() replaces before loading.
const char* const kPhysics = R"PKG({"model": "phys",
 "kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]},
           "time": {"unit": "s", "dim": ["0", "0", "1"]}, "speed": {"unit": "m/s", "dim": ["0", "1", "-1"]}},
 "terms": {"unsupported": ["air resistance"]},
 "labels": LABELS,
 "relations": [
  {"key": "uniform_speed", "name": "Uniform speed", "equation": "v = d / t", "lhs": "v", "dimensions_consistent": true,
   "symbols": {"v": {"kind": "speed", "desc": "average speed"}, "d": {"kind": "length", "desc": "distance travelled"},
               "t": {"kind": "time", "desc": "time taken"}},
   "order": ["v", "d", "t"],
   "forms": {"v": [{"form": {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}]},
   "residual_terms": [{"s": "v"}, {"*": [{"n": -1}, {"*": [{"s": "d"}, {"^": [{"s": "t"}, {"n": -1}]}]}]}],
   "residual_bounded": []}],
 "procedures": [PROCEDURE]})PKG";

const char* const kSpeedTable = R"PKG(
  {"key": "speed_table", "name": "Speed table", "native": true, "primary": "s",
   "inputs": [{"symbol": "d", "kind": "number", "meaning": "the distance", "type": "number"},
              {"symbol": "t", "kind": "number", "meaning": "the time", "type": "number"}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the speed"}]})PKG";

std::unique_ptr<Pack> physics(const char* labels, const char* procedure = kSpeedTable) {
  std::string text = kPhysics;
  // 6 and 9 are the lengths of the placeholders; an empty procedure leaves the procedures array
  // empty.
  text.replace(text.find("LABELS"), 6, labels);
  text.replace(text.find("PROCEDURE"), 9, procedure);
  return load(text);
}

TEST(AskEntry, FormulaEntries) {
  auto pack = physics(R"({"speed": ["speed", "plain"]})");
  Json r = ask_question(*pack, "What is the speed if the distance is 100 m and the time is 20 s?");
  EXPECT_EQ(text(r, "kind"), "formula") << r.dump();
  EXPECT_EQ(text(r, "capability"), "uniform_speed");
  // Formula inputs are strings that keep their units, unlike the numbers of a procedure.
  EXPECT_EQ(r.find("inputs")->dump(), R"({"d":"100 m","t":"20 s"})");
  // The formula's request names the relation's left-hand symbol as target; 100 m / 20 s = 5 m/s.
  EXPECT_EQ(r.find("request")->dump(), R"({"key":"uniform_speed","inputs":{"d":"100 m","t":"20 s"},"target":"v"})");
  EXPECT_EQ(r.find("alternatives"), nullptr);  // the procedure's reading is dropped for the complete formula
  EXPECT_EQ(text(r, "outcome"), "SOLVED");
  EXPECT_EQ(text(r, "message"), "Uniform speed.");
  EXPECT_EQ(r.find("answer")->find("value")->as_double(), 5.0);

  // "air resistance" is listed as unsupported, so the formula reading is set aside and the note
  // travels with the procedure's reading.
  Json wording = ask_question(*pack, "What is the speed with air resistance if the distance is 100 and the time is 20?");
  EXPECT_EQ(text(wording, "capability"), "speed_table") << wording.dump();
  EXPECT_NE(text(wording, "message").find("the wording 'air resistance' is not read by this reader"), std::string::npos);

  // With no labels the asked quantity has no name, and with no procedure there is nothing else to
  // read.
  auto unlabelled = physics("{}", "");
  Json out = ask_question(*unlabelled, "What is the speed if the distance is 100 m and the time is 20 s?");
  EXPECT_EQ(keys_of(out), "outcome capability inputs target message alternatives ") << out.dump();
  EXPECT_EQ(text(out, "outcome"), "OUT_OF_SCOPE");
  EXPECT_EQ(text(out, "message"),
            "No capability of this model reads this question (the asked quantity is not named). Search the "
            "capabilities, or use a documented example.");
  EXPECT_EQ(out.find("alternatives")->dump(), R"([{"capability":"uniform_speed","name":"Uniform speed"}])");
}

}  // namespace
}  // namespace qz
