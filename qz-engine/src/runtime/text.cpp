// repr() and str() of every kind.
#include <cmath>
#include <vector>

#include "qz/runtime/float_text.hpp"
#include "qz/runtime/value.hpp"

namespace qz {

namespace {
// This is the largest number of decimal digits int_to_text will produce.
constexpr size_t kMaxDigits = 4300;

// Containers being printed: a container met again inside itself prints as Python does.
thread_local std::vector<const Obj*> repr_stack;

// The pop runs on every way out of the scope, so the stack stays balanced even after an early
// return.
struct ReprGuard {
  explicit ReprGuard(const Obj* o) { repr_stack.push_back(o); }
  ~ReprGuard() { repr_stack.pop_back(); }
};

bool in_progress(const Obj* o) {
  for (const Obj* p : repr_stack)
    if (p == o) return true;
  return false;
}

void repr_to(std::string& out, const PyValue& v);

void join_items(std::string& out, const ValueVec& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    repr_to(out, items[i]);
  }
}

// When a value is too long for decimal text, it is shown by its bit length instead of failing the
// repr.
std::string bigint_repr(const mpz_class& z) {
  auto t = int_to_text(z);
  if (t) return std::move(t).value();
  return "<int of " + std::to_string(mpz_sizeinbase(z.get_mpz_t(), 2)) + " bits>";
}

void repr_to(std::string& out, const PyValue& v) {
  switch (v.kind()) {
    case ValueKind::None: out += "None"; return;
    case ValueKind::Bool: out += v.as_bool() ? "True" : "False"; return;
    case ValueKind::Int: out += std::to_string(v.as_int()); return;
    case ValueKind::BigInt: out += bigint_repr(v.bigint()); return;
    case ValueKind::Float: out += float_repr(v.as_float()); return;
    case ValueKind::Complex: {
      double re = v.re(), im = v.im();
      std::string imt = complex_part_text(im);
      // A real part of +0.0 prints only the imaginary part, while a real part of -0.0 keeps the
      // parenthesised form.
      if (re == 0.0 && !std::signbit(re)) {
        out += imt + "j";
        return;
      }
      out += '(';
      out += complex_part_text(re);
      // A "+" is added unless the imaginary text already starts with "-", so "nan" also gets a
      // "+".
      if (imt[0] != '-') out += '+';
      out += imt;
      out += "j)";
      return;
    }
    case ValueKind::Fraction:
      out += "Fraction(" + v.frac().get_num().get_str() + ", " + v.frac().get_den().get_str() + ")";
      return;
    case ValueKind::Str: out += str_repr(v.text()); return;
    case ValueKind::List:
    case ValueKind::Set:
    case ValueKind::Tuple: {
      bool list = v.is(ValueKind::List), set = v.is(ValueKind::Set);
      // An empty set cannot print as "{}", since that text is the empty dict.
      if (set && v.items().empty()) {
        out += "set()";
        return;
      }
      const char* open = list ? "[" : set ? "{" : "(";
      const char* close = list ? "]" : set ? "}" : ")";
      // A container already being printed higher up the stack prints as its brackets around "...",
      // which stops the recursion.
      if (in_progress(v.obj())) {
        out += open;
        out += "...";
        out += close;
        return;
      }
      ReprGuard guard(v.obj());
      out += open;
      join_items(out, v.items());
      // A one-item tuple needs its trailing comma, so that it does not read as a plain value in
      // parentheses.
      if (v.is(ValueKind::Tuple) && v.items().size() == 1) out += ",";
      out += close;
      return;
    }
    case ValueKind::Dict: {
      if (in_progress(v.obj())) {
        out += "{...}";
        return;
      }
      ReprGuard guard(v.obj());
      const DictEntries& copy = v.entries();
      out += "{";
      for (size_t i = 0; i < copy.size(); ++i) {
        if (i) out += ", ";
        repr_to(out, copy[i].first);
        out += ": ";
        repr_to(out, copy[i].second);
      }
      out += "}";
      return;
    }
    case ValueKind::Function: out += "<function>"; return;
    case ValueKind::Pattern: out += re_pattern_repr(v); return;
    case ValueKind::Match: out += re_match_repr(v); return;
    case ValueKind::Expr: out += sym_text(v); return;
    case ValueKind::Poly: out += "Poly(" + sym_text(v) + ", " + poly_generator(v) + ", domain='QQ')"; return;
    case ValueKind::Mpf: out += "mpf('" + float_repr(mpf_value_to_f64(v)) + "')"; return;
  }
}
}  // namespace

std::string value_repr(const PyValue& v) {
  std::string out;
  repr_to(out, v);
  return out;
}

std::string value_str(const PyValue& v) {
  if (v.is(ValueKind::Str)) return v.text();
  if (v.is(ValueKind::Fraction)) {
    const mpq_class& q = v.frac();
    if (q.get_den() == 1) return q.get_num().get_str();
    return q.get_num().get_str() + "/" + q.get_den().get_str();
  }
  return value_repr(v);
}

Res<std::string> int_to_text(const mpz_class& z) {
  size_t bits = mpz_sizeinbase(z.get_mpz_t(), 2);
  auto limit_error = [] {
    return PyError::value("Exceeds the limit (" + std::to_string(kMaxDigits) +
                          " digits) for integer string conversion; use sys.set_int_max_str_digits() to increase the limit");
  };
  // Every value of 14284 bits or fewer has at most 4300 digits, and values past 14288 bits are
  // refused without converting. Only values in the narrow band between those sizes are converted
  // and then have their digits counted.
  if (bits > 14288) return limit_error();
  std::string s = z.get_str();
  if (bits > 14284) {
    // The minus sign does not count as a digit.
    size_t digits = s.size() - (s[0] == '-' ? 1 : 0);
    if (digits > kMaxDigits) return limit_error();
  }
  return s;
}

std::string complex_part_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string s = float_repr(x);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

}  // namespace qz
