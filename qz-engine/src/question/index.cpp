// The search index of a package and the process-wide cache that shares it.
#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "internal.hpp"
#include "solve/text.hpp"

namespace qz {

namespace {

constexpr size_t kCacheLimit = 64;

// Builds one weighted field. Every source string is split by text_terms and its terms merge into
// one set, so a term repeated across sources is held once in the field.
WeightedField field(float weight, const std::vector<std::string>& sources) {
  WeightedField f;
  f.weight = weight;
  for (const std::string& s : sources)
    for (std::string& t : text_terms(s)) f.terms.insert(std::move(t));
  return f;
}

// Fields run from the name at 4.0 down to assumptions at 0.7. build_search_index keeps the highest
// weight of any field holding a term, so a word in both name and examples posts at 4.0. An empty
// family gives the topic "formulas".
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

// Mirrors relation_entry: keywords get their own 3.0 field, input and output meanings share 1.5,
// and templates with questions share 1.0. The texts list templates, then questions, then the
// method.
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

// Callers here pass only 13, 16, 17, 21 or 32, so both shifts stay within 1..63.
uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-1-3 with both keys 0, fed piece by piece: the fingerprint is taken on every
// question, so its bytes are hashed as they come instead of being gathered first.
class SipHasher {
 public:
  void add(std::string_view s) {
    size_t i = 0;
    // Whole words, each completing the pending bytes and leaving as many behind.
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t m;
      std::memcpy(&m, s.data() + i, 8);
      // le64 puts the bytes of m in the order push_byte uses (byte k at bits 8k), so the hash does
      // not depend on host byte order.
      m = le64(m);
      if (fill_ == 0) {
        compress(m);
      } else {
        // With fill_ = 3, the pending 3 bytes and the first 5 of m shifted up 24 bits form the
        // compressed word. The last 3 bytes of m (m >> 40) become the new pending, so fill_ stays
        // 3.
        compress(pending_ | (m << (8 * fill_)));
        pending_ = m >> (64 - 8 * fill_);
      }
      length_ += 8;
    }
    while (i < s.size()) push_byte(static_cast<unsigned char>(s[i++]));
  }
  void add_byte(unsigned char b) { push_byte(b); }
  // Writes n as eight little-endian bytes so counts hash the same on any host.
  void add_count(uint64_t n) {
    char bytes[8];
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<char>((n >> (8 * k)) & 0xFF);
    add(std::string_view(bytes, 8));
  }
  // pending_ holds the fewer than eight trailing bytes in its low bytes, and the top byte takes
  // the length mod 256; after 11 bytes, 3 are pending and 0x0B sits in the top byte. finish alters
  // the state, so it is called once per hasher.
  uint64_t finish() {
    const uint64_t last = pending_ | (static_cast<uint64_t>(length_ & 0xFF) << 56);
    compress(last);
    v2_ ^= 0xFF;
    for (int r = 0; r < 3; ++r) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  static uint64_t le64(uint64_t m) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(m);
    return m;
  }
  void push_byte(unsigned char b) {
    pending_ |= static_cast<uint64_t>(b) << (8 * fill_);
    ++length_;
    if (++fill_ == 8) {
      compress(pending_);
      pending_ = 0;
      fill_ = 0;
    }
  }
  void compress(uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }
  void round() {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }

  uint64_t v0_ = 0x736f6d6570736575ULL, v1_ = 0x646f72616e646f6dULL;
  uint64_t v2_ = 0x6c7967656e657261ULL, v3_ = 0x7465646279746573ULL;
  uint64_t pending_ = 0;
  unsigned fill_ = 0;
  uint64_t length_ = 0;
};

// The 0xFF after each text separates fields, so "ab" then "c" and "a" then "bc" feed different
// byte streams.
void put_text(SipHasher& h, std::string_view s) {
  h.add(s);
  h.add_byte(0xFF);
}

// Reuse needs both the pack's address and its fingerprint to match; an edited pack at the same
// address gets a fresh index while holders of the old shared_ptr keep theirs.
struct CacheRecord {
  const Pack* pack;
  uint64_t fingerprint;
  std::shared_ptr<const SearchIndex> index;
};

// cache_mutex guards every read and write of cache.
std::mutex cache_mutex;
std::vector<CacheRecord> cache;

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  SipHasher h;
  h.add(bytes);
  return h.finish();
}

