// The desktop back end: computing each capability from its worked-example form, and the wall time
// of the built program's self-test. Read the medians of the repetitions.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compute.hpp"
#include "qz/solve/entry.hpp"
#include "qz/solve/package.hpp"

extern char** environ;

namespace {

// One capability from its form: the request, the solve, the rows and the explanation. The form
// is built once; the answer is the same on every iteration.
void BM_ComputeCapability(benchmark::State& state, const std::string& key) {
  std::optional<velqor::CapabilityForm> form = velqor::capability_form(key);
  if (!form) {
    state.SkipWithError("no form");
    return;
  }
  const velqor::ComputedAnswer first = velqor::compute_capability(velqor::BUILTIN_MODELS[0], *form);
  if (!first.solved) {
    state.SkipWithError((first.outcome + " " + first.message).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(velqor::compute_capability(velqor::BUILTIN_MODELS[0], *form));
  const qz::Procedure* proc = qz::find_capability(corvane::native_table().procedures, key);
  state.SetLabel(proc && proc->native ? "native" : "formula");
}

// The engine's solve alone on the same texts: what computing from a form adds is the difference.
void BM_SolveOnly(benchmark::State& state, const std::string& key) {
  std::optional<velqor::CapabilityForm> form = velqor::capability_form(key);
  if (!form) {
    state.SkipWithError("no form");
    return;
  }
  qz::InputPairs inputs;
  for (const velqor::FormField& f : form->fields)
    if (!f.value.empty()) inputs.emplace_back(f.symbol, qz::InputValue::text(f.value));
  const qz::Pack& pack = corvane::native_table();
  for (auto _ : state) {
    qz::Outcome out;
    qz::solve(out, pack, key, inputs, std::nullopt);
    benchmark::DoNotOptimize(out);
  }
}

// The whole program as a user runs it: a new process, no display, the report thrown away.
void BM_SelftestProgram(benchmark::State& state) {
  std::vector<std::string> env_texts;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) env_texts.push_back(entry);
  }
  std::vector<char*> env;
  for (std::string& e : env_texts) env.push_back(e.data());
  env.push_back(nullptr);
  char program[] = VELQOR_PROGRAM;
  char flag[] = "--selftest";
  char* argv[] = {program, flag, nullptr};

  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("velqor --selftest did not pass");
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, void (*)(benchmark::State&, const std::string&)> kinds[] = {
      {"compute/", BM_ComputeCapability}, {"solve/", BM_SolveOnly}};
  for (const auto& [prefix, body] : kinds)
    for (const qz::Procedure& proc : corvane::native_table().procedures)
      benchmark::RegisterBenchmark((prefix + proc.key).c_str(), body, proc.key)
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.05)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("selftest_program", BM_SelftestProgram)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
