// Native table, dispatcher and check harness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "corvane/lib.hpp"
#include "corvane/package.hpp"

namespace corvane {
namespace {

using namespace qz;

// Sets or clears the QZ_DEBUG environment variable for the lifetime of one object. A null value
// removes it, and any string sets it, even an empty one. The destructor removes it in every case,
// so the next test starts with the variable absent whatever it held before.
struct DebugEnv {
  explicit DebugEnv(const char* value) {
    // The third argument 1 lets setenv overwrite a value left over from an earlier case.
    if (value) setenv("QZ_DEBUG", value, 1); else unsetenv("QZ_DEBUG");
  }
  ~DebugEnv() { unsetenv("QZ_DEBUG"); }
};

// Hands back the outputs' "residual" item as the check's result, so each case chooses the residual
// by what it puts in the outputs.
PyResult residual_body(const PyValue&, const PyValue& outputs) { return item(outputs, "residual"); }
// A check body that always fails with a Value error, to show how the harness reports a check that
// cannot run.
PyResult failing_body(const PyValue&, const PyValue&) { return PyError::value("bad"); }
// Returns the size of the inputs dict as the residual, which makes the number of inputs the check
// received visible; two given arguments give a residual of 2.0.
PyResult inputs_body(const PyValue& inputs, const PyValue&) { return value_len(inputs); }

// The "x" entry comes first, so the residual is neither the only nor the first entry of the
// outputs.
PyValue outputs_with_residual(PyValue r) { return dict_of({{"x", num(1.5)}, {"residual", std::move(r)}}); }

// One harness run: the outcome together with everything written to stderr while it ran.
struct Harnessed {
  NativeOutcome outcome;
  std::string err;
};

// The environment is set before stderr capture starts. It stays set until the capture is read,
// because env is destroyed only after the return value is built, so run_check sees the requested
// debug setting throughout.
Harnessed run(PyResult result, CheckBody body, const char* debug, const ArgMap& args = {}) {
  DebugEnv env(debug);
  testing::internal::CaptureStderr();
  NativeOutcome o = run_check(std::move(result), args, body);
  return {std::move(o), testing::internal::GetCapturedStderr()};
}

// A Value error from the procedure is a refusal: its message is kept word for word and nothing is
// printed, even with QZ_DEBUG set to the empty string.
TEST(CheckHarness, RefusalsPassTheirTextThroughSilently) {
  Harnessed r = run(PyError::value("x must be positive"), residual_body, "");
  ASSERT_TRUE(std::holds_alternative<NativeOutcome::Refused>(r.outcome.v));
  EXPECT_EQ(std::get<NativeOutcome::Refused>(r.outcome.v).message, "x must be positive");
  EXPECT_EQ(r.err, "");
}

// Errors of any other kind become NoAnswer. The diagnostic "internal error: " followed by the
// error's debug form is printed only when QZ_DEBUG is set, and any set value counts, whether empty
// or "1".
TEST(CheckHarness, OtherErrorsGiveNoAnswerWithADiagnosticWhenAsked) {
  Harnessed quiet = run(PyError::zero_division(), residual_body, nullptr);
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(quiet.outcome.v));
  EXPECT_EQ(quiet.err, "");
  Harnessed loud = run(PyError::zero_division(), residual_body, "");  // set, even empty
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(loud.outcome.v));
  EXPECT_EQ(loud.err, "internal error: ZeroDivision\n");
  Harnessed typed = run(PyError::type("a \"b\""), residual_body, "1");
  // Quotes inside a Type error's message appear backslash-escaped within the quoted debug form.
  EXPECT_EQ(typed.err, "internal error: Type(\"a \\\"b\\\"\")\n");
}

// A result that is not a dict gives NoAnswer with no diagnostic, even in debug mode.
TEST(CheckHarness, NonDictResultsGiveNoAnswerSilently) {
  Harnessed r = run(PyValue::list({num(1.0)}), residual_body, "1");
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(r.outcome.v));
  EXPECT_EQ(r.err, "");
}

