// Questions whose numbers carry a percent sign or a unit, or stand in parentheses: the built-in
// model's reader answers them as meant, or offers a form with no value it is unsure of.
// Expected values are worked in mpmath at 30 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace corvane {
namespace {

using qz::Json;

struct Read {
  const char* question;
  const char* outcome;
  const char* capability;  // null: whichever reads it
  const char* inputs;      // the form, as compact JSON
  double value;        // the answer's first value when solved
};

void expect_read(const Read& c) {
  const Json got = qz::ask_question(native_table(), c.question);
  EXPECT_EQ(got.find("outcome")->text(), c.outcome) << c.question << "\n" << got.find("message")->text();
  const Json* cap = got.find("capability");
  if (c.capability) {
    EXPECT_EQ(cap->is_string() ? cap->text() : "", c.capability) << c.question;
  }
  EXPECT_EQ(got.find("inputs")->dump(), c.inputs) << c.question;
  if (std::string_view(c.outcome) != "SOLVED" || got.find("outcome")->text() != "SOLVED") return;
  const double v = got.find("answer")->find("values")->items()[0].items()[1].as_double();
  EXPECT_NEAR(v, c.value, 1e-9 * std::fabs(c.value)) << c.question;
}

// An input that is itself a percentage takes "15%", "15 percent" and "15 per cent" as 15, as an
// explicit assignment as well as a free number; one that takes a fraction gets 0.15.
TEST(AskUnitsPercent, PercentageInputTakesTheNumberAsWritten) {
  const Read cases[] = {
      {"Percent of a number: p = 15%, x = 80.", "SOLVED", "percent_of_number", R"({"p":15.0,"x":80.0})", 12.0},
      {"Percent of a number: p = 40 %, x = 35.", "SOLVED", "percent_of_number", R"({"p":40.0,"x":35.0})", 14.0},
      {"Percent of a number with p = 12.5 percent and x = 64.", "SOLVED", "percent_of_number",
       R"({"p":12.5,"x":64.0})", 8.0},
      {"Find the whole if the part is 18 and p = 15%.", "SOLVED", "percent_of_what", R"({"part":18.0,"p":15.0})", 120.0},
      {"The part is 27 and p = 45 %. Find the whole.", "SOLVED", "percent_of_what", R"({"part":27.0,"p":45.0})", 60.0},
      {"Whole from a part: part = 9, p = 7.5 per cent.", "SOLVED", "percent_of_what", R"({"part":9.0,"p":7.5})", 120.0},
      {"What is the doubling time at a growth rate of r = 3 percent per year?", "SOLVED", "doubling_time_percent",
       R"({"r":3.0})", 23.449772250437757},
      {"Doubling time at a percentage growth rate with r = 3%.", "SOLVED", "doubling_time_percent", R"({"r":3.0})",
       23.449772250437757},
      {"What is the doubling time at a growth rate of r = 7 percent?", "SOLVED", "doubling_time_percent", R"({"r":7.0})",
       10.24476835105872},
      {"Doubling time at a percentage growth rate: r = 2.5 %.", "SOLVED", "doubling_time_percent", R"({"r":2.5})",
       28.07103452593863},
      {"What is the doubling time at a growth rate of r = 12 percent per month?", "SOLVED", "doubling_time_percent",
       R"({"r":12.0})", 6.116255374199705},
      {"Doubling time at a percentage growth rate with r = 4.5 per cent.", "SOLVED", "doubling_time_percent",
       R"({"r":4.5})", 15.747301836485571},
      // not answered (the question names no result), but the form holds the percentage as written
      {"How long does it take an investment to double at r = 7% interest compounded annually?", "NEEDS_INPUT",
       "doubling_time_percent", R"({"r":7.0})", 0},
      // a rate "as a decimal" takes the fraction
      {"Compound interest with principal = 2000, r = 5 per cent, n = 12 and t = 10. Find the amount.", "SOLVED",
       "compound_interest", R"({"principal":2000.0,"r":0.05,"n":12.0,"t":10.0})", 3294.018995380566},
      {"Continuous growth with n0 = 800, k = 4 %, t = 6: find the amount.", "SOLVED", "continuous_growth",
       R"({"n0":800.0,"k":0.04,"t":6.0})", 1016.9993202571238},
  };
  for (const Read& c : cases) expect_read(c);
}

// A number with a unit word is read in the question's one unit for that quantity; two units of
// one quantity are never added up as bare numbers.
TEST(AskUnitsPercent, UnitsOfOneQuantityMustAgree) {
  const Read cases[] = {
      {"What is the perimeter of a rectangle with width 6 feet and height 2 feet?", "SOLVED", "perimeter_of_rectangle",
       R"({"w":6.0,"h":2.0})", 16.0},
      {"What is the perimeter of a rectangle with width 10 centimeters and height 4 centimetres?", "SOLVED",
       "perimeter_of_rectangle", R"({"w":10.0,"h":4.0})", 28.0},
      {"A population of 500 grows continuously at 3% per year. Find the population after 10 years.", "SOLVED",
       "continuous_growth", R"({"k":0.03,"n0":500.0,"t":10.0})", 674.9294037880015},
      // two units of one quantity on the values: neither value is sure
      {"What is the perimeter of a rectangle with width 6 feet and height 2 inches?", "NEEDS_INPUT",
       "perimeter_of_rectangle", "{}", 0},
      {"What is the perimeter of a rectangle with width 1.5 metres and height 40 centimetres?", "NEEDS_INPUT",
       "perimeter_of_rectangle", "{}", 0},
      {"Find the perimeter of a rectangle with width 3 yards and height 5 feet.", "NEEDS_INPUT",
       "perimeter_of_rectangle", "{}", 0},
      {"Find the perimeter of a rectangle with width 7 inches and height 1 foot.", "NEEDS_INPUT",
       "perimeter_of_rectangle", "{}", 0},
      {"Solve the right triangle with legs a = 3 feet and b = 4 inches.", "NEEDS_INPUT", "right_triangle_legs", "{}", 0},
      {"Solve the right triangle with legs a = 6 yards and b = 8 feet.", "NEEDS_INPUT", "right_triangle_legs", "{}", 0},
      // the answer asked in another unit: the values are right in their own, the answer is not given
      {"What is the perimeter of a rectangle with width 6 and height 2 metres, in centimetres?", "NEEDS_INPUT",
       "perimeter_of_rectangle", R"({"w":6.0,"h":2.0})", 0},
      {"What is the perimeter of a rectangle with width 9 and height 4 metres, in millimetres?", "NEEDS_INPUT",
       "perimeter_of_rectangle", R"({"w":9.0,"h":4.0})", 0},
  };
  for (const Read& c : cases) expect_read(c);
}

// "in" after a number is inches, as "inches" is: never added to feet as a bare number. Short
// forms that the unit table reads ("ft", "cm", "m") give a number with a unit, which a pure-number
// input does not take.
TEST(AskUnitsPercent, InchesAfterANumber) {
  const Read cases[] = {
      // answered 26 before
      {"What is the perimeter of a rectangle with width 9 feet and height 4 in?", "NEEDS_INPUT",
       "perimeter_of_rectangle", "{}", 0},
      {"Find the perimeter of a rectangle with width 3 yards and height 8 in.", "NEEDS_INPUT", "perimeter_of_rectangle",
       "{}", 0},
      {"What is the perimeter of a rectangle with width 9 in and height 4 in?", "SOLVED", "perimeter_of_rectangle",
       R"({"w":9.0,"h":4.0})", 26.0},
      {"What is the perimeter of a rectangle with width 7 ft and height 3 ft?", "NEEDS_INPUT", "perimeter_of_rectangle",
       "{}", 0},
      {"What is 15 degrees in radians?", "SOLVED", "deg_to_rad", R"({"deg":15.0})", 0.26179938779914941},
  };
  for (const Read& c : cases) expect_read(c);
}

// A value the words give one input stays in the form though other numbers are left over: they
// fit other inputs still open, or they stand after the question and qualify its result. The name's
// own formula and "S_n" written for the output sn say nothing against the assigned letters.
TEST(AskUnitsPercent, SureValuesStayBesideLeftOverOnes) {
  const Read cases[] = {
      {"What is the sum of the first 12 terms of the arithmetic sequence with first term 7 and common difference -2?",
       "NEEDS_INPUT", "arithmetic_sequence", R"({"d":-2.0})", 0},
      {"Find the 15th term of a geometric sequence whose first term is 5 and whose common ratio is 2.", "NEEDS_INPUT",
       "geometric_sequence", R"({"g1":5.0,"q":2.0})", 0},
      {"What is the perimeter of a rectangle with width 14 and height 2.5? Multiply the answer by 4.", "NEEDS_INPUT",
       "perimeter_of_rectangle", R"({"w":14.0,"h":2.5})", 0},
      {"Find the discriminant of the quadratic with a = 2, b = 5 and c = -3. Multiply the answer by 4.", "NEEDS_INPUT",
       "quadratic_discriminant", R"({"a":2.0,"b":5.0,"c":-3.0})", 0},
      {"Arithmetic sequence: a1 = 2, d = 5 and n = 10. Find a_n and S_n.", "NEEDS_INPUT", "arithmetic_sequence",
       R"({"a1":2.0,"d":5.0,"n":10.0})", 0},
      {"Find the solution set of |x - c| > d with c = 2 and d = 5.", "NEEDS_INPUT", "abs_value_inequality_lower_bound",
       R"({"c":2.0,"d":5.0})", 0},
      // one solution: sqrt(2x + 7) = x + 2 holds at x = 1; at x = -3 the right side is negative
      {"Radical equation sqrt(ax + b) = cx + d: a = 2, b = 7, c = 1, d = 2.", "SOLVED", "radical_equation",
       R"({"a":2.0,"b":7.0,"c":1.0,"d":2.0})", 1.0},
      // the number left over fits only the input another number took: neither is sure
      {"in how many ways can a committee of 3 be chosen from 9 people?", "NEEDS_INPUT", "counting_choices", "{}", 0},
  };
  for (const Read& c : cases) expect_read(c);
}

// "(-7)" is the number -7, in an assignment and as a free number alike.
TEST(AskUnitsPercent, ParenthesisedNumbersAreRead) {
  const Read cases[] = {
      {"Solve the quadratic with a = 2, b = (-7), c = 3.", "NEEDS_INPUT", "quadratic_roots",
       R"({"a":2.0,"b":-7.0,"c":3.0})", 0},
      {"Find the roots of the quadratic with a = 1, b = (-3) and c = (-10).", "NEEDS_INPUT", "quadratic_roots",
       R"({"a":1.0,"b":-3.0,"c":-10.0})", 0},
      {"Solve the cubic with a = 1, b = (-6), c = 11 and d = (-6).", "NEEDS_INPUT", "cubic_roots",
       R"({"a":1.0,"b":-6.0,"c":11.0,"d":-6.0})", 0},
      {"Convert deg = (-150) from degrees to radians.", "NEEDS_INPUT", "deg_to_rad", R"({"deg":-150.0})", 0},
      // deg is no input of the radians-to-degrees reading, which leaves it unplaced: the form is
      // the one of the reading that places it
      {"Find the degrees to radians with deg = (-120).", "NEEDS_INPUT", "deg_to_rad", R"({"deg":-120.0})", 0},
  };
  for (const Read& c : cases) expect_read(c);
}

// A value the question gives its input by name stays in the form: beside the article "a", in
// another case of a longer symbol, where the question also speaks of other things but asks for
// this capability's result, and beside a point that no reading splits into its coordinates.
TEST(AskUnitsPercent, NamedValuesStayInTheForm) {
  const Read cases[] = {
      {"What are the roots of a cubic equation with a = 2, b = -3, c = -11 and d = 6?", "NEEDS_INPUT", "cubic_roots",
       R"({"a":2.0,"b":-3.0,"c":-11.0,"d":6.0})", 0},
      {"Solve a quadratic equation with a = 1, b = 5 and c = 6.", "NEEDS_INPUT", "quadratic_roots",
       R"({"a":1.0,"b":5.0,"c":6.0})", 0},
      {"With N0 = 250, k = 0.08 and t = 5, evaluate N = N0 e^(kt).", "NEEDS_INPUT", "continuous_growth",
       R"({"n0":250.0,"k":0.08,"t":5.0})", 0},
      {"Change the polar point r = 6, theta = 45 degrees into rectangular form.", "NEEDS_INPUT", "polar_to_rectangular",
       R"({"r":6.0,"theta":45.0,"unit":"degrees"})", 0},
      {"In triangle ABC, side b = 9, side c = 6 and angle A = 50 degrees. Find side a with the cosine rule.",
       "NEEDS_INPUT", "law_of_cosines_sas", R"({"b":9.0,"c":6.0,"A":50.0})", 0},
      {"A line with slope -4 passes through the point (2, 7). Where does it cross the y-axis?", "NEEDS_INPUT",
       "convert_to_slope_intercept", R"({"m":-4.0})", 0},
  };
  for (const Read& c : cases) expect_read(c);
}

}  // namespace
}  // namespace corvane
