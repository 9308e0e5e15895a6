/*
 * Exercises the JSON reader and writer through json_parse, Json and json_escape_to. Parsed
 * documents must keep member order and each number's exact text, and must dump back to compact
 * text that parses to an equal value. Failures come back as a JsonError whose message ends with
 * the line and character column. Values built in code (numbers from doubles or integers, strings,
 * arrays, objects) are checked for their dumped text, their numeric readings and how they compare.
 * A number built from a double fills in its text on first read, so one test reads it from copies
 * and from several threads at once.
 */
#include "qz/solve/json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace {

// Returns the parsed value, or records a non-fatal failure naming the message and the input and
// returns a default Json, so the calling test goes on checking its other cases.
Json parse_ok(std::string_view text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) {
    ADD_FAILURE() << "unexpected error: " << e->message << " for " << text;
    return Json();
  }
  return std::get<Json>(std::move(r));
}

TEST(JsonRead, KeepsMemberOrderNumberTextsAndRoundTrips) {
  // Compact texts are written back unchanged; the others give the compact text shown.
  struct Case { const char* text; const char* compact; } cases[] = {
      {R"({"b":1,"a":[true,false,null],"c":{"x":"y","w":{}},"d":[]})", nullptr},
      {R"([1.0,1e5,-0,0.10,1E+2,-12.5e-3,12345678901234567890123,1e400])", nullptr},
      {R"("plain")", nullptr},
      {"-7", nullptr},
      {"null", nullptr},
      {R"({"\u00e9":"\u00e9\t"})", "{\"\xC3\xA9\":\"\xC3\xA9\\t\"}"},
      {"[ 1 ,\n{ } ]", "[1,{}]"},
  };
  for (const auto& c : cases) {
    Json v = parse_ok(c.text);
    // A null compact entry means the input is already compact, so dump must reproduce it byte for
    // byte; texts such as 1.0, -0, 0.10 and 1e400 survive only because each number keeps its
    // source text.
    EXPECT_EQ(v.dump(), c.compact ? c.compact : c.text);
    // Reparsing the dump must give an equal value, also for inputs whose whitespace was dropped.
    EXPECT_EQ(parse_ok(v.dump()), v) << c.text;
  }
  // Space, tab, CR and LF around every token are skipped, and members come back in source order, z
  // before y, not sorted by key.
  Json v = parse_ok(" \t\r\n{ \"z\" : 1 ,\n \"y\" : [ 2 , 3 ] }\n ");
  ASSERT_TRUE(v.is_object());
  ASSERT_EQ(v.members().size(), 2u);
  EXPECT_EQ(v.members()[0].first, "z");
  EXPECT_EQ(v.members()[1].first, "y");
  // items() gives array elements, text() gives a number's source text, and find gives nullptr for
  // an absent key.
  EXPECT_EQ(v.find("y")->items()[1].text(), "3");
  EXPECT_EQ(v.find("q"), nullptr);
}

TEST(JsonRead, DecodesEveryEscape) {
  struct Case { const char* text; std::string value; } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00!")", "\xF0\x9F\x98\x80!"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"\xC3\xA9\xF0\x9F\x98\x80\x7F\"", "\xC3\xA9\xF0\x9F\x98\x80\x7F"},
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    Json v = parse_ok(c.text);
    EXPECT_TRUE(v.is_string()) << c.text;
    EXPECT_EQ(v.text(), c.value) << c.text;
  }
}

