// Incomplete readings of the built-in model's reader: a form holds values only where its
// capability is the one the question is about, and then only the values the question states.
// Angles converted below are worked in mpmath at 30 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace corvane {
namespace {

using qz::Json;

struct Meant {
  const char* question;
  const char* capability;  // the capability the question is about
  const char* inputs;      // its form as the question states it, as compact JSON
};

// Another capability's form may be offered, but empty; the meant one's holds only stated values.
void expect_no_foreign_values(const Meant& c) {
  const Json got = qz::ask_question(native_table(), c.question);
  const std::string outcome = got.find("outcome")->text();
  EXPECT_NE(outcome, "SOLVED") << c.question;
  const Json* cap = got.find("capability");
  const std::string shown = cap->is_string() ? cap->text() : "";
  const std::string inputs = got.find("inputs")->dump();
  if (shown == c.capability) {
    EXPECT_TRUE(inputs == "{}" || inputs == c.inputs) << c.question << "\n" << inputs;
  } else {
    EXPECT_EQ(inputs, "{}") << c.question << "\nread as " << shown << "\n" << got.find("message")->text();
  }
}

TEST(AskCapability, FormsOfAnotherCapabilityHoldNoValues) {
  const Meant cases[] = {
      // "a" written as a side beside an angle "A" of the reading
      {"Given a = 5, b = 6 and c = 7 in triangle ABC, what is angle B?", "law_of_cosines_sss",
       R"({"a":5.0,"b":6.0,"c":7.0})"},
      {"Law of cosines with a = 7, b = 8 and c = 9: find angle B.", "law_of_cosines_sss", R"({"a":7.0,"b":8.0,"c":9.0})"},
      // angles given in words are stated values that the legs of a right triangle leave over
      {"A = seventy degrees, B = forty degrees and a = twelve: solve triangle ABC.", "law_of_sines_aas",
       R"({"A":70.0,"B":40.0,"a":12.0})"},
      {"In triangle ABC, a = thirty, b = nine and A = sixty degrees. How many triangles are possible?",
       "law_of_sines_ssa", R"({"a":30.0,"b":9.0,"A":60.0})"},
      // "how long", "how many years": asked of a capability that gives no such result
      {"How long before an amount doubles if its continuous growth constant is 0.09 per year?", "doubling_time",
       R"({"k":0.09})"},
      {"How long until a quantity doubles with a continuous growth constant of 0.2 per day?", "doubling_time",
       R"({"k":0.2})"},
      {"How many years for the savings to double at 6% interest a year, compounded yearly?", "doubling_time_percent",
       R"({"r":6.0})"},
      // ... and then an operation asked of that result: it is the doubling time that is halved
      {"How long until an amount doubles at a continuous growth constant of 0.08 per year? Give twice that.",
       "doubling_time", R"({"k":0.08})"},
      {"How long will a population take to double if its continuous growth constant is 0.3 per day? What is half "
       "of that?",
       "doubling_time", R"({"k":0.3})"},
      {"How many years does it take to double with a continuous growth constant of 0.04? Find the triple of that.",
       "doubling_time", R"({"k":0.04})"},
      {"How long before a sample doubles, with continuous growth constant 0.25 per hour? Give the square of that.",
       "doubling_time", R"({"k":0.25})"},
      {"How many years until money doubles at 6% interest compounded yearly? Give half of that.",
       "doubling_time_percent", R"({"r":6.0})"},
      // a percentage, where a capability of the same inputs takes one
      {"Find the doubling time at 5% growth per month.", "doubling_time_percent", R"({"r":5.0})"},
      // degrees given to an input in radians
      {"How many radians is 30 degrees? Give twice that.", "deg_to_rad", R"({"deg":30.0})"},
      {"How many radians are there in 75 degrees? Then double it.", "deg_to_rad", R"({"deg":75.0})"},
  };
  for (const Meant& c : cases) expect_no_foreign_values(c);
}

// The reading that places every stated value and needs nothing is offered over one that leaves a
// stated value over; the readings that answer keep answering.
TEST(AskCapability, TheReadingThatPlacesEveryValueIsOffered) {
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;
  };
  const Case cases[] = {
      {"Triangle ABC has a = 9, b = 7 and c = 5. Find angle C.", "NEEDS_INPUT", "law_of_cosines_sss",
       R"({"a":9.0,"b":7.0,"c":5.0})"},
      {"Given a = 5, b = 6 and c = 7 in triangle ABC, what is angle B?", "NEEDS_INPUT", "law_of_cosines_sss",
       R"({"a":5.0,"b":6.0,"c":7.0})"},
      {"Given A = fifty degrees, B = sixty-five degrees and a = nine, find side c of triangle ABC.", "NEEDS_INPUT",
       "law_of_sines_aas", R"({"A":50.0,"B":65.0,"a":9.0})"},
      {"Convert 2.5 radians to degrees.", "SOLVED", "rad_to_deg", R"({"rad":2.5})"},
      {"Compound interest with principal = 1000, r = 4%, n = 4 and t = 3. Find the amount.", "SOLVED",
       "compound_interest", R"({"principal":1000.0,"r":0.04,"n":4.0,"t":3.0})"},
      {"What is the doubling time at a continuous growth constant of k = 0.05?", "NEEDS_INPUT", "doubling_time",
       R"({"k":0.05})"},
  };
  for (const Case& c : cases) {
    const Json got = qz::ask_question(native_table(), c.question);
    EXPECT_EQ(got.find("outcome")->text(), c.outcome) << c.question << "\n" << got.find("message")->text();
    EXPECT_EQ(got.find("capability")->text(), c.capability) << c.question;
    EXPECT_EQ(got.find("inputs")->dump(), c.inputs) << c.question;
  }
}

// An angle given by its symbol in the other unit than the input's own is that angle in the
// input's unit; a free number so written is not sure.
TEST(AskCapability, AnglesGivenInTheOtherUnit) {
  struct Case {
    const char* question;
    const char* symbol;
    double degrees;
  };
  const Case cases[] = {
      {"Find side b of triangle ABC if angle A = 0.7 radians, angle B = 80 degrees and side a = 15.", "A",
       40.1070456591576246137587083699},
      {"In triangle ABC, angle A = 1.2 radians, angle B = 56 degrees and side a = 22. Find side b.", "A",
       68.7549354156987850521577857769},
      {"Law of sines: A = 40 degrees, B = 60 degrees, a = 10. Find side b.", "A", 40.0},
  };
  for (const Case& c : cases) {
    const Json got = qz::ask_question(native_table(), c.question);
    EXPECT_EQ(got.find("capability")->text(), "law_of_sines_aas") << c.question;
    const Json* value = got.find("inputs")->find(c.symbol);
    ASSERT_NE(value, nullptr) << c.question << "\n" << got.find("inputs")->dump();
    EXPECT_NEAR(value->as_double(), c.degrees, 1e-12 * c.degrees) << c.question;
  }
  const Json free = qz::ask_question(native_table(), "How many radians is 30 degrees?");
  EXPECT_EQ(free.find("inputs")->find("rad"), nullptr) << free.find("inputs")->dump();
}

}  // namespace
}  // namespace corvane