// Only the model, version, count of forms, each relation key, and each procedure's key, name and
// counts of templates and inputs enter the fingerprint; other pack content does not.
uint64_t package_fingerprint(const Pack& pack) {
  SipHasher h;
  put_text(h, pack.model);
  put_text(h, pack.version);
  h.add_count(pack.forms.size());
  for (const Relation& r : pack.relations) put_text(h, r.key);
  for (const Procedure& p : pack.procedures) {
    put_text(h, p.key);
    put_text(h, p.name);
    h.add_count(p.templates.size());
    h.add_count(p.inputs.size());
  }
  return h.finish();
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
  // Entries are visited in ascending i, so each posting list is sorted by entry index. A term in
  // several fields of one entry gets one posting with the largest weight: fields at 4.0 and 1.0
  // give 4.0.
  for (size_t i = 0; i < index->entries.size(); ++i)
    for (const WeightedField& f : index->entries[i].fields)
      for (const std::string& t : f.terms) {
        auto& list = index->postings[t];
        if (list.empty() || list.back().first != i) {
          list.emplace_back(static_cast<uint32_t>(i), f.weight);
        } else {
          list.back().second = std::max(list.back().second, f.weight);
        }
      }
  // idf is ln(n/df + 1). With 10 entries and a term in 2, that is ln 6 ≈ 1.79; a term in every
  // entry gets ln 2 ≈ 0.69, so no idf reaches zero. The max keeps n at least 1.
  const float n = static_cast<float>(std::max<size_t>(index->entries.size(), 1));
  for (const auto& [term, count] : df) index->idf[term] = std::log(n / static_cast<float>(count) + 1.0f);
  for (const auto& [term, w] : index->idf) index->vocabulary.push_back(term);
  std::sort(index->vocabulary.begin(), index->vocabulary.end());

  // Each form compiles into a question template when it can. Each object check holding both "q"
  // and "inputs" compiles a copy of the form with those two replaced, into variant_templates;
  // failures are skipped.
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

  // Template positions are grouped by their token count, one list per length.
  for (size_t i = 0; i < index->question_templates.size(); ++i)
    index->question_lengths[index->question_templates[i].tokens.size()].push_back(static_cast<uint32_t>(i));
  for (size_t i = 0; i < index->variant_templates.size(); ++i)
    index->variant_lengths[index->variant_templates[i].tokens.size()].push_back(static_cast<uint32_t>(i));

  // titles[i] belongs to entries[i]. Its weight sums the idf of the distinct name terms, and a
  // term missing from idf adds 0.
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

  // input_symbols holds lowercased relation symbol names and procedure input symbols;
  // written_symbols keeps procedure input symbols as written.
  for (const Relation& r : pack.relations)
    for (const RelationSymbol& s : r.symbols) index->input_symbols.insert(lower_text(s.name));
  for (const Procedure& p : pack.procedures)
    for (const InputSpec& in : p.inputs) {
      index->input_symbols.insert(lower_text(in.symbol));
      index->written_symbols.insert(in.symbol);
    }

  // Each procedure key is listed under two signatures: input_signature with true, and
  // input_signature with false plus a trailing ("*", "all") pair.
  for (const Procedure& p : pack.procedures) {
    index->signatures[input_signature(p.inputs, true)].push_back(p.key);
    InputSignature all = input_signature(p.inputs, false);
    all.emplace_back("*", "all");
    index->signatures[all].push_back(p.key);
  }
  // Profiles are built after every other part because procedure_profile reads the index built so
  // far. Their order follows pack.procedures.
  for (const Procedure& p : pack.procedures) index->profiles.push_back(procedure_profile(pack, *index, p));
  // words maps each word to the profile indices that own it. Weights then come from idf, so a word
  // only in profiles keeps its default weight.
  for (uint32_t i = 0; i < index->profiles.size(); ++i)
    for (const std::string& w : index->profiles[i].own) index->words[w].owners.push_back(i);
  for (const auto& [w, weight] : index->idf) index->words[w].weight = weight;
  return index;
}

// Two threads missing together may both build and both append a record; each still returns a
// complete index.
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
  // Eviction drops the oldest insertion, since a hit never moves its record.
  if (cache.size() >= kCacheLimit) cache.erase(cache.begin());
  cache.push_back({&pack, fingerprint, index});
  return index;
}

}  // namespace qz