TEST(JsonRead, ReportsErrorsWithLineAndCharacterColumn) {
  struct Case { std::string text; const char* message; size_t line, column; } cases[] = {
      {"", "EOF while parsing a value", 1, 0},
      {"   ", "EOF while parsing a value", 1, 3},
      {"\n\n", "EOF while parsing a value", 3, 0},
      {"x", "expected value", 1, 1},
      {"+1", "expected value", 1, 1},
      {".5", "expected value", 1, 1},
      {"\xEF\xBB\xBF{}", "expected value", 1, 1},
      {"\f1", "expected value", 1, 1},
      {"[", "EOF while parsing a list", 1, 1},
      {"[1,2", "EOF while parsing a list", 1, 4},
      {"[1,", "EOF while parsing a value", 1, 3},
      {"{", "EOF while parsing an object", 1, 1},
      {"{\"a\"", "EOF while parsing an object", 1, 4},
      {"{\"a\":", "EOF while parsing a value", 1, 5},
      {"{\"a\":1,", "EOF while parsing an object", 1, 7},
      {"{\n\"a\": 1,\n ", "EOF while parsing an object", 3, 1},
      {"[1] x", "trailing characters", 1, 5},
      {"1 2", "trailing characters", 1, 3},
      {"{}}", "trailing characters", 1, 3},
      {"\"ab", "EOF while parsing a string", 1, 3},
      {"\"a\\", "EOF while parsing a string", 1, 3},
      {"\"a\\x\"", "invalid escape", 1, 4},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"\t\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 2},
      {"[1,]", "trailing comma", 1, 4},
      {"{\"a\":1,}", "trailing comma", 1, 8},
      {"{1:2}", "key must be a string", 1, 2},
      {"{\"a\":1,,}", "key must be a string", 1, 8},
      {"{\"a\" 1}", "expected `:`", 1, 6},
      {"{\"a\":1,\n  \"b\" 2}", "expected `:`", 2, 7},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"[1x]", "expected `,` or `]`", 1, 3},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
      {"tru", "EOF while parsing a value", 1, 3},
      {"trux", "expected ident", 1, 4},
      {"nul1", "expected ident", 1, 4},
      {"[fals]", "expected ident", 1, 6},
      {"01", "invalid number", 1, 2},
      {"-", "EOF while parsing a value", 1, 1},
      {"-a", "invalid number", 1, 2},
      {"1.", "EOF while parsing a value", 1, 2},
      {"1.e5", "invalid number", 1, 3},
      {"1e", "EOF while parsing a value", 1, 2},
      {"1e+", "EOF while parsing a value", 1, 3},
      {"1ex", "invalid number", 1, 3},
      {"\"\\ud800\"", "unexpected end of hex escape", 1, 8},
      {"\"\\ud800\\n\"", "unexpected end of hex escape", 1, 9},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
      {"\"\\ud800\\ud800\"", "lone leading surrogate in hex escape", 1, 13},
      {"\"\\udc00\"", "invalid unicode code point", 1, 7},
      {"\"\\u12g4\"", "invalid escape", 1, 6},
      {"\"\\u12", "EOF while parsing a string", 1, 5},
      {"\"\xC3\"", "invalid unicode code point", 1, 2},
      {"\"\xED\xA0\x80\"", "invalid unicode code point", 1, 2},         // encoded surrogate
      {"\"\xC0\xAF\"", "invalid unicode code point", 1, 2},             // overlong
      {"\"\xF4\x90\x80\x80\"", "invalid unicode code point", 1, 2},     // beyond U+10FFFF
      {"\"\xC3\xA9\xFF\"", "invalid unicode code point", 1, 3},
      {"\"\xF8y\"", "invalid unicode code point", 1, 2},
      {"\xF8y", "expected value", 1, 1},
      {"{\"a\":1}\x80", "trailing characters", 1, 8},
      {"[\"\xC3\xA9\xF0\x9F\x98\x80\", x]", "expected value", 1, 8},  // columns count characters
      {"{\"\xE2\x82\xAC\":\n\"\xC3\xA9\" \"\"}", "expected `,` or `}`", 2, 5},
  };
  // Every case must fail, and the line and column must appear both as fields and as the suffix of
  // the message.
  for (const auto& c : cases) {
    auto r = json_parse(c.text);
    ASSERT_TRUE(std::holds_alternative<JsonError>(r)) << c.text;
    const JsonError& e = std::get<JsonError>(r);
    std::string expected =
        std::string(c.message) + " at line " + std::to_string(c.line) + " column " + std::to_string(c.column);
    EXPECT_EQ(e.message, expected) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
  }
}

