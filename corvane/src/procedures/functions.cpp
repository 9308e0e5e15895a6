// Capability family: filled in as its procedures are built.
#include "corvane/native.hpp"

namespace corvane {

void add_functions_rows(std::vector<NativeRow>&) {}

}  // namespace corvane
