// The figures of an answer: asked of the engine on the thread that computed the answer, and
// drawn into pixels with librsvg. Text is set only in the DejaVu faces compiled into the
// program, served to fontconfig from memory, so drawing reads no file and loads nothing.
#include "figures.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <variant>

#include "compute.hpp"
#include "qz/solve/inputs.hpp"
#include "qz/runtime/float_text.hpp"

namespace velqor {

// Generated at build time from the DejaVu font files.
std::string_view font_sans();
std::string_view font_sans_bold();
std::string_view font_sans_mono();

namespace {

// ---- the rewrite before drawing ----

// A number token of the rewrite: only digits, point, exponent and signs may take part, so
// that texts like "inf" or "1_0", which the float reader would take, stay unread.
std::optional<double> read_number(std::string_view token) {
  if (token.empty()) return std::nullopt;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  return qz::parse_float_text(token);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_name_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// The picture, 520 by 340, widened by 4000 on every side: far enough that no stroke end shows.
constexpr double kLeft = -4000, kRight = 4520, kTop = -4000, kBottom = 4340;

bool inside(Point p) { return p.x >= kLeft && p.x <= kRight && p.y >= kTop && p.y <= kBottom; }

// Liang–Barsky. A clipped end is put on its boundary exactly and only the other coordinate is
// interpolated: with coordinates near the float limit the parameter t alone is too coarse.
std::optional<std::pair<Point, Point>> clip_line(Point a, Point b) {
  using L = long double;  // differences of coordinates near the float limit stay finite
  const L dx = L(b.x) - L(a.x), dy = L(b.y) - L(a.y);
  const L p[4] = {-dx, dx, -dy, dy};
  const L q[4] = {L(a.x) - kLeft, kRight - L(a.x), L(a.y) - kTop, kBottom - L(a.y)};
  const double bound[4] = {kLeft, kRight, kTop, kBottom};
  L t0 = 0, t1 = 1;
  int enter = -1, leave = -1;  // the boundary that set t0, t1
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const L r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return std::nullopt;
      if (r > t0) t0 = r, enter = i;
    } else {
      if (r < t0) return std::nullopt;
      if (r < t1) t1 = r, leave = i;
    }
  }
  auto on = [&](int i, Point unclipped) {
    if (i < 0) return unclipped;
    const L c = bound[i];
    if (i < 2) return Point{bound[i], static_cast<double>(L(a.y) + (c - L(a.x)) * (dy / dx))};
    return Point{static_cast<double>(L(a.x) + (c - L(a.y)) * (dx / dy)), bound[i]};
  };
  return std::make_pair(on(enter, a), on(leave, b));
}

struct Segment {
  char command = 0;
  std::vector<double> numbers;
};

// The path as absolute moves and lines with whole coordinate pairs; none for any other path,
// and none when a coordinate is infinite (clamping handles those).
std::optional<std::vector<Segment>> read_polyline(std::string_view d) {
  std::vector<Segment> segments;
  std::string token;
  auto end_number = [&] {
    if (token.empty()) return true;
    std::optional<double> v = read_number(token);
    token.clear();
    if (segments.empty() || !v || !std::isfinite(*v)) return false;
    segments.back().numbers.push_back(*v);
    return true;
  };
  for (char c : d) {
    const bool exponent = (c == 'e' || c == 'E') && !token.empty();
    if (is_ascii_letter(c) && !exponent) {
      if (!end_number() || (c != 'M' && c != 'L')) return std::nullopt;
      segments.push_back({c, {}});
    } else if (c == ' ' || c == ',') {
      if (!end_number()) return std::nullopt;
    } else if (c == '-' && !(!token.empty() && (token.back() == 'e' || token.back() == 'E'))) {
      if (!end_number()) return std::nullopt;
      token = "-";
    } else {
      token += c;
    }
  }
  if (!end_number()) return std::nullopt;
  for (const Segment& s : segments)
    if (s.numbers.size() % 2 != 0) return std::nullopt;
  return segments;
}

void write_point(std::string& out, char command, Point p) {
  out += command;
  out += format_coord(p.x);
  out += ',';
  out += format_coord(p.y);
  out += ' ';
}

constexpr std::string_view kCoordinateNames[] = {"x",  "y",  "r",  "cx", "cy",    "x1",     "y1",
                                                 "x2", "y2", "rx", "ry", "width", "height", "points"};

std::string rewrite_attributes(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 64);
  size_t pos = 0;
  for (;;) {
    const size_t eq = s.find("=\"", pos);
    if (eq == std::string_view::npos) break;
    const size_t value_at = eq + 2;
    const size_t close = s.find('"', value_at);
    if (close == std::string_view::npos) break;
    size_t name_at = eq;
    while (name_at > 0 && is_name_char(s[name_at - 1])) --name_at;
    const std::string_view name = s.substr(name_at, eq - name_at);
    const std::string_view value = s.substr(value_at, close - value_at);
    const bool coordinate = name == "d" || std::find(std::begin(kCoordinateNames), std::end(kCoordinateNames),
                                                     name) != std::end(kCoordinateNames);
    out.append(s.substr(pos, value_at - pos));
    if (coordinate && name_at > 0 && s[name_at - 1] == ' ')
      out += name == "d" ? rewrite_path_data(value) : clamp_numbers(value);
    else
      out.append(value);
    out += '"';
    pos = close + 1;
  }
  out.append(s.substr(pos));
  return out;
}

