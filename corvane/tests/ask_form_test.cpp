// What the built-in model's question reader puts into a form: a value the question gives, or
// nothing. A person who presses Compute on an offered form must never get an answer to another
// question than their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace corvane {
namespace {

using qz::Json;

Json parse(const char* text) {
  auto j = qz::json_parse(text);
  EXPECT_TRUE(std::holds_alternative<Json>(j)) << text;
  return std::holds_alternative<Json>(j) ? std::get<Json>(j) : Json::object();
}

struct Meant {
  const char* question;
  // capability -> every input the question gives it, worked by hand; an offered capability
  // that is not listed must come with an empty form
  const char* inputs;
};

// Empty when every value the answer offers is one the question means, else what is wrong.
std::string wrong_values(const Meant& c) {
  const Json got = qz::ask_question(native_table(), c.question);
  const Json meant = parse(c.inputs);
  const Json* cap = got.find("capability");
  const Json& offered = *got.find("inputs");
  const Json* want = cap->is_string() ? meant.find(cap->text()) : nullptr;
  std::string wrong;
  for (const auto& [name, value] : offered.members()) {
    const Json* w = want ? want->find(name) : nullptr;
    if (!w || !qz::values_equivalent(value, *w, false))
      wrong += cap->text() + "." + name + " = " + value.dump() + " ";
  }
  return wrong;
}

void expect_right_or_empty(const std::vector<Meant>& cases) {
  for (const Meant& c : cases) EXPECT_EQ(wrong_values(c), "") << c.question;
}

TEST(AskForm, NumbersInsideAFormulaGoNowhereElse) {
  expect_right_or_empty({
      {"Focus and directrix of (x + 3)^2 = 8(y - 1)",
       R"({"parabola_focus_directrix": {"orientation": "vertical", "m": 8, "h": -3, "k": 1}})"},
      {"What are the focus and directrix of the parabola x^2 = -8y?",
       R"({"parabola_focus_directrix": {"orientation": "vertical", "m": -8, "h": 0, "k": 0}})"},
      {"focus of the parabola (y - 2)^2 = 4(x + 1)",
       R"({"parabola_focus_directrix": {"orientation": "horizontal", "m": 4, "h": -1, "k": 2}})"},
      {"what is the remainder when x^3 - 2x + 4 is divided by (x - 3)",
       R"({"synthetic_division": {"coefficients": [1, 0, -2, 4], "r": 3}})"},
      {"remainder of 2x^3 + 5x - 7 divided by x + 2",
       R"({"synthetic_division": {"coefficients": [2, 0, 5, -7], "r": -2}})"},
      // an assignment whose right side is a formula assigns no number
      {"Find the inverse of y = 3x + 2", R"({"inverse_linear_function": {"a": 3, "b": 2}})"},
      {"rectangular point x = 3y, y = 4: convert to polar", R"({"rectangular_to_polar": {"x": 12, "y": 4}})"},
      {"round x = 3.14159 * 2 to 2 decimal places", R"({"round_decimal_places": {"x": 6.28318, "n": 2}})"},
  });
}

TEST(AskForm, PlainNumbersKeepTheirRoles) {
  expect_right_or_empty({
      {"in how many ways can a committee of 4 be chosen from 12 people?", R"({"counting_choices": {"n": 12, "k": 4}})"},
      {"How many ways can a team of 5 be picked from 20 players?", R"({"counting_choices": {"n": 20, "k": 5}})"},
      {"A 64 mg dose of a drug has a half life of 3 hours. What amount remains 7.5 hours later?",
       R"({"half_life_remaining": {"n0": 64, "half_life": 3, "t": 7.5}})"},
      {"A sample of 80 grams has a half-life of 5 days. How much is left after 12 days?",
       R"({"half_life_remaining": {"n0": 80, "half_life": 5, "t": 12}})"},
      // the variable's letter before "equals" is no tie to the coefficient of x
      {"If log base 5 of x equals 2, what is x?",
       R"({"log_equation_linear_argument": {"b": 5, "c": 1, "d": 0, "k": 2}, "logarithmic_equation": {"b": 5, "c": 2}})"},
      {"log base 4 of x equals 3; find x",
       R"({"log_equation_linear_argument": {"b": 4, "c": 1, "d": 0, "k": 3}, "logarithmic_equation": {"b": 4, "c": 3}})"},
      // a value the words give to a result (the sum) tells that the rest is no sequence's either
      {"The sum of two numbers is 20 and their difference is 4. Find the numbers.",
       R"({"linear_system_2x2": {"a": 1, "b": 1, "c": 20, "d": 1, "e": -1, "f": 4}})"},
      {"Two numbers have a sum of 30 and a difference of 6. What are they?",
       R"({"linear_system_2x2": {"a": 1, "b": 1, "c": 30, "d": 1, "e": -1, "f": 6}})"},
      // the quantity asked for is the one the stated number is not
      {"What is the half-life for a decay constant of 0.5?", R"({"doubling_time": {}})"},
      {"What is the half-life if the decay rate is 0.2 per year?", R"({"continuous_growth": {"k": -0.2}})"},
  });
}

TEST(AskForm, TrigonometricCoefficientIsNoMultiple) {
  // a sin(n x) = c is sin(n x) = c / a: k is c / a, n the multiple inside.
  expect_right_or_empty({
      {"Solve 2sin(x) = 1.5 for 0 <= x < 360 degrees.",
       R"({"trig_equation_interval": {"func": "sin", "k": 0.75, "n": 1, "unit": "degrees"}})"},
      {"Solve 4cos(x) = 2 for 0 <= x < 360 degrees",
       R"({"trig_equation_interval": {"func": "cos", "k": 0.5, "n": 1, "unit": "degrees"}})"},
      {"solve 3tan(x) = 3 between 0 and 360 degrees",
       R"({"trig_equation_interval": {"func": "tan", "k": 1, "n": 1, "unit": "degrees"}})"},
  });
}

TEST(AskForm, LogarithmKeepsItsImplicitBase) {
  expect_right_or_empty({
      {"Find x if ln(3x + 2) = 1.",
       R"({"log_equation_linear_argument": {"b": 2.718281828459045, "c": 3, "d": 2, "k": 1}})"},
      {"solve log(2x + 1) = 3", R"({"log_equation_linear_argument": {"b": 10, "c": 2, "d": 1, "k": 3}})"},
      {"Solve log(5x) = 2, please.", R"({"log_equation_linear_argument": {"b": 10, "c": 5, "d": 0, "k": 2}})"},
  });
}

TEST(AskForm, ComplexNumberIsNoRootIndex) {
  expect_right_or_empty({
      {"What are the square roots of the complex number 3 + 4i?", R"({"complex_nth_roots": {"a": 3, "b": 4, "n": 2}})"},
      {"cube roots of 5 - 12i", R"({"complex_nth_roots": {"a": 5, "b": -12, "n": 3}})"},
      {"Help me find the cube roots of 8i.", R"({"complex_nth_roots": {"a": 0, "b": 8, "n": 3}})"},
  });
}

TEST(AskForm, PercentInWordsIsAPercentage) {
  expect_right_or_empty({
      {"Continuous growth with n0 = 500, k = 3 percent and t = 10: find the population.",
       R"({"continuous_growth": {"n0": 500, "k": 0.03, "t": 10}})"},
      // Answered outright before: a decay of 5 per hour rather than 5 % per hour.
      {"continuous growth: n0 = 1000, k = -5 percent, t = 8. Find the amount.",
       R"({"continuous_growth": {"n0": 1000, "k": -0.05, "t": 8}})"},
      {"Compound interest with principal = 2500, r = 6 percent, n = 4 and t = 3. Find the amount.",
       R"({"compound_interest": {"principal": 2500, "r": 0.06, "n": 4, "t": 3}})"},
  });
  // A percentage input takes the number as written, whichever way the percent is said.
  const Json got = qz::ask_question(native_table(), "the rate is 3 percent, what is the doubling time");
  EXPECT_EQ(got.find("outcome")->text(), "SOLVED");
  EXPECT_EQ(got.find("inputs")->dump(), R"({"r":3.0})");
}

TEST(AskForm, AnotherCapabilityGetsOnlyItsOwnQuantities) {
  expect_right_or_empty({
      // "A" is the angle, "a" its opposite side: the legs of a right triangle get the sides only.
      {"In triangle ABC we have a = 8, b = 10 and A = 40 degrees; solve it.",
       R"({"law_of_sines_ssa": {"A": 40, "a": 8, "b": 10}, "right_triangle_legs": {"a": 8, "b": 10}})"},
      {"Help me: in triangle ABC, A = 30 degrees, B = 90 degrees and a = 5. Solve the triangle.",
       R"({"law_of_sines_aas": {"A": 30, "B": 90, "a": 5}, "right_triangle_legs": {"a": 5}})"},
      {"Hey, in triangle ABC, b = 3, c = 4 and A = 90 degrees. Solve the triangle.",
       R"({"law_of_cosines_sas": {"A": 90, "b": 3, "c": 4}, "right_triangle_legs": {"b": 3}})"},
      // written in lower case only its unit tells the angle from the side
      {"in triangle abc, b = 3, c = 4 and a = 90 degrees. solve the triangle.",
       R"({"law_of_cosines_sas": {"A": 90, "b": 3, "c": 4}, "right_triangle_legs": {"b": 3}})"},
      // the angle A = 30 has no input among the legs: the legs a and b are not this triangle's
      {"how many triangles have a = 15, b = 10 and A = 30\u00B0?",
       R"({"law_of_sines_ssa": {"a": 15, "b": 10, "A": 30}})"},
      {"In triangle ABC, a = 10, b = 14 and B = 30 degrees. Solve the triangle.", R"({})"},
      // a length is no value of the angle A: the sides are not the included-angle form's
      {"Find angle B in triangle ABC if a = 12 ft, b = 7 ft and c = 9 ft.",
       R"({"law_of_cosines_sss": {"a": 12, "b": 7, "c": 9}})"},
      {"Find angle B in triangle ABC if a = 15 millimeters, b = 12 millimetres and c = 16 millimeters.",
       R"({"law_of_cosines_sss": {"a": 15, "b": 12, "c": 16}})"},
      // letters the question's own formula defines are no other capability's a, b, c, d
      {"Invert the matrix [[a, b], [c, d]] with a = 2, b = 1, c = 5, d = 3.",
       R"({"matrix_2x2_inverse": {"a": 2, "b": 1, "c": 5, "d": 3}, "determinant_2x2_formula": {"a": 2, "b": 1, "c": 5, "d": 3}})"},
      {"Expand (ax + b)(cx + d) with a = 1, b = 2, c = 3, d = 4.", R"({"binomial_product": {"a": 1, "b": 2, "c": 3, "d": 4}})"},
      {"Solve ax^2 + bx + c = 0 for a = 1, b = -5, c = 6.",
       R"({"quadratic_roots": {"a": 1, "b": -5, "c": 6}, "quadratic_discriminant": {"a": 1, "b": -5, "c": 6}})"},
      {"If b = 4, solve 2x - 1 = b.", R"({"linear_equation_root": {"a": 2, "b": -1, "c": 4}})"},
      {"b = 3, c = 4: solve log base b of x = c.",
       R"({"logarithmic_equation": {"b": 3, "c": 4}, "log_equation_linear_argument": {"b": 3, "c": 1, "d": 0, "k": 4}})"},
      {"Quick one: for n = 3 and k = 10, compute C(n, k).", R"({"counting_choices": {"n": 3, "k": 10}})"},
      // a word picks a choice of whatever the question is about: alone, it is not this form's
      {"Quick one: find the exact value of sin(\u221260 degrees).", R"({"unit_circle_exact": {"deg": -60}})"},
      {"Quick one: find the exact value of cos(2 * 60 degrees).", R"({"unit_circle_exact": {"deg": 120}})"},
      {"convert 2 radians into degrees", R"({"rad_to_deg": {"rad": 2}})"},
      {"is 15% of what number?", R"({"percent_of_what": {"p": 15}})"},
  });
}

// Characters typed for the same thing, and fillers said after a question, leave every documented
// question read as recorded.
TEST(AskForm, TypedFormsReadAsSpeltOut) {
  const qz::Pack& pack = native_table();
  auto same_reading = [&](const std::string& asked, const Json& recorded) {
    const Json got = qz::ask_question(pack, asked);
    const Json want = qz::ask_question(pack, recorded.find("q")->text());
    return got.find("outcome")->dump() == want.find("outcome")->dump() &&
           got.find("capability")->dump() == want.find("capability")->dump() &&
           got.find("inputs")->dump() == want.find("inputs")->dump();
  };
  auto replaced = [](std::string q, const std::string& from, const std::string& to) {
    for (size_t at = q.find(from); at != std::string::npos; at = q.find(from, at + to.size())) q.replace(at, from.size(), to);
    return q;
  };
  size_t powers = 0, degrees = 0, answered = 0;
  for (const Json& f : pack.forms) {
    const std::string q = f.find("q")->text();
    const std::string bare = q.substr(0, q.find_last_not_of(".?!") + 1);
    for (const std::string& asked : {bare + ", please.", bare + " please", q + " Show your working.", bare + ", thanks!"})
      EXPECT_TRUE(same_reading(asked, f)) << asked;
    answered += f.find("outcome")->text() == "SOLVED";
    const std::string typed = replaced(replaced(replaced(q, "^2", "\u00B2"), "^3", "\u00B3"), " degrees", "\u00B0");
    if (typed != q) {
      EXPECT_TRUE(same_reading(typed, f)) << typed;
      powers += q.find("^2") != std::string::npos || q.find("^3") != std::string::npos;
      degrees += q.find(" degrees") != std::string::npos;
    }
  }
  EXPECT_EQ(answered, 265u);
  EXPECT_GT(powers, 40u);
  EXPECT_GT(degrees, 15u);
  // pi and the minus sign U+2212
  const std::pair<const char*, const char*> spelt[] = {
      {"Express 60 degrees in radians as a multiple of \u03C0.", "Express 60 degrees in radians as a multiple of pi."},
      {"Convert \u221290\u00B0 to radians.", "Convert -90 degrees to radians."}};
  for (const auto& pair : spelt) {
    const std::string documented = pair.second;
    auto f = std::find_if(pack.forms.begin(), pack.forms.end(),
                          [&](const Json& form) { return form.find("q")->text() == documented; });
    ASSERT_NE(f, pack.forms.end()) << documented;
    EXPECT_TRUE(same_reading(pair.first, *f)) << pair.first;
  }
}

}  // namespace
}  // namespace corvane
