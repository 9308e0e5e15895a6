#include "app/window.hpp"

#define GL_SILENCE_DEPRECATION
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/frame_pacer.hpp"
#include "app/input_batches.hpp"
#include "app/page_rules.hpp"
#include "threads.hpp"

namespace velqor {

namespace {

// GLFW's last error; a plain buffer, since a late error must not meet a destroyed string.
char g_glfw_error[512];

void on_glfw_error(int, const char* description) {
  std::snprintf(g_glfw_error, sizeof g_glfw_error, "%s", description ? description : "unknown error");
}

// Workers ask for frames through this; once the window is gone their requests go nowhere.
// Never destroyed: a detached worker may call it while the process ends.
struct RepaintGate {
  std::mutex mutex;
  bool open = false;
};

RepaintGate& repaint_gate() {
  static RepaintGate* gate = new RepaintGate;
  return *gate;
}

void request_repaint() {
  RepaintGate& gate = repaint_gate();
  std::lock_guard lock(gate.mutex);
  if (gate.open) glfwPostEmptyEvent();
}

bool spawn_detached(std::function<void()> body) {
  StackThread thread;
  if (!start_thread(thread, std::move(body))) return false;
  thread.detach();
  return true;
}

std::shared_ptr<const Texture> make_gl_texture(const Raster& raster, std::string_view name) {
  if (raster.width == 0 || raster.height == 0 || raster.pixels.size() < size_t{raster.width} * raster.height * 4)
    return nullptr;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(raster.width), static_cast<GLsizei>(raster.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, raster.pixels.data());
  auto* texture = new Texture{reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id)), raster.width, raster.height,
                              std::string(name)};
  return std::shared_ptr<const Texture>(texture, [](const Texture* t) {
    GLuint gl = static_cast<GLuint>(reinterpret_cast<intptr_t>(t->id));
    glDeleteTextures(1, &gl);
    delete t;
  });
}

// The window's events go to the toolkit through one frame's batch at a time.
InputBatches* g_input = nullptr;

void on_key(GLFWwindow*, int key, int scancode, int action, int mods) {
  g_input->push({InputEvent::Kind::Key, key, scancode, action, mods});
}
void on_char(GLFWwindow*, unsigned int codepoint) {
  g_input->push({InputEvent::Kind::Char, static_cast<int>(codepoint), 0, 0, 0});
}
void on_mouse_button(GLFWwindow*, int button, int action, int mods) {
  g_input->push({InputEvent::Kind::MouseButton, button, 0, action, mods});
}

void route_input(GLFWwindow* window, InputBatches& batches) {
  g_input = &batches;
  glfwSetKeyCallback(window, on_key);
  glfwSetCharCallback(window, on_char);
  glfwSetMouseButtonCallback(window, on_mouse_button);
}

// A resized or uncovered window is drawn again without waiting for input.
FramePacer* g_pacer = nullptr;

void watch_window(GLFWwindow* window, FramePacer& pacer) {
  g_pacer = &pacer;
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow*, int, int) { g_pacer->resized(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow*) { g_pacer->exposed(); });
}

FramePacer::Size framebuffer_size(GLFWwindow* window) {
  FramePacer::Size size;
  glfwGetFramebufferSize(window, &size.width, &size.height);
  return size;
}

void to_toolkit(GLFWwindow* window, const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key: ImGui_ImplGlfw_KeyCallback(window, e.code, e.scancode, e.action, e.mods); break;
    case InputEvent::Kind::Char: ImGui_ImplGlfw_CharCallback(window, static_cast<unsigned int>(e.code)); break;
    case InputEvent::Kind::MouseButton: ImGui_ImplGlfw_MouseButtonCallback(window, e.code, e.action, e.mods); break;
  }
}

int fail(const char* what) {
  std::fprintf(stderr, "VELQOR could not open its window: %s\n", what);
  return 1;
}

// GLFW starts only where it reaches an X display: the usual cause is a terminal outside the
// desktop (ssh, a container), so the message says what to do instead.
int fail_without_display(const char* what) {
  fail(what);
  std::fputs("Run VELQOR from a desktop session, or with DISPLAY set to an X display (such as DISPLAY=:0).\n"
             "velqor --selftest needs no display: it checks every capability without a window.\n",
             stderr);
  return 1;
}

// Frames keep coming while something moves: the busy indicator, a blinking text cursor.
double wait_timeout(const App& app) {
  const CapabilityPage* page = capability_page(app);
  if (page && page->busy) return 1.0 / 30.0;
  if (ImGui::GetIO().WantTextInput) return 0.5;
  return -1.0;
}

// Draws a frame; it is shown only when its layout has settled, or when it has been drawn again
// often enough (contents that change with their own layout would otherwise never settle).
// False when it was not shown.
bool draw_frame(GLFWwindow* window, App& app, AppContext& ctx, LayoutWatch& layout, int& unshown) {
  constexpr int kMostUnshown = 3;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  app.update(ctx);
  ImGui::Render();
  if (!layout.settled() && unshown < kMostUnshown) {
    ++unshown;
    return false;
  }
  unshown = 0;
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  // RGB 12 at alpha 180, premultiplied; the panels cover it.
  const float alpha = 180.0f / 255.0f;
  const float grey = 12.0f / 255.0f * alpha;
  glClearColor(grey, grey, grey, alpha);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window);
  return true;
}

GLFWwindow* create_gl_window(const std::string& title, const char** glsl) {
  const std::string id = app_id();
  glfwWindowHintString(GLFW_X11_CLASS_NAME, id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, id.c_str());
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once its first frame is drawn (FramePacer)
  *glsl = "#version 330 core";
  if (GLFWwindow* w = glfwCreateWindow(kWindowWidth, kWindowHeight, title.c_str(), nullptr, nullptr)) return w;
  // Drivers without a core profile still draw the toolkit with OpenGL 3.0.
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
  *glsl = "#version 130";
  return glfwCreateWindow(kWindowWidth, kWindowHeight, title.c_str(), nullptr, nullptr);
}

