// The native table of the built-in model and the dispatcher behind its hook.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/native.hpp"
#include "qz/solve/package.hpp"

namespace corvane {

// The process-wide package of the built-in model with its native hook set.
// Built once; a failed build is tried again by the next caller.
const qz::Pack& native_table();

// Builds a table from a package text (the process-wide one uses the embedded text).
// Throws std::runtime_error with "the bundled model data is valid: \"...\"" when it does not load.
qz::Pack build_native_table(std::string_view package);

// The closed forms the model also judges by its own mathematics (qz::ClosedFormJudge), and
// the judge: the relative miss of the outputs, NaN when it cannot judge them.
bool judges_closed_form(std::string_view key);
double judge_closed_form(const qz::Procedure& proc, const qz::SymbolValues& values);

// The hook: selects the capability, runs its procedure and its check.
qz::NativeOutcome dispatch_native(const std::string& key, const qz::ArgMap& args);

// One row: its inputs from the map (defaults for absent optional ones), its procedure, its check.
qz::NativeOutcome dispatch_row(const NativeRow& row, const qz::ArgMap& args);

// The row's float road, when every input is given as a number, an int or a text and the
// road accepts; nothing when it declines.
std::optional<qz::NativeOutcome> take_float_road(const NativeRow& row, const qz::ArgMap& args);

// The hook's plain road (qz::NativePlainHook): the float road of the procedure's row for
// inputs that are all numbers or choices; false leaves the request to dispatch_native.
bool take_plain_road(const qz::Procedure& proc, const qz::PlainInputs& inputs, qz::ValueList& values,
                     double& residual);

// The check harness shared by every capability.
qz::NativeOutcome run_check(PyResult result, const qz::ArgMap& args, CheckBody body);

// The rows of every capability family, built once.
const std::vector<NativeRow>& native_rows();

// Residual text of the diagnostics: shortest digits, positional ("2", "0.0000000012").
std::string residual_text(double x);

}  // namespace corvane
