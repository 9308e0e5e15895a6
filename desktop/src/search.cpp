/*
 * Turns the engine's JSON answers into the search hits and question readings the window shows.
 * search_hits trims the query and returns a copy of the last result when the same query and limit
 * come again; otherwise it asks the engine, counts the call and builds the hits through
 * hits_from_results, which makes each one with make_search_hit, sorts them and cuts them to the
 * limit. read_question hands a trimmed question to the engine, and question_result turns its
 * answer into either an AskReading (capability, inputs as form texts, alternatives, outcome) or an
 * AskNotice with a message and at most six hits. make_search_hit takes a capability's label and
 * topic from the model index when the key is listed there, and the engine's name and topic only
 * when it is not.
 */
#include "search.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "data.hpp"
#include "qz/question/ask.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/utf8.hpp"

namespace velqor {

namespace {

// Every search and question in this file goes to the first built-in model, and every hit made from
// its answers carries that model's id.
const BuiltinModel& builtin() { return BUILTIN_MODELS[0]; }

// Null both for a missing key and for a value that is not an object, so callers can chain lookups
// on any JSON without checking its type first.
const qz::Json* member(const qz::Json& object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

std::string text_member(const qz::Json& object, std::string_view key) {
  const qz::Json* j = member(object, key);
  return j && j->is_string() ? j->text() : std::string();
}

// A text that does not parse gives a default Json; callers then decide by their own is_array or
// is_object checks.
qz::Json parse_or_null(std::string_view text) {
  auto r = qz::json_parse(text);
  return std::holds_alternative<qz::Json>(r) ? std::move(std::get<qz::Json>(r)) : qz::Json();
}

// A JSON number as a 32-bit score; anything else, and a score that is not finite, is 0.
float score_of(const qz::Json* j) {
  if (!j || !j->is_number()) return 0.0f;
  double x = j->as_double();
  return std::isfinite(x) ? static_cast<float>(x) : 0.0f;
}

// Decodes the whole UTF-8 character at `at` (utf8_next advances a copy of the index), so a
// multi-byte white space counts too; past the end it is false.
bool is_space_at(std::string_view s, size_t at) {
  size_t next = at;
  return at < s.size() && qz::is_white_space(qz::utf8_next(s, next));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// "5 kg" is a number and a unit; "5kg", "x + 1" and "12" stay whole.
ReadInput split_number_unit(std::string name, std::string_view text) {
  std::string_view s = qz::trim_white_space(text);
  // A leading sign is skipped for the digit scan but stays in the value, which is taken from the
  // start of s: "-5 kg" gives "-5" and "kg".
  size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
  size_t j = i;
  while (j < s.size() && (is_ascii_digit(s[j]) || s[j] == '.')) ++j;
  // An exponent is taken only after a scanned mantissa and only with at least one digit: "2e5 kg"
  // gives "2e5", while in "5e kg" the scan stops at the 'e', so no space follows the number and
  // the text stays whole.
  if (j > i && j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && is_ascii_digit(s[k])) {
      while (k < s.size() && is_ascii_digit(s[k])) ++k;
      j = k;
    }
  }
  std::string_view number = s.substr(i, j - i);
  std::string_view rest = s.substr(j);
  // A lone "." or sign has no digit, so texts such as ". m" or "- x" are not split.
  bool has_digit = std::any_of(number.begin(), number.end(), is_ascii_digit);
  // Traced: for "5 kg" the scan ends at 1, s[1] is a space and the rest trims to "kg", giving "5"
  // and "kg"; "5kg" has no space at 1, "x + 1" scans no digits and "12" has nothing after it, so
  // all three stay whole.
  if (has_digit && is_space_at(s, j) && !qz::trim_white_space(rest).empty())
    return {std::move(name), std::string(s.substr(0, j)), std::string(qz::trim_white_space(rest))};
  return {std::move(name), std::string(s), std::string()};
}

bool is_scalar(const qz::Json& j) { return j.is_null() || j.is_bool() || j.is_number() || j.is_string(); }

// The reader hands over the numbers of a question as floats, and a float's text writes a whole
// number with ".0" ("5.0"): the form shows it as the question wrote it ("5"). Other number texts
// are already the shortest that read back as the same number.
void shorten_whole_numbers(qz::Json& v) {
  if (v.is_number()) {
    const std::string& t = v.text();
    // The index of the first digit: 1 past a minus sign, else 0.
    const size_t digits = !t.empty() && t[0] == '-' ? 1 : 0;
    // At least one digit must come before ".0" and all of them must be digits, so "-5.0" becomes
    // "-5" while ".0", "2.50" and "1e5.0" are kept as they are.
    if (t.size() > digits + 2 && t.ends_with(".0") &&
        std::all_of(t.begin() + static_cast<std::ptrdiff_t>(digits), t.end() - 2, is_ascii_digit))
      v = qz::Json::number_text(t.substr(0, t.size() - 2));
  } else if (v.is_array()) {
    for (qz::Json& e : v.items()) shorten_whole_numbers(e);
  } else if (v.is_object()) {
    for (auto& member : v.members()) shorten_whole_numbers(member.second);
  }
}

}  // namespace

ReadInput read_input_value(std::string name, const qz::Json& read) {
  // Works on a copy, so the caller's value keeps its ".0" forms.
  qz::Json v = read;
  shorten_whole_numbers(v);
  switch (v.type()) {
    case qz::Json::Type::Null: return {std::move(name), "", ""};
    case qz::Json::Type::Bool: return {std::move(name), v.as_bool() ? "true" : "false", ""};
    case qz::Json::Type::Number: return {std::move(name), v.text(), ""};
    // Only a string can carry a unit; a number always comes back with an empty unit.
    case qz::Json::Type::String: return split_number_unit(std::move(name), v.text());
    case qz::Json::Type::Array:
      // An array of scalars becomes one text joined by ", ", with strings unquoted and other
      // scalars in JSON form: ["a", 2, null] gives "a, 2, null". Any nested array or object falls
      // through to the whole array's JSON text.
      if (std::all_of(v.items().begin(), v.items().end(), is_scalar)) {
        std::string joined;
        for (size_t k = 0; k < v.items().size(); ++k) {
          const qz::Json& e = v.items()[k];
          if (k > 0) joined += ", ";
          joined += e.is_string() ? e.text() : e.dump();
        }
        return {std::move(name), joined, ""};
      }
      break;
    case qz::Json::Type::Object: break;
  }
  return {std::move(name), v.dump(), ""};
}

namespace {

// The score of `key` among the search's best 20 for the question; 0 when it is not there.
float capability_score(const qz::Pack& pack, std::string_view question, std::string_view key) {
  // A fresh search on each call, past the cache and the engine-search count, taking 20 results
  // whatever the caller's own limit.
  qz::Json results = parse_or_null(qz::search_capabilities(pack, question, 20));
  if (!results.is_array()) return 0.0f;
  for (const qz::Json& e : results.items()) {
    const qz::Json* k = member(e, "key");
    if (k && k->is_string() && k->text() == key) {
      const qz::Json* s = member(e, "score");
      return s && s->is_number() ? static_cast<float>(s->as_double()) : 0.0f;
    }
  }
  return 0.0f;
}

// Counts only the engine searches made by search_hits on a cache miss.
std::atomic<uint64_t> searches{0};

// One entry, filled is false until the first search stores one. Empty queries never reach the
// cache.
struct SearchCache {
  std::mutex lock;
  bool filled = false;
  std::string query;
  size_t limit = 0;
  std::vector<SearchHit> hits;
};

SearchCache& search_cache() {
  static SearchCache* cache = new SearchCache;  // never destroyed: detached threads may search at exit
  return *cache;
}

}  // namespace

SearchHit make_search_hit(std::string_view model_id, std::string_view key, std::string_view name,
                          std::string_view topic, float score) {
  SearchHit hit;
  hit.key = std::string(key);
  hit.model_id = model_id;
  // Refer to the constant id of the model, never to the caller's text.
  for (const BuiltinModel& m : BUILTIN_MODELS)
    if (m.id == model_id) hit.model_id = m.id;
  // The raw model id stands as the label until the model index gives the model a display name.
  hit.score = score;
  hit.model_label = std::string(model_id);
  bool listed = false;
  // Only the first index entry with this model id is looked at, and the first capability with the
  // key gives the label and topic; if the key is not listed, the engine's name (or, when empty,
  // the key) and topic are used.
  for (const IndexModel& entry : MODEL_INDEX()) {
    if (entry.id != model_id) continue;
    hit.model_label = entry.display;
    for (const IndexTopic& t : entry.topics) {
      for (const IndexCap& c : t.caps)
        if (c.key == key) {
          hit.label = c.label;
          hit.topic = t.name;
          listed = true;
          break;
        }
      if (listed) break;
    }
    break;
  }
  if (!listed) {
    hit.label = std::string(name.empty() ? key : name);
    hit.topic = std::string(topic);
  }
  return hit;
}

std::vector<SearchHit> search_hits(std::string_view query, size_t limit) {
  // Trimmed before the cache lookup, so " force " and "force" share one entry.
  std::string q(qz::trim_white_space(query));
  if (q.empty()) return {};
  SearchCache& cache = search_cache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    // The lock is released before searching, so two threads missing on the same query both search;
    // whichever stores second leaves its hits in the cache.
    if (cache.filled && cache.query == q && cache.limit == limit) return cache.hits;
  }