// The engine's three greys, too dark on a dark page, and their replacements (same length).
constexpr std::pair<std::string_view, std::string_view> kDarkGreys[] = {
    {"#85828f", "#b4b1bf"}, {"#7f7c8a", "#b9b6c4"}, {"#8a8794", "#a19eac"}};

void swap_greys_for_dark(std::string& s) {
  for (const auto& [from, to] : kDarkGreys)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
      s.replace(at, from.size(), to);
}

// ---- fonts and drawing ----

// Memory that fontconfig, FreeType and HarfBuzz can open by name: a sealed memfd reached
// through /proc/self/fd. The descriptor stays open for the life of the process.
std::optional<std::string> memory_font_file(const char* name, std::string_view bytes) {
  const int fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::nullopt;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return "/proc/self/fd/" + std::to_string(fd);
}

// Generic names onto the embedded faces, and DejaVu Sans last in every family list so that a
// name matching no face falls back to it.
constexpr char kFontRules[] = R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";

struct FigureSvgOptions {
  FcConfig* fonts = nullptr;         // the current fontconfig configuration, never freed
  PangoFontMap* font_map = nullptr;  // over `fonts`; shared by every drawing thread, never freed
  double dpi = 96;                   // CSS pixels
};

// Fontconfig's configuration of our own, made current before pango first asks for one, so the
// system's configuration, fonts and caches are never read. Nothing when it cannot be built:
// then nothing is drawn, rather than drawn from system fonts.
std::optional<FigureSvgOptions> build_figure_svg_options() {
  FcConfig* config = FcConfigCreate();
  if (!config) return std::nullopt;
  const std::pair<const char*, std::string_view (*)()> faces[] = {
      {"DejaVuSans.ttf", font_sans}, {"DejaVuSans-Bold.ttf", font_sans_bold}, {"DejaVuSansMono.ttf", font_sans_mono}};
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontRules), FcFalse);
  for (const auto& [name, bytes] : faces) {
    std::optional<std::string> path = ok ? memory_font_file(name, bytes()) : std::nullopt;
    ok = path && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path->c_str()));
  }
  FcConfigSetRescanInterval(config, 0);
  if (!ok || !FcConfigSetCurrent(config)) {
    FcConfigDestroy(config);
    return std::nullopt;
  }
  PangoFontMap* font_map = pango_cairo_font_map_new();
  if (!font_map) return std::nullopt;
  return FigureSvgOptions{config, font_map};
}

const FigureSvgOptions* FIGURE_SVG_OPTIONS() {
  static const std::optional<FigureSvgOptions> options = build_figure_svg_options();
  return options ? &*options : nullptr;
}

// One drawing at a time: every drawing thread shares one pango font map, which is not safe to
// use from two threads at once (nor is each library's sharing of fontconfig and cairo's font
// caches guaranteed across versions). Allocated once and never destroyed: a detached drawing
// thread may outlive static destruction.
std::mutex& draw_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

