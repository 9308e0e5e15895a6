// Question reading and capability search as the window shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qz/solve/json.hpp"

namespace velqor {

struct SearchHit {
  std::string key;
  std::string label;
  std::string topic;
  std::string model_label;
  std::string_view model_id;  // the constant id of its BuiltinModel
  float score = 0;
};

// One value read from a question, as form texts.
struct ReadInput {
  std::string name;
  std::string value;
  std::string unit;
};

struct AskReading {
  SearchHit hit;
  std::vector<ReadInput> inputs;
  std::vector<SearchHit> alternatives;
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
};

struct AskNotice {
  std::string message;
  std::vector<SearchHit> hits;
};

using QuestionResult = std::variant<AskReading, AskNotice>;

QuestionResult read_question(std::string_view text);
// Best first, at most `limit`; the last query's hits are kept in a one-entry cache.
std::vector<SearchHit> search_hits(std::string_view query, size_t limit);
SearchHit make_search_hit(std::string_view model_id, std::string_view key, std::string_view name,
                          std::string_view topic, float score);

// The steps behind the three, on the engine's JSON answers.
QuestionResult question_result(std::string_view question, const qz::Json& answer);
std::vector<SearchHit> hits_from_results(std::string_view results_json, size_t limit);
// A value of a read request as form texts; a text "5 kg" is the value 5 with the unit kg, and a
// whole number that the reader made a float (5.0) is written as a question writes it (5).
ReadInput read_input_value(std::string name, const qz::Json& value);
// How many searches went to the engine, cache misses only.
uint64_t engine_searches();

}  // namespace velqor
