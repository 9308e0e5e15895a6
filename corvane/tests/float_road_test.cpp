// The float roads against the runtime road they stand in for: on the worked example and
// on thousands of drawn inputs (ordinary, edge, huge, tiny, zero, signs), every answer a
// road gives must be the runtime road's answer bit for bit: the same outputs in the same
// order with the same texts, and the same residual.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <variant>

#include "case_helpers.hpp"
#include "corvane/lib.hpp"
#include "qz/solve/coerce.hpp"
#include "qz/solve/entry.hpp"
#include "property.hpp"
#include "road_compare.hpp"

namespace corvane {
namespace {

using qz::ArgMap;
using qz::ArgValue;

const qz::InputSpec& spec_of(const qz::Procedure& p, const char* symbol) {
  for (const qz::InputSpec& in : p.inputs)
    if (in.symbol == symbol) return in;
  throw std::logic_error(std::string("no input ") + symbol);
}

// The worked example's inputs in the row's call order, coerced as the solve entry
// coerces them (numbers as numbers, ints and choices by their input's type).
ArgMap example_args(const NativeRow& row, const qz::Procedure& p) {
  qz::Json request = worked_request(p.structured_example);
  const qz::Json* inputs = request.find("inputs");
  ArgMap args;
  for (const InputSlot& slot : row.inputs) {
    const qz::Json* v = inputs->find(slot.symbol);
    if (v == nullptr) continue;
    const qz::InputSpec& spec = spec_of(p, slot.symbol);
    if (spec.type.empty() || spec.type == "number") {
      args.emplace(slot.symbol, ArgValue::number(v->as_double()));
    } else if (auto c = qz::coerce_input(spec, qz::json_to_input(*v))) {
      args.emplace(slot.symbol, std::move(*c));
    }
  }
  return args;
}

// A drawn number near the example's (scaled, signs changed, rounded) or anywhere.
double drawn(property::Rng& rng, double example) {
  switch (rng.integer(0, 7)) {
    case 0: return example;
    case 1: return example * rng.uniform(-3, 3);
    case 2: return -example;
    case 3: return example * std::pow(10.0, static_cast<double>(rng.integer(-12, 12)));
    case 4: return std::round(example * rng.uniform(0, 4));
    case 5: return static_cast<double>(rng.integer(-3, 3));
    default: return rng.number();
  }
}

// Each input of the example kept or drawn anew: numbers as above, ints nearby or
// anywhere, choices among the input's choices.
ArgMap drawn_args(property::Rng& rng, const qz::Procedure& p, const ArgMap& example) {
  ArgMap args;
  for (const auto& [symbol, v] : example) {
    if (rng.chance(0.3)) {
      args.emplace(symbol, v);
      continue;
    }
    switch (v.type()) {
      case ArgValue::Type::Number: args.emplace(symbol, ArgValue::number(drawn(rng, v.as_number()))); break;
      case ArgValue::Type::Integer: {
        int64_t k = rng.chance(0.8) ? v.as_integer() + rng.integer(-4, 4) : rng.integer(-1000000, 1000000);
        args.emplace(symbol, ArgValue::integer(k));
        break;
      }
      case ArgValue::Type::Text: {
        const qz::InputSpec& spec = spec_of(p, symbol.c_str());
        args.emplace(symbol, spec.choices.empty() ? v : ArgValue::text(rng.pick(spec.choices)));
        break;
      }
      default: args.emplace(symbol, v);
    }
  }
  return args;
}

TEST(FloatRoad, GivesTheRuntimeRoadsAnswerBitForBit) {
  int roads = 0;
  for (const NativeRow& row : native_rows()) {
    if (row.road == nullptr) continue;
    ++roads;
    const qz::Procedure* p = qz::find_procedure(native_table(), row.key);
    ASSERT_NE(p, nullptr) << row.key;
    ArgMap example = example_args(row, *p);

    // The road must take the worked example, or it stands in for nothing.
    EXPECT_TRUE(road_takes(row, example)) << row.key << " declines its own worked example";

    property::Rng rng(0x5eed0000u + static_cast<uint64_t>(roads));
    int taken = 0;
    for (int draw = 0; draw < 3000; ++draw) {
      ArgMap args = draw == 0 ? example : drawn_args(rng, *p, example);
      taken += same_as_runtime_road(row, args) ? 1 : 0;
      ASSERT_FALSE(::testing::Test::HasFailure());
    }
    // Most draws are ordinary requests: a road that declines nearly all of them is broken.
    EXPECT_GT(taken, 300) << row.key;
  }
  EXPECT_GT(roads, 0);
}

// A drawn request as the solve entry is given it: numbers as floats (some as texts with a
// unit-less spelling), ints and choices as they are; now and then an input left out or given
// twice, the second value counting.
qz::InputPairs drawn_inputs(property::Rng& rng, const ArgMap& args) {
  qz::InputPairs inputs;
  for (const auto& [symbol, v] : args) {
    if (rng.chance(0.05)) continue;
    switch (v.type()) {
      case ArgValue::Type::Number:
        if (rng.chance(0.1)) {
          inputs.emplace_back(symbol, qz::InputValue::text(qz::Json::number(v.as_number()).text()));
        } else {
          inputs.emplace_back(symbol, qz::InputValue::flt(v.as_number()));
        }
        break;
      case ArgValue::Type::Integer: inputs.emplace_back(symbol, qz::InputValue::integer(v.as_integer())); break;
      case ArgValue::Type::Text: inputs.emplace_back(symbol, qz::InputValue::text(v.as_text())); break;
      default: continue;
    }
    if (rng.chance(0.05)) inputs.emplace_back(symbol, qz::InputValue::flt(rng.number()));
  }
  return inputs;
}

std::string solved_text(const qz::Pack& pack, const std::string& key, const qz::InputPairs& inputs) {
  const uint64_t before = qz::work_steps();
  qz::Outcome o;
  qz::solve(o, pack, key, inputs, std::nullopt);
  return qz::outcome_to_text(o) + " steps=" + std::to_string(qz::work_steps() - before);
}

int plain_road_answers = 0;

bool counted_plain_road(const qz::Procedure& proc, const qz::PlainInputs& inputs, qz::ValueList& values,
                        double& residual) {
  const bool taken = take_plain_road(proc, inputs, values, residual);
  plain_road_answers += taken ? 1 : 0;
  return taken;
}

// The solve entry hands a request whose inputs are all numbers or choices to the
// dispatcher's plain road, which takes no arguments map: its answers, refusals and work
// steps must be the ones the entry gives through the dispatcher itself.
TEST(FloatRoad, TheSolveEntrysPlainRoadGivesTheDispatchersAnswer) {
  ASSERT_EQ(native_table().native_plain, &take_plain_road);
  qz::Pack pack = native_table();
  pack.native_plain = counted_plain_road;
  qz::Pack without = pack;
  without.native_plain = nullptr;
  plain_road_answers = 0;
  int keys = 0;
  for (const NativeRow& row : native_rows()) {
    const qz::Procedure* p = qz::find_procedure(pack, row.key);
    ASSERT_NE(p, nullptr) << row.key;
    ArgMap example = example_args(row, *p);
    property::Rng rng(0x1a4e0000u + static_cast<uint64_t>(++keys));
    for (int draw = 0; draw < 400; ++draw) {
      qz::InputPairs inputs = drawn_inputs(rng, draw == 0 ? example : drawn_args(rng, *p, example));
      const std::string fast = solved_text(pack, row.key, inputs);
      EXPECT_EQ(fast, solved_text(without, row.key, inputs)) << row.key << " " << draw;
      ASSERT_FALSE(::testing::Test::HasFailure());
    }
  }
  // Most light keys' draws are ordinary requests the number road answers.
  EXPECT_GT(plain_road_answers, 8000);
}

// The dispatcher takes a row's road when it accepts: a road one unit in the last place off
// shows in the answer.
bool off_by_one_ulp(const RoadInputs& in, FloatAnswer& a) {
  a.put("percent", std::nextafter(100.0 * in.x[0] / in.x[1], 1e300));
  a.residual = 0.0;
  return true;
}

TEST(FloatRoad, TheDispatcherTakesARoadThatAccepts) {
  const NativeRow& what_percent = row_named("what_percent");
  NativeRow wrong = what_percent;
  wrong.road = off_by_one_ulp;
  NativeRow runtime_only = what_percent;
  runtime_only.road = nullptr;
  ArgMap args{{"part", ArgValue::number(1.0)}, {"whole", ArgValue::number(3.0)}};
  EXPECT_NE(answer_text(dispatch_row(wrong, args)), answer_text(dispatch_row(runtime_only, args)));
}

}  // namespace
}  // namespace corvane
