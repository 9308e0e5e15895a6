// The steps of drawing an answer's figures, exposed for their tests; callers use
// build_figures and rasterize_svg (compute.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "qz/figures/entry.hpp"
#include "qz/solve/json.hpp"

namespace velqor {

// The engine's figures request read from a request object: inputs (at most 64), budget, time,
// key, target, and the thread's cached answer when it was computed for exactly this request.
qz::FigureRequest read_figures_request(const qz::Pack& pack, const qz::Json& request);

// The text rewrite before drawing: far coordinates clamped or clipped, greys swapped when dark.
std::string prepare_svg(std::string_view svg, bool dark);
// A path's "d" value: a far-reaching polyline clipped to a rectangle around the picture.
std::string rewrite_path_data(std::string_view d);

// `count` native-endian premultiplied ARGB words into straight-alpha RGBA bytes. `out` may be
// the same memory as `argb`.
void straight_rgba(const uint32_t* argb, size_t count, uint8_t* out);

}  // namespace velqor
