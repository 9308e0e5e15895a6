// Method calls: numbers, lists, tuples, dicts, sets and strs.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "op_testing.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/regex/re.hpp"

namespace qz {
namespace {

using namespace qz::testing;

// D moves the entries into a new dict value.
PyValue N() { return PyValue::none(); }
PyValue D(DictEntries e) { return PyValue::dict(std::move(e)); }

// The receiver is passed as it is, so a changing method acts on the caller's value.
PyResult M(const PyValue& receiver, std::string_view name, ValueVec args = {}) {
  return call_method(receiver, name, args);
}

// The result's repr, or the error's debug text: one string that shows kinds
// (1 against 1.0 against True), order and error texts alike.
std::string shown(const PyResult& r) { return r ? value_repr(*r) : "error " + r.error().debug(); }

// ---- the generated table of str methods ----

struct A {  // arguments
  static PyValue s(const char* t) { return S(t); }
  static PyValue i(int64_t v) { return I(v); }
  static PyValue none() { return N(); }
  // Builds str items, returning a tuple when tuple is true and a list otherwise; tup and list fix
  // the choice.
  static PyValue strs(std::initializer_list<const char*> ts, bool tuple) {
    ValueVec v;
    for (const char* t : ts) v.push_back(S(t));
    return tuple ? T(std::move(v)) : L(std::move(v));
  }
  static PyValue tup(std::initializer_list<const char*> ts) { return strs(ts, true); }
  static PyValue list(std::initializer_list<const char*> ts) { return strs(ts, false); }
};
// Result builders for the included rows, kept as short as A's.
struct R {  // results
  static PyValue s(const char* t) { return S(t); }
  static PyValue i(int64_t v) { return I(v); }
  static PyValue b(bool v) { return B(v); }
  static PyValue none() { return N(); }
  // Results made of strs, such as those of split, are always lists.
  static PyValue strs(std::initializer_list<const char*> ts) { return A::list(ts); }
};

struct StrCase {
  // The receiver text, and the method name as called.
  const char* text;
  const char* name;
  // The arguments, and the expected value when error is null.
  ValueVec args;
  PyValue want;
  const char* error = nullptr;          // the error's debug text when the call fails
  const char* unlike_python = nullptr;  // what CPython answers where this runtime differs by design
};

// The whole grid of CPython's answers; a row where this runtime answers otherwise by
// design holds the runtime's answer and says what CPython gives.
TEST(StrMethods, GridAgainstPython) {
  // Each included row is one call on a str receiver.
  const std::vector<StrCase> cases = {
#include "str_method_cases.inc"
  };
  // Guards against an empty or cut table, which would let the loop pass without checking anything.
  ASSERT_GT(cases.size(), 1000u);
  for (const StrCase& c : cases) {
    PyResult r = call_method(S(c.text), c.name, c.args);
    std::string want = c.error ? std::string("error ") + c.error : value_repr(c.want);
    // A success is compared by same_value rather than by repr. An error row compares the shown
    // text, so a call that succeeds where an error is expected fails, because its repr lacks the
    // "error " prefix.
    bool same = c.error ? shown(r) == want : r && same_value(*r, c.want);
    // The by-design note is added only when the row has one, so a failing row that differs on
    // purpose says what CPython gives.
    EXPECT_TRUE(same) << "'" << c.text << "'." << c.name << " with " << value_repr(L(c.args)) << " gave " << shown(r)
                      << ", want " << want << (c.unlike_python ? "; by design: " : "")
                      << (c.unlike_python ? c.unlike_python : "");
  }
}

// ---- str methods where this runtime has rules of its own, and their errors ----

struct Case {
  // The value the method is called on.
  PyValue receiver;
  const char* name;
  ValueVec args;
  std::string want;  // repr of the result, or "error " and the error's debug text
};

// Only the result is checked here; the receiver is not looked at after the call.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(shown(call_method(c.receiver, c.name, c.args)), c.want)
        << value_repr(c.receiver) << "." << c.name << " with " << value_repr(L(c.args));
  }
}

// Each case has a receiver of its own; shows the result and the receiver afterwards.
void run_changing_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Taken before the call because the call may change the receiver, and the message needs the
    // value as it was.
    std::string before = value_repr(c.receiver);
    PyResult r = call_method(c.receiver, c.name, c.args);
    // c.receiver shares its object with the value the method changed, so its repr after the call
    // shows the change. want is written as "result -> receiver".
    EXPECT_EQ(shown(r) + " -> " + value_repr(c.receiver), c.want)
        << before << "." << c.name << " with " << value_repr(L(c.args));
  }
}