// Builds a document depth levels deep: arrays at even levels and one-member objects keyed k at odd
// levels, closed in reverse order so each closer matches its opener. The innermost value is inner,
// or 1 when inner is empty. For example, depth 3 gives [{"k":[1]}].
std::string nested(size_t depth, const std::string& inner = "") {
  std::string s;
  for (size_t k = 0; k < depth; ++k) s += k % 2 ? "{\"k\":" : "[";
  s += inner.empty() ? "1" : inner;
  for (size_t k = depth; k-- > 0;) s += k % 2 ? "}" : "]";
  return s;
}

TEST(JsonRead, NestsAtMost127Levels) {
  Json v = parse_ok(nested(127));
  size_t depth = 0;
  // Walks down through first elements and first member values until it reaches the number,
  // counting one level per container passed.
  for (const Json* p = &v; !p->is_number(); ++depth) p = p->is_array() ? &p->items()[0] : &p->members()[0].second;
  EXPECT_EQ(depth, 127u);
  EXPECT_EQ(v.dump(), nested(127));

  // One level more than the deepest accepted document must be refused.
  auto deep = json_parse(nested(128));
  ASSERT_TRUE(std::holds_alternative<JsonError>(deep));
  // The 128th opening bracket is an object's: 64 arrays and 63 objects of 5 characters come first.
  EXPECT_EQ(std::get<JsonError>(deep).message, "recursion limit exceeded at line 1 column " + std::to_string(64 + 63 * 5 + 1));

  // Closing a container gives its level back.
  std::string siblings(1, '[');
  // The outer array plus nested(126) reaches 127 levels for each sibling, so the whole parse
  // succeeds only if closing the first sibling lowered the depth count again.
  siblings += nested(126) + "," + nested(126) + "]";
  EXPECT_TRUE(std::holds_alternative<Json>(json_parse(siblings)));

  // A document far deeper than the limit fails cleanly instead of exhausting the stack.
  std::string huge(1'000'000, '[');
  // Parsing stops at the 128th bracket, so the reported column is 128 however long the input is.
  auto r = json_parse(huge);
  ASSERT_TRUE(std::holds_alternative<JsonError>(r));
  EXPECT_EQ(std::get<JsonError>(r).message, "recursion limit exceeded at line 1 column 128");
}

TEST(JsonRead, LaterDuplicateKeyReplacesTheValueInPlace) {
  // The third member reuses key a, so its object replaces the value 1 in the first position and b
  // stays second.
  Json small = parse_ok(R"({"a":1,"b":2,"a":{"x":3}})");
  EXPECT_EQ(small.dump(), R"({"a":{"x":3},"b":2})");

  // Enough members that the reader looks them up by index.
  std::string text = "{";
  // Members k0 to k39 hold 0 to 39; the tail repeats k5, k39 and k0 with new values and adds one
  // new key, so only new lengthens the object, to 41 members.
  for (int k = 0; k < 40; ++k) text += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
  text += R"("k5":"five","k39":null,"k0":true,"new":0})";
  Json big = parse_ok(text);
  const auto& m = big.members();
  ASSERT_EQ(m.size(), 41u);
  EXPECT_EQ(m[0].first, "k0");
  EXPECT_EQ(m[0].second, Json::boolean(true));
  EXPECT_EQ(m[5].second, Json::string("five"));
  EXPECT_TRUE(m[39].second.is_null());
  // A member that was not repeated keeps its original number text.
  EXPECT_EQ(m[6].second.text(), "6");
  EXPECT_EQ(m[40].first, "new");
}

