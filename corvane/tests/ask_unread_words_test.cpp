// Words of a question that change what it asks: the reader reads them, or its reading stays
// incomplete. A qualifier said after the question, a relation said of its own result, a number
// written in words, a rate that decays: none may end in a confident answer to another question,
// nor in a form that holds a value the question does not mean.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace corvane {
namespace {

using qz::Json;

// NaN marks a case no capability of the model answers. fault() tests it with std::isnan, because
// NaN compares unequal to every value, so any SOLVED outcome for such a case is reported as a
// fault.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// One question with its hand-worked inputs, keyed by capability, and its expected answer. fault()
// judges what qz::ask_question returns against both.
struct Said {
  const char* question;
  // capability -> every input the question gives it, worked by hand; an offered capability that
  // is not listed must come with an empty form
  const char* inputs;
  // the answer worked by hand, or kNone where no capability of this model gives it
  double answer;
};

// A malformed inputs text records a non-fatal failure and yields an empty object. The case still
// runs, but with no meant inputs, so any input the reading offers is reported.
Json parse(const char* text) {
  auto j = qz::json_parse(text);
  EXPECT_TRUE(std::holds_alternative<Json>(j)) << text;
  return std::holds_alternative<Json>(j) ? std::get<Json>(j) : Json::object();
}

// Reads a JSON number back through its dumped text. Anything else becomes kNone, and because NaN
// fails the <= test in fault(), a non-numeric answer is reported as wrong.
double number(const Json& j) { return j.is_number() ? std::stod(j.dump()) : kNone; }

// Empty when the answer is right or the form it offers holds only meant values; else what is wrong.
std::string fault(const Said& c) {
  // The result object is read for its capability, inputs, outcome, answer and message members.
  const Json got = qz::ask_question(native_table(), c.question);
  const Json meant = parse(c.inputs);
  // The meant inputs are looked up under the capability the reading chose. A capability missing
  // from the case's text leaves want null, so every input its form holds is a fault; this is why
  // an unlisted capability must come with an empty form.
  const Json* cap = got.find("capability");
  const Json* want = cap->is_string() ? meant.find(cap->text()) : nullptr;
  std::string wrong;
  // Each offered input must appear among the meant ones with an equivalent value, but the form may
  // hold fewer. For example, with got {"h":4.0} and meant {"w":18,"h":4}, h matches and the
  // missing w is no fault.
  for (const auto& [name, value] : got.find("inputs")->members()) {
    const Json* w = want ? want->find(name) : nullptr;
    if (!w || !qz::values_equivalent(value, *w, false)) wrong += cap->text() + "." + name + " = " + value.dump() + " ";
  }
  // An unsolved outcome is judged by its form alone. An incomplete reading that holds only meant
  // values therefore passes.
  if (got.find("outcome")->text() != "SOLVED") return wrong;
  // A kNone case that ends SOLVED always fails, whatever the value. The message shows the value it
  // gave.
  if (std::isnan(c.answer)) return "answered " + got.find("answer")->find("value")->dump() + " " + wrong;
  const double value = number(*got.find("answer")->find("value"));
  // The tolerance is relative, 1e-9 times the expected answer: for 16 the window is ±1.6e-8, and
  // for an expected 0 only an exact match passes. The test is written negated so that a NaN value
  // also counts as wrong.
  if (!(std::fabs(value - c.answer) <= 1e-9 * std::fabs(c.answer))) wrong += "answered " + std::to_string(value);
  return wrong;
}

// Accepts either a SOLVED answer within tolerance or any other outcome, as long as the form holds
// only meant values. Use expect_answered where the question must be solved.
void expect_read_or_incomplete(const std::vector<Said>& cases) {
  for (const Said& c : cases) EXPECT_EQ(fault(c), "") << c.question;
}

// Asks each question twice: once here to require SOLVED and show the message on failure, and once
// inside fault() to judge the form and the answer.
void expect_answered(const std::vector<Said>& cases) {
  for (const Said& c : cases) {
    const Json got = qz::ask_question(native_table(), c.question);
    EXPECT_EQ(got.find("outcome")->text(), "SOLVED") << c.question << "\n" << got.find("message")->text();
    EXPECT_EQ(fault(c), "") << c.question;
  }
}

// A modifier after the values changes what is asked. The plain perimeter 2·(6+2) = 16 is an answer
// to another question, so kNone forbids any SOLVED outcome.
TEST(AskUnreadWords, AnEndingThatChangesTheResultIsNotReadPast) {
  expect_read_or_incomplete({
      {"What is the perimeter of a rectangle with width 6 and height 2, doubled?",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", kNone},
      {"How many degrees is an angle of 1.5 radians, halved?", R"({"rad_to_deg": {"rad": 1.5}})", kNone},
      {"Find the perimeter of a rectangle of width 3 and height 5, in thousands.",
       R"({"perimeter_of_rectangle": {"w": 3, "h": 5}})", kNone},
      {"A rectangle has width 6 and height 2. What is its perimeter, tripled?",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", kNone},
      {"What is the perimeter of a rectangle with width 6 and height 2? Then halve it.",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", kNone},
      {"How many degrees is an angle of 0.5 radians, in minutes?", R"({"rad_to_deg": {"rad": 0.5}})", kNone},
      {"What is the perimeter of a rectangle with width 6 and height 2, squared?",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", kNone},
  });
  // Words after the values that the reading accounts for leave it complete.
  expect_answered({
      {"What is the perimeter of a rectangle with width 6 and height 2?", R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})",
       16},
      {"A rectangle has width 6 and height 2. What is its perimeter?", R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})",
       16},
      {"How many degrees is an angle of 1.5 radians?", R"({"rad_to_deg": {"rad": 1.5}})", 85.94366926962348},
      // closing words and a pronoun "one" change nothing
      {"Find the perimeter of a rectangle with width 6 and height 2. Cheers.",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", 16},
      {"I'm stuck on this one. What is the perimeter of a rectangle with width 6 and height 2?",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", 16},
  });
}

// Reading the relation once would give the perpendicular slope −1/m, which is −0.2 for m = 5. That
// fails the tolerance against the expected 5, so only the double reading or an unsolved outcome
// passes.
TEST(AskUnreadWords, ARelationSaidOfItsOwnResultIsNotReadOnce) {
  // perpendicular to a perpendicular is parallel: the slope itself
  expect_read_or_incomplete({
      {"A line has slope 5. What is the slope of a line perpendicular to its perpendicular?",
       R"({"perpendicular_lines_slope_product": {"m": 5}})", 5},
      {"A line has slope 4. What is the slope of its perpendicular's perpendicular?",
       R"({"perpendicular_lines_slope_product": {"m": 4}})", 4},
      {"Line A has slope 2. Line B is perpendicular to it. What is the slope of a line perpendicular to line B?",
       R"({"perpendicular_lines_slope_product": {"m": 2}})", 2},
      {"A line has slope -3. Find the slope of a line perpendicular to the line perpendicular to it.",
       R"({"perpendicular_lines_slope_product": {"m": -3}})", -3},
  });
}

// A decay enters continuous_growth as a negative rate, and numbers written in words count as their
// values.
TEST(AskUnreadWords, NumbersInWordsAndADecayReadAsMeant) {
  // Worked example: 200·e^(−0.05·8) = 200·e^(−0.4) ≈ 134.064. The log cases list two capabilities,
  // so whichever one the reading picks is checked against its own form.
  expect_read_or_incomplete({
      {"A quantity of 200 decays continuously at a rate of five percent per hour. Find the amount after 8 hours.",
       R"({"continuous_growth": {"n0": 200, "k": -0.05, "t": 8}})", 134.06400920712788},
      {"A quantity of two hundred decays continuously at a rate of 5% per hour. Find the amount after 8 hours.",
       R"({"continuous_growth": {"n0": 200, "k": -0.05, "t": 8}})", 134.06400920712788},
      {"How many ways are there to choose 3 books from ten?", R"({"counting_choices": {"n": 10, "k": 3}})", 120},
      {"in how many ways can a committee of four be chosen from 12 people?", R"({"counting_choices": {"n": 12, "k": 4}})",
       495},
      {"If log base ten of x equals 4, what is x?",
       R"({"logarithmic_equation": {"b": 10, "c": 4}, "log_equation_linear_argument": {"b": 10, "c": 1, "d": 0, "k": 4}})",
       10000},
      {"A population of 1200 decays continuously at 4% per year. What is it after 6 years?",
       R"({"continuous_growth": {"n0": 1200, "k": -0.04, "t": 6}})", 943.9534332798641},
      {"A quantity of 300 is decaying continuously at a rate of twelve percent per day. Find the amount after 2 days.",
       R"({"continuous_growth": {"n0": 300, "k": -0.12, "t": 2}})", 235.98835831996602},
      {"In how many ways can a team of six be picked from twenty players?", R"({"counting_choices": {"n": 20, "k": 6}})",
       38760},
      {"log base two of x equals five; find x",
       R"({"logarithmic_equation": {"b": 2, "c": 5}, "log_equation_linear_argument": {"b": 2, "c": 1, "d": 0, "k": 5}})",
       32},
      // "one leg", "two numbers": a number word before the noun it counts states no value
      {"A right triangle has a hypotenuse of 13 and one leg of 5. How long is the other leg?",
       R"({"right_triangle_leg_hypotenuse": {"c": 13, "a": 5}})", 12},
      // "the nearest ten" names a place, not a number to round
      {"Calculate 7/8 - 1/6. Round it to the nearest ten.", R"({"round_decimal_places": {}})", kNone},
      {"From fourteen candidates, how many ways can we choose five?", R"({"counting_choices": {"n": 14, "k": 5}})", 2002},
  });
  // A number word that states a value must leave a complete reading: width six gives 2·(6+2) = 16,
  // and slope five gives −1/5 = −0.2.
  expect_answered({
      {"What is the perimeter of a rectangle with width six and height 2?", R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})",
       16},
      {"A line has slope five. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": 5}})", -0.2},
  });
}

