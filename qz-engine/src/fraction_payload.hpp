// Fractions built in their payload: the value is computed straight into the new
// object's rational, without the copies and moves of a temporary.
#pragma once

#include "qz/py.hpp"

namespace qz {

// fill(mpq_ptr) writes the value, in lowest terms with a positive denominator.
template <class Fill>
PyValue make_fraction(Fill&& fill) {
  auto* o = new FractionObj();
  fill(o->q.get_mpq_t());
  return PyValue::from_obj(ValueKind::Fraction, o);
}

}  // namespace qz
