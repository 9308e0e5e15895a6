// Errors and results of the runtime: failures are values, never exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace qz {

enum class ErrorKind : uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

struct PyError {
  ErrorKind kind = ErrorKind::Other;
  std::string message;  // empty for ZeroDivision, Overflow and Index

  static PyError value(std::string m) { return {ErrorKind::Value, std::move(m)}; }
  static PyError zero_division() { return {ErrorKind::ZeroDivision, {}}; }
  static PyError overflow() { return {ErrorKind::Overflow, {}}; }
  static PyError type(std::string m) { return {ErrorKind::Type, std::move(m)}; }
  static PyError key(std::string m) { return {ErrorKind::Key, std::move(m)}; }
  static PyError index() { return {ErrorKind::Index, {}}; }
  static PyError unsupported(std::string m) { return {ErrorKind::Unsupported, std::move(m)}; }
  static PyError other(std::string m) { return {ErrorKind::Other, std::move(m)}; }

  // Debug text used by diagnostics: ZeroDivision, or Value("math domain error").
  std::string debug() const;
  bool operator==(const PyError&) const = default;
};

const char* error_kind_name(ErrorKind k);

// A value of type T or a PyError.
template <class T>
class [[nodiscard]] Res {
 public:
  Res(const T& v) : v_(std::in_place_index<0>, v) {}
  Res(T&& v) : v_(std::in_place_index<0>, std::move(v)) {}
  Res(PyError e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const PyError& error() const& { return std::get<1>(v_); }
  PyError&& error() && { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, PyError> v_;
};

// Success without a value.
struct Unit_ {};
using Status = Res<Unit_>;
inline Status ok_status() { return Unit_{}; }

}  // namespace qz

#define QZ_CAT2(a, b) a##b
#define QZ_CAT(a, b) QZ_CAT2(a, b)
// QZ_TRY(auto x, expr): binds the value of a Res or returns its error from the enclosing function.
#define QZ_TRY(decl, expr)                                                   \
  auto QZ_CAT(qz_try_, __LINE__) = (expr);                                   \
  if (!QZ_CAT(qz_try_, __LINE__)) return std::move(QZ_CAT(qz_try_, __LINE__)).error(); \
  decl = std::move(QZ_CAT(qz_try_, __LINE__)).value()
// QZ_CHECK(expr): returns the error of a Res, discarding a success.
#define QZ_CHECK(expr)                                                       \
  do {                                                                       \
    auto qz_check_r = (expr);                                                \
    if (!qz_check_r) return std::move(qz_check_r).error();                   \
  } while (0)
