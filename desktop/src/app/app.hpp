// The window's state and the rules that move it: start-up options, pages, the ask box,
// computations and figure redraws on worker threads, and the result channel that brings their
// results back to the interface thread. Everything here but the frame and the theme is free of
// the GUI, so that it runs in tests without a window.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "compute.hpp"
#include "data.hpp"
#include "search.hpp"

namespace velqor {

inline constexpr std::string_view kVersion = "1.2.0";

// ---- command line ----

struct StartOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

enum class StartAction { Version, Help, Selftest, Window };

struct CommandLine {
  StartAction action = StartAction::Window;
  StartOptions options;
};

// Every argument, the program's path first, compared byte for byte.
CommandLine read_command_line(const std::vector<std::string>& args);
// "velqor-" and the built-in model's id in kebab case.
std::string app_id();
std::string version_line();  // without the line break
std::string usage_line();

// ---- themes ----

// The window's own colours, opaque, in ImGui's packed form.
struct Palette {
  ImU32 background;
  ImU32 panel;
  ImU32 card;
  ImU32 border;
  ImU32 text;
  ImU32 muted;
  ImU32 accent;
  ImU32 success;
  ImU32 error;
  ImU32 inset;
};

const Palette& palette(bool dark);
// Puts the theme's widget style, text size and spacing into force in the current ImGui context;
// install_fonts must have run on it.
void apply_theme(bool dark);
// The theme chosen at start: "dark" or "light" exactly, else the desktop's preference, else dark.
bool choose_theme(const std::optional<std::string>& option, std::optional<bool> desktop_dark);
// The desktop's light or dark preference from the freedesktop portal over the session bus; none
// when there is no bus, no portal or no answer within a short time (or, `without_limit`, however
// long the answer takes: for a test on a loaded machine). Prints nothing.
std::optional<bool> desktop_prefers_dark(bool without_limit = false);

// ---- text ----

// Text drawn in a font family at an em size (points) until the scope ends; scopes nest.
class FontScope {
 public:
  FontScope(std::string_view family, float em);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  ImFont* font_ = nullptr;
  float saved_scale_ = 1.0f;
};

// The body text size and the sizes of the other text styles, in points.
inline constexpr float kBodyEm = 14.5f;
inline constexpr float kSmallEm = 12.0f;
inline constexpr float kButtonEm = 14.0f;
inline constexpr float kHeadingEm = 22.0f;
inline constexpr float kMonoEm = 14.0f;

std::string upper_case(std::string_view text);
// The caption of a card's section: upper case, bold, 11.5 points, in the colour.
void section_label(ImU32 colour, std::string_view text);
// "1,234,567".
std::string group_thousands(uint64_t value);

// ---- figures on screen ----

// A figure's pixels uploaded for drawing; freed with its last owner.
struct Texture {
  ImTextureID id = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string name;  // "fig-" and the figure's slug
};

struct ShownFigure {
  std::shared_ptr<const Texture> texture;  // null when the figure has no raster
  FigureView figure;
};

// ---- the result channel ----

// A computation's whole result. `page` is the serial of the page that started it.
struct Computed {
  ComputedAnswer answer;
  std::vector<FigureView> figures;
  uint64_t job_number = 0;
  bool dark = false;
  uint64_t page = 0;
};

// Figures drawn again in the other theme. `figures_job` names the answer they belong to.
// `failed`: the redraw stopped; the figures are the ones shown before.
struct Rerendered {
  std::vector<FigureView> figures;
  uint64_t job_number = 0;
  bool dark = false;
  uint64_t page = 0;
  uint64_t figures_job = 0;
  bool failed = false;
};

using JobMessage = std::variant<Computed, Rerendered>;

// Unbounded, many senders, one receiver; sending never blocks.
class ResultChannel {
 public:
  void send(JobMessage message);
  std::optional<JobMessage> try_receive();
  void close();  // the receiver is gone: later sends are dropped

 private:
  std::mutex mutex_;
  std::deque<JobMessage> queue_;
  bool closed_ = false;
};

class ResultReceiver;

class ResultSender {
 public:
  ResultSender() = default;
  void send(JobMessage message) const;

