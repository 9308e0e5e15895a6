// Texts a package's records share with every answer made from them: an answer copies a
// count, not the text, and keeps the text alive after the package that made it is gone.
#pragma once

#include <atomic>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz {

// An immutable T behind a shared count; reads as a const T&. Assigning a new value makes
// a new one, never changing what other holders see.
template <class T>
class Shared {
 public:
  Shared() = default;
  Shared(T value) : b_(value == T{} ? nullptr : new Block(std::move(value))) {}
  template <class U>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::decay_t<U>, T>) &&
             (!std::is_same_v<std::decay_t<U>, Shared>)
  Shared(U&& value) : Shared(T(std::forward<U>(value))) {}
  Shared(const Shared& o) noexcept : b_(o.b_) { retain(); }
  Shared(Shared&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  Shared& operator=(const Shared& o) noexcept {
    Shared copy(o);
    std::swap(b_, copy.b_);
    return *this;
  }
  Shared& operator=(Shared&& o) noexcept {
    Shared taken(std::move(o));
    std::swap(b_, taken.b_);
    return *this;
  }
  ~Shared() { release(); }

  // For a value that lives as long as the program (the built-in model's records): its holders
  // stop counting, which every answer made from the record would otherwise pay for with
  // locked instructions. The value is then never freed. Called before the value is shared
  // with another thread.
  void keep_forever() const {
    if (b_) b_->forever.store(true, std::memory_order_relaxed);
  }

  const T& get() const { return b_ ? b_->value : nothing(); }
  operator const T&() const { return get(); }

  bool empty() const { return get().empty(); }
  size_t size() const { return get().size(); }
  auto begin() const { return get().begin(); }
  auto end() const { return get().end(); }
  decltype(auto) operator[](size_t i) const { return get()[i]; }
  decltype(auto) front() const { return get().front(); }
  decltype(auto) back() const { return get().back(); }

  // Texts only.
  const char* c_str() const
    requires std::is_same_v<T, std::string>
  {
    return get().c_str();
  }
  const char* data() const
    requires std::is_same_v<T, std::string>
  {
    return get().data();
  }
  operator std::string_view() const
    requires std::is_same_v<T, std::string>
  {
    return get();
  }

  friend bool operator==(const Shared& a, const Shared& b) { return a.get() == b.get(); }
  friend bool operator==(const Shared& a, const T& b) { return a.get() == b; }
  friend bool operator==(const Shared& a, const char* b)
    requires std::is_same_v<T, std::string>
  {
    return a.get() == b;
  }
  friend std::string operator+(const Shared& a, std::string_view b)
    requires std::is_same_v<T, std::string>
  {
    return a.get() + std::string(b);
  }
  friend std::string operator+(std::string_view a, const Shared& b)
    requires std::is_same_v<T, std::string>
  {
    return std::string(a) + b.get();
  }
  friend std::ostream& operator<<(std::ostream& os, const Shared& s)
    requires std::is_same_v<T, std::string>
  {
    return os << s.get();
  }

 private:
  struct Block {
    explicit Block(T v) : value(std::move(v)) {}
    std::atomic<long> count{1};
    std::atomic<bool> forever{false};
    const T value;
  };
  void retain() const noexcept {
    if (b_ && !b_->forever.load(std::memory_order_relaxed)) b_->count.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (!b_ || b_->forever.load(std::memory_order_relaxed)) return;
    if (b_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b_;
  }
  static const T& nothing() {
    static const T none{};
    return none;
  }
  Block* b_ = nullptr;
};

using SharedText = Shared<std::string>;
using SharedTexts = Shared<std::vector<std::string>>;

}  // namespace qz
