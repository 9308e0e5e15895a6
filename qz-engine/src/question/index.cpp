// The search index of a package and the process-wide cache that shares it.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "internal.hpp"
#include "solve/text.hpp"

namespace qz {

namespace {

constexpr size_t kCacheLimit = 64;

WeightedField field(float weight, const std::vector<std::string>& sources) {
  WeightedField f;
  f.weight = weight;
  for (const std::string& s : sources)
    for (std::string& t : text_terms(s)) f.terms.insert(std::move(t));
  return f;
}

SearchEntry relation_entry(const Relation& r) {
  SearchEntry e;
  e.key = r.key;
  e.name = r.name;
  e.kind = "formula";
  e.topic = r.family.empty() ? "formulas" : detail::spaced(r.family);
  e.description = r.equation;
  e.texts = r.examples;
  e.texts.push_back(r.equation);
  std::vector<std::string> symbols;
  for (const RelationSymbol& s : r.symbols) symbols.push_back(s.desc + " " + detail::spaced(s.kind));
  e.fields.push_back(field(4.0f, {r.name}));
  e.fields.push_back(field(3.5f, {detail::spaced(r.key)}));
  e.fields.push_back(field(2.0f, {detail::spaced(r.family)}));
  e.fields.push_back(field(1.5f, symbols));
  e.fields.push_back(field(1.0f, r.examples));
  e.fields.push_back(field(0.7f, r.assumptions));
  return e;
}

SearchEntry procedure_entry(const Procedure& p) {
  SearchEntry e;
  e.key = p.key;
  e.name = p.name;
  e.kind = "procedure";
  e.topic = p.topic.empty() ? "other" : detail::spaced(p.topic);
  e.description = p.method;
  e.texts = p.templates;
  e.texts.insert(e.texts.end(), p.questions.begin(), p.questions.end());
  e.texts.push_back(p.method);
  std::vector<std::string> meanings, phrasings = p.templates;
  for (const InputSpec& in : p.inputs) meanings.push_back(in.meaning);
  for (const OutputSpec& out : p.outputs) meanings.push_back(out.meaning);
  phrasings.insert(phrasings.end(), p.questions.begin(), p.questions.end());
  e.fields.push_back(field(4.0f, {p.name}));
  e.fields.push_back(field(3.5f, {detail::spaced(p.key)}));
  e.fields.push_back(field(3.0f, p.keywords));
  e.fields.push_back(field(2.0f, {detail::spaced(p.topic)}));
  e.fields.push_back(field(1.5f, meanings));
  e.fields.push_back(field(1.0f, phrasings));
  e.fields.push_back(field(0.7f, {p.method}));
  return e;
}

uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

void put_text(std::string& bytes, std::string_view s) {
  bytes += s;
  bytes += '\xFF';
}

void put_count(std::string& bytes, uint64_t n) {
  for (int k = 0; k < 8; ++k) bytes += static_cast<char>((n >> (8 * k)) & 0xFF);
}

struct CacheRecord {
  const Pack* pack;
  uint64_t fingerprint;
  std::shared_ptr<const SearchIndex> index;
};

std::mutex cache_mutex;
std::vector<CacheRecord> cache;

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL;
  uint64_t v2 = 0x6c7967656e657261ULL, v3 = 0x7465646279746573ULL;
  const size_t n = bytes.size();
  size_t i = 0;
  auto word = [&](size_t at, size_t len) {
    uint64_t m = 0;
    for (size_t k = 0; k < len; ++k) m |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
    return m;
  };
  for (; i + 8 <= n; i += 8) {
    uint64_t m = word(i, 8);
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  uint64_t last = word(i, n - i) | (static_cast<uint64_t>(n & 0xFF) << 56);
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

uint64_t package_fingerprint(const Pack& pack) {
  std::string bytes;
  put_text(bytes, pack.model);
  put_text(bytes, pack.version);
  put_count(bytes, pack.forms.size());
  for (const Relation& r : pack.relations) put_text(bytes, r.key);
  for (const Procedure& p : pack.procedures) {
    put_text(bytes, p.key);
    put_text(bytes, p.name);
    put_count(bytes, p.templates.size());
    put_count(bytes, p.inputs.size());
  }
  return siphash13(bytes);
}

std::shared_ptr<const SearchIndex> build_search_index(const Pack& pack) {
  auto index = std::make_shared<SearchIndex>();
  for (const Relation& r : pack.relations) index->entries.push_back(relation_entry(r));
  for (const Procedure& p : pack.procedures) index->entries.push_back(procedure_entry(p));

  // Document frequency counts an entry once, however many of its fields hold the term.
  std::unordered_map<std::string, uint32_t> df;
  for (const SearchEntry& e : index->entries) {
    WordSet all;
    for (const WeightedField& f : e.fields) all.insert(f.terms.begin(), f.terms.end());
    for (const std::string& t : all) ++df[t];
  }
  const float n = static_cast<float>(std::max<size_t>(index->entries.size(), 1));
  for (const auto& [term, count] : df) index->idf[term] = std::log(n / static_cast<float>(count) + 1.0f);
  for (const auto& [term, w] : index->idf) index->vocabulary.push_back(term);
  std::sort(index->vocabulary.begin(), index->vocabulary.end());

  for (const Json& entry : pack.forms) {
    if (auto t = compile_documented_question(pack, entry)) index->question_templates.push_back(std::move(*t));
    const Json* checks = entry.is_object() ? entry.find("checks") : nullptr;
    if (!checks || !checks->is_array()) continue;
    for (const Json& check : checks->items()) {
      if (!check.is_object() || !check.find("q") || !check.find("inputs")) continue;
      Json variant = entry;
      variant.set("q", *check.find("q"));
      variant.set("inputs", *check.find("inputs"));
      if (auto t = compile_documented_question(pack, variant)) index->variant_templates.push_back(std::move(*t));
    }
  }

  for (const SearchEntry& e : index->entries) {
    EntryTitle title;
    title.terms = text_terms(e.name);
    std::sort(title.terms.begin(), title.terms.end());
    title.terms.erase(std::unique(title.terms.begin(), title.terms.end()), title.terms.end());
    for (const std::string& t : title.terms) {
      auto it = index->idf.find(t);
      title.weight += it == index->idf.end() ? 0.0f : it->second;
    }
    index->titles.push_back(std::move(title));
  }

  for (const Relation& r : pack.relations)
    for (const RelationSymbol& s : r.symbols) index->input_symbols.insert(lower_text(s.name));
  for (const Procedure& p : pack.procedures)
    for (const InputSpec& in : p.inputs) index->input_symbols.insert(lower_text(in.symbol));

  for (const Procedure& p : pack.procedures) {
    index->signatures[input_signature(p.inputs, true)].push_back(p.key);
    InputSignature all = input_signature(p.inputs, false);
    all.emplace_back("*", "all");
    index->signatures[all].push_back(p.key);
  }
  for (const Procedure& p : pack.procedures) index->profiles.push_back(procedure_profile(pack, *index, p));
  return index;
}

std::shared_ptr<const SearchIndex> index_for_package(const Pack& pack) {
  const uint64_t fingerprint = package_fingerprint(pack);
  {
    std::lock_guard<std::mutex> lock(cache_mutex);
    for (const CacheRecord& r : cache)
      if (r.pack == &pack && r.fingerprint == fingerprint) return r.index;
  }
  // Built outside the lock: a search or question on another thread is not held up.
  std::shared_ptr<const SearchIndex> index = build_search_index(pack);
  std::lock_guard<std::mutex> lock(cache_mutex);
  if (cache.size() >= kCacheLimit) cache.erase(cache.begin());
  cache.push_back({&pack, fingerprint, index});
  return index;
}

}  // namespace qz
