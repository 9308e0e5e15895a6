// Figures of an answer: the figures entry, the request key and the per-thread last-answer
// cache through which a computed answer reaches the figures of the same job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qz/solve/entry.hpp"
#include "qz/figures/core.hpp"
#include "qz/solve/json.hpp"

namespace qz {

struct CachedAnswer {
  Outcome outcome;  // always "SOLVED"
  std::string key;  // request_cache_key of the request that produced it
  uint64_t steps = 0;
};

// Compact JSON text of [key, inputs, target] of a request; null for each absent member.
std::string request_cache_key(const Json& request);

// The calling thread's cache cell; nullptr once the thread's storage is being destroyed.
std::optional<CachedAnswer>* answer_cache_slot();

// The figures of a request JSON ({"key", "inputs", "target", "budget", "ms"}) as a JSON array
// of {"slug", "title", "svg", "caption"}; "[]" when there is none. The calling thread's cached
// answer is reused when it was computed for exactly this request.
std::string render_figures(const Pack& pack, std::string_view request_json);
std::string figures_to_json(const std::vector<Figure>& figures);

}  // namespace qz
