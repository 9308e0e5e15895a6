// A small package for the figure tests: native capabilities answered by a hook written in
// C++, whose cost in counted runtime steps the tests choose.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <variant>

#include "qz/figures/core.hpp"
#include "qz/runtime/value.hpp"

namespace qz::figtest {

// Parses JSON text for a test; a parse error records a non-fatal gtest failure naming the text and
// the parser's message, then a default-constructed Json is returned so the calling test keeps
// running.
inline Json parse(const std::string& text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) ADD_FAILURE() << text << ": " << e->message;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Turns the text of a JSON object into solver inputs: one pair per member, in the order members()
// yields them, each value converted by json_to_input.
inline InputPairs inputs_of(const std::string& json_object) {
  InputPairs out;
  Json obj = parse(json_object);
  for (const auto& [k, v] : obj.members()) out.emplace_back(k, json_to_input(v));
  return out;
}

// Eight procedures, every one marked native, so each answer comes from the hook that figure_pack
// installs. "lin" mixes all four scalar input types with ranges, "window" refuses outside a narrow
// band, and "logic2" reuses symbols of "logic" but requires its formula.
inline const char* const kFigurePackage = R"PKG({
 "kinds": {"number": {"unit": "1"}, "length": {"unit": "m", "dim": ["0", "1"]}},
 "relations": [],
 "procedures": [
  {"key": "lin", "name": "Linear", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "length", "meaning": "the length", "type": "number", "min": -100, "max": 100},
              {"symbol": "k", "kind": "number", "meaning": "the count", "type": "integer", "min": 0, "max": 60},
              {"symbol": "mode", "kind": "number", "meaning": "Speed mode", "type": "choice",
               "choices": ["Fast", "slow", "same"], "required": false},
              {"symbol": "flag", "kind": "number", "meaning": "", "type": "boolean", "required": false}],
   "outputs": [{"symbol": "y", "kind": "length", "meaning": "the scaled length"},
               {"symbol": "y2", "kind": "length", "meaning": "twice the scaled length"},
               {"symbol": "size", "kind": "number", "meaning": "how big it is"}]},
  {"key": "flat", "name": "Flat", "primary": "c", "native": true,
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "ignored", "type": "number"}],
   "outputs": [{"symbol": "c", "kind": "number", "meaning": "a constant"}]},
  {"key": "words", "name": "Words", "primary": "n", "native": true,
   "inputs": [{"symbol": "t", "kind": "number", "meaning": "the text", "type": "text"},
              {"symbol": "u", "kind": "number", "meaning": "second text", "type": "text", "required": false}],
   "outputs": [{"symbol": "n", "kind": "number", "meaning": "letters counted"},
               {"symbol": "rot", "kind": "number", "meaning": "the text shifted"}]},
  {"key": "vec", "name": "Vector", "primary": "s", "native": true,
   "inputs": [{"symbol": "v", "kind": "number", "meaning": "the values", "type": "vector"},
              {"symbol": "m", "kind": "number", "meaning": "the matrix", "type": "matrix", "required": false},
              {"symbol": "g", "kind": "number", "meaning": "the graph", "type": "edges", "required": false},
              {"symbol": "node", "kind": "number", "meaning": "a node", "type": "number", "required": false}],
   "outputs": [{"symbol": "s", "kind": "number", "meaning": "the sum"},
               {"symbol": "mat", "kind": "number", "meaning": "the doubled matrix"}]},
  {"key": "logic", "name": "Logic", "primary": "count", "native": true,
   "inputs": [{"symbol": "a", "kind": "number", "meaning": "the assignment", "type": "text", "required": false},
              {"symbol": "f", "kind": "number", "meaning": "the formula", "type": "text", "required": false},
              {"symbol": "g", "kind": "number", "meaning": "an ignored formula", "type": "text", "required": false}],
   "outputs": [{"symbol": "count", "kind": "number", "meaning": "Number of true values"},
               {"symbol": "val", "kind": "number", "meaning": "Value of the formula"},
               {"symbol": "at", "kind": "number", "meaning": "a satisfying assignment"}]},
  {"key": "logic2", "name": "Logic refusing constants", "primary": "val", "native": true,
   "inputs": [{"symbol": "f", "kind": "number", "meaning": "the formula", "type": "text"}],
   "outputs": [{"symbol": "val", "kind": "number", "meaning": "Value of the formula"}]},
  {"key": "geno", "name": "Genotypes", "primary": "dominant", "native": true,
   "inputs": [{"symbol": "p1", "kind": "number", "meaning": "first parent", "type": "text"},
              {"symbol": "p2", "kind": "number", "meaning": "second parent", "type": "text"}],
   "outputs": [{"symbol": "dominant", "kind": "number", "meaning": "upper-case letters (count)"}]},
  {"key": "window", "name": "Window", "primary": "y", "native": true,
   "inputs": [{"symbol": "x", "kind": "number", "meaning": "the position", "type": "number"}],
   "outputs": [{"symbol": "y", "kind": "number", "meaning": "the square"}]}
 ]})PKG";