// Positions count characters rather than UTF-8 bytes: the first 'l' of "héllo" is at 2, though é
// takes two bytes. A start past the end leaves an empty needle unfound, and "" occurs 4 times in
// "abc", once per gap. Counts do not overlap, so "aaaa" holds "aa" twice. A third argument is not
// read as an end, so find('b', 1, 1) still gives 1. A None start counts as 0 and True as 1.
TEST(StrMethods, SearchCountsCharactersAndTakesOnlyAStart) {
  run_cases({
      {S("h\xc3\xa9llo"), "find", {S("l")}, "2"},
      {S("h\xc3\xa9llo"), "index", {S("z")}, "error Value(\"substring not found\")"},
      {S("abc"), "index", {S("a"), I(4)}, "error Value(\"substring not found\")"},
      {S("abc"), "find", {S("c"), I(-1)}, "2"},
      {S("abc"), "find", {S(""), I(3)}, "3"},
      {S("abc"), "find", {S(""), I(4)}, "-1"},
      {S("abc"), "count", {S(""), I(4)}, "0"},
      {S("abc"), "count", {S("")}, "4"},
      {S("aaaa"), "count", {S("aa")}, "2"},
      {S("abc"), "find", {S("b"), I(1), I(1)}, "1"},
      {S("abc"), "find", {S("b"), B(true)}, "1"},
      {S("abc"), "find", {S("a"), N()}, "0"},
      {S("abc"), "find", {S("a"), F(1.0)}, "error Type(\"an integer is required\")"},
      {S("abc"), "count", {S("a"), Pow2(70)}, "error Unsupported(\"an integer beyond 64 bits\")"},
      {S("abc"), "find", {}, "error Type(\"missing argument\")"},
      {S("abc"), "count", {I(5)}, "error Type(\"a str is required\")"},
      {S("abc"), "index", {N()}, "error Type(\"a str is required\")"},
  });
}

// Tuple candidates are read in order until one matches: ("a", 5) gives True before 5 is reached,
// while ("x", 5) reaches 5 and fails. An empty tuple matches nothing, and a list is not taken as
// candidates.
TEST(StrMethods, StartsWithAndEndsWith) {
  run_cases({
      {S("abc"), "startswith", {T({S("x"), S("a")})}, "True"},
      {S("abc"), "startswith", {T({S("x"), I(5)})}, "error Type(\"a str is required\")"},
      {S("abc"), "startswith", {T({S("a"), I(5)})}, "True"},
      {S("abc"), "startswith", {S("a"), I(5)}, "False"},
      {S("abc"), "startswith", {T({I(5)}), I(4)}, "False"},  // beyond the text: no candidate is read
      {S("abc"), "endswith", {S("c"), I(1)}, "True"},
      {S("abc"), "endswith", {T({})}, "False"},
      {S("abc"), "startswith", {I(1)}, "error Type(\"a str is required\")"},
      {S("abc"), "startswith", {L({S("a")})}, "error Type(\"a str is required\")"},
      {S("abc"), "endswith", {}, "error Type(\"missing argument\")"},
      {S("abc"), "startswith", {S("b"), F(1.0)}, "error Type(\"an integer is required\")"},
  });
}

// An empty separator splits into single characters with an empty piece at each end, so "" gives
// ['', '']; a None separator is refused. splitlines breaks only at \n and \r\n: a lone \r, \x0b,
// NEL and the line separator stay in the line. join over a dict takes its keys, and replace with
// an empty old text inserts the new one at every gap.
TEST(StrMethods, SplittingAndJoining) {
  run_cases({
      {S("  a  b "), "split", {}, "['a', 'b']"},
      {S("a,,b"), "split", {S(",")}, "['a', '', 'b']"},
      {S("ab"), "split", {S("")}, "['', 'a', 'b', '']"},
      {S(""), "split", {S("")}, "['', '']"},
      {S("a b"), "split", {N()}, "error Type(\"a str is required\")"},
      {S("\x1c" "a\x1f" "b"), "split", {}, "['\\x1ca\\x1fb']"},  // U+001C to U+001F are no white space
      {S("a\r\nb\n"), "splitlines", {}, "['a', 'b']"},
      {S("a\rb"), "splitlines", {}, "['a\\rb']"},
      {S("a\n\nb"), "splitlines", {}, "['a', '', 'b']"},
      {S("a\x0b" "b\xc2\x85" "c\xe2\x80\xa8" "d"), "splitlines", {}, "['a\\x0bb\xc2\x85" "c\xe2\x80\xa8" "d']"},
      {S(","), "join", {L({S("a"), I(1)})}, "error Type(\"a str is required\")"},
      {S("-"), "join", {S("abc")}, "'a-b-c'"},
      {S("-"), "join", {D({{S("k"), I(1)}, {S("l"), I(2)}})}, "'k-l'"},
      {S("x"), "join", {}, "error Type(\"join\")"},
      {S("x"), "join", {I(5)}, "error Type(\"object is not iterable\")"},
      {S("abc"), "replace", {S("b")}, "error Type(\"missing argument\")"},
      {S("abc"), "replace", {S("b"), N()}, "error Type(\"a str is required\")"},
      {S("ab"), "replace", {S(""), S("-")}, "'-a-b-'"},
      {S("\x1c" "ab \x1f"), "strip", {}, "'\\x1cab \\x1f'"},
      {S("  ab  "), "strip", {N()}, "error Type(\"a str is required\")"},
      {S("xxaxx"), "rstrip", {S("x")}, "'xxa'"},
  });
}

