// The built-in model's package text, compiled into the program.
#pragma once

#include <string_view>

namespace corvane {

std::string_view package_text();

}  // namespace corvane