TEST(JsonValue, NumbersFromDoublesAndIntegers) {
  // Finite whole doubles print with a trailing .0 until their size calls for exponent form,
  // non-finite doubles print null, int64 values print with no fraction, and number_text prints its
  // text exactly as given.
  struct Case { Json value; const char* dumped; } cases[] = {
      {Json::number(0.1), "0.1"},
      {Json::number(1e16), "1e+16"},
      {Json::number(1e-5), "0.00001"},
      {Json::number(1.5e-7), "1.5e-7"},
      {Json::number(100.0), "100.0"},
      {Json::number(0.0), "0.0"},
      // Whole numbers, on both sides of 2^53 (texts as CPython's json.dumps gives them).
      {Json::number(-0.0), "-0.0"},
      {Json::number(-42.0), "-42.0"},
      {Json::number(1e15), "1000000000000000.0"},
      {Json::number(4503599627370497.0), "4503599627370497.0"},
      {Json::number(9007199254740991.0), "9007199254740991.0"},
      {Json::number(-9007199254740991.0), "-9007199254740991.0"},
      {Json::number(9007199254740992.0), "9007199254740992.0"},
      {Json::number(1.2345678901234566e17), "1.2345678901234566e+17"},
      {Json::number(std::numeric_limits<double>::quiet_NaN()), "null"},
      {Json::number(std::numeric_limits<double>::infinity()), "null"},
      {Json::number(-std::numeric_limits<double>::infinity()), "null"},
      {Json::number(int64_t{7}), "7"},
      {Json::number(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Json::number_text("2.50"), "2.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.dump(), c.dumped);
}

// The cases include the smallest subnormal, the smallest normal, the largest magnitude and both
// signed zeros, compared as raw bits so that -0.0 and 0.0 are told apart.
TEST(JsonValue, NumbersFromDoublesReadBackAsTheirText) {
  // A number made from a double reads back as its text reads: the same double, bit for bit.
  const double xs[] = {0.1, -0.0, 0.0, 1e16, 1.5e-7, 0.30000000000000004, 2.2250738585072014e-308,
                       4.9406564584124654e-324, -1.7976931348623157e308, 123456.789, 1.0 / 3.0, -5e-324};
  for (double x : xs) {
    Json v = Json::number(x);
    Json reread = parse_ok(v.dump());
    SCOPED_TRACE(v.dump());
    EXPECT_EQ(std::bit_cast<uint64_t>(v.as_double()), std::bit_cast<uint64_t>(reread.as_double()));
    EXPECT_EQ(std::bit_cast<uint64_t>(v.as_double()), std::bit_cast<uint64_t>(x));
    EXPECT_EQ(v, reread);
  }
  // A number read from a text, or given its text, is read from that text.
  EXPECT_EQ(Json::number_text("0.10").as_double(), 0.1);
  EXPECT_TRUE(std::isnan(Json::string("0.1").as_double()));
}

// A number made from a double writes its text when first read: copies and moves made before
// or after that read, and readers on several threads at once, all see the one text.
TEST(JsonValue, ANumbersTextIsWrittenOnceWhoeverReadsItFirst) {
  // Three copies are made while before's text is still unwritten and one after it was read; each
  // must later show the same text.
  const Json before = Json::number(1.0 / 3.0);
  Json copied_unread = before;
  Json moved_unread = Json(Json::number(1.0 / 3.0));
  Json assigned_unread;
  assigned_unread = before;
  EXPECT_EQ(before.text(), "0.3333333333333333");
  Json copied_read = before;
  for (const Json* j : {&copied_unread, &moved_unread, &assigned_unread, &copied_read})
    EXPECT_EQ(j->text(), "0.3333333333333333");
  EXPECT_EQ(copied_unread, before);
  // A double 2.0 gets the text 2.0, which is not integer text, so as_int64 gives nothing for it.
  EXPECT_TRUE(Json::number(2.0).is_integer_text() == false);
  EXPECT_EQ(Json::number(2.0).as_int64(), std::nullopt);

  for (int round = 0; round < 50; ++round) {
    // Each round builds a fresh value, so its text is still unwritten when four threads read it
    // together; the expected text comes from a separate value of the same double.
    const Json shared = Json::number(123456.789 + round);
    const std::string expected = Json(Json::number(123456.789 + round)).dump();
    std::vector<std::string> seen(4);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < seen.size(); ++t) readers.emplace_back([&, t] { seen[t] = shared.text(); });
    for (std::thread& r : readers) r.join();
    for (const std::string& s : seen) EXPECT_EQ(s, expected);
  }
}

TEST(JsonValue, ReadsNumberTextsAsDoublesAndIntegers) {
  // as_double reads the text, so 1e400 gives infinity and -1e-400 a negative zero. is_integer_text
  // is true only for texts with no fraction or exponent, so 1E3 and 2.0 are false. as_int64 needs
  // integer text that fits int64: 9223372036854775808 is one past the maximum and gives nullopt.
  struct Case { const char* text; double value; bool integer; std::optional<int64_t> i64; } cases[] = {
      {"0.1", 0.1, false, std::nullopt},
      {"1e400", std::numeric_limits<double>::infinity(), false, std::nullopt},
      {"-1e-400", -0.0, false, std::nullopt},
      {"42", 42.0, true, 42},
      {"-0", -0.0, true, 0},
      {"9223372036854775807", 9223372036854775807.0, true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", -9223372036854775808.0, true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", 9223372036854775808.0, true, std::nullopt},
      {"1E3", 1000.0, false, std::nullopt},
      {"2.0", 2.0, false, std::nullopt},
  };
  for (const auto& c : cases) {
    Json v = parse_ok(c.text);
    EXPECT_EQ(v.as_double(), c.value) << c.text;
    // Signs are compared separately because -0.0 == 0.0 holds.
    EXPECT_EQ(std::signbit(v.as_double()), std::signbit(c.value)) << c.text;
    EXPECT_EQ(v.is_integer_text(), c.integer) << c.text;
    EXPECT_EQ(v.as_int64(), c.i64) << c.text;
  }
  EXPECT_TRUE(std::isnan(Json::string("1").as_double()));
  EXPECT_FALSE(Json::string("1").as_int64());
  // Numbers compare by their texts, so 1.0 and 1 are unequal although they read as the same
  // double.
  EXPECT_NE(Json::number_text("1.0"), Json::number_text("1"));
}

TEST(JsonValue, WritesStringsWithMinimalEscapes) {
  std::string out;
  json_escape_to(out, "q\"b\\n\nt\tr\rb\bf\f\x01\x1f\x7f/\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\nt\\tr\\rb\\bf\\f\\u0001\\u001f\x7f/\xC3\xA9\xF0\x9F\x98\x80\"");
  std::string with_nul;
  json_escape_to(with_nul, std::string_view("a\0", 2));
  EXPECT_EQ(with_nul, "\"a\\u0000\"");
  // Every character below U+0020 survives the trip through the writer and the reader.
  std::string controls;
  // Since the reader refuses raw control characters in strings, a successful reparse shows the
  // writer escaped all 32 of them.
  for (char c = 0; c < 0x20; ++c) controls += c;
  Json v = Json::string(controls);
  EXPECT_EQ(parse_ok(v.dump()), v);
}

TEST(JsonValue, SetReplacesInPlaceOrAppends) {
  Json o = Json::object();
  o.set("a", Json::number(int64_t{1}));
  o.set("b", Json::string("x"));
  // set on an existing key returns a reference to the stored value in its original position, so
  // assigning through again changes a in place, still ahead of b.
  Json& again = o.set("a", Json::boolean(false));
  again = Json::array({Json(), Json::number(int64_t{2})});
  EXPECT_EQ(o.dump(), R"({"a":[null,2],"b":"x"})");
  Json a = Json::array();
  a.push(o);
  a.push(Json::object({{"k", Json::null()}}));
  EXPECT_EQ(a.dump(), R"([{"a":[null,2],"b":"x"},{"k":null}])");
  EXPECT_EQ(parse_ok(a.dump()), a);
  // Objects with the same members in a different order compare unequal.
  EXPECT_NE(parse_ok(R"({"a":1,"b":2})"), parse_ok(R"({"b":2,"a":1})"));
}

}  // namespace
}  // namespace qz