uint32_t raster_side(double size, float scale) {
  const float px = static_cast<float>(size) * scale;
  if (!(px > 0)) return 1;
  if (px >= 4096) return 4096;
  return std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(px)));
}

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};

std::optional<Raster> draw(std::string_view svg, float scale) {
  const FigureSvgOptions* options = FIGURE_SVG_OPTIONS();
  if (!options) return std::nullopt;
  std::lock_guard lock(draw_mutex());
  // librsvg lays text out with the thread's default font map. Pango would give every new thread
  // a fresh one that loads and matches the faces again (tens of ms per computation thread); the
  // shared one keeps them loaded. The thread's reference is dropped when it ends.
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(options->font_map));
  // Without a base file librsvg resolves no reference other than data: URLs.
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (error) g_error_free(error);
  if (!handle) return std::nullopt;
  rsvg_handle_set_dpi(handle.get(), options->dpi);

  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
    gboolean has_width = false, has_height = false, has_view_box = false;
    RsvgLength w, h;
    RsvgRectangle view_box;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &w, &has_height, &h, &has_view_box, &view_box);
    if (!has_view_box) return std::nullopt;
    width = view_box.width;
    height = view_box.height;
  }

  Raster raster;
  raster.width = raster_side(width, scale);
  raster.height = raster_side(height, scale);
  const int stride = static_cast<int>(raster.width) * 4;  // ARGB32 rows need no padding
  raster.pixels.assign(static_cast<size_t>(stride) * raster.height, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      raster.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(raster.width), static_cast<int>(raster.height), stride);
  cairo_t* cr = cairo_create(surface);
  bool drawn = true;
  // A zero or undefined scale draws nothing visible; the raster stays transparent.
  if (std::isfinite(scale) && scale != 0) {
    cairo_scale(cr, scale, scale);
    const RsvgRectangle viewport{0, 0, width, height};
    drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
    if (error) g_error_free(error);
  }
  const bool sound = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!drawn || !sound) return std::nullopt;
  return raster;
}

}  // namespace

std::string format_coord(double value) {
  char buf[512];  // the largest double in fixed notation has 309 digits
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  std::string out(buf, ec == std::errc() ? end : buf);
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::string clamp_number(std::string_view token) {
  std::optional<double> v = read_number(token);
  if (!v || std::fabs(*v) <= 100000) return std::string(token);
  if (std::isinf(*v)) return "0";
  return format_coord(std::clamp(*v, -100000.0, 100000.0));
}

std::string clamp_numbers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::string token;
  auto flush = [&] {
    if (token.empty()) return;
    out += clamp_number(token);
    token.clear();
  };
  for (char c : text) {
    const bool exponent_open = !token.empty() && (token.back() == 'e' || token.back() == 'E');
    if ((c >= '0' && c <= '9') || c == '.' || ((c == 'e' || c == 'E') && !token.empty()) ||
        ((c == '+' || c == '-') && (token.empty() || exponent_open))) {
      token += c;
    } else {
      flush();
      out += c;
    }
  }
  flush();
  return out;
}

std::string rewrite_path_data(std::string_view d) {
  std::optional<std::vector<Segment>> segments = read_polyline(d);
  if (!segments) return clamp_numbers(d);
  bool near = true;
  for (const Segment& s : *segments)
    for (double v : s.numbers) near = near && std::fabs(v) <= 3000;
  if (near) return std::string(d);

  std::string out;
  std::optional<Point> current;
  Point pen;  // the last point written, when `has_pen`
  bool has_pen = false;
  for (const Segment& s : *segments)
    for (size_t i = 0; i + 1 < s.numbers.size(); i += 2) {
      const Point p{s.numbers[i], s.numbers[i + 1]};
      if ((i == 0 && s.command == 'M') || !current) {
        has_pen = inside(p);
        if (has_pen) {
          write_point(out, 'M', p);
          pen = p;
        }
      } else if (auto clipped = clip_line(*current, p)) {
        const auto& [from, to] = *clipped;
        if (!has_pen || !(pen == from)) write_point(out, 'M', from);
        write_point(out, 'L', to);
        pen = to;
        has_pen = true;
      }
      current = p;
    }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "M0,0" : out;
}

