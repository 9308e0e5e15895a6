#include "qz/figures/entry.hpp"

namespace qz {

namespace {

// Set when the cell's holder is destroyed; a plain flag outlives it.
thread_local bool cache_gone = false;

struct CacheHolder {
  std::optional<CachedAnswer> cell;
  ~CacheHolder() { cache_gone = true; }
};

thread_local CacheHolder cache_holder;

}  // namespace

std::string request_cache_key(const Json& request) {
  auto part = [&](const char* name) {
    const Json* j = request.is_object() ? request.find(name) : nullptr;
    return j ? *j : Json::null();
  };
  return Json::array({part("key"), part("inputs"), part("target")}).dump();
}

std::optional<CachedAnswer>* answer_cache_slot() {
  if (cache_gone) return nullptr;
  return &cache_holder.cell;
}

}  // namespace qz