// Pins the exact form text when a condition changes one value. The doubled width is dropped from
// the form, and the untouched height stays as the float 4.0.
TEST(AskUnreadWords, AConditionKeepsTheValuesItDoesNotChange) {
  const Json got = qz::ask_question(native_table(),
                                    "What is the perimeter of a rectangle with width 9 and height 4 if the width is doubled?");
  EXPECT_EQ(got.find("inputs")->dump(), R"({"h":4.0})");
}

// The condition may be applied or leave the reading incomplete. Halving a 12% rate gives r = 6,
// and ln 2 / ln 1.06 ≈ 11.8957. The empty forms for monthly compounding and decay allow no input
// at all, and kNone forbids an answer.
TEST(AskUnreadWords, AConditionInsideTheSentenceIsReadOrLeavesItIncomplete) {
  // The form may hold a value only where the question's words leave it as stated.
  expect_read_or_incomplete({
      {"What is the perimeter of a rectangle with width 9 and height 4 if the width is doubled?",
       R"({"perimeter_of_rectangle": {"w": 18, "h": 4}})", 44},
      {"What is the perimeter of a rectangle with width 9 and height 4 if the height is tripled?",
       R"({"perimeter_of_rectangle": {"w": 9, "h": 12}})", 42},
      {"What is the doubling time at a growth rate of 12% per year if the rate is halved?",
       R"({"doubling_time_percent": {"r": 6}})", 11.895661045941875},
      {"Find the dot product of u = <3, -1, 2> and v = <1, 4, -2> if u is doubled.",
       R"({"vector_dot_angle": {"u": [6, -2, 4], "v": [1, 4, -2]}})", -10},
      // yearly compounding is what the capability assumes; a decaying amount never doubles
      {"What is the doubling time at a growth rate of 3% per year compounded monthly?", R"({})", kNone},
      {"What is the doubling time at a decay rate of 3% per year?", R"({})", kNone},
  });
}