// Steps each answer of the hook costs; the tests move it.
inline uint64_t& hook_cost() {
  // Thread-local and changed through the returned reference. A test that moves it changes the cost
  // of every later hook answer on that thread until it is set back; each thread starts at 100.
  static thread_local uint64_t cost = 100;
  return cost;
}

// Calls work_step once per step and stops at the first false. A cost of 0 therefore always
// succeeds without a call, and a cost of 100 fails as soon as any one of the hundred calls returns
// false.
inline bool spend(uint64_t steps) {
  for (uint64_t i = 0; i < steps; ++i)
    if (!work_step()) return false;
  return true;
}

// Integer and Number arguments both come back as double. An absent argument, or one of any other
// type (a Text "3", say), gives dflt.
inline double number_arg(const ArgMap& args, const char* name, double dflt) {
  auto it = args.find(name);
  if (it == args.end()) return dflt;
  if (it->second.type() == ArgValue::Type::Integer) return static_cast<double>(it->second.as_integer());
  if (it->second.type() == ArgValue::Type::Number) return it->second.as_number();
  return dflt;
}

// An absent argument and one of another type both give the empty string, so a caller cannot tell
// either from an empty text.
inline std::string text_arg(const ArgMap& args, const char* name) {
  auto it = args.find(name);
  return it != args.end() && it->second.type() == ArgValue::Type::Text ? it->second.as_text() : std::string();
}

// With NaN as the default, a recorder shows an absent or non-numeric input distinctly from a real
// 0.
inline double number_or_nan(const ArgMap& args, const char* name) { return number_arg(args, name, NAN); }

// Wraps the pairs as a checked outcome in the given order; the third member of each entry is left
// value-initialised.
inline NativeOutcome answer(std::vector<std::pair<std::string, Json>> entries) {
  NativeOutcome::Checked c;
  for (auto& [symbol, value] : entries) c.entries.push_back({std::move(symbol), std::move(value), {}});
  return NativeOutcome{c};
}

// A refusal carries only the reason text, which the tests can match.
inline NativeOutcome refuse(std::string why) { return NativeOutcome{NativeOutcome::Refused{std::move(why)}}; }

// Truth value of a formula written with 0, 1, true, false, not/!, and/&, or/|, -> and
// parentheses; a word that is none of these (a variable left in) reads as false.
class TinyLogic {
 public:
  // Keeps a view, not a copy, so the text must outlive the parser. It does for the temporary built
  // in figure_hook, which lives to the end of that expression.
  explicit TinyLogic(std::string_view t) : t_(t) {}
  // The whole text must parse. "1 2" reads "1", then the stray "2" leaves the position short of
  // the end, so the result is nullopt rather than true.
  std::optional<bool> value() {
    auto v = implication();
    skip();
    if (!v || i_ != t_.size()) return std::nullopt;
    return v;
  }

