// Reading, printing, expansion, derivatives and integrals against a table made
// with sympy, and the cases where this system deliberately answers otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qz/runtime/methods.hpp"
#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;

struct SympyCase {
  const char* op;  // print, expand, diff (in x), integrate (in x)
  const char* text;
  const char* want;
  const char* unlike_sympy = nullptr;  // what sympy answers where these rules differ by design
};

std::string run(const SympyCase& c) {
  PyValue text = PyValue::str(c.text);
  PyResult e = sympy_call("S", std::span<const PyValue>(&text, 1));
  if (e && std::string(c.op) != "print") {
    PyValue x = PyValue::str("x");
    std::span<const PyValue> args(&x, std::string(c.op) == "expand" ? 0 : 1);
    e = call_method(*e, c.op, args);
  }
  return e ? value_repr(*e) : "error " + e.error().debug();
}

// Every text and operation of the table; a row where these rules answer otherwise by
// design holds their answer and says what sympy gives.
TEST(SymAgainstSympy, Table) {
  const std::vector<SympyCase> cases = {
#include "sympy_cases.inc"
  };
  ASSERT_GT(cases.size(), 600u);
  for (const auto& c : cases) {
    EXPECT_EQ(run(c), c.want) << c.op << " " << c.text << (c.unlike_sympy ? "; by design: " : "")
                              << (c.unlike_sympy ? c.unlike_sympy : "");
  }
}

// Where sympy answers otherwise, these rules hold: terms at one print degree keep
// their canonical order and non-numbers print before numbers; log(exp(x)),
// exp(x)*exp(y) and sqrt(x**2) simplify; radicals of different numbers stay
// apart; a constant exponent is differentiated by the power rule; expansion
// leaves negative powers and exponentials alone; integration takes polynomials
// and sin, cos and exp of linear arguments only.
TEST(SymAgainstSympy, CasesWhereTheRulesDiffer) {
  const std::vector<SympyCase> cases = {
      {"print", "pi + 1", "pi + 1"},                             // sympy: 1 + pi
      {"print", "(1 - x)**4", "(-x + 1)**4"},                    // sympy: (1 - x)**4
      {"print", "x**2*y + x*y**2", "x*y**2 + y*x**2"},           // sympy: x**2*y + x*y**2
      {"print", "(2*x + 1)*(3*x - 2)", "(3*x - 2)*(2*x + 1)"},   // sympy: (2*x + 1)*(3*x - 2)
      {"print", "y*z + t", "y*z + t"},                           // sympy: t + y*z
      {"print", "log(exp(x))", "x"},                             // sympy: log(exp(x))
      {"print", "exp(x)*exp(y)", "exp(x + y)"},                  // sympy: exp(x)*exp(y)
      {"print", "sqrt(x**2)", "Abs(x)"},                         // sympy: sqrt(x**2)
      {"print", "(x**4)**(1/2)", "x**2"},                        // sympy: sqrt(x**4)
      {"print", "sqrt(2)*sqrt(3)", "sqrt(2)*sqrt(3)"},           // sympy: sqrt(6)
      {"print", "Abs(x)", "error Value(\"unsupported syntax in 'Abs(x)'\")"},
      {"expand", "(x + y)**3", "3*x*y**2 + 3*y*x**2 + x**3 + y**3"},
      {"expand", "(x + 1)**(-2)", "(x + 1)**(-2)"},              // sympy: 1/(x**2 + 2*x + 1)
      {"expand", "exp(x + 1)", "exp(x + 1)"},                    // sympy: E*exp(x)
      {"diff", "x**y", "y*x**(y - 1)"},                          // sympy: x**y*y/x
      {"diff", "x**x", "(log(x) + 1)*x**x"},                     // sympy: x**x*(log(x) + 1)
      {"diff", "tanh(x)", "-tanh(x)**2 + 1"},                    // sympy: 1 - tanh(x)**2
      {"diff", "(x**2 + x - 1)**4", "4*(2*x + 1)*(x**2 + x - 1)**3"},
      {"integrate", "1/x", "error Unsupported(\"integrate of a non-polynomial\")"},
      {"integrate", "x*sin(x)", "error Unsupported(\"integrate of a non-polynomial\")"},
      {"integrate", "sinh(x)", "error Unsupported(\"integrate of a non-polynomial\")"},
      {"integrate", "pi + 1", "x + pi*x"},                       // sympy: x*(1 + pi)
      {"integrate", "sqrt(8)", "2*x*sqrt(2)"},                   // sympy: 2*sqrt(2)*x
  };
  for (const auto& c : cases) EXPECT_EQ(run(c), c.want) << c.op << " " << c.text;
}

}  // namespace
}  // namespace qz