// The boundary is inclusive: a residual of exactly 1e-9 passes silently, while the next double
// above it prints "check failed". Integers, booleans and fractions become doubles (2, 0, 0.25).
// Text and complex values print a "check error" line and then fail with a NaN residual.
TEST(CheckHarness, ResidualsAndTheirDiagnostics) {
  struct Case { PyValue residual; double expected; const char* err; } cases[] = {
      {num(1e-9), 1e-9, ""},
      {num(std::nextafter(1e-9, 1.0)), std::nextafter(1e-9, 1.0), "check failed: residual 0.0000000010000000000000003\n"},
      {PyValue::integer(2), 2.0, "check failed: residual 2\n"},
      {PyValue::boolean(false), 0.0, ""},
      {PyValue::fraction(mpq_class(1, 4)), 0.25, "check failed: residual 0.25\n"},
      {text("no"), NAN, "check error: Type(\"a number is required\")\ncheck failed: residual NaN\n"},
      {PyValue::complex(0, 0), NAN, "check error: Type(\"a number is required\")\ncheck failed: residual NaN\n"},
  };
  for (auto& c : cases) {
    Harnessed r = run(outputs_with_residual(c.residual), residual_body, "1");
    // The outcome is Checked whatever the residual; a failing residual is reported inside it and
    // on stderr, not through a different alternative.
    ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(r.outcome.v));
    const auto& checked = std::get<NativeOutcome::Checked>(r.outcome.v);
    // NaN never equals itself, so NaN expectations are tested with isnan.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(checked.residual));
    else EXPECT_EQ(checked.residual, c.expected);
    EXPECT_EQ(r.err, c.err) << value_repr(c.residual);
  }
}

// An error raised by the check itself yields a NaN residual and two stderr lines: first the
// error's debug form, then the failed residual.
TEST(CheckHarness, FailingBodyGivesNaNAndTwoLines) {
  Harnessed r = run(outputs_with_residual(num(0.0)), failing_body, "1");
  const auto& checked = std::get<NativeOutcome::Checked>(r.outcome.v);
  EXPECT_TRUE(std::isnan(checked.residual));
  EXPECT_EQ(r.err, "check error: Value(\"bad\")\ncheck failed: residual NaN\n");
}

// Entries follow the dict's insertion order, not key order. The integer key 7 becomes the symbol
// "7". The float 2.0 dumps as "2.0", text is quoted, and None becomes null.
TEST(CheckHarness, EntriesKeepOrderAndKeysPassThroughStr) {
  PyValue out = PyValue::dict({{text("b"), num(2.0)}, {PyValue::integer(7), text("seven")}, {text("a"), PyValue::none()}});
  Harnessed r = run(out, inputs_body, nullptr);
  const auto& checked = std::get<NativeOutcome::Checked>(r.outcome.v);
  ASSERT_EQ(checked.entries.size(), 3u);
  EXPECT_EQ(checked.entries[0].symbol, "b");
  EXPECT_EQ(checked.entries[0].value.dump(), "2.0");
  EXPECT_EQ(checked.entries[1].symbol, "7");
  EXPECT_EQ(checked.entries[1].value.dump(), "\"seven\"");
  EXPECT_TRUE(checked.entries[2].value.is_null());
}

// The check's inputs dict holds exactly the given arguments, so with a and n given, inputs_body
// returns 2.0.
TEST(CheckHarness, InputsDictHoldsOnlyGivenInputs) {
  ArgMap args{{"a", ArgValue::number(1.0)}, {"n", ArgValue::integer(3)}};
  Harnessed r = run(outputs_with_residual(num(0.0)), inputs_body, nullptr, args);
  EXPECT_EQ(std::get<NativeOutcome::Checked>(r.outcome.v).residual, 2.0);
}

// Residuals print in positional notation with no exponent. For example, 1e-12 has eleven zeros
// after the point, 1e20 prints all 21 digits, and integral values have no decimal point.
// Infinities and NaN print as "inf", "-inf" and "NaN".
TEST(ResidualText, PositionalShortestDigits) {
  struct Case { double x; const char* text; } cases[] = {
      {2.0, "2"}, {0.25, "0.25"}, {1e-12, "0.000000000001"}, {123.5, "123.5"}, {1e20, "100000000000000000000"},
      {-3.0, "-3"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}, {NAN, "NaN"}, {0.0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(residual_text(c.x), c.text);
}

// Two threads make their first calls at about the same time. Both must receive the same table
// object, and it must be the one the main thread then sees too.
TEST(NativeTable, BuiltOnceAndSharedByThreads) {
  const Pack* seen[2] = {nullptr, nullptr};
  std::thread t1([&] { seen[0] = &native_table(); });
  std::thread t2([&] { seen[1] = &native_table(); });
  t1.join();
  t2.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &native_table());
  EXPECT_TRUE(static_cast<bool>(native_table().native));
  EXPECT_EQ(native_table().model, "corvane");
}

// A truncated package document makes build_native_table throw a runtime_error. Its text starts
// with a fixed prefix and ends with the quoted parse reason.
TEST(NativeTable, AnUnreadablePackageFailsWithItsQuotedReason) {
  try {
    (void)build_native_table("{\"model\": ");
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    std::string m = e.what();
    // rfind from position 0 can only match at the start, so a result of 0 means the message begins
    // with the prefix.
    EXPECT_EQ(m.rfind("the bundled model data is valid: \"", 0), 0u) << m;
    EXPECT_EQ(m.back(), '"');
  }
}

// Keys must match exactly: the empty key, an unknown key, a change of case and a trailing space
// all give NoAnswer rather than a refusal.
TEST(Dispatcher, UnknownKeysGiveNoAnswer) {
  for (const char* key : {"", "no_such_capability", "Percent_of_number", "percent_of_number "}) {
    NativeOutcome o = dispatch_native(key, {});
    EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(o.v)) << key;
  }
}