 private:
  // Only the space character is skipped; a tab or newline reaches the word scan and makes it fail.
  void skip() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  // Skips spaces, then matches w as a plain prefix and advances past it; nothing checks the
  // character that follows w.
  bool take(std::string_view w) {
    skip();
    if (t_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // Lowest precedence and right-associative. "0 -> 0 -> 0" is 0 -> (0 -> 0), which is true, where
  // a left grouping would give false. A failed left side returns before any "->" is consumed.
  std::optional<bool> implication() {
    auto a = disjunction();
    if (a && take("->")) {
      auto b = implication();
      if (!b) return std::nullopt;
      return !*a || *b;
    }
    return a;
  }
  // A left-to-right loop that tries the word form before the symbol. A failed right operand makes
  // the whole disjunction fail instead of keeping the left value.
  std::optional<bool> disjunction() {
    auto a = conjunction();
    while (a && (take("or") || take("|"))) {
      auto b = conjunction();
      if (!b) return std::nullopt;
      a = *a || *b;
    }
    return a;
  }
  // Called from disjunction, so "and" binds tighter than "or": "1 | 0 & 0" is 1 | (0 & 0), which
  // is true.
  std::optional<bool> conjunction() {
    auto a = negation();
    while (a && (take("and") || take("&"))) {
      auto b = negation();
      if (!b) return std::nullopt;
      a = *a && *b;
    }
    return a;
  }
  // The tightest level. Prefix negations nest ("not not 1" is true), and a parenthesised formula
  // restarts at implication. Otherwise one word of letters, digits and underscores is read. Only
  // "1" and "true" count as true, so "True", "0" and any variable name are false.
  std::optional<bool> negation() {
    if (take("not") || take("!")) {
      auto a = negation();
      if (!a) return std::nullopt;
      return !*a;
    }
    if (take("(")) {
      auto a = implication();
      // An unclosed parenthesis fails even when the inner formula was fine; an inner failure is
      // passed up as nullopt either way.
      if (!take(")")) return std::nullopt;
      return a;
    }
    skip();
    size_t start = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '_')) ++i_;
    std::string_view w = t_.substr(start, i_ - start);
    // An operand position with no word in it is a parse failure, as at the end of "1 &" or just
    // before ")".
    if (w.empty()) return std::nullopt;
    return w == "1" || w == "true";
  }
  std::string_view t_;
  // Only ever moves forward; a failed take leaves it just past any spaces it skipped.
  size_t i_ = 0;
};

