// Regular expressions: translation, compiling and caching, matching, findall,
// split, sub, the re.Pattern and re.Match methods.
#include "qz/regex/re.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace qz {
namespace {

PyValue S(std::string s) { return PyValue::str(std::move(s)); }
PyValue I(int64_t i) { return PyValue::integer(i); }

// A result as one text: the value's repr, or the error's kind and message.
std::string show(const PyResult& r) {
  // A success shows as the value's repr, so strings keep their quotes and matches their <re.Match
  // ...> form. An error shows as its kind name, a colon and its message, which is why expectations
  // read like "Type: ..." or, for an empty message, "Index: ".
  if (r) return value_repr(*r);
  return std::string(error_kind_name(r.error().kind)) + ": " + r.error().message;
}

// Calls the module-level function by name. The const char* overload below wraps the pattern as a
// str value, so str and compiled patterns reach re_call the same way.
PyResult re(const char* name, const PyValue& pattern, ValueVec args = {}) { return re_call(name, pattern, args); }
PyResult re(const char* name, const char* pattern, ValueVec args = {}) { return re(name, S(pattern), std::move(args)); }

const RePattern& compiled(const char* pattern) {
  // The thread's cache keeps the pattern alive.
  PyResult p = re_compile(pattern);
  // EXPECT_TRUE rather than ASSERT_TRUE, since gtest's ASSERT macros only work in functions that
  // return void.
  EXPECT_TRUE(p) << pattern << ": " << show(p);
  return p->payload<RePattern>();
}

// Calls a Match method by name on the ReMatch payload, so m must hold a match rather than None.
PyResult method(const PyValue& m, const char* name, ValueVec args = {}) { return match_method(m.payload<ReMatch>(), name, args); }

// ---- translation and compiling ----

TEST(ReTranslate, PythonSyntaxBecomesTheEngineDialect) {
  // Brace counts Python accepts are rewritten: "{,3}" gets a lower bound of 0. Braces that do not
  // form a count ("{}", a space after the comma, three numbers, a letter, an unclosed brace)
  // become literal escaped braces. A ']' first in a class and a '[' inside one are escaped. A bare
  // '$' becomes end-or-before-a-final-newline, \Z becomes \z, and the back-reference \1 becomes
  // \g{1}.
  struct Case { const char* pattern; const char* engine; } cases[] = {
      {"a{,3}", "a{0,3}"},
      {"a{2}", "a{2}"},
      {"a{2,}", "a{2,}"},
      {"a{2,5}", "a{2,5}"},
      {"x{}", "x\\{\\}"},
      {"a{1, 2}", "a\\{1, 2\\}"},
      {"a{1,2,3}", "a\\{1,2,3\\}"},
      {"a{x}", "a\\{x\\}"},
      {"a{", "a\\{"},
      {"a{2", "a\\{2"},
      {"a}", "a\\}"},
      {"[]a]", "[\\]a]"},
      {"[^]a]", "[^\\]a]"},
      {"[a[b]", "[a\\[b]"},
      {"[$}{]", "[$}{]"},
      {"[\\]x]", "[\\]x]"},
      {"abc$", "abc(?:\\z|(?=\\n\\z))"},
      {"a\\Z", "a\\z"},
      {"[\\Z]", "[\\Z]"},
      {"(a)\\[\\{\\d\\1", "(a)\\[\\{\\d\\g{1}"},
      {"\\\\", "\\\\"},
      {"(?P<n>a)(?P=n)(?<=a)", "(?P<n>a)(?P=n)(?<=a)"},
      {"é{2}ü", "é{2}ü"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto t = translate_pattern(c.pattern, 0);
    // ASSERT stops the test at the first pattern that fails to translate, before *t is read.
    ASSERT_TRUE(t) << c.pattern;
    EXPECT_EQ(*t, c.engine) << c.pattern;
  }
}

TEST(ReTranslate, MultiLineKeepsTheEnginesDollar) {
  // Under multi-line, '$' is left for the engine, whether the flag is passed or written inline.
  EXPECT_EQ(*translate_pattern("a$", kReMultiLine), "a$");
  EXPECT_EQ(*translate_pattern("(?m)a$", 0), "(?m)a$");
  EXPECT_EQ(show(re("findall", "(?m)^\\w+$", {S("ab\ncd\n")})), "['ab', 'cd']");
  // Without (?m), '^' only holds at 0, so \w+ takes "ab", and '$' at 2 fails: the newline there is
  // not the last character.
  EXPECT_EQ(show(re("findall", "^\\w+$", {S("ab\ncd\n")})), "[]");
}

TEST(ReTranslate, VerboseCommentAtTheEndDoesNotSwallowTheAnchoring) {
  // Each operation must still find "ab" at span (0, 2), so whatever it adds to the pattern must
  // not land inside the comment that runs to the end.
  for (const char* op : {"search", "match", "fullmatch"})
    EXPECT_EQ(show(re(op, "(?x) a b  # two letters", {S("ab")})), "<re.Match object; span=(0, 2), match='ab'>") << op;
}

TEST(ReTranslate, TrailingBackslashIsABadEscape) {
  auto t = translate_pattern("abc\\", 0);
  ASSERT_FALSE(t);
  // The lone backslash is refused during translation, before the engine sees the pattern.
  EXPECT_EQ(t.error(), PyError::other("re.error: bad escape (end of pattern)"));
  EXPECT_EQ(show(re("search", "abc\\", {S("abc")})), "Other: re.error: bad escape (end of pattern)");
  // In C the pattern is a\\, an escaped backslash, which matches the two characters a and \; the
  // repr shows that backslash doubled.
  EXPECT_EQ(show(re("search", "a\\\\", {S("a\\")})), "<re.Match object; span=(0, 2), match='a\\\\'>");
}

TEST(ReTranslate, IllFormedUtf8IsRefused) {
  // Bad bytes in plain text, in a class range, in a group name and after a backslash all get the
  // same message.
  for (const char* pattern : {"\xF8y", "[a-\xFF]", "(?P<\xC0\xAF>a)", "a\\\xE2\x82"}) {
    auto t = translate_pattern(pattern, 0);
    ASSERT_FALSE(t) << pattern;
    EXPECT_EQ(t.error(), PyError::other("re.error: the pattern is not valid UTF-8")) << pattern;
  }
}

TEST(ReCompile, SameTextGivesTheSameSharedPattern) {
  PyResult a = re("compile", "q+r");
  PyResult b = re_compile("q+r");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->is(ValueKind::Pattern));
  // The module's compile and re_compile share one cache, so the same text and flags give one
  // object.
  EXPECT_TRUE(a->same_object(*b));
  EXPECT_EQ(value_repr(*a), "re.compile('q+r')");
  // A compiled pattern passed to the module is used as it is.
  EXPECT_TRUE(re("compile", *a)->same_object(*a));
  // Different flags are a different entry.
  PyResult c = re_compile("q+r", kReIgnoreCase);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->same_object(*a));
  // The cached pattern keeps the flags it was compiled with.
  EXPECT_EQ(c->payload<RePattern>().flags, kReIgnoreCase);
}

