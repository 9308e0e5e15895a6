// Texts a package's records share with every answer made from them: an answer copies a
// count, not the text, and keeps the text alive after the package that made it is gone.
#pragma once

#include <cstddef>
#include <memory>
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
  Shared(T value) : p_(value == T{} ? nullptr : std::make_shared<const T>(std::move(value))) {}
  template <class U>
    requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::decay_t<U>, T>) &&
             (!std::is_same_v<std::decay_t<U>, Shared>)
  Shared(U&& value) : Shared(T(std::forward<U>(value))) {}

  const T& get() const { return p_ ? *p_ : nothing(); }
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
  static const T& nothing() {
    static const T none{};
    return none;
  }
  std::shared_ptr<const T> p_;
};

using SharedText = Shared<std::string>;
using SharedTexts = Shared<std::vector<std::string>>;

}  // namespace qz