// The words or signs next to a number change its value. For example, "3 more than its width 4"
// gives h = 7, and 2·(4+7) = 22.
TEST(AskUnreadWords, WordsOrSignsBesideANumberChangeIt) {
  // The empty form for the angle case allows no input, but a SOLVED answer is accepted if it
  // equals −1/tan 30° = −√3. "Slope 30 degrees" allows neither an input nor an answer.
  expect_read_or_incomplete({
      {"A rectangle has width 4 and a height 3 times its width. What is its perimeter?",
       R"({"perimeter_of_rectangle": {"w": 4, "h": 12}})", 32},
      {"A rectangle has width 4 and a height 3 more than its width. What is its perimeter?",
       R"({"perimeter_of_rectangle": {"w": 4, "h": 7}})", 22},
      {"What is 15% of 3 million?", R"({"percent_of_number": {"p": 15, "x": 3000000}})", 450000},
      {"What is 25% of 2 dozen?", R"({"percent_of_number": {"p": 25, "x": 24}})", 6},
      {"What is the perimeter of a rectangle with width 5 squared and height 2?",
       R"({"perimeter_of_rectangle": {"w": 25, "h": 2}})", 54},
      {"What is 10% of 2^10?", R"({"percent_of_number": {"p": 10, "x": 1024}})", 102.4},
      {"What is 20% of sqrt(49)?", R"({"percent_of_number": {"p": 20, "x": 7}})", 1.4},
      {"What is 20% of the square root of 49?", R"({"percent_of_number": {"p": 20, "x": 7}})", 1.4},
      {"What is 50% of 2 1/2?", R"({"percent_of_number": {"p": 50, "x": 2.5}})", 1.25},
      {"What is the perimeter of a rectangle with width 3 and a half and height 2?",
       R"({"perimeter_of_rectangle": {"w": 3.5, "h": 2}})", 11},
      {"An arithmetic sequence has second term 5 and common difference 3. What is the 10th term?",
       R"({"arithmetic_sequence": {"a1": 2, "d": 3, "n": 10}})", 29},
      // an angle is no slope
      {"A line makes an angle of 30 degrees with the x-axis. What is the slope of a line perpendicular to it?",
       R"({})", -1.7320508075688772},
      {"A line has slope 30 degrees. What is the slope of a line perpendicular to it?", R"({})", kNone},
      // "minus" between two quantities subtracts: neither is the value meant
      {"What is 20% of 50 minus 10?", R"({"percent_of_number": {"p": 20, "x": 40}})", 8},
      // a word of the capability's own that scales an input it names
      {"What is the doubling time at double the growth rate of 4% a year?", R"({"doubling_time_percent": {"r": 8}})",
       9.006468342000595},
      {"A rectangle has width two and three quarters and height two point four. Find its perimeter.",
       R"({"perimeter_of_rectangle": {"w": 2.75, "h": 2.4}})", 10.3},
  });
  // Spelt with "point", a number is read whole.
  expect_answered({
      {"What is 10% of 2 point 5?", R"({"percent_of_number": {"p": 10, "x": 2.5}})", 0.25},
      {"What is the perimeter of a rectangle with width seven point two and height 2?",
       R"({"perimeter_of_rectangle": {"w": 7.2, "h": 2}})", 18.4},
  });
}

