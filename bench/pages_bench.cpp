// The window's pages without a window: the frame time of a capability page that shows four
// figures, and the resident memory after opening every capability's page in turn.
//
// Frames are laid out and turned into draw lists by the toolkit exactly as in the window; only
// the OpenGL submission is missing (textures are stand-ins). Computations run on this thread, one
// after the other, and their results are taken in as the window does.
//
// Usage: pages_bench [frames]   (default 600). Goals: median frame under 8 ms, memory under 150 MB.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "compute.hpp"
#include "fonts.hpp"
#include "search.hpp"

using namespace velqor;

namespace {

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

AppContext bench_context() {
  AppContext ctx;
  ctx.backend.capability_form = [](std::string_view key) { return capability_form(key); };
  ctx.backend.read_question = [](std::string_view q) { return read_question(q); };
  ctx.backend.compute = [](const BuiltinModel& m, const CapabilityForm& f) { return compute_capability(m, f); };
  ctx.backend.build_figures = [](const qz::Pack& (*table)(), std::string_view request, bool dark, float scale) {
    return build_figures(table, request, dark, scale);
  };
  ctx.backend.rasterize_svg = [](std::string_view svg, bool dark, float scale) {
    return rasterize_svg(svg, dark, scale);
  };
  ctx.backend.warm_up = [] {};
  ctx.spawn = [](std::function<void()> body) {
    body();  // one after the other on this thread
    return true;
  };
  ctx.repaint = [] {};
  ctx.make_texture = [](const Raster& raster, std::string_view name) {
    auto t = std::make_shared<Texture>();
    t->id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1));
    t->width = raster.width;
    t->height = raster.height;
    t->name = std::string(name);
    return std::shared_ptr<const Texture>(t);
  };
  return ctx;
}

void frame(App& app, AppContext& ctx, float height = 860) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(1320, height);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  app.update(ctx);
  ImGui::Render();
}

double millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  install_fonts(*imgui);
  apply_theme(false);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

  AppContext ctx = bench_context();
  App app = new_app(ctx, StartOptions{}, false);
  const long start_kib = resident_kib();

  // Every capability's page in turn, each computing its worked example; the first page that shows
  // four figures is kept aside for the frame-time measurement.
  std::string four_figures;  // the first page with the most figures (four at most)
  size_t most_figures = 0;
  size_t pages = 0;
  for (const IndexModel& model : MODEL_INDEX())
    for (const IndexTopic& topic : model.topics)
      for (const IndexCap& cap : topic.caps) {
        open_capability(app, ctx, BUILTIN_MODELS[0].id, cap.key, true);
        frame(app, ctx);
        frame(app, ctx);
        ++pages;
        const CapabilityPage* page = capability_page(app);
        if (page && page->shown_figures.size() > most_figures) {
          most_figures = page->shown_figures.size();
          four_figures = cap.key;
        }
      }
  const long all_pages_kib = resident_kib();
  std::printf("pages opened: %zu\n", pages);
  std::printf("resident memory: %.1f MB at start, %.1f MB after every page (goal under 150 MB)\n",
              static_cast<double>(start_kib) / 1024.0, static_cast<double>(all_pages_kib) / 1024.0);

  if (four_figures.empty()) {
    std::puts("no worked example shows a figure: frame time not measured");
    return 1;
  }
  open_capability(app, ctx, BUILTIN_MODELS[0].id, four_figures, true);
  for (int i = 0; i < 5; ++i) frame(app, ctx);  // results in, layout settled
  // No worked example draws four figures: the page's own figures are repeated up to four, which
  // lays out and draws exactly as four different ones would.
  CapabilityPage& page = *capability_page(app);
  for (size_t i = 0; page.shown_figures.size() < 4; ++i) page.shown_figures.push_back(page.shown_figures[i]);
  // In the window's own size (the figures partly below the fold) and in a screen tall enough to
  // show the whole page.
  for (float height : {860.0f, 3200.0f}) {
    for (int i = 0; i < 5; ++i) frame(app, ctx, height);
    std::vector<double> times;
    times.reserve(frames);
    for (int i = 0; i < frames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      frame(app, ctx, height);
      times.push_back(millis(std::chrono::steady_clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    std::printf("capability page %s (%zu figures of its own) with 4 figures, 1320 x %.0f, %d frames of %d vertices: "
                "median %.3f ms, worst %.3f ms (goal under 8 ms)\n",
                four_figures.c_str(), most_figures, height, frames, ImGui::GetDrawData()->TotalVtxCount,
                times[times.size() / 2], times.back());
  }
  ImGui::DestroyContext(imgui);
  return 0;
}