// With odd padding, the extra fill goes left or right depending on the width: "ab" to 5 puts two
// spaces left and one right, while "abc" to 6 and to 4 put the extra on the right. Only the first
// fill character is used, an empty fill means a space, and zfill keeps a leading sign ahead of the
// zeros. A missing width is reported as "zfill" for zfill and as "width" for the rest.
TEST(StrMethods, Padding) {
  run_cases({
      {S("-42"), "zfill", {I(5)}, "'-0042'"},
      {S("+42"), "zfill", {I(5)}, "'+0042'"},
      {S("42"), "zfill", {I(-1)}, "'42'"},
      {S("ab"), "center", {I(5)}, "'  ab '"},
      {S("ab"), "center", {I(6), S("*")}, "'**ab**'"},
      {S("abc"), "center", {I(6)}, "' abc  '"},
      {S("abc"), "center", {I(4)}, "'abc '"},
      {S("ab"), "ljust", {I(4), S("")}, "'ab  '"},
      {S("ab"), "ljust", {I(4), S("xy")}, "'abxx'"},
      {S("ab"), "rjust", {I(4), S("\xc3\xa9z")}, "'\xc3\xa9\xc3\xa9" "ab'"},
      {S("ab"), "rjust", {B(true)}, "'ab'"},
      {S("ab"), "zfill", {}, "error Type(\"zfill\")"},
      {S("ab"), "ljust", {}, "error Type(\"width\")"},
      {S("ab"), "rjust", {}, "error Type(\"width\")"},
      {S("ab"), "center", {}, "error Type(\"width\")"},
      {S("ab"), "center", {I(5), I(1)}, "error Type(\"a str is required\")"},
      {S("ab"), "zfill", {S("5")}, "error Type(\"an integer is required\")"},
      {S("ab"), "ljust", {Pow2(64)}, "error Unsupported(\"an integer beyond 64 bits\")"},
  });
}

// Case mapping can change length: ß uppercases to SS, and the ligature ﬁ titles to FI. Σ
// lowercases to the final ς at the end of a word and to σ elsewhere, in capitalize too. In these
// rows title starts a word only after a space: after a hyphen, a digit or a tab the letter stays
// lowercase. Method names are matched case by case.
TEST(StrMethods, CaseMappingAndTitles) {
  run_cases({
      {S("stra\xc3\x9f" "e"), "upper", {}, "'STRASSE'"},
      {S("\xce\x9f\xce\x94\xce\x9f\xce\xa3"), "lower", {}, "'\xce\xbf\xce\xb4\xce\xbf\xcf\x82'"},  // final sigma
      {S("\xce\xa3\xce\x91"), "lower", {}, "'\xcf\x83\xce\xb1'"},                         // not final
      {S("\xce\x91\xce\xa3"), "capitalize", {}, "'\xce\x91\xcf\x82'"},
      {S("hello world-wide"), "title", {}, "'Hello World-wide'"},
      {S("3rd  place"), "title", {}, "'3rd  Place'"},
      {S(" a\tb "), "title", {}, "' A\\tb '"},
      {S("\xc7\x86" "ab"), "capitalize", {}, "'\xc7\x84" "ab'"},  // uppercase, not titlecase
      {S("\xc3\x9f" "a"), "capitalize", {}, "'SSa'"},
      {S("\xef\xac\x81"), "title", {}, "'FI'"},
      {S("aBC"), "swapcase", {}, "error Unsupported(\"str.swapcase\")"},
      {S("12"), "isnumeric", {}, "error Unsupported(\"str.isnumeric\")"},
      {S("a"), "Upper", {}, "error Unsupported(\"str.Upper\")"},
  });
}

// Superscript two and Arabic-Indic three are not digits here. The empty string fails isdigit,
// isalpha and isspace but passes isascii. "1A" is upper because the digit is skipped, while "12"
// has no letter and is neither. NBSP counts as space and the zero width space does not.
TEST(StrMethods, CharacterClasses) {
  run_cases({
      {S("\xc2\xb2"), "isdigit", {}, "False"},          // superscript two
      {S("\xd9\xa3"), "isdigit", {}, "False"},          // Arabic-Indic three
      {S(""), "isdigit", {}, "False"},
      {S(""), "isascii", {}, "True"},
      {S(""), "isalpha", {}, "False"},
      {S("\xe2\x85\xab"), "isalpha", {}, "True"},       // Roman numeral twelve is Alphabetic
      {S("\xe0\xa4\x95\xe0\xa4\xbe"), "isalpha", {}, "True"},  // a vowel sign is Alphabetic
      {S("1A"), "isupper", {}, "True"},
      {S("12"), "isupper", {}, "False"},
      {S("12"), "islower", {}, "False"},
      {S("\xe4\xb8\xad"), "isupper", {}, "True"},       // a letter and no lowercase character
      {S("\xe4\xb8\xad"), "islower", {}, "True"},
      {S("\xc7\x85"), "isupper", {}, "True"},           // titlecase: neither upper nor lower
      {S("A\xc2\xaa"), "isupper", {}, "False"},         // feminine ordinal is Lowercase
      {S("\x1c"), "isspace", {}, "False"},
      {S("\x1f"), "isspace", {}, "False"},
      {S("\xc2\xa0"), "isspace", {}, "True"},
      {S("\xe2\x80\x8b"), "isspace", {}, "False"},      // zero width space
      {S(""), "isspace", {}, "False"},
  });
}