  ++searches;
  const qz::Pack& pack = builtin().table();
  std::vector<SearchHit> hits = hits_from_results(qz::search_capabilities(pack, q, limit), limit);

  // Overwrites whatever another thread stored in the meantime; the caller gets its own copy of the
  // hits.
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.filled = true;
  cache.query = std::move(q);
  cache.limit = limit;
  cache.hits = hits;
  return hits;
}

uint64_t engine_searches() { return searches.load(); }

std::vector<SearchHit> hits_from_results(std::string_view results_json, size_t limit) {
  qz::Json results = parse_or_null(results_json);
  std::vector<SearchHit> hits;
  if (results.is_array()) {
    for (const qz::Json& e : results.items()) {
      const qz::Json* key = member(e, "key");
      // Results without a string key are dropped; a missing or non-numeric score becomes 0 through
      // score_of.
      if (!key || !key->is_string()) continue;
      hits.push_back(make_search_hit(builtin().id, key->text(), text_member(e, "name"), text_member(e, "topic"),
                                     score_of(member(e, "score"))));
    }
  }
  // Highest score first, then model id and key in ascending order; the stable sort keeps the
  // engine's order for exact ties.
  std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.model_id != b.model_id) return a.model_id < b.model_id;
    return a.key < b.key;
  });
  // Cut after sorting, so the best hits survive even when the engine returned more than the limit.
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