// A spoken sign belongs to its number. Slope negative 5 gives m = −5 and a perpendicular slope of
// −1/m = 0.2, while "minus 1.5 radians" gives −85.94 degrees.
TEST(AskUnreadWords, ASignWrittenAsAWordIsTheNumbersSign) {
  expect_answered({
      {"A line has slope negative 5. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": -5}})", 0.2},
      {"A line has slope negative five. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": -5}})", 0.2},
      {"A line has slope minus three. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": -3}})", 1.0 / 3.0},
      {"A line has slope negative 0.25. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": -0.25}})", 4},
      {"A line has a slope of negative 7. What is the slope of a line perpendicular to it?",
       R"({"perpendicular_lines_slope_product": {"m": -7}})", 1.0 / 7.0},
      {"Convert negative 150 degrees to radians.", R"({"deg_to_rad": {"deg": -150}})", -2.6179938779914944},
      {"How many degrees is an angle of minus 1.5 radians?", R"({"rad_to_deg": {"rad": -1.5}})", -85.94366926962348},
  });
  // In a form, the value keeps its sign; "minus" between two quantities is no sign.
  expect_read_or_incomplete({
      {"An arithmetic sequence has first term 7 and common difference negative 4. What is the 5th term?",
       R"({"arithmetic_sequence": {"a1": 7, "d": -4, "n": 5}})", -9},
      {"Find the sum of the infinite geometric series with first term 6 and ratio minus 0.5.",
       R"({"infinite_geometric_series": {"a": 6, "r": -0.5}})", 4},
      {"A line with slope negative 4 passes through (3, 10). Where does it cross the y-axis?",
       R"({"convert_to_slope_intercept": {"m": -4, "x1": 3, "y1": 10}})", 22},
      {"What are the solutions of the quadratic whose coefficients are a = negative 1, b = minus 6 and c = negative 2?",
       R"({"quadratic_roots": {"a": -1, "b": -6, "c": -2}})", kNone},
  });
}