// A str value replaces the character, None deletes it, and an int becomes the character with that
// code point; a bool or float value is refused. Negative values, surrogates such as 0xD800,
// 0x110000 and up, and 2**32 + 97, which is not cut down to 97, all fail. An empty receiver
// returns '' without reading the table, even when it is not a dict.
TEST(StrMethods, Translate) {
  run_cases({
      {S("abc"), "translate", {D({{I(97), S("xy")}, {I(98), N()}})}, "'xyc'"},
      {S("abc"), "translate", {D({{F(97.0), I(65)}, {I(97), S("z")}})}, "'Abc'"},  // first equal key
      {S("h\xc3\xa9"), "translate", {D({{I(0xE9), I(0x1F642)}})}, "'h\xf0\x9f\x99\x82'"},
      {S("abc"), "translate", {D({{I(97), B(true)}})},
       "error Type(\"character mapping must return integer, None or str\")"},
      {S("abc"), "translate", {D({{I(97), F(65.0)}})},
       "error Type(\"character mapping must return integer, None or str\")"},
      {S(""), "translate", {I(5)}, "''"},
      {S("a"), "translate", {I(5)}, "error Type(\"unsupported operand for translate\")"},
      {S("a"), "translate", {D({{I(97), I(-1)}})}, "error Value(\"chr() arg not in range\")"},
      {S("a"), "translate", {D({{I(97), I(0xD800)}})}, "error Value(\"chr() arg not in range\")"},
      {S("a"), "translate", {D({{I(97), I(0x110000)}})}, "error Value(\"chr() arg not in range\")"},
      {S("a"), "translate", {D({{I(97), I((int64_t{1} << 32) + 97)}})}, "error Value(\"chr() arg not in range\")"},
      {S("a"), "translate", {}, "error Type(\"translate() missing an argument\")"},
  });
}

// ---- numbers ----

TEST(NumberMethods, ConjugateIsIntegerBitLength) {
  // conjugate returns real numbers unchanged, except that True becomes the int 1, and flips the
  // imaginary part of a complex. is_integer accepts floats, fractions, ints and bools, but not
  // complex. bit_length counts the magnitude: -5 gives 3, -(2**100) gives 101, and INT64_MIN gives
  // 64. Unknown names on these kinds report "method ." with an empty kind.
  run_cases({
      {B(true), "conjugate", {}, "1"},
      {I(-7), "conjugate", {}, "-7"},
      {F(2.5), "conjugate", {}, "2.5"},
      {Q("1/3"), "conjugate", {}, "Fraction(1, 3)"},
      {Pow2(70), "conjugate", {}, "1180591620717411303424"},
      {PyValue::complex(1, 2), "conjugate", {}, "(1-2j)"},
      {F(1.5), "is_integer", {}, "False"},
      {F(2.0), "is_integer", {}, "True"},
      {F(-0.0), "is_integer", {}, "True"},
      {F(kInf), "is_integer", {}, "False"},
      {F(kNaN), "is_integer", {}, "False"},
      {Q("4/2"), "is_integer", {}, "True"},
      {Q("1/2"), "is_integer", {}, "False"},
      {B(false), "is_integer", {}, "True"},
      {Pow2(80), "is_integer", {}, "True"},
      {I(0), "bit_length", {}, "0"},
      {I(-5), "bit_length", {}, "3"},
      {B(true), "bit_length", {}, "1"},
      {Pow2(64), "bit_length", {}, "65"},
      {value_from_bigint(-pow2z(100)), "bit_length", {}, "101"},
      {I(std::numeric_limits<int64_t>::min()), "bit_length", {}, "64"},
      {I(3), "frobnicate", {}, "error Unsupported(\"method .frobnicate\")"},
      {F(2.0), "bit_length", {}, "error Unsupported(\"method .bit_length\")"},
      {PyValue::complex(1, 0), "is_integer", {}, "error Unsupported(\"method .is_integer\")"},
      {Q("1/2"), "bit_length", {}, "error Unsupported(\"method .bit_length\")"},
      {N(), "conjugate", {}, "error Unsupported(\"method .conjugate\")"},
      {PyValue::function([](std::span<const PyValue>) -> PyResult { return PyValue(); }), "copy", {},
       "error Unsupported(\"method .copy\")"},
  });
  // The parts are read directly: conjugating 1+0j must give an imaginary part of -0.0 and leave
  // the real part at 1.
  PyResult c = M(PyValue::complex(1, 0), "conjugate");
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::signbit(c->im()));
  EXPECT_EQ(c->re(), 1.0);
}