QuestionResult read_question(std::string_view text) {
  std::string_view q = qz::trim_white_space(text);
  // An empty question gets a prompt without calling the engine.
  if (q.empty()) return AskNotice{"Type a question, e.g. one of the worked examples.", {}};

  return question_result(q, qz::ask_question(builtin().table(), q));
}

QuestionResult question_result(std::string_view question, const qz::Json& a) {
  std::string_view q = qz::trim_white_space(question);
  const qz::Json* alternatives = member(a, "alternatives");
  // Alternatives become hits with score 0 and no topic of their own; make_search_hit fills in the
  // topic when the model index lists the key.
  auto alternative_hits = [&] {
    std::vector<SearchHit> hits;
    if (alternatives && alternatives->is_array())
      for (const qz::Json& e : alternatives->items()) {
        const qz::Json* k = member(e, "capability");
        if (k && k->is_string()) hits.push_back(make_search_hit(builtin().id, k->text(), text_member(e, "name"), "", 0));
      }
    return hits;
  };

  const qz::Json* capability = member(a, "capability");
  // No capability was read: the notice lists the engine's alternatives, or, when there are none, a
  // search on the question, at most six hits either way. The engine's message is shown only for an
  // AMBIGUOUS outcome with a non-empty message.
  if (!capability || !capability->is_string()) {
    AskNotice notice;
    notice.hits = alternative_hits();
    if (notice.hits.empty()) notice.hits = search_hits(q, 6);
    if (notice.hits.size() > 6) notice.hits.resize(6);
    std::string message = text_member(a, "message");
    if (text_member(a, "outcome") == "AMBIGUOUS" && !message.empty())
      notice.message = std::move(message);
    else
      notice.message = "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
    return notice;
  }

  AskReading reading;
  const std::string& c = capability->text();
  // The reading's score is where the read capability ranks among the top 20 search results for the
  // same question, 0 when it is not among them.
  reading.hit = make_search_hit(builtin().id, c, text_member(a, "name"), "", capability_score(builtin().table(), q, c));

  const qz::Json* request = member(a, "request");
  const qz::Json* inputs = request ? member(*request, "inputs") : nullptr;
  // Inputs come from request.inputs and fall back to a top-level "inputs" object when the request
  // has none.
  if (!inputs || !inputs->is_object()) inputs = member(a, "inputs");
  if (inputs && inputs->is_object())
    for (const auto& [name, value] : inputs->members()) reading.inputs.push_back(read_input_value(name, value));

  if (request)
    if (const qz::Json* t = member(*request, "target"); t && t->is_string()) reading.target = t->text();

  // Alternatives skip the read capability and any repeat of an earlier alternative, then are cut
  // to six.
  for (SearchHit& h : alternative_hits()) {
    auto same = [&](const SearchHit& o) { return o.model_id == h.model_id && o.key == h.key; };
    if (same(reading.hit) || std::any_of(reading.alternatives.begin(), reading.alternatives.end(), same)) continue;
    reading.alternatives.push_back(std::move(h));
  }
  if (reading.alternatives.size() > 6) reading.alternatives.resize(6);

  reading.outcome = text_member(a, "outcome");
  reading.message = text_member(a, "message");
  if (const qz::Json* needs = member(a, "needs"); needs && needs->is_array())
    for (const qz::Json& n : needs->items())
      if (n.is_string()) reading.needs.push_back(n.text());
  const qz::Json* answer = member(a, "answer");
  // A missing answer counts as unanswered, as does any answer with an AMBIGUOUS outcome.
  reading.answered = reading.outcome != "AMBIGUOUS" && answer && !answer->is_null();
  return reading;
}

}  // namespace velqor
