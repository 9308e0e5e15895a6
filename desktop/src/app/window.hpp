// The one application window: GLFW, OpenGL 3 and the toolkit around the App.
#pragma once

#include <cstdint>
#include <vector>

#include "app/app.hpp"

namespace velqor {

inline constexpr int kWindowWidth = 1320;
inline constexpr int kWindowHeight = 860;
inline constexpr int kWindowMinWidth = 760;
inline constexpr int kWindowMinHeight = 520;
inline constexpr int kIconSize = 256;

// Opens the window, runs it until it is closed and gives the exit code: 0, or 1 after writing
// "VELQOR could not open its window: ..." to standard error (and, when no display could be
// reached, what to do instead).
int run_window(const StartOptions& options, Backend backend);

// The window icon, kIconSize square, straight-alpha RGBA.
std::vector<uint8_t> draw_icon();

}  // namespace velqor