// ---- lists and tuples ----

TEST(ListMethods, ChangeTheReceiverOrFailLeavingItAsItWas) {
  // Failed calls leave the list as it was. pop takes negative indices and False as 0, and on an
  // empty list it fails before reading its argument. insert clamps: -10 puts the item first and 10
  // last. remove, index and count compare by equality, so 1.0 removes the first 1 and True counts
  // as 1. index ignores an end of 0 and still finds 2 at 1. append takes only its first argument.
  // add and update skip items already present, and discard removes the first match and ignores a
  // missing one.
  run_changing_cases({
      {L({I(1), I(2), I(3)}), "pop", {}, "3 -> [1, 2]"},
      {L({I(1), I(2), I(3)}), "pop", {I(-1)}, "3 -> [1, 2]"},
      {L({I(1), I(2), I(3)}), "pop", {B(false)}, "1 -> [2, 3]"},
      {L({I(1), I(2), I(3)}), "pop", {I(-4)}, "error Index -> [1, 2, 3]"},
      {L({I(1), I(2), I(3)}), "pop", {I(3)}, "error Index -> [1, 2, 3]"},
      {L({I(1), I(2), I(3)}), "pop", {F(0.0)}, "error Type(\"an integer is required\") -> [1, 2, 3]"},
      {L({}), "pop", {I(0)}, "error Index -> []"},
      {L({}), "pop", {S("x")}, "error Index -> []"},  // empty before the argument is read
      {L({}), "popleft", {}, "error Index -> []"},
      {L({I(1), I(2)}), "popleft", {}, "1 -> [2]"},
      {L({I(1), I(2)}), "insert", {I(-10), I(0)}, "None -> [0, 1, 2]"},
      {L({I(1), I(2)}), "insert", {I(10), I(9)}, "None -> [1, 2, 9]"},
      {L({I(1), I(2)}), "insert", {I(-1), I(9)}, "None -> [1, 9, 2]"},
      {L({I(1), I(2)}), "insert", {I(0)}, "error Type(\"insert() missing an argument\") -> [1, 2]"},
      {L({I(1), I(2)}), "insert", {F(0.0), I(5)}, "error Type(\"an integer is required\") -> [1, 2]"},
      {L({I(1), I(2)}), "remove", {I(5)}, "error Value(\"list.remove(x): x not in list\") -> [1, 2]"},
      {L({I(1), I(2), I(1)}), "remove", {F(1.0)}, "None -> [2, 1]"},
      {L({I(1), I(2)}), "index", {I(5)}, "error Value(\"5 is not in list\") -> [1, 2]"},
      {L({I(1), I(2)}), "index", {F(2.0)}, "1 -> [1, 2]"},
      {L({I(1), I(2)}), "index", {I(2), I(0), I(0)}, "1 -> [1, 2]"},
      {L({I(1), F(1.0), B(true)}), "count", {I(1)}, "3 -> [1, 1.0, True]"},
      {L({I(1)}), "append", {I(2), I(3)}, "None -> [1, 2]"},
      {L({I(1)}), "appendleft", {I(0)}, "None -> [0, 1]"},
      {L({I(1)}), "extend", {T({I(2), I(3)})}, "None -> [1, 2, 3]"},
      {L({I(1)}), "extend", {S("ab")}, "None -> [1, 'a', 'b']"},
      {L({I(1)}), "extend", {I(2)}, "error Type(\"object is not iterable\") -> [1]"},
      {L({I(1), I(2)}), "add", {I(2)}, "None -> [1, 2]"},
      {L({I(1), I(2)}), "add", {I(3)}, "None -> [1, 2, 3]"},
      {L({I(1)}), "update", {L({I(2), I(2), I(3)})}, "None -> [1, 2, 3]"},
      {L({I(1), I(2), I(1)}), "discard", {I(1)}, "None -> [2, 1]"},
      {L({I(1)}), "discard", {I(7)}, "None -> [1]"},
      {L({I(1), I(2), I(3)}), "reverse", {}, "None -> [3, 2, 1]"},
      {L({I(1), I(2)}), "clear", {}, "None -> []"},
      {L({I(1)}), "is_integer", {}, "error Unsupported(\"method .is_integer\") -> [1]"},
      {L({I(1)}), "union", {}, "error Unsupported(\"method .union\") -> [1]"},
  });
  // Each listed name, called with no argument, must report "<name>() missing an argument" and
  // leave [1] as it was.
  std::vector<Case> missing;
  for (const char* name : {"append", "extend", "appendleft", "remove", "index", "count", "add", "update", "discard"})
    missing.push_back({L({I(1)}), name, {}, std::string("error Type(\"") + name + "() missing an argument\") -> [1]"});
  run_changing_cases(missing);
}

