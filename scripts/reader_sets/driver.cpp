// Reads questions, one per line, from standard input and prints for each the question reader's
// result as one JSON line: the question, the outcome, the capability read, the inputs placed in
// the form, the inputs it says it needs, the alternatives offered and the answer's values.
// Uses only the engine's public ask entry with the built-in model.
#include <iostream>
#include <string>

#include "corvane/lib.hpp"
#include "qz/question/ask.hpp"

namespace {

void copy_member(qz::Json& out, const qz::Json& from, const char* name, const char* as = nullptr) {
  if (const qz::Json* m = from.find(name)) out.set(as ? as : name, *m);
}

}  // namespace

int main() {
  const qz::Pack& pack = corvane::native_table();
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const qz::Json got = qz::ask_question(pack, line);
    qz::Json out = qz::Json::object();
    out.set("q", qz::Json::string(line));
    for (const char* name : {"outcome", "capability", "reading", "inputs", "needs", "unsure", "target", "message"})
      copy_member(out, got, name);
    if (const qz::Json* alts = got.find("alternatives")) {
      qz::Json keys = qz::Json::array();
      for (const qz::Json& a : alts->items())
        if (const qz::Json* k = a.find("key")) keys.push(*k);
      out.set("alternatives", keys);
    }
    if (const qz::Json* answer = got.find("answer")) {
      copy_member(out, *answer, "outcome", "answer_outcome");
      copy_member(out, *answer, "value");
      copy_member(out, *answer, "unit");
      copy_member(out, *answer, "target", "answer_target");
      copy_member(out, *answer, "values");
    }
    std::cout << out.dump() << '\n';
  }
  return 0;
}