 private:
  friend std::pair<ResultSender, ResultReceiver> result_channel();
  std::shared_ptr<ResultChannel> channel_;
};

class ResultReceiver {
 public:
  ResultReceiver() = default;
  ResultReceiver(ResultReceiver&&) noexcept = default;
  ResultReceiver& operator=(ResultReceiver&& other) noexcept;
  ~ResultReceiver();
  std::optional<JobMessage> try_receive() const;

 private:
  friend std::pair<ResultSender, ResultReceiver> result_channel();
  std::shared_ptr<ResultChannel> channel_;
};

std::pair<ResultSender, ResultReceiver> result_channel();

// ---- what the window's logic needs from outside ----

// The back end, bound to the real one by the program and to fakes by the tests.
struct Backend {
  std::function<std::optional<CapabilityForm>(std::string_view key)> capability_form;
  std::function<QuestionResult(std::string_view question)> read_question;
  std::function<ComputedAnswer(const BuiltinModel&, const CapabilityForm&)> compute;
  std::function<std::vector<FigureView>(const qz::Pack& (*table)(), std::string_view request, bool dark,
                                        float scale)>
      build_figures;
  std::function<std::optional<Raster>(std::string_view svg, bool dark, float scale)> rasterize_svg;
  std::function<void()> warm_up;
};

struct AppContext {
  Backend backend;
  // Runs the body on a new detached thread with a 64 MiB stack; false when none could start.
  std::function<bool(std::function<void()> body)> spawn;
  // Asks for a frame; callable from any thread, also after the window has gone.
  std::function<void()> repaint;
  // Uploads a raster; interface thread only.
  std::function<std::shared_ptr<const Texture>(const Raster&, std::string_view name)> make_texture;
};

// ---- the application state ----

// A capability of a model: the id is the built-in model's static text.
struct CapabilityRef {
  std::string_view model_id;
  std::string key;
  bool operator==(const CapabilityRef&) const = default;
};

struct HomePage {};

struct ModelPage {
  std::string_view model_id;
};

struct CapabilityPage {
  std::string key;
  std::string label;
  std::string topic;
  CapabilityForm form;
  std::vector<ShownFigure> shown_figures;
  std::optional<ComputedAnswer> shown_answer;  // its request text is not kept
  const BuiltinModel* model = nullptr;
  const CapData* cap_data = nullptr;  // null when the display data lacks the key
  bool figures_dark = false;
  bool busy = false;
  uint64_t serial = 0;       // unique per opened page; results are matched to it
  uint64_t figures_job = 0;  // the job whose answer the shown figures belong to; 0 for none
  bool redraw_failed = false;  // the figures could not be drawn again in the theme in force
  bool compute_queued = false;  // asked to compute while busy: computes when the running job ends
};

using Page = std::variant<HomePage, ModelPage, CapabilityPage>;

struct App {
  Page page = HomePage{};
  ResultSender result_sender;
  ResultReceiver result_receiver;
  std::string search_query;
  std::string ask_text;
  // The question, trimmed, that the current reading or notice was made from: what they quote,
  // whatever the ask box holds meanwhile.
  std::string asked;
  std::optional<AskReading> current_reading;
  std::optional<AskNotice> ask_notice;
  std::optional<std::string> focus_input;
  std::optional<CapabilityRef> reading_capability;
  std::optional<CapabilityRef> last_capability;
  size_t selected_row = 0;
  uint64_t job_number = 0;
  bool dark = false;
  bool focus_search = false;
  // Ctrl+K also selects the query, so that what is typed next replaces it; done once the search
  // box holds the keyboard, which the toolkit gives it a frame after the request.
  bool select_search = false;
  bool about_open = false;
  bool scroll_to_top = false;
  uint64_t pages_opened = 0;  // source of CapabilityPage::serial

  // What the toolkit keeps of the panels between frames, for the life of the window.
  struct PanelSizes {
    float top_height = 44.0f;
    float side_width = 330.0f;
    bool dragging_edge = false;
  } panels;