// The written size is for screens that have room for it; on a smaller one the window takes the
// room there is (the primary monitor's work area less the window's frame), placed inside it.
void fit_to_screen(GLFWwindow* window) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return;
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
  int left = 0, top = 0, right = 0, bottom = 0;
  glfwGetWindowFrameSize(window, &left, &top, &right, &bottom);
  const WindowSize written{kWindowWidth, kWindowHeight};
  const WindowSize size = opening_size(written, {kWindowMinWidth, kWindowMinHeight},
                                       {width - left - right, height - top - bottom});
  if (size == written) return;
  glfwSetWindowSize(window, size.width, size.height);
  glfwSetWindowPos(window, x + left, y + top);
}

}  // namespace

std::vector<uint8_t> draw_icon() {
  constexpr int n = kIconSize;
  std::vector<uint8_t> px(size_t{n} * n * 4, 0);
  // A rounded square in the accent colours with a white radical sign across it.
  constexpr float radius = 56.0f;
  constexpr float stroke = 11.0f;
  const float pts[][2] = {{58, 138}, {92, 120}, {124, 196}, {160, 66}, {204, 66}};
  auto seg_dist = [](float px_, float py, const float* a, const float* b) {
    float vx = b[0] - a[0], vy = b[1] - a[1];
    float t = std::clamp(((px_ - a[0]) * vx + (py - a[1]) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = px_ - (a[0] + t * vx), dy = py - (a[1] + t * vy);
    return std::sqrt(dx * dx + dy * dy);
  };
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float cx = x + 0.5f, cy = y + 0.5f;
      // Coverage of the rounded square from the distance to its rounded edge.
      const float qx = std::max(std::abs(cx - n / 2.0f) - (n / 2.0f - radius - 8.0f), 0.0f);
      const float qy = std::max(std::abs(cy - n / 2.0f) - (n / 2.0f - radius - 8.0f), 0.0f);
      const float edge = std::sqrt(qx * qx + qy * qy) - radius;
      const float cover = std::clamp(0.5f - edge, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const float t = cy / n;
      float r = 255.0f + (224.0f - 255.0f) * t, g = 92.0f + (48.0f - 92.0f) * t, b = 147.0f + (111.0f - 147.0f) * t;
      float d = 1e9f;
      for (size_t i = 0; i + 1 < std::size(pts); ++i) d = std::min(d, seg_dist(cx, cy, pts[i], pts[i + 1]));
      const float ink = std::clamp(stroke + 0.5f - d, 0.0f, 1.0f);
      r += (255.0f - r) * ink;
      g += (255.0f - g) * ink;
      b += (255.0f - b) * ink;
      uint8_t* p = &px[(size_t{static_cast<size_t>(y)} * n + x) * 4];
      p[0] = static_cast<uint8_t>(std::lround(r));
      p[1] = static_cast<uint8_t>(std::lround(g));
      p[2] = static_cast<uint8_t>(std::lround(b));
      p[3] = static_cast<uint8_t>(std::lround(255.0f * cover));
    }
  }
  return px;
}

int run_window(const StartOptions& options, Backend backend) {
  // Mesa would otherwise keep a shader cache under the home folder; nothing is written.
  ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  ::setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) return fail_without_display(g_glfw_error);
  const char* glsl = nullptr;
  GLFWwindow* window = create_gl_window(window_title(), &glsl);
  if (!window) {
    glfwTerminate();
    return fail(g_glfw_error);
  }
  glfwSetWindowSizeLimits(window, kWindowMinWidth, kWindowMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
  fit_to_screen(window);
  std::vector<uint8_t> icon_pixels = draw_icon();
  GLFWimage icon{kIconSize, kIconSize, icon_pixels.data()};
  glfwSetWindowIcon(window, 1, &icon);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  InputBatches input([window](const InputEvent& e) { to_toolkit(window, e); });
  route_input(window, input);
  ImGui_ImplOpenGL3_Init(glsl);
  {
    std::lock_guard lock(repaint_gate().mutex);
    repaint_gate().open = true;
  }

  AppContext ctx{std::move(backend), spawn_detached, request_repaint, make_gl_texture};
  std::optional<App> app(create_app(ctx, options));
  FramePacer pacer;
  watch_window(window, pacer);
  pacer.woke();  // the first frames, as after waking
  LayoutWatch layout;
  int unshown = 0;
  while (!glfwWindowShouldClose(window)) {
    if (pacer.draw_now()) {
      glfwPollEvents();
    } else {
      const double timeout = wait_timeout(*app);
      if (timeout > 0) {
        glfwWaitEventsTimeout(timeout);
      } else {
        glfwWaitEvents();
      }
      pacer.woke();
    }
    if (glfwWindowShouldClose(window)) break;
    const FramePacer::Size began = framebuffer_size(window);
    const bool shown = draw_frame(window, *app, ctx, layout, unshown);
    pacer.drawn(shown, began, framebuffer_size(window), input.next_frame());
    if (pacer.show_window()) glfwShowWindow(window);
    // The first frame has uploaded the font atlas; its pixels (tens of MB) are not needed again.
    if (io.Fonts->TexPixelsRGBA32 || io.Fonts->TexPixelsAlpha8) io.Fonts->ClearTexData();
  }

  {
    std::lock_guard lock(repaint_gate().mutex);
    repaint_gate().open = false;
  }
  app.reset();  // its textures go while the context is current
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}

}  // namespace velqor