// Throws a C++ exception instead of returning an error result, to test failures outside the
// runtime's error values.
PyResult throwing_proc(std::span<const PyValue>) { throw std::bad_alloc(); }
// Returns its positional arguments as a list under "args", the first entry, so a test can read the
// values in the order the procedure received them.
PyResult echo_proc(std::span<const PyValue> args) {
  ValueVec items(args.begin(), args.end());
  return dict_of({{"args", PyValue::list(std::move(items))}, {"residual", num(0.0)}});
}

// The dispatcher catches the exception and reports NoAnswer instead of letting it propagate.
TEST(Dispatcher, AFailureOutsideTheRuntimeIsNoAnswer) {
  NativeRow row{"throwing_capability", {{"a"}}, throwing_proc, residual_body};
  NativeOutcome o = dispatch_row(row, {{"a", ArgValue::number(1.0)}});
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(o.v));
}

// The procedure receives all three slots in order, with 1 for n and "degrees" for unit when they
// are not given, while the check's inputs dict holds only what was given. A given n replaces its
// default. Leaving out the required a gives NoAnswer, not a refusal.
TEST(Dispatcher, DefaultsReachTheProcedureButNotTheCheck) {
  NativeRow row{"echo_capability", {{"a"}, {"n", default_int_one}, {"unit", default_degrees}}, echo_proc, inputs_body};
  NativeOutcome o = dispatch_row(row, {{"a", ArgValue::number(2.0)}});
  const auto& checked = std::get<NativeOutcome::Checked>(o.v);
  EXPECT_EQ(checked.entries[0].value.dump(), "[2.0,1,\"degrees\"]");
  EXPECT_EQ(checked.residual, 1.0);  // the check's inputs dict holds only a
  NativeOutcome given = dispatch_row(row, {{"a", ArgValue::number(2.0)}, {"n", ArgValue::integer(3)}});
  EXPECT_EQ(std::get<NativeOutcome::Checked>(given.v).entries[0].value.dump(), "[2.0,3,\"degrees\"]");
  NativeOutcome missing = dispatch_row(row, {{"n", ArgValue::integer(3)}});
  EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(missing.v));
}

// Every built procedure agrees with the package: its key is a native record and
// its inputs are the record's, in order, with defaults exactly for the optional ones.
TEST(Dispatcher, RowsAgreeWithThePackage) {
  const Pack& pack = native_table();
  size_t native_records = 0;
  // Adding each record's bool native counts the records marked native; 68 are expected.
  for (const auto& p : pack.procedures) native_records += p.native;
  EXPECT_EQ(native_records, 68u);
  for (const NativeRow& row : native_rows()) {
    const auto* rec = find_capability(pack.procedures, row.key);
    ASSERT_NE(rec, nullptr) << row.key;
    EXPECT_TRUE(rec->native) << row.key;
    ASSERT_EQ(rec->inputs.size(), row.inputs.size()) << row.key;
    for (size_t i = 0; i < row.inputs.size(); ++i) {
      EXPECT_EQ(rec->inputs[i].symbol, row.inputs[i].symbol) << row.key;
      // A slot has a default exactly when the record marks its input as not required.
      EXPECT_EQ(!rec->inputs[i].required, row.inputs[i].make_default != nullptr) << row.key << " " << row.inputs[i].symbol;
    }
  }
}

}  // namespace
}  // namespace corvane