  // The frame: results, palette, shortcuts, layout. Needs the window's ImGui frame.
  void update(AppContext& ctx);
};

// The open capability page, or null.
CapabilityPage* capability_page(App& app);
const CapabilityPage* capability_page(const App& app);

// The App of a new window with the chosen theme: result channel, warm-up thread, then the "--ask"
// or "--open" request. Fonts and the theme are the caller's (create_app does both).
App new_app(AppContext& ctx, const StartOptions& options, bool dark);
// The whole creation step: fonts, theme, then new_app.
App create_app(AppContext& ctx, const StartOptions& options);

// ---- transitions ----

void open_capability(App& app, AppContext& ctx, std::string_view model_id, std::string_view key,
                     bool compute_at_once);
void open_reading(App& app, AppContext& ctx, std::string_view model_id, std::string_view key);
void submit_question(App& app, AppContext& ctx);
// The reading's own hit, then its alternatives, without the given capability.
std::vector<SearchHit> other_readings(const AskReading& reading, std::string_view model_id,
                                      std::string_view key);
// Home, releasing an open capability page; the brand button also drops the reading. Like every
// page opened, Home drops the notice of an unread question.
void go_home(App& app);
// The model page of a static model id, scrolled to its top.
void open_model_page(App& app, std::string_view model_id);

// ---- jobs ----

struct ComputeJob {
  ResultSender sender;
  CapabilityForm form;
  const BuiltinModel* model = nullptr;
  std::function<void()> repaint;
  Backend backend;
  uint64_t job_number = 0;
  bool dark = false;
  uint64_t page = 0;
};

struct RedrawJob {
  ResultSender sender;
  std::vector<FigureView> figures;  // texts copied, rasters shared
  std::function<void()> repaint;
  std::function<std::optional<Raster>(std::string_view, bool, float)> rasterize_svg;
  uint64_t job_number = 0;
  bool dark = false;
  uint64_t page = 0;
  uint64_t figures_job = 0;
};

inline constexpr float kFigureScale = 2.0f;
inline constexpr std::string_view kStoppedMessage = "This computation stopped unexpectedly. Try other inputs.";
inline constexpr std::string_view kRedrawFailedMessage =
    "The figures could not be drawn again in this theme; they keep the other theme's colours.";

void start_compute(App& app, AppContext& ctx);
// A computation asked for by the page: started now, or, while one of the page's runs, once it ends.
void request_compute(App& app, AppContext& ctx);
void compute_job(ComputeJob job);
void rerender_figures(RedrawJob job);
// Flips the theme, applies it and, when the open page shows figures drawn for the other theme,
// starts their redraw.
void switch_theme(App& app, AppContext& ctx);
// Starts a redraw of the open page's figures for the App's theme when they were drawn for the
// other one.
void redraw_figures_if_stale(App& app, AppContext& ctx);

// Textures for the figures, in order; none for a figure without raster.
std::vector<ShownFigure> load_figure_textures(AppContext& ctx, const std::vector<FigureView>& figures);
// Takes in every waiting message, applying those that belong to the open page's latest job.
void take_messages(App& app, AppContext& ctx);

// What the keyboard asked for in one frame, read before any widget is drawn.
struct FrameKeys {
  bool ctrl_k = false;      // a press of K with Ctrl
  bool ctrl_enter = false;  // a fresh press of Enter with Ctrl
  bool enter = false;       // a fresh press of Enter (not a repeat of a held key)
  bool focus_held = false;  // a widget held the keyboard focus at the start of the frame
};

// Reads this frame's shortcuts from the toolkit's input, right after its NewFrame, and takes the
// Ctrl+K and Ctrl+Enter presses out of the input.
FrameKeys read_frame_keys();
void handle_shortcuts(App& app, AppContext& ctx, const FrameKeys& keys);

// The toolkit sizes scroll bars and self-sizing windows from the previous frame's contents, so a
// frame whose contents or sizes changed may be laid out for the old ones (a new page without its
// scroll bar, its cards too wide). Such a frame is drawn again before anyone sees it.
class LayoutWatch {
 public:
  // After a frame's windows have ended: whether its layout repeats the previous frame's, so that
  // drawing it again would change nothing. Remembers this frame for the next call.
  bool settled();

  struct Window {
    ImGuiID id = 0;
    float x = 0, y = 0, width = 0, height = 0, content_width = 0, content_height = 0;
    bool scrollbar_x = false, scrollbar_y = false, hidden = false;
    bool operator==(const Window&) const = default;
  };

 private:
  std::vector<Window> last_;
};

}  // namespace velqor
