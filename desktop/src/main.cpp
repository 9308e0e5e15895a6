#include <cstdio>
#include <cstring>

#include "selftest.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-V")) {
      std::puts("VELQOR 1.2.0");
      return 0;
    }
    if (!std::strcmp(argv[i], "--selftest")) return velqor::run_selftest();
  }
  std::fputs("VELQOR: the window is not built yet; only the engine and its tests are.\n", stderr);
  return 1;
}