// Every call first spends hook_cost() steps. When they run out, the hook gives no answer before it
// looks at the key, so a test can make any procedure fail this way.
inline NativeOutcome figure_hook(const std::string& key, const ArgMap& args) {
  if (!spend(hook_cost())) return NativeOutcome{NativeOutcome::NoAnswer{}};
  if (key == "lin") {
    double x = number_arg(args, "x", 0);
    // Absent inputs default to x = 0 and k = 1.
    double k = number_arg(args, "k", 1);
    std::string mode = text_arg(args, "mode");
    auto flag = args.find("flag");
    // Only a Boolean argument that is true counts; a missing flag or a value of another type is
    // off.
    bool on = flag != args.end() && flag->second.type() == ArgValue::Type::Boolean && flag->second.as_boolean();
    // Negative x is refused although the package allows x down to -100, so a test can reach a
    // refusal from an input the package accepts.
    if (x < 0) return refuse("x must not be negative");
    // "slow" doubles the product and the flag adds 1. With x = 3, k = 2, slow and flag on, y = 13,
    // y2 = 26 and size is "big". "Fast" and "same" leave the factor at 1.
    double y = x * k * (mode == "slow" ? 2 : 1) + (on ? 1 : 0);
    return answer({{"y", Json::number(y)}, {"y2", Json::number(2 * y)},
                   {"size", Json::string(y > 10 ? "big" : "small")}});
  }
  // Ignores x and answers the integer 7.
  if (key == "flat") return answer({{"c", Json::number(int64_t{7})}});
  // Joins t and u, counts the letters, and shifts each letter three places within its own case,
  // wrapping at the end. "Xy z!" gives n = 3 and rot "Ab c!".
  if (key == "words") {
    std::string t = text_arg(args, "t") + text_arg(args, "u");
    int64_t n = 0;
    std::string rot;
    for (char c : t) {
      if (std::isalpha(static_cast<unsigned char>(c))) {
        ++n;
        char base = std::isupper(static_cast<unsigned char>(c)) ? 'A' : 'a';
        rot += static_cast<char>(base + (c - base + 3) % 26);
      } else {
        rot += c;
      }
    }
    return answer({{"n", Json::number(n)}, {"rot", Json::string(rot)}});
  }
  if (key == "vec") {
    double s = 0;
    auto v = args.find("v");
    // A missing or non-vector v leaves the sum at 0; g and node are never read.
    if (v != args.end() && v->second.type() == ArgValue::Type::Vector)
      for (double x : v->second.as_vector()) s += x;
    Json mat = Json::array();
    auto m = args.find("m");
    // Each matrix entry is doubled row by row, keeping the shape; without a matrix, mat stays an
    // empty array.
    if (m != args.end() && m->second.type() == ArgValue::Type::Matrix)
      for (const auto& row : m->second.as_matrix()) {
        Json r = Json::array();
        for (double x : row) r.push(Json::number(2 * x));
        mat.push(std::move(r));
      }
    return answer({{"s", Json::number(s)}, {"mat", std::move(mat)}});
  }
  if (key == "logic" || key == "logic2") {
    std::string f = text_arg(args, "f");
    // logic2 refuses only the exact texts "1" and "true"; "1 | 0" or " 1" still passes this check.
    if (key == "logic2" && (f == "1" || f == "true")) return refuse("a formula needs a variable");
    std::vector<std::pair<std::string, Json>> out;
    int64_t count = 0;
    // When read_truth_assignment does not accept the text, count stays 0.
    if (auto bindings = read_truth_assignment(text_arg(args, "a"))) {
      // The bindings hold start and end offsets into the assignment text, so the same text is read
      // again to cut each value out of it.
      std::string a = text_arg(args, "a");
      for (const TruthBinding& b : *bindings) {
        std::string w = a.substr(b.value_start, b.value_end - b.value_start);
        // Six spellings count as true, and each binding adds its bool as 0 or 1; any other value,
        // such as "yes", adds nothing.
        count += w == "1" || w == "t" || w == "T" || w == "true" || w == "True" || w == "TRUE";
      }
    }
    if (key == "logic") out.push_back({"count", Json::number(count)});
    // val is added only for a non-empty formula, so logic2 with an empty f answers with no entries
    // at all. A formula that fails to parse is refused under both keys.
    if (!f.empty()) {
      auto v = TinyLogic(f).value();
      if (!v) return refuse("not a formula");
      out.push_back({"val", Json::boolean(*v)});
    }
    // A fixed assignment that does not depend on the inputs; it holds a boolean for p and a number
    // for q.
    if (key == "logic") out.push_back({"at", parse(R"({"p": true, "q": 0})")});
    return answer(std::move(out));
  }
  if (key == "geno") {
    int64_t upper = 0;
    // Counts upper-case characters across both parents: "Aa" and "AA" give 3.
    for (char c : text_arg(args, "p1") + text_arg(args, "p2")) upper += std::isupper(static_cast<unsigned char>(c)) != 0;
    return answer({{"dominant", Json::number(upper)}});
  }
  if (key == "window") {
    double x = number_arg(args, "x", 0);
    // Both bounds are inclusive, so 4 and 5.5 answer 16 and 30.25. An absent x reads as 0 and is
    // refused.
    if (x < 4 || x > 5.5) return refuse("x must lie between 4 and 5.5");
    return answer({{"y", Json::number(x * x)}});
  }
  // An unknown key also gives no answer, after the cost has already been spent.
  return NativeOutcome{NativeOutcome::NoAnswer{}};
}