TEST(ReCompile, EachThreadHasItsOwnCache) {
  PyResult here = re_compile("t(h)read");
  ASSERT_TRUE(here);
  const Obj* mine = here->obj();
  bool distinct = false, cached = false;
  // A second thread gets its own object for the same text, yet compiling twice there hits that
  // thread's cache.
  std::thread([&] {
    PyResult a = re_compile("t(h)read"), b = re_compile("t(h)read");
    distinct = a && a->obj() != mine;
    cached = a && b && a->same_object(*b);
  }).join();
  EXPECT_TRUE(distinct);
  EXPECT_TRUE(cached);
}

TEST(ReCompile, CacheKeepsTheNewest512PatternsOfTheThread) {
  // CPython 3.11 gives the same identities: p0 to p512 are 513 patterns, so p512 dropped p0;
  // p1 is found, yet keeps its place by insertion, so p0 coming back drops it.
  std::thread([] {
    PyResult first = re_compile("p0"), second = re_compile("p1");
    ASSERT_TRUE(first && second);
    for (int i = 2; i < 513; ++i) ASSERT_TRUE(re_compile("p" + std::to_string(i)));
    EXPECT_TRUE(re_compile("p1")->same_object(*second));
    EXPECT_FALSE(re_compile("p0")->same_object(*first));
    EXPECT_FALSE(re_compile("p1")->same_object(*second));
  }).join();
}

TEST(ReCompile, ReplacingACacheEntry) {
  PyResult other = re_compile("replacement");
  ASSERT_TRUE(other);
  // Storing another pattern's value under the key ("original", 0) shows that re_compile returns
  // whatever the cache holds for that text and flags, without compiling.
  re_cache_insert("original", 0, *other);
  PyResult got = re_compile("original");
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->same_object(*other));
}

TEST(ReCompile, FailuresAreErrorsAndAreNotCached) {
  // Two rounds check that a second request for the failing text reports the error again rather
  // than handing back a value.
  for (int round = 0; round < 2; ++round) {
    PyResult r = re_compile("(ab");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ErrorKind::Other);
    // rfind(prefix, 0) == 0 is a starts-with check; the text after the prefix comes from the
    // engine, so only the prefix is fixed.
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u) << r.error().message;
  }
  EXPECT_EQ(show(re_compile("*a")).rfind("Other: re.error: ", 0), 0u);
}

TEST(ReCompile, FlagsGiveTheInlinePrefixAndOthersAreRefused) {
  EXPECT_EQ(show(re_compile("a", 1)), "Unsupported: re flags 1");
  // A refused value is reported as its whole number, so 2 | 256 shows as 258.
  EXPECT_EQ(show(re_compile("a", 2 | 256)), "Unsupported: re flags 258");
  const RePattern& p = re_compile("a.b$", kReIgnoreCase | kReDotAll)->payload<RePattern>();
  // Ignore-case lets a and b match A and B, and dot-all lets '.' take the newline, so the match
  // starts at 1 in "xA\nB".
  EXPECT_EQ(show(re_match_entry(p, "search", S("xA\nB"), 0, std::nullopt)),
            "<re.Match object; span=(1, 4), match='A\\nB'>");
  const RePattern& ml = re_compile("^b$", kReMultiLine)->payload<RePattern>();
  // Multi-line lets '^' and '$' hold around the middle line, giving span (2, 3).
  EXPECT_EQ(show(re_match_entry(ml, "search", S("a\nb\nc"), 0, std::nullopt)),
            "<re.Match object; span=(2, 3), match='b'>");
  const RePattern& vb = re_compile("a b # comment", kReVerbose)->payload<RePattern>();
  EXPECT_EQ(show(re_match_entry(vb, "fullmatch", S("ab"), 0, std::nullopt)),
            "<re.Match object; span=(0, 2), match='ab'>");
}

