// Rounding bounds with some symbols taken as exact.
#pragma once

#include "qz/solve/formula.hpp"

namespace qz {

// eval_with_error where the symbols named in `exact` (inputs given as exact doubles) carry
// no error of their own; the others carry the rounding of one operation.
Res<Bounded> eval_with_error(const ExprTree& tree, const SymbolValues& values, const SymbolValues* exact);

}  // namespace qz