// value_clone gives a second handle to the same list, so an append through alias shows in a.
// extend and update with the receiver itself read its items as they were before the change, so a
// doubles once and b stays [1, 2]. copy makes a new outer list holding the same item objects, and
// append stores the list itself, so later changes to x show in holder.
TEST(ListMethods, ChangesAreSharedAndArgumentsReadBeforeChanging) {
  PyValue a = L({I(1), I(2)});
  PyValue alias = value_clone(a);
  ASSERT_TRUE(M(alias, "append", {I(3)}));
  EXPECT_EQ(value_repr(a), "[1, 2, 3]");

  ASSERT_TRUE(M(a, "extend", {a}));  // the old elements only
  EXPECT_EQ(value_repr(a), "[1, 2, 3, 1, 2, 3]");

  PyValue b = L({I(1), I(2)});
  ASSERT_TRUE(M(b, "update", {b}));
  EXPECT_EQ(value_repr(b), "[1, 2]");

  PyValue inner = L({I(1)});
  PyValue outer = L({inner});
  PyResult copy = M(outer, "copy");
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->same_object(outer));
  ASSERT_TRUE(M(*copy, "append", {I(2)}));
  EXPECT_EQ(value_repr(outer), "[[1]]");
  ASSERT_TRUE(M(copy->items()[0], "append", {I(9)}));  // elements stay shared
  EXPECT_EQ(value_repr(outer), "[[1, 9]]");

  PyValue x = L({});
  PyValue holder = L({});
  ASSERT_TRUE(M(holder, "append", {x}));
  ASSERT_TRUE(M(x, "append", {I(5)}));
  EXPECT_EQ(value_repr(holder), "[[5]]");
}

// Tuples offer only index and count, both by equality: True is found at 1, and count(1) matches
// both 1 and 1.0. The not-found text says "list" for tuples too.
TEST(TupleMethods, SearchOnlyAndNeverChange) {
  PyValue t = T({S("a"), I(1), F(1.0)});
  run_cases({
      {t, "index", {S("b")}, "error Value(\"'b' is not in list\")"},
      {t, "index", {B(true)}, "1"},
      {t, "count", {I(1)}, "2"},
      {t, "count", {}, "error Type(\"count() missing an argument\")"},
      {t, "index", {}, "error Type(\"index() missing an argument\")"},
      {t, "append", {I(2)}, "error Unsupported(\"method .append\")"},
      {t, "copy", {}, "error Unsupported(\"method .copy\")"},
  });
  // The tuple is unchanged after every call, refused ones included.
  EXPECT_EQ(value_repr(t), "('a', 1, 1.0)");
}

// ---- dicts ----

// A fresh dict for each case: {'a': 1, 2: 'x'}.
PyValue D0() { return D({{S("a"), I(1)}, {I(2), S("x")}}); }

// Keys match by equality, so 2.0 finds 2, and updating with 2.0 replaces the value under the
// existing key 2 in its place. pop raises the key error unless a default is given. setdefault
// needs both a key and a default, so a lone list argument counts as a missing argument. update
// takes only dicts, and keys, values and items return lists in insertion order.
TEST(DictMethods, LookupsAndChanges) {
  run_changing_cases({
      {D0(), "get", {S("b")}, "None -> {'a': 1, 2: 'x'}"},
      {D0(), "get", {S("b"), I(0)}, "0 -> {'a': 1, 2: 'x'}"},
      {D0(), "get", {F(2.0)}, "'x' -> {'a': 1, 2: 'x'}"},
      {D0(), "get", {}, "error Type(\"get() missing an argument\") -> {'a': 1, 2: 'x'}"},
      {D0(), "pop", {S("b")}, "error Key(\"'b'\") -> {'a': 1, 2: 'x'}"},
      {D0(), "pop", {S("b"), I(0)}, "0 -> {'a': 1, 2: 'x'}"},
      {D0(), "pop", {S("a")}, "1 -> {2: 'x'}"},
      {D0(), "pop", {}, "error Type(\"pop() missing an argument\") -> {'a': 1, 2: 'x'}"},
      {D0(), "setdefault", {S("b")}, "error Type(\"setdefault() missing an argument\") -> {'a': 1, 2: 'x'}"},
      {D0(), "setdefault", {S("b"), I(2)}, "2 -> {'a': 1, 2: 'x', 'b': 2}"},
      {D0(), "setdefault", {S("a"), I(2)}, "1 -> {'a': 1, 2: 'x'}"},
      {D0(), "setdefault", {L({})}, "error Type(\"setdefault() missing an argument\") -> {'a': 1, 2: 'x'}"},
      {D0(), "update", {D({{F(2.0), S("y")}, {S("c"), I(3)}})}, "None -> {'a': 1, 2: 'y', 'c': 3}"},
      {D0(), "update", {L({T({S("b"), I(2)})})}, "error Unsupported(\"dict.update with a non-dict\") -> {'a': 1, 2: 'x'}"},
      {D0(), "update", {}, "error Type(\"update() missing an argument\") -> {'a': 1, 2: 'x'}"},
      {D0(), "keys", {}, "['a', 2] -> {'a': 1, 2: 'x'}"},
      {D0(), "values", {}, "[1, 'x'] -> {'a': 1, 2: 'x'}"},
      {D0(), "items", {}, "[('a', 1), (2, 'x')] -> {'a': 1, 2: 'x'}"},
      {D0(), "copy", {}, "{'a': 1, 2: 'x'} -> {'a': 1, 2: 'x'}"},
      {D0(), "clear", {}, "None -> {}"},
      {D0(), "index", {S("a")}, "error Unsupported(\"method .index\") -> {'a': 1, 2: 'x'}"},
  });
}