TEST(ReCompile, GroupCountAndNames) {
  const RePattern& p = compiled("(a)(?P<num>\\d)(?:x)(c)");
  // Only capturing groups count: (a), (?P<num>...) and (c) make 3, the (?:x) is skipped, and num
  // is group 2.
  EXPECT_EQ(p.groups, 3u);
  EXPECT_EQ(p.group_names, (ReGroupNames{{"num", 2}}));
  // The engine keeps its name table in name order; ours is in group order.
  const RePattern& q = compiled("(?P<zeta>z)(?P<alpha>a)");
  EXPECT_EQ(q.group_names, (ReGroupNames{{"zeta", 1}, {"alpha", 2}}));
  EXPECT_EQ(compiled("").groups, 0u);
}

TEST(ReCompile, EmptyPatternMatchesEverywhere) {
  // The empty pattern matches at 0, 1 and 2 of "ab", so findall gives three empty strings and sub
  // puts "-" at each of those places.
  EXPECT_EQ(show(re("findall", "", {S("ab")})), "['', '', '']");
  EXPECT_EQ(show(re("sub", "", {S("-"), S("ab")})), "'-a-b-'");
}

TEST(ReCompile, EndAnchors) {
  // '$' holds before a newline only when that newline ends the text; \Z needs the true end, and \A
  // only holds at 0.
  EXPECT_EQ(show(re("search", "abc$", {S("abc\n")})), "<re.Match object; span=(0, 3), match='abc'>");
  EXPECT_EQ(show(re("search", "abc$", {S("abc\nx")})), "None");
  EXPECT_EQ(show(re("search", "abc\\Z", {S("abc\n")})), "None");
  EXPECT_EQ(show(re("search", "abc\\Z", {S("xabc")})), "<re.Match object; span=(1, 4), match='abc'>");
  EXPECT_EQ(show(re("search", "\\Aab", {S("cab")})), "None");
}

// ---- matching ----

TEST(ReMatchEntry, WindowsClampToTheText) {
  // re_char_window turns character positions into byte offsets. In the text, é takes 2 bytes and
  // the last character 3, so characters 0 to 3 sit at bytes 0, 2, 4 and 7. pos 9 clamps to 7 and
  // -4 to 0, and endpos -1 gives 0. pos 3 with endpos 1 gives (7, 2), with the end left below the
  // start.
  struct Case { int64_t pos; std::optional<int64_t> endpos; size_t start, end; } cases[] = {
      {0, std::nullopt, 0, 7}, {9, std::nullopt, 7, 7}, {-4, std::nullopt, 0, 7}, {1, 2, 2, 4},
      {0, -1, 0, 0},           {2, 99, 4, 7},           {3, 1, 7, 2},
  };
  std::string text = "éé\xE2\x82\xAC";  // three characters, seven bytes
  for (const auto& c : cases) {
    auto [s, e] = re_char_window(text, c.pos, c.endpos);
    EXPECT_EQ(s, c.start) << c.pos;
    EXPECT_EQ(e, c.end) << c.pos;
  }
}

