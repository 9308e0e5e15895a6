// The self-test: every worked example computed and drawn, every example question read and every
// formula typeset, without a window.
#pragma once

namespace velqor {

// Prints the report on standard output; 0 for PASS, 1 for FAIL.
int run_selftest();

}  // namespace velqor