// Updating a dict with itself changes nothing. After a pop, keys added by update go to the end,
// even the popped one: 'a' comes back last. copy makes a new dict, so clearing it leaves d.
// setdefault returns the stored object itself, so appending to it changes the dict's value.
TEST(DictMethods, SharingAndSelfUpdate) {
  PyValue d = D({{S("a"), I(1)}, {S("b"), I(2)}});
  ASSERT_TRUE(M(d, "update", {d}));
  EXPECT_EQ(value_repr(d), "{'a': 1, 'b': 2}");

  PyResult pop_first = M(d, "pop", {S("a")});  // the other entries keep their order
  ASSERT_TRUE(pop_first);
  ASSERT_TRUE(M(d, "update", {D({{S("c"), I(3)}, {S("a"), I(0)}})}));
  EXPECT_EQ(value_repr(d), "{'b': 2, 'c': 3, 'a': 0}");

  PyResult copy = M(d, "copy");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(M(*copy, "clear"));
  EXPECT_EQ(value_repr(d), "{'b': 2, 'c': 3, 'a': 0}");

  PyValue stored = L({});
  PyValue e = D({});
  PyResult got = M(e, "setdefault", {S("k"), stored});
  ASSERT_TRUE(got);
  ASSERT_TRUE(M(*got, "append", {I(1)}));
  EXPECT_EQ(value_repr(e), "{'k': [1]}");
}

// ---- sets ----

TEST(SetMethods, TableOfCases) {
  // Sets keep insertion order: pop takes the first item, 3 from {3, 1}, and an added 0 shows last.
  // remove, discard and add use equality, so 1.0 removes 1 and adding 2.0 changes nothing. An
  // unknown name with an argument reports that argument as not iterable, and without one it is
  // unsupported. intersection and difference with no arguments return copies. A str argument is
  // read by character, so intersecting with "x" leaves nothing.
  run_changing_cases({
      {Set({}), "pop", {}, "error Key(\"'pop from an empty set'\") -> set()"},
      {Set({I(3), I(1)}), "pop", {}, "3 -> {1}"},
      {Set({I(1), I(2)}), "remove", {I(3)}, "error Key(\"3\") -> {1, 2}"},
      {Set({I(1), I(2)}), "remove", {F(1.0)}, "None -> {2}"},
      {Set({I(1), I(2)}), "discard", {I(3)}, "None -> {1, 2}"},
      {Set({I(1), I(2)}), "discard", {I(2)}, "None -> {1}"},
      {Set({I(1), I(2)}), "add", {F(2.0)}, "None -> {1, 2}"},
      {Set({I(1), I(2)}), "add", {I(0)}, "None -> {1, 2, 0}"},
      {Set({I(1), I(2)}), "add", {}, "error Type(\"add() missing an argument\") -> {1, 2}"},
      {Set({I(1), I(2)}), "union", {I(5)}, "error Type(\"object is not iterable\") -> {1, 2}"},
      {Set({I(1), I(2)}), "frobnicate", {I(5)}, "error Type(\"object is not iterable\") -> {1, 2}"},
      {Set({I(1), I(2)}), "frobnicate", {}, "error Unsupported(\"method set.frobnicate\") -> {1, 2}"},
      {Set({I(1), I(2)}), "issubset", {}, "error Type(\"issubset() missing an argument\") -> {1, 2}"},
      {Set({I(1), I(2)}), "symmetric_difference", {}, "error Type(\"symmetric_difference() missing an argument\") -> {1, 2}"},
      {Set({I(1), I(2)}), "intersection", {}, "{1, 2} -> {1, 2}"},
      {Set({I(1), I(2)}), "union", {L({I(2), I(3)}), T({I(3), I(4)})}, "{1, 2, 3, 4} -> {1, 2}"},
      {Set({I(1), I(2), I(3)}), "intersection", {L({I(3), I(1)}), S("x")}, "set() -> {1, 2, 3}"},
      {Set({I(1), I(2), I(3)}), "intersection", {L({I(3), I(1)}), L({F(1.0), I(3)})}, "{1, 3} -> {1, 2, 3}"},
      {Set({I(1), I(2), I(3)}), "difference", {L({I(2)}), T({I(9), I(3)})}, "{1} -> {1, 2, 3}"},
      {Set({I(1), I(2), I(3)}), "difference", {}, "{1, 2, 3} -> {1, 2, 3}"},
      {Set({I(1), I(2), I(3)}), "symmetric_difference", {L({I(4), I(2), I(4), I(5)}), L({I(1)})}, "{1, 3, 4, 5} -> {1, 2, 3}"},
      {Set({I(1), I(2)}), "issubset", {L({I(2), I(1), I(7)})}, "True -> {1, 2}"},
      {Set({I(1), I(2)}), "issubset", {L({I(2)}), L({I(1)})}, "False -> {1, 2}"},  // the first argument alone
      {Set({}), "issubset", {L({})}, "True -> set()"},
      {Set({I(1), I(2)}), "issuperset", {L({I(2)})}, "True -> {1, 2}"},
      {Set({I(1), I(2)}), "issuperset", {L({I(2), I(3)})}, "False -> {1, 2}"},
      {Set({I(1), I(2)}), "isdisjoint", {L({I(3)})}, "True -> {1, 2}"},
      {Set({I(1), I(2)}), "isdisjoint", {L({F(2.0)})}, "False -> {1, 2}"},
      {Set({I(1)}), "update", {L({I(2), I(1)}), S("ab")}, "None -> {1, 2, 'a', 'b'}"},
      {Set({I(1), I(2), I(3)}), "intersection_update", {L({I(3), I(2)})}, "None -> {2, 3}"},
      {Set({I(1), I(2), I(3)}), "difference_update", {L({I(3), I(2)})}, "None -> {1}"},
      {Set({I(1), I(2)}), "clear", {}, "None -> set()"},
      {Set({I(1), I(2)}), "copy", {}, "{1, 2} -> {1, 2}"},
      {Set({I(1), I(2)}), "append", {}, "error Unsupported(\"method set.append\") -> {1, 2}"},
  });
}