// pos past the end leaves only the end to match. endpos -1 empties the window, so only "" matches;
// pos 2 with endpos 1 matches nothing at all. match anchors at pos, yet '^' still needs position
// 0. '$' holds at endpos. A look-behind sees text before pos, while a look-ahead cannot see past
// endpos. All positions count characters, so "1" in "é1" is at (1, 2).
TEST(ReMatchEntry, PositionsAndAnchoring) {
  struct Case { const char* op; const char* pattern; const char* subject; ValueVec more; const char* expect; } cases[] = {
      {"search", "c", "abc", {I(99)}, "None"},
      {"search", "$", "abc", {I(99)}, "<re.Match object; span=(3, 3), match=''>"},
      {"search", "a", "abc", {I(-5)}, "<re.Match object; span=(0, 1), match='a'>"},
      {"search", "a", "abc", {I(0), I(-1)}, "None"},
      {"search", "", "abc", {I(0), I(-1)}, "<re.Match object; span=(0, 0), match=''>"},
      {"search", "", "abc", {I(2), I(1)}, "None"},
      {"match", "b", "ab", {I(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"match", "^b", "ab", {I(1)}, "None"},
      {"match", "b", "abb", {I(0)}, "None"},
      {"match", "b", "acb", {I(1)}, "None"},
      {"fullmatch", "b", "abc", {I(1), I(2)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"fullmatch", "b", "abc", {I(1)}, "None"},
      {"fullmatch", "b|bc", "abc", {I(1)}, "<re.Match object; span=(1, 3), match='bc'>"},
      {"fullmatch", "c", "abc", {I(1)}, "None"},
      {"search", "c$", "abcd", {I(0), I(3)}, "<re.Match object; span=(2, 3), match='c'>"},
      {"search", "(?<=a)b", "ab", {I(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"search", "b(?=c)", "abc", {I(0), I(2)}, "None"},
      {"search", "1", "é1", {}, "<re.Match object; span=(1, 2), match='1'>"},
      {"search", "\\d+", "€€12", {I(3)}, "<re.Match object; span=(3, 4), match='2'>"},
      {"search", "\\w+", "¿Qué?", {}, "<re.Match object; span=(1, 4), match='Qué'>"},
  };
  for (const auto& c : cases) {
    ValueVec args{S(c.subject)};
    // The subject comes first and the row's extra arguments (pos, endpos) follow it.
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(show(re(c.op, c.pattern, args)), c.expect) << c.op << " " << c.pattern << " " << c.subject;
  }
}

TEST(ReMatchEntry, MatchSpansCoverTheWholeSubjectNotTheWindow) {
  PyResult m = re("search", "b", {S("éab"), I(1), I(3)});
  ASSERT_TRUE(m && m->is(ValueKind::Match));
  const ReMatch& rm = m->payload<ReMatch>();
  EXPECT_EQ(rm.subject.text(), "éab");
  // Spans are byte offsets into the whole subject (é is 2 bytes, then a, so b starts at byte 3),
  // while span() converts back to the characters (2, 3).
  EXPECT_EQ(rm.spans[0].start, 3u);  // bytes
  EXPECT_EQ(show(method(*m, "span")), "(2, 3)");
}

TEST(ReCollect, AllMatchesLeaveOutAnEmptyMatchRightAfterAMatch) {
  const RePattern& p = compiled("x*");
  auto all = re_collect_matches(p, "abxd");
  ASSERT_TRUE(all);
  std::vector<std::pair<size_t, size_t>> spans;
  for (const auto& c : *all) spans.emplace_back(c[0].start, c[0].end);
  // x* on "abxd": empty at 0, empty at 1, "x" at 2-3, no empty at 3 since it comes right after
  // that match, then empty at 4.
  EXPECT_EQ(spans, (std::vector<std::pair<size_t, size_t>>{{0, 0}, {1, 1}, {2, 3}, {4, 4}}));
  EXPECT_EQ(show(re("sub", "x*", {S("-"), S("abxd")})), "'-a-b-d-'");
  // Split cuts at each of those spans: "" before 0, "a" between 0 and 1, "b" between 1 and 2, "d"
  // between 3 and 4, and "" after 4.
  EXPECT_EQ(show(re("split", "x*", {S("abxd")})), "['', 'a', 'b', 'd', '']");
  EXPECT_EQ(show(re("findall", "x*", {S("abxd")})), "['', '', 'x', '']");
  // Empty matches step over whole characters.
  EXPECT_EQ(show(re("sub", "", {S("|"), S("é€")})), "'|é|€|'");
}

TEST(ReFindall, ItemsFollowTheGroupCount) {
  // With no groups each item is the whole match, with one group it is that group (an absent group
  // gives ''), and with more groups it is a tuple. pos 2 skips the first "a", endpos 4 cuts off
  // "aab", and None as endpos means no end given.
  struct Case { const char* pattern; const char* subject; ValueVec more; const char* expect; } cases[] = {
      {"a(b)?", "a ab", {}, "['', 'b']"},
      {"(a)(b)?", "a ab", {}, "[('a', ''), ('a', 'b')]"},
      {"a+", "a ab aab", {}, "['a', 'a', 'aa']"},
      {"a+", "a ab aab", {I(2)}, "['a', 'aa']"},
      {"a+", "a ab aab", {I(0), I(4)}, "['a', 'a']"},
      {"a+", "a ab aab", {I(0), PyValue::none()}, "['a', 'a', 'aa']"},
      {"x*", "abx", {I(0), I(3)}, "['', '', 'x']"},
      {"x*", "abxd", {I(0), I(3)}, "['', '', 'x', '']"},
      {"x*", "abxd", {I(1)}, "['', 'x', '', '']"},
      {"", "ab", {I(0), I(1)}, "['', '']"},
      {"\\w", "éa", {I(1)}, "['a']"},
  };
  for (const auto& c : cases) {
    ValueVec args{S(c.subject)};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(show(re("findall", c.pattern, args)), c.expect) << c.pattern << " " << c.subject;
  }
}

TEST(ReSplit, GroupsAndMaxsplit) {
  // A captured separator joins the result, and the ';' branch leaves the group absent, so None
  // appears. A maxsplit of 1 stops after one cut, 0 and -2 split fully, and True counts as 1.
  struct Case { const char* pattern; const char* subject; ValueVec more; const char* expect; } cases[] = {
      {"(,)|;", "a,b;c", {}, "['a', ',', 'b', None, 'c']"},
      {"(,)|;", "a,b;c", {I(1)}, "['a', ',', 'b;c']"},
      {"(,)|;", "a,b;c", {I(0)}, "['a', ',', 'b', None, 'c']"},
      {"(,)|;", "a,b;c", {I(-2)}, "['a', ',', 'b', None, 'c']"},
      {",", "", {}, "['']"},
      {",", ",", {}, "['', '']"},
      {"\\s+", "é b  c", {I(true)}, "['é', 'b  c']"},
  };
  for (const auto& c : cases) {
    ValueVec args{S(c.subject)};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(show(re("split", c.pattern, args)), c.expect) << c.pattern << " " << c.subject;
  }
}

TEST(ReSub, CountAndTemplates) {
  // A count of 1 replaces the first match; 0, -1 and 5 replace all three. In the template, \0 and
  // \g<0> insert the whole match and an absent group inserts nothing. \11 is read as group 11
  // ("k") before \10 ("j"). The escapes \a \f \n \r \t \v become control characters. A backslash
  // before punctuation, before é or at the end stays as text, while unknown ASCII letters such as
  // \q and \b are errors. When nothing matches ("z"), the template is never checked.
  struct Case { const char* pattern; const char* repl; const char* subject; ValueVec more; const char* expect; } cases[] = {
      {"a", "b", "aaa", {I(1)}, "'baa'"},
      {"a", "b", "aaa", {I(0)}, "'bbb'"},
      {"a", "b", "aaa", {I(-1)}, "'bbb'"},
      {"a", "b", "aaa", {I(5)}, "'bbb'"},
      {"(\\d)", "\\1*", "a1b2", {}, "'a1*b2*'"},
      {"\\d", "<\\0>", "a1", {}, "'a<1>'"},
      {"(a)(b)?", "[\\2]", "a", {}, "'[]'"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "\\11\\10", "abcdefghijk", {}, "'kj'"},
      {"(?P<x>\\w)", "\\g<x>\\g<1>\\g<+1>\\g<0>", "é", {}, "'éééé'"},
      {"a", "\\\\\\a\\f\\n\\r\\t\\v", "a", {}, "'\\\\\\x07\\x0c\\n\\r\\t\\x0b'"},
      {"a", "\\.\\-\\é", "a", {}, "'\\\\.\\\\-\\\\é'"},
      {"a", "x\\", "a", {}, "'x\\\\'"},
      {"a", "\\g<1>", "a", {}, "Other: re.error: invalid group reference 1"},
      {"(a)", "\\g<2>", "a", {}, "Other: re.error: invalid group reference 2"},
      {"(a)", "\\2", "a", {}, "Other: re.error: invalid group reference 2"},
      {"(a)", "\\g<99999999999999999999>", "a", {}, "Other: re.error: unknown group name '99999999999999999999'"},
      {"a", "\\g<x", "a", {}, "Other: re.error: missing >"},
      {"a", "\\gx", "a", {}, "Other: re.error: missing <"},
      {"a", "\\g", "a", {}, "Other: re.error: missing <"},
      {"(?P<n>a)", "\\g<m>", "a", {}, "Other: re.error: unknown group name 'm'"},
      {"a", "\\q", "a", {}, "Other: re.error: bad escape \\q"},
      {"a", "\\b", "a", {}, "Other: re.error: bad escape \\b"},
      {"z", "\\q", "a", {}, "'a'"},
      {"a", "é", "aba", {}, "'ébé'"},
  };
  for (const auto& c : cases) {
    ValueVec args{S(c.repl), S(c.subject)};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(show(re("sub", c.pattern, args)), c.expect) << c.pattern << " " << c.repl;
  }
}

TEST(ReSub, FunctionReplacement) {
  std::vector<std::string> seen;
  // The function gets each Match and returns its start, so in "é1x2" the "1" at character 1
  // becomes "1" and the "2" at character 3 becomes "3".
  PyValue spans = PyValue::function([&](std::span<const PyValue> a) -> PyResult {
    seen.push_back(value_repr(a[0]));
    return method(a[0], "start");
  });
  EXPECT_EQ(show(re("sub", "\\d", {spans, S("é1x2")})), "'é1x3'");
  EXPECT_EQ(seen, (std::vector<std::string>{"<re.Match object; span=(1, 2), match='1'>",
                                            "<re.Match object; span=(3, 4), match='2'>"}));
  PyValue none = PyValue::function([](std::span<const PyValue>) -> PyResult { return PyValue::none(); });
  // A None result is written in as the text "None".
  EXPECT_EQ(show(re("sub", "b", {none, S("abc")})), "'aNonec'");
  PyValue upper = PyValue::function([](std::span<const PyValue> a) -> PyResult {
    QZ_TRY(PyValue g, method(a[0], "group", {I(1)}));
    return S("<" + g.text() + ">");
  });
  // The count of 1 means the function runs on "a" only.
  EXPECT_EQ(show(re("sub", "(\\w)", {upper, S("ab"), I(1)})), "'<a>b'");
  int calls = 0;
  PyValue failing = PyValue::function([&](std::span<const PyValue>) -> PyResult {
    ++calls;
    return PyError::value("nope");
  });
  // The first error ends sub at once and is passed up unchanged, so the function runs just once.
  EXPECT_EQ(show(re("sub", "a", {failing, S("aaa")})), "Value: nope");
  EXPECT_EQ(calls, 1);
}

TEST(ReSub, ReplacementOfAnotherKind) {
  // An int replacement is refused even though "bab" has a match, while None with no match in "bcd"
  // is never used and gives the subject back.
  EXPECT_EQ(show(re("sub", "a", {I(1), S("bab")})), "Type: repl must be a str or a function");
  EXPECT_EQ(show(re("sub", "a", {PyValue::none(), S("bcd")})), "'bcd'");
}

TEST(ReText, NonAsciiMembersOfClasses) {
  // The edge form that input coercion reads: en dash and minus sign inside classes.
  const char* dash = "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
  // The classes hold an en dash and a minus sign as whole characters, so the number keeps its
  // minus sign and "Ä" fits [^\s\-–]+.
  PyResult m = re("fullmatch", dash, {S(" Ä – B −2.5e3 ")});
  ASSERT_TRUE(m && m->is(ValueKind::Match)) << show(m);
  EXPECT_EQ(show(method(*m, "groups")), "('Ä', 'B', '−2.5e3')");
  EXPECT_EQ(show(method(*re("fullmatch", dash, {S("A-B")}), "groups")), "('A', 'B', None)");
  // With no dash between the words, the fullmatch fails.
  EXPECT_EQ(show(re("fullmatch", dash, {S("A B 4")})), "None");
  EXPECT_EQ(show(re("split", "[;,]\\s*", {S("A-B 4; B–C,C-D")})), "['A-B 4', 'B–C', 'C-D']");
}

// ---- the step limit and bad text ----

TEST(ReLimit, CatastrophicBacktrackingEndsWithAnError) {
  // 40 a's then a b make (a+)+$ try very many ways of splitting the a's before failing, which runs
  // into the step limit and gives re.error for every operation.
  std::string subject(40, 'a');
  subject += 'b';
  for (const char* op : {"search", "match", "fullmatch", "findall", "split"}) {
    PyResult r = re(op, "(a+)+$", {S(subject)});
    ASSERT_FALSE(r) << op;
    EXPECT_EQ(r.error().kind, ErrorKind::Other) << op;
    EXPECT_EQ(r.error().message.rfind("re.error: ", 0), 0u) << r.error().message;
  }
  EXPECT_FALSE(re("sub", "(a+)+$", {S("x"), S(subject)}));
  // Starting at pos 3 still leaves 37 a's, which is enough to hit the limit.
  EXPECT_FALSE(re("search", "(a+)+$", {S(subject), I(3)}));
  // The same pattern still answers a text it handles within the limit.
  EXPECT_EQ(show(re("search", "(a+)+$", {S("aab")})), "None");
  EXPECT_EQ(show(re("search", "(a+)+$", {S("baa")})), "<re.Match object; span=(1, 3), match='aa'>");
}

TEST(ReText, InvalidUtf8NeverReachesTheEngine) {
  std::string bad = "a\xC3(";
  EXPECT_EQ(show(re_compile(bad)), "Other: re.error: the pattern is not valid UTF-8");
  const RePattern& p = compiled("a");
  // The subject ends partway through a three-byte character, so every path is refused before
  // matching.
  std::string subject = "xa\xE2\x82";
  EXPECT_EQ(show(re_findall(p, subject, 0, std::nullopt)), "Other: re.error: the subject is not valid UTF-8");
  EXPECT_EQ(show(re_split(p, subject, 0)), "Other: re.error: the subject is not valid UTF-8");
  EXPECT_FALSE(re_collect_matches(p, subject));
}

// ---- module entry and pattern methods ----

TEST(RePatternMethods, ArgumentChecks) {
  // Each row runs twice, through the module call with a compiled pattern and through
  // pattern_method, and must give the same text both ways. True and False count as the integers 1
  // and 0, so False with endpos 1 finds no "b". None is refused as pos but taken as endpos.
  // Integers past 64 bits are refused as Unsupported.
  PyValue p = *re_compile("b");
  struct Case { const char* name; ValueVec args; const char* expect; } cases[] = {
      {"search", {}, "Type: search()"},
      {"findall", {}, "Type: findall()"},
      {"split", {}, "Type: split()"},
      {"sub", {}, "Type: sub()"},
      {"sub", {S("x")}, "Type: sub()"},
      {"finditer", {S("aa")}, "Unsupported: re.finditer"},
      {"expand", {}, "Unsupported: re.expand"},
      {"search", {I(5)}, "Type: a str is required"},
      {"sub", {S("x"), I(5)}, "Type: a str is required"},
      {"search", {S("abc"), PyValue::boolean(true)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"search", {S("abc"), PyValue::boolean(false), I(1)}, "None"},
      {"search", {S("abc"), PyValue::none()}, "Type: an integer is required"},
      {"search", {S("abc"), PyValue::flt(1.0)}, "Type: an integer is required"},
      {"search", {S("abc"), value_from_bigint(mpz_class("99999999999999999999"))}, "Unsupported: an integer beyond 64 bits"},
      {"search", {S("abc"), I(0), PyValue::none()}, "<re.Match object; span=(1, 2), match='b'>"},
      {"search", {S("abc"), I(0), S("x")}, "Type: an integer is required"},
      // With four or more arguments the third is not read.
      {"search", {S("abc"), I(0), I(1), I(7)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"findall", {S("bbb"), I(1), I(2)}, "['b']"},
      {"findall", {S("bbb"), I(1), PyValue::none()}, "['b', 'b']"},
      {"findall", {S("bbb"), I(1), S("x")}, "Type: an integer is required"},
      {"findall", {S("bbb"), PyValue::none()}, "Type: an integer is required"},
      {"split", {S("abcbd"), S("x")}, "Type: an integer is required"},
      {"sub", {S("x"), S("abb"), I(1)}, "'axb'"},
      {"sub", {S("x"), S("abb"), I(1), I(9)}, "'axx'"},
      {"sub", {S("x"), S("abb"), PyValue::none()}, "Type: an integer is required"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(re(c.name, p, c.args)), c.expect) << c.name;
    EXPECT_EQ(show(pattern_method(p.payload<RePattern>(), c.name, c.args)), c.expect) << c.name;
  }
}

TEST(RePatternMethods, ModuleEntryNeedsAStrOrAPattern) {
  EXPECT_EQ(show(re("search", I(5), {S("a")})), "Type: a str is required");
  EXPECT_EQ(show(re("compile", PyValue::none())), "Type: a str is required");
  EXPECT_EQ(show(re("finditer", "a", {S("aa")})), "Unsupported: re.finditer");
  EXPECT_EQ(show(re("search", "(", {S("a")})).rfind("Other: re.error: ", 0), 0u);
}

TEST(RePatternMethods, OptionalIntegerArgument) {
  ValueVec three{S("a"), I(1), I(7)}, two{S("a"), I(1)}, none{S("a"), I(1), PyValue::none()};
  // The third argument is returned when it is an integer. A missing one and None both give an
  // empty optional, inside a result that the test dereferences.
  EXPECT_EQ(re_optional_int_arg(three)->value_or(-99), 7);
  EXPECT_FALSE(re_optional_int_arg(two)->has_value());
  EXPECT_FALSE(re_optional_int_arg(none)->has_value());
}

// ---- match objects ----

TEST(ReMatchMethods, GroupsOfAMatchWithAnAbsentGroup) {
  // (a)(b)? on "a" leaves group 2 absent: group() gives None, start() and end() give -1, and
  // groups() uses the given default "-". An index out of range, a negative one, a bool, a float or
  // an unknown name all give an Index error with an empty message, although search accepts a bool
  // as pos.
  PyValue m = *re("search", "(a)(b)?", {S("a")});
  struct Case { const char* name; ValueVec args; const char* expect; } cases[] = {
      {"group", {}, "'a'"},
      {"group", {I(0)}, "'a'"},
      {"group", {I(1)}, "'a'"},
      {"group", {I(2)}, "None"},
      {"group", {I(1), I(2)}, "('a', None)"},
      {"group", {I(2), I(1), I(0)}, "(None, 'a', 'a')"},
      {"group", {I(1), I(3)}, "Index: "},
      {"groups", {}, "('a', None)"},
      {"groups", {S("-")}, "('a', '-')"},
      {"groupdict", {}, "{}"},
      {"start", {I(2)}, "-1"},
      {"end", {I(2)}, "-1"},
      {"span", {I(2)}, "(-1, -1)"},
      {"span", {}, "(0, 1)"},
      {"start", {}, "0"},
      {"end", {I(1)}, "1"},
      {"group", {I(3)}, "Index: "},
      {"group", {I(-1)}, "Index: "},
      {"group", {PyValue::boolean(true)}, "Index: "},
      {"group", {PyValue::flt(1.0)}, "Index: "},
      {"group", {S("x")}, "Index: "},
      {"start", {I(3)}, "Index: "},
      {"span", {S("x")}, "Index: "},
      {"expand", {S("x")}, "Unsupported: Match.expand"},
      {"lastindex", {}, "Unsupported: Match.lastindex"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(method(m, c.name, c.args)), c.expect) << c.name;
}

TEST(ReMatchMethods, NamedGroupsAndCharacterPositions) {
  // In "¡hé2 x" the word "hé" sits at characters 1-3 and the digit at 3-4, so name lookups report
  // characters, not bytes.
  PyValue m = *re("search", "(?P<word>\\w+)(?P<sign>[!?])?(?P<digit>\\d)", {S("¡hé2 x")});
  EXPECT_EQ(show(method(m, "groupdict")), "{'word': 'hé', 'sign': None, 'digit': '2'}");
  // The groupdict default replaces only the absent group, "sign".
  EXPECT_EQ(show(method(m, "groupdict", {I(0)})), "{'word': 'hé', 'sign': 0, 'digit': '2'}");
  EXPECT_EQ(show(method(m, "span", {S("word")})), "(1, 3)");
  EXPECT_EQ(show(method(m, "end", {S("digit")})), "4");
  EXPECT_EQ(show(method(m, "group", {S("word"), I(3)})), "('hé', '2')");
  EXPECT_EQ(show(value_getitem(m, S("digit"))), "'2'");
  // Indexing a match works like group(): group 2 is absent and gives None, while 4 is past the
  // three groups.
  EXPECT_EQ(show(value_getitem(m, I(2))), "None");
  EXPECT_EQ(show(value_getitem(m, I(4))), "Index: ");
  EXPECT_EQ(value_repr(m), "<re.Match object; span=(1, 4), match='hé2'>");

  PyValue a = *re("search", "a", {S("éa")});
  EXPECT_EQ(show(method(a, "start")), "1");
  EXPECT_EQ(show(method(a, "end")), "2");
  // A match is true even when its text is short.
  EXPECT_TRUE(value_truth(a));
}

TEST(ReMatchMethods, TextForms) {
  // With both quote kinds in the text, the repr uses single quotes and escapes the inner one; with
  // only a single quote it switches to double quotes.
  EXPECT_EQ(value_repr(*re_compile("it's \"q\"\n")), "re.compile('it\\'s \"q\"\\n')");
  EXPECT_EQ(value_repr(*re_compile("'")), "re.compile(\"'\")");
  // str() of a match gives the same text as its repr.
  EXPECT_EQ(value_str(*re("search", "'.", {S("x'y")})), "<re.Match object; span=(1, 3), match=\"'y\">");
  EXPECT_EQ(value_repr(*re("search", "x*", {S("ab")})), "<re.Match object; span=(0, 0), match=''>");
}

// ---- tables written by make_re_cases.py from CPython's re, in full ----
// A row that differs from CPython names the rule of this runtime that makes it differ.

std::string differs(const char* why) { return why ? std::string(" (differs from CPython: ") + why + ")" : ""; }

struct PyCase {
  const char* pattern;
  const char* subject;
  const char* search;
  const char* findall;
  const char* split;
  const char* repl;
  const char* sub;
  const char* sub_once;
  // Null when the row agrees with CPython; otherwise the reason, which differs() adds to each
  // failure message.
  const char* differs;
};

const PyCase kPythonCases[] = {
#include "re_cases.inc"
};

TEST(RePythonTable, SearchFindallSplitSub) {
  for (const auto& c : kPythonCases) {
    std::string where = std::string("pattern ") + c.pattern + " subject " + c.subject + differs(c.differs);
    PyValue s = S(c.subject);
    EXPECT_EQ(show(re("search", c.pattern, {s})), c.search) << where;
    EXPECT_EQ(show(re("findall", c.pattern, {s})), c.findall) << where;
    EXPECT_EQ(show(re("split", c.pattern, {s})), c.split) << where;
    // sub runs twice, without a count and with a count of 1, so rows show both the full and the
    // single replacement.
    EXPECT_EQ(show(re("sub", c.pattern, {S(c.repl), s})), c.sub) << where;
    EXPECT_EQ(show(re("sub", c.pattern, {S(c.repl), s, I(1)})), c.sub_once) << where;
  }
}

// INT64_MIN marks an endpos that was not given, since rows also test real negative endpos values
// such as -1.
constexpr int64_t kNoEnd = INT64_MIN;

struct PyWindowCase {
  const char* pattern;
  const char* subject;
  int64_t pos;
  int64_t endpos;  // kNoEnd: not given
  const char* search;
  const char* match;
  const char* fullmatch;
  const char* findall;
  const char* differs;
};

const PyWindowCase kPythonWindowCases[] = {
#include "re_window_cases.inc"
};

TEST(RePythonTable, WindowsOfSearchMatchFullmatchFindall) {
  for (const auto& c : kPythonWindowCases) {
    ValueVec args{S(c.subject), I(c.pos)};
    // endpos is passed only when given, so the call sees two arguments and not an explicit None.
    if (c.endpos != kNoEnd) args.push_back(I(c.endpos));
    std::string where = std::string("pattern ") + c.pattern + " subject " + c.subject + " pos " +
                        std::to_string(c.pos) + " endpos " + std::to_string(c.endpos) + differs(c.differs);
    EXPECT_EQ(show(re("search", c.pattern, args)), c.search) << where;
    EXPECT_EQ(show(re("match", c.pattern, args)), c.match) << where;
    EXPECT_EQ(show(re("fullmatch", c.pattern, args)), c.fullmatch) << where;
    EXPECT_EQ(show(re("findall", c.pattern, args)), c.findall) << where;
  }
}

struct PySyntaxCase {
  const char* pattern;
  int64_t flags;
  const char* subject;
  const char* search;  // "re.error": any message of the engine's
  const char* differs;
};

// Escapes, inline flags, letter case (back-references included) and error messages.
const PySyntaxCase kPythonSyntaxCases[] = {
#include "re_syntax_cases.inc"
};

TEST(RePythonTable, EscapesFlagsCaseAndMessagesAsPythonReadsThem) {
  for (const auto& c : kPythonSyntaxCases) {
    // The pattern is compiled with the row's flags first, so a compile error is shown as it is and
    // the search never runs.
    PyResult p = re_compile(c.pattern, c.flags);
    std::string got = p ? show(re("search", *p, {S(c.subject)})) : show(p);
    std::string where = std::string("pattern ") + c.pattern + " flags " + std::to_string(c.flags) + " subject " +
                        c.subject + differs(c.differs);
    // A "re.error" row accepts any engine message, as long as the shown text starts with the Other
    // kind and the re.error prefix.
    if (std::string_view(c.search) == "re.error") {
      EXPECT_EQ(got.rfind("Other: re.error: ", 0), 0u) << where << " gave " << got;
    } else {
      EXPECT_EQ(got, c.search) << where;
    }
  }
}

}  // namespace
}  // namespace qz