// Loads the package text; a load error is recorded as a non-fatal failure and an empty Pack is
// used instead. Either way, the given hook replaces the pack's native hook.
inline Pack figure_pack(NativeHook hook = figure_hook) {
  auto r = load_pack(kFigurePackage);
  if (!r) ADD_FAILURE() << r.error().message;
  Pack p = r ? std::move(*r) : Pack();
  p.native = std::move(hook);
  return p;
}

// A pack whose hook records, on every call, what `Read` finds of one input.
template <class T, T (*Read)(const ArgMap&, const char*)>
struct Recorder {
  // One entry per hook call, in call order.
  std::vector<T> seen;
  Pack pack;
  explicit Recorder(const char* input) {
    // The hook captures this and records before it delegates. A call is therefore recorded even
    // when the delegated answer is a refusal, or no answer for lack of steps.
    pack = figure_pack([this, input](const std::string& key, const ArgMap& args) {
      seen.push_back(Read(args, input));
      return figure_hook(key, args);
    });
  }
  // The lambda holds this, so a copy would record into the original. Deleting copying also leaves
  // the type without a move constructor.
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
};
using NumberRecorder = Recorder<double, number_or_nan>;
using TextRecorder = Recorder<std::string, text_arg>;

inline const Pack& shared_pack() {
  // Built once, on first use, with the default hook, and shared by every test that does not need a
  // hook of its own.
  static const Pack p = figure_pack();
  return p;
}

// A clock the test moves by hand.
inline FigureBudget::Clock::time_point& fake_now() {
  // Starts at the clock's epoch and is thread-local. Each thread moves its own time, and the value
  // carries over between tests on the same thread.
  static thread_local FigureBudget::Clock::time_point t{};
  return t;
}
// A plain function rather than the reference-returning one, so that its address can be stored in
// the budget's now member.
inline FigureBudget::Clock::time_point read_fake_now() { return fake_now(); }

// A negative amount moves the clock back.
inline void advance_micros(int64_t us) { fake_now() += std::chrono::microseconds(us); }

// A budget on the fake clock, started now.
inline FigureBudget fake_clock_budget(const Pack& pack, std::string key, std::optional<uint64_t> budget = std::nullopt,
                                      std::optional<double> ms = std::nullopt) {
  // Built by make_figure_budget; its clock is then swapped for the fake one and its start reset to
  // the fake time. Elapsed time is therefore exactly what advance_micros adds afterwards.
  FigureBudget b = make_figure_budget(pack, std::move(key), std::nullopt, budget, ms);
  b.now = &read_fake_now;
  b.start = fake_now();
  return b;
}

inline Outcome solved(const Pack& pack, const std::string& key, const std::string& inputs) {
  Outcome o;
  // The last argument is left empty. A non-SOLVED outcome fails the test non-fatally with the
  // solver's message, and the outcome is returned regardless.
  solve(o, pack, key, inputs_of(inputs), std::nullopt);
  EXPECT_EQ(o.outcome, "SOLVED") << o.message;
  return o;
}

// The answer of a request with its context, and a budget as if the answer had been cached.
struct Answered {
  // The pack is held by reference, so a pack passed in must outlive this object; the default
  // shared pack lives for the whole run.
  Answered(const std::string& key, const std::string& inputs, std::optional<uint64_t> budget_field = {},
        const Pack& p = shared_pack())
      : pack(p) {
    // Solves first, because the figure context is built from that answer together with the same
    // inputs.
    Outcome answer = solved(pack, key, inputs);
    ctx = *build_figure_context(pack, key, answer, inputs_of(inputs));
    budget = fake_clock_budget(pack, key, budget_field);
    // Set after the budget is built, so it overrides whatever answer work make_figure_budget
    // chose.
    budget.answer_work = kMinAnswerWork;
  }
  const Pack& pack;
  FigureContext ctx;
  FigureBudget budget;
};

}  // namespace qz::figtest