// update with itself changes nothing, and value_clone shares the set, while copy and intersection
// build new sets; s intersected with s is equal to s but a different object.
TEST(SetMethods, SnapshotsAndSharing) {
  PyValue s = Set({I(1), I(2)});
  ASSERT_TRUE(M(s, "update", {s}));
  EXPECT_EQ(value_repr(s), "{1, 2}");

  PyValue alias = value_clone(s);
  ASSERT_TRUE(M(alias, "add", {I(3)}));
  EXPECT_EQ(value_repr(s), "{1, 2, 3}");

  PyResult copy = M(s, "copy");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(M(*copy, "clear"));
  EXPECT_EQ(value_repr(s), "{1, 2, 3}");

  PyResult inter = M(s, "intersection", {s});
  ASSERT_TRUE(inter);
  EXPECT_FALSE(inter->same_object(s));
  EXPECT_EQ(value_repr(*inter), "{1, 2, 3}");
}

// ---- dispatch ----

TEST(Dispatch, StrReceiversUseSubstringSearch) {
  // On a str, index and count search for substrings; list methods such as append and pop are
  // refused with a "str." prefix.
  run_cases({
      {S("abcb"), "index", {S("b")}, "1"},
      {S("abcb"), "count", {S("b")}, "2"},
      {S("abc"), "append", {S("d")}, "error Unsupported(\"str.append\")"},
      {S("abc"), "pop", {}, "error Unsupported(\"str.pop\")"},
  });
}

// The pattern's second group is optional, and the search text "éxa" holds a at character 2. span
// counts characters, so it gives (2, 3), not byte offsets. groups fills the unmatched group with
// the given default "-", and findall returns one tuple of groups per match.
TEST(Dispatch, PatternsAndMatchesGoToTheirOwnMethods) {
  PyResult p = re_call("compile", S("(a)(b)?"), {});
  ASSERT_TRUE(p) << p.error().debug();
  PyResult m = M(*p, "search", {S("\xc3\xa9xa")});
  ASSERT_TRUE(m) << m.error().debug();
  ASSERT_TRUE(m->is(ValueKind::Match));
  run_cases({
      {*m, "group", {I(1)}, "'a'"},
      {*m, "span", {}, "(2, 3)"},
      {*m, "groups", {S("-")}, "('a', '-')"},
      {*m, "expand", {S("x")}, "error Unsupported(\"Match.expand\")"},
      {*p, "findall", {S("abab")}, "[('a', 'b'), ('a', 'b')]"},
      {*p, "search", {}, "error Type(\"search()\")"},
      {*p, "finditer", {S("a")}, "error Unsupported(\"re.finditer\")"},
  });
}

}  // namespace
}  // namespace qz