std::string prepare_svg(std::string_view svg, bool dark) {
  std::string text = rewrite_attributes(svg);
  if (dark) swap_greys_for_dark(text);
  return text;
}

void straight_rgba(const uint32_t* argb, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t px = argb[i];
    const uint32_t a = px >> 24;
    uint8_t* o = out + 4 * i;
    const uint32_t c[3] = {(px >> 16) & 0xff, (px >> 8) & 0xff, px & 0xff};
    for (int k = 0; k < 3; ++k) {
      // round(c * 255 / a) in whole numbers: floor((2 * 255 * c + a) / (2 * a))
      const uint32_t v = a == 255 ? c[k] : a == 0 ? 0 : (2 * 255 * c[k] + a) / (2 * a);
      o[k] = static_cast<uint8_t>(std::min<uint32_t>(v, 255));
    }
    o[3] = static_cast<uint8_t>(a);
  }
}

std::optional<Raster> rasterize_svg(std::string_view svg, bool dark, float scale) {
  if (svg.empty()) return std::nullopt;
  try {
    std::optional<Raster> raster = draw(prepare_svg(svg, dark), scale);
    if (raster)
      straight_rgba(reinterpret_cast<const uint32_t*>(raster->pixels.data()), raster->pixels.size() / 4,
                    raster->pixels.data());
    return raster;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

qz::FigureRequest read_figures_request(const qz::Pack& pack, const qz::Json& request) {
  qz::FigureRequest req;
  req.pack = &pack;
  if (const qz::Json* inputs = request.find("inputs"); inputs && inputs->is_object()) {
    for (const auto& [name, value] : inputs->members()) {
      if (req.inputs.size() == 64) break;
      req.inputs.emplace_back(name, qz::json_to_input(value));
    }
  } else if (inputs && inputs->is_array()) {
    for (const qz::Json& item : inputs->items()) {
      if (req.inputs.size() == 64) break;
      const qz::Json::Array none;
      const qz::Json::Array& pair = item.is_array() ? item.items() : none;
      std::string name = !pair.empty() && pair[0].is_string() ? pair[0].text() : "";
      req.inputs.emplace_back(std::move(name), qz::json_to_input(pair.size() >= 2 ? pair[1] : qz::Json::null()));
    }
  }
  if (const qz::Json* budget = request.find("budget"); budget && budget->is_number()) {
    const std::string& t = budget->text();
    uint64_t v = 0;
    const bool digits = std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (digits && ec == std::errc() && end == t.data() + t.size()) req.budget = v;
  }
  if (const qz::Json* ms = request.find("ms"); ms && ms->is_number()) {
    const double x = ms->as_double();
    if (std::isfinite(x) && x > 0) req.ms = x;
  }
  if (const qz::Json* key = request.find("key"); key && key->is_string()) req.key = key->text();
  if (const qz::Json* target = request.find("target"); target && target->is_string()) req.target = target->text();
  // Only read: the slot belongs to the computation that filled it.
  if (auto* slot = qz::answer_cache_slot(); slot && *slot && (*slot)->key == qz::request_cache_key(request))
    req.cached = std::make_pair((*slot)->outcome, (*slot)->steps);
  return req;
}

std::vector<FigureView> build_figures(const qz::Pack& (*table)(), std::string_view request, bool dark,
                                      float scale) {
  if (!table) return {};
  const qz::Pack& pack = table();
  auto parsed = qz::json_parse(request);
  const qz::Json* req = std::get_if<qz::Json>(&parsed);
  if (!req || !req->is_object()) return {};
  std::vector<FigureView> views;
  for (qz::Figure& f : qz::render_figures(read_figures_request(pack, *req))) {
    std::optional<Raster> raster = rasterize_svg(f.svg, dark, scale);
    views.push_back({std::move(f.slug), std::move(f.title), std::move(f.caption), std::move(f.svg),
                     raster ? std::make_shared<const Raster>(std::move(*raster)) : nullptr});
  }
  return views;
}

}  // namespace velqor