// A comparative after a percent or a unit describes a change, not a value. "10% higher" must not
// become new = 10, so each form may hold only the old value.
TEST(AskUnreadWords, AComparativeAfterAPercentOrUnitChangesTheNumber) {
  // Worked example: a height 20 cm longer than width 6 is 26, and 2·(6+26) = 64. A bare "15%" new
  // value leaves the change unknown, hence kNone.
  expect_read_or_incomplete({
      {"The old price is 60 and the new price is 10% higher. What is the percent change?",
       R"({"percent_change": {"old": 60}})", 10},
      {"The old price is 60 and the new price is 10% lower. What is the percent change?",
       R"({"percent_change": {"old": 60}})", -10},
      {"The old price is 80 and the new price is 25 percent more. Find the percent change.",
       R"({"percent_change": {"old": 80}})", 25},
      {"A rectangle has width 6 and a height 20 cm longer. What is its perimeter?",
       R"({"perimeter_of_rectangle": {"w": 6}})", 64},
      // nor is the side "opposite" the asked angle a known side of a right triangle
      {"A triangle has a side of 10 cm and a second side 3 cm longer, meeting at 80 degrees. Find the side opposite that angle.",
       R"({"law_of_cosines_sas": {"b": 10, "A": 80}})", kNone},
      // a percentage is no sure value of a quantity that is not one
      {"The old value is 60 and the new value is 15%. What is the percent change?",
       R"({"percent_change": {"old": 60}})", kNone},
  });
  // With both values stated plainly, the question must be solved: (66−60)/60·100 = 10, and 15% of
  // 80 is 12.
  expect_answered({
      {"The old price is 60 and the new price is 66. What is the percent change?",
       R"({"percent_change": {"old": 60, "new": 66}})", 10},
      {"What is 15% of 80?", R"({"percent_of_number": {"p": 15, "x": 80}})", 12},
  });
}

// Fractions and mixed numbers in words are read as one value. "One over four" is 0.25, giving a
// perpendicular slope of −4, and a half-life of 4.5 gives 50·(1/2)^(9/4.5) = 12.5.
TEST(AskUnreadWords, NumbersWrittenInWordsAreReadWhole) {
  expect_read_or_incomplete({
      {"A line has slope one over four. Find the slope of a perpendicular line.",
       R"({"perpendicular_lines_slope_product": {"m": 0.25}})", -4},
      {"A line has slope 1 over 4. Find the slope of a perpendicular line.",
       R"({"perpendicular_lines_slope_product": {"m": 0.25}})", -4},
      {"A line has slope one. Find the slope of a perpendicular line.",
       R"({"perpendicular_lines_slope_product": {"m": 1}})", -1},
      {"A line has slope one and a half. Find the slope of a perpendicular line.",
       R"({"perpendicular_lines_slope_product": {"m": 1.5}})", -2.0 / 3.0},
      {"The half-life is 4 and a half days, the initial amount is 50 and the time is 9 days. Find the amount remaining.",
       R"({"half_life_remaining": {"n0": 50, "half_life": 4.5, "t": 9}})", 12.5},
      {"The half-life is 2 and a quarter days, the initial amount is 80 and the time is 9 days. Find the amount remaining.",
       R"({"half_life_remaining": {"n0": 80, "half_life": 2.25, "t": 9}})", 5},
  });
  // "one" that points at a thing stays a word
  expect_answered({
      {"I'm stuck on this one. What is the perimeter of a rectangle with width 6 and height 2?",
       R"({"perimeter_of_rectangle": {"w": 6, "h": 2}})", 16},
  });
}

// When the asked sum skips terms or the change runs from new to old, the stated value no longer
// fills the capability's role. Those inputs must stay out of the form. For example, the sum after
// the first term of a = 12, r = 0.25 is 16 − 12 = 4.
TEST(AskUnreadWords, TheAskedPartsRelationToAnInputIsFollowedOrLeftUnsure) {
  expect_read_or_incomplete({
      {"The first term is 12 and the ratio is 0.25. Find the sum of the infinite geometric series after its first term.",
       R"({"infinite_geometric_series": {"r": 0.25}})", 4},
      {"The first term is 20 and the common ratio is 0.5. What is the infinite sum of all terms after the first term?",
       R"({"infinite_geometric_series": {"r": 0.5}})", 20},
      {"The first term is 20 and the common ratio is 0.5. Find the sum of the infinite geometric series without its first term.",
       R"({"infinite_geometric_series": {"r": 0.5}})", 20},
      {"An old value is 30 and a new value is 45. Find the percent change from the new value to the old value.",
       R"({"percent_change": {}})", -100.0 / 3.0},
      {"What is the percent change from the new price to the old price if the old price is 50 and the new price is 40?",
       R"({"percent_change": {}})", 25},
      {"The first term is 8 and the ratio is 0.5. What is the sum of the series from the second term on?",
       R"({"infinite_geometric_series": {"r": 0.5}})", 8},
      {"An infinite geometric series has first term 60 and common ratio 0.5. What is the sum of all its terms after the second?",
       R"({"infinite_geometric_series": {"r": 0.5}})", 30},
      {"Leaving out the first two terms, what does the infinite geometric series with first term 16 and ratio 0.25 add up to?",
       R"({"infinite_geometric_series": {"r": 0.25}})", 4.0 / 3.0},
      {"What is the sum of the infinite geometric series with first term 20 and ratio 0.5, not counting the first term?",
       R"({"infinite_geometric_series": {"r": 0.5}})", 20},
  });
  // roles said in the order the capability takes them are its own
  expect_answered({
      {"An old value is 30 and a new value is 45. Find the percent change from the old value to the new value.",
       R"({"percent_change": {"old": 30, "new": 45}})", 50},
      {"The first term is 12 and the ratio is 0.25. Find the sum of the infinite geometric series.",
       R"({"infinite_geometric_series": {"a": 12, "r": 0.25}})", 16},
  });
}

// The 21 or 45 ways are the result of the choice, not an input. Only k may appear in the form, and
// kNone forbids an answer such as C(7,2) = 21 read backwards.
TEST(AskUnreadWords, ANumberOfAResultIsNoInput) {
  expect_read_or_incomplete({
      {"How many people are in a club if there are 21 ways to choose 2 of them?", R"({"counting_choices": {"k": 2}})",
       kNone},
      {"There are 45 ways to choose 2 books. How many books are there?", R"({"counting_choices": {"k": 2}})", kNone},
  });
}

// Each listed vector is bound to the symbol written beside it. With u = <4,−5,7> and v = <1,2,3>,
// the dot product is 4 − 10 + 21 = 15.
TEST(AskUnreadWords, TheEqualsOfAPlacedListIsRead) {
  expect_answered({
      {"Homework question: Find the dot product of u = <1, 2, 3> and v = <4, -5, 6>.",
       R"({"vector_dot_angle": {"u": [1, 2, 3], "v": [4, -5, 6]}})", 12},
      // each list is the input its symbol names, whatever the order
      {"Homework question: Find the dot product of v = <1, 2, 3> and u = <4, -5, 7>.",
       R"({"vector_dot_angle": {"u": [4, -5, 7], "v": [1, 2, 3]}})", 15},
  });
}

// Without a stated total, only k is known and nothing may be answered. With "doubled", the total
// becomes 18, and C(18,4) = 3060.
TEST(AskUnreadWords, TheNumberChosenIsNotTheTotal) {
  expect_read_or_incomplete({
      {"How many ways are there to choose 5 books?", R"({"counting_choices": {"k": 5}})", kNone},
      {"How many ways are there to choose 4 books from 9 if the number of books is doubled?",
       R"({"counting_choices": {"k": 4, "n": 18}})", 3060},
      {"How many ways can we pick 3 from 10?", R"({"counting_choices": {"k": 3, "n": 10}})", 120},
      {"How many ways can you select 2 out of 8?", R"({"counting_choices": {"k": 2, "n": 8}})", 28},
  });
}

}  // namespace
}  // namespace corvane
