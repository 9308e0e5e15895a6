// The frame without a window: the toolkit is fed input by hand, one frame at a time, with a
// fixed frame time.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/input_batches.hpp"
#include "app/widgets.hpp"
#include "compute.hpp"
#include "data.hpp"
#include "fonts.hpp"
#include "math.hpp"

namespace velqor {
namespace {

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1320, 860);
    io.DeltaTime = 1.0f / 60.0f;
  }
  void TearDown() override { ImGui::DestroyContext(); }

  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    body();
    ImGui::EndFrame();
  }

  // Sets the key's state for the next frame and reads the shortcuts of that frame.
  FrameKeys keys_with(int key, bool down, bool ctrl = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = down;
    io.KeyCtrl = ctrl;
    FrameKeys keys;
    frame([&] { keys = read_frame_keys(); });
    return keys;
  }
};

TEST_F(Headless, AHeldEnterCountsOnce) {
  ImGui::GetIO().Fonts->Build();
  EXPECT_TRUE(keys_with(GLFW_KEY_ENTER, true).enter);
  // Held well past the toolkit's repeat delay: no further press.
  for (int i = 0; i < 120; ++i) ASSERT_FALSE(keys_with(GLFW_KEY_ENTER, true).enter) << i;
  EXPECT_FALSE(keys_with(GLFW_KEY_ENTER, false).enter);
  EXPECT_TRUE(keys_with(GLFW_KEY_KP_ENTER, true).enter);
}

TEST_F(Headless, CtrlShortcutsAreTakenOutOfTheInput) {
  ImGui::GetIO().Fonts->Build();
  FrameKeys k = keys_with(GLFW_KEY_K, true, true);
  EXPECT_TRUE(k.ctrl_k);
  EXPECT_FALSE(ImGui::GetIO().KeysDown[GLFW_KEY_K]);
  EXPECT_FALSE(keys_with(GLFW_KEY_K, false, true).ctrl_k);

  FrameKeys e = keys_with(GLFW_KEY_ENTER, true, true);
  EXPECT_TRUE(e.ctrl_enter);
  EXPECT_FALSE(e.enter);
  EXPECT_FALSE(ImGui::GetIO().KeysDown[GLFW_KEY_ENTER]);  // no widget sees it
  // Without Ctrl, K is an ordinary key.
  EXPECT_FALSE(keys_with(GLFW_KEY_K, true, false).ctrl_k);
}

TEST_F(Headless, AFocusedTextFieldHoldsTheKeyboard) {
  ImGui::GetIO().Fonts->Build();
  char text[16] = "";
  bool held = false;
  for (int i = 0; i < 4; ++i) {
    frame([&] {
      held = read_frame_keys().focus_held;
      ImGui::Begin("form");
      if (i == 0) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##field", text, sizeof text);
      ImGui::End();
    });
  }
  EXPECT_TRUE(held);
}

TEST_F(Headless, LinesBreakBetweenWordsNeverInsideANumberThatFitsOnALine) {
  ImGui::GetIO().Fonts->Build();
  struct Case {
    const char* text;
    int chars;  // the line's width in characters of the toolkit's own font, all equally wide
    const char* lines;
  };
  const Case cases[] = {
      {"area = 1.038", 10, "area =\n1.038"},
      {"x1 = 2.576e+178 m", 12, "x1 =\n2.576e+178 m"},
      {"x1 = 1,234,567 apples", 13, "x1 =\n1,234,567\napples"},
      {"short", 10, "short"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},  // longer than a line: cut where it must be
      {"one two\nthree", 20, "one two\nthree"},
      {"wide   gaps here", 6, "wide\ngaps\nhere"},
  };
  frame([&] {
    const float glyph = ImGui::CalcTextSize("0").x;
    for (const Case& c : cases)
      EXPECT_EQ(wrap_words(c.text, glyph * static_cast<float>(c.chars)), c.lines) << c.text;
  });
}

TEST_F(Headless, StyledRunsBreakAtLineBreaksAndBetweenWords) {
  ImGui::GetIO().Fonts->Build();
  frame([&] {
    ImGui::Begin("runs");
    const float line = ImGui::GetFontSize();
    const float glyph = ImGui::CalcTextSize("0").x;
    struct Case {
      std::vector<StyledRun> runs;
      int chars;
      int lines;
    };
    const Case cases[] = {
        {{{"one\ntwo", "proportional", kBodyEm, 0}}, 20, 2},
        {{{"\nstarts on a break", "proportional", kBodyEm, 0}}, 40, 1},  // no empty first line
        {{{"x = ", "proportional", kBodyEm, 0}, {"1.038", "proportional", kBodyEm, 0}}, 6, 2},
        {{{"x = ", "proportional", kBodyEm, 0}, {"1.038", "proportional", kBodyEm, 0}}, 9, 1},
    };
    for (const Case& c : cases) {
      const float top = ImGui::GetCursorScreenPos().y;
      draw_runs(c.runs, glyph * static_cast<float>(c.chars));
      EXPECT_NEAR(ImGui::GetItemRectMax().y - top, line * static_cast<float>(c.lines), 0.5f) << c.runs[0].text;
    }
    ImGui::End();
  });
}

TEST(MarkedSymbols, BackquotedSymbolsLoseTheirMarksAndTakeTheSymbolStyle) {
  const ImU32 text = 1, symbol = 2;
  struct Case {
    const char* marked;
    std::vector<std::string> runs;  // "=" before a symbol's run, "-" before plain text
  };
  const Case cases[] = {
      {"Solves `b`^x = `y` for the exponent x.", {"-Solves ", "=b", "-^x = ", "=y", "- for the exponent x."}},
      {"`n` choose `k`", {"=n", "- choose ", "=k"}},
      {"no symbols", {"-no symbols"}},
      {"a lone ` mark", {"-a lone ` mark"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const StyledRun& r : marked_symbol_runs(c.marked, text, symbol)) {
      const bool is_symbol = r.colour == symbol;
      EXPECT_EQ(std::string_view(r.family), is_symbol ? "monospace" : "proportional") << c.marked;
      got.push_back((is_symbol ? "=" : "-") + r.text);
    }
    EXPECT_EQ(got, c.runs) << c.marked;
  }
}

class WindowLayout : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    install_fonts(*ImGui::GetCurrentContext());
    apply_theme(true);
    ctx.spawn = [](std::function<void()>) { return false; };
    app.emplace(new_app(ctx, {}, true));
  }
  void TearDown() override {
    app.reset();
    Headless::TearDown();
  }
  void update() {
    frame([&] { app->update(ctx); });
  }
  ImGuiWindow* window(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void mouse(float x, float y, bool down) {
    ImGui::GetIO().MousePos = ImVec2(x, y);
    ImGui::GetIO().MouseDown[0] = down;
    update();
  }

  AppContext ctx;
  std::optional<App> app;
};

TEST_F(WindowLayout, SidePanelStartsAt330AndDragsBetween250And560) {
  update();
  EXPECT_EQ(window("##velqor-top")->Size.y, 44.0f);
  EXPECT_EQ(window("##velqor-side")->Size.x, 330.0f);
  const float y = 400.0f;
  mouse(330.0f, y, false);
  mouse(330.0f, y, true);
  mouse(1200.0f, y, true);
  mouse(1200.0f, y, true);
  EXPECT_EQ(window("##velqor-side")->Size.x, 560.0f);
  mouse(400.0f, y, true);
  mouse(400.0f, y, true);
  EXPECT_EQ(window("##velqor-side")->Size.x, 400.0f);
  mouse(5.0f, y, true);
  mouse(5.0f, y, false);
  mouse(5.0f, y, false);
  EXPECT_EQ(window("##velqor-side")->Size.x, 250.0f);
  // The central area takes the rest.
  ImGuiWindow* central = window("##velqor-central");
  EXPECT_EQ(central->Pos.x, 250.0f);
  EXPECT_EQ(central->Size.x, 1320.0f - 250.0f);
}

TEST_F(WindowLayout, ThePageKeepsItsReadableWidthBesideTheWidestPanel) {
  const float y = 400.0f;
  auto drag = [&](float from, float to) {
    mouse(from, y, false);
    mouse(from, y, true);
    mouse(to, y, true);
    mouse(to, y, false);
  };
  auto expect_split = [&](float side, float width, const char* what) {
    EXPECT_EQ(window("##velqor-side")->Size.x, side) << what;
    EXPECT_EQ(window("##velqor-central")->Pos.x, side) << what;
    EXPECT_EQ(window("##velqor-central")->Size.x, width - side) << what;
  };
  // In the narrowest window the edge stops where the page keeps 400.
  ImGui::GetIO().DisplaySize = ImVec2(760, 700);
  update();
  drag(330.0f, 740.0f);
  expect_split(360.0f, 760.0f, "dragged to the far right at 760");
  // Dragged wide in a wide window, which is then made narrower, and wide again.
  ImGui::GetIO().DisplaySize = ImVec2(1320, 860);
  update();
  drag(360.0f, 1200.0f);
  expect_split(560.0f, 1320.0f, "dragged to the far right at 1320");
  ImGui::GetIO().DisplaySize = ImVec2(800, 860);
  update();
  expect_split(400.0f, 800.0f, "the window made narrower");
  ImGui::GetIO().DisplaySize = ImVec2(1320, 860);
  update();
  expect_split(560.0f, 1320.0f, "the window made wide again");
}

TEST_F(WindowLayout, AboutWindowStaysCentredAndOnlyItsCloseButtonClosesIt) {
  app->about_open = true;
  for (int i = 0; i < 3; ++i) update();
  ImGuiWindow* about = window("###velqor-about");
  EXPECT_EQ(about->Size.x, 420.0f);
  // The toolkit places windows on whole pixels.
  EXPECT_NEAR(about->Pos.x + about->Size.x / 2, 660.0f, 1.0f);
  EXPECT_NEAR(about->Pos.y + about->Size.y / 2, 430.0f, 1.0f);
  ImGui::GetIO().DisplaySize = ImVec2(900, 700);
  for (int i = 0; i < 2; ++i) update();
  EXPECT_NEAR(about->Pos.x + about->Size.x / 2, 450.0f, 1.0f);
  EXPECT_NEAR(about->Pos.y + about->Size.y / 2, 350.0f, 1.0f);
  EXPECT_TRUE(app->about_open);

  // The close button sits at the right end of the title bar.
  const ImRect title = about->TitleBarRect();
  const ImVec2 close(title.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() * 0.5f,
                     (title.Min.y + title.Max.y) / 2);
  mouse(close.x, close.y, false);
  mouse(close.x, close.y, true);
  mouse(close.x, close.y, false);
  EXPECT_FALSE(app->about_open);
}

TEST_F(WindowLayout, AFrameDrawnForTheLastFramesContentsIsNotSettledUntilItsScrollBarFollows) {
  // A form taller than the window: the page needs a scroll bar from its first shown frame on.
  ctx.backend.capability_form = [](std::string_view key) -> std::optional<CapabilityForm> {
    CapabilityForm form;
    form.key = std::string(key);
    form.model_id = BUILTIN_MODELS[0].id;
    for (int i = 0; i < 60; ++i) {
      FormField f;
      f.symbol = "x" + std::to_string(i);
      f.type = "number";
      f.required = true;
      form.fields.push_back(f);
    }
    return form;
  };
  LayoutWatch layout;
  auto central_scroll = [] {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("central-scroll") != std::string_view::npos) return w;
    return static_cast<ImGuiWindow*>(nullptr);
  };
  bool settled = false;
  for (int i = 0; i < 6 && !settled; ++i) frame([&] { app->update(ctx); settled = layout.settled(); });
  ASSERT_TRUE(settled) << "the Home page settles";
  ASSERT_NE(central_scroll(), nullptr);

  open_capability(*app, ctx, BUILTIN_MODELS[0].id, "what_percent", false);
  frame([&] { app->update(ctx); settled = layout.settled(); });
  EXPECT_FALSE(settled) << "the page's first frame is laid out for the Home page's contents";
  int frames = 1;
  while (!settled && frames < 6) {
    frame([&] { app->update(ctx); settled = layout.settled(); });
    ++frames;
  }
  ASSERT_TRUE(settled);
  EXPECT_TRUE(central_scroll()->ScrollbarY);
  // Drawn again, it stays as it is.
  frame([&] { app->update(ctx); settled = layout.settled(); });
  EXPECT_TRUE(settled);
}

// ---- text inside its card or panel ----

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool holds(float x, float y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
};

float area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

bool same_rgb(ImU32 a, ImU32 b) { return (a & ~IM_COL32_A_MASK) == (b & ~IM_COL32_A_MASK); }

// The fills of one colour in a draw list: each card's fill is one run of vertices of its colour
// (its outline follows it in another colour).
std::vector<Box> fills(const ImDrawList& list, ImU32 colour) {
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  std::vector<Box> out;
  bool in_run = false;
  for (const ImDrawVert& v : list.VtxBuffer) {
    const bool hit = same_rgb(v.col, colour) && v.uv.x == white.x && v.uv.y == white.y;
    if (hit && !in_run) out.push_back({v.pos.x, v.pos.y, v.pos.x, v.pos.y});
    if (hit) {
      Box& b = out.back();
      b = {std::min(b.x0, v.pos.x), std::min(b.y0, v.pos.y), std::max(b.x1, v.pos.x), std::max(b.y1, v.pos.y)};
    }
    in_run = hit;
  }
  return out;
}

// Every glyph's quad: text is the only thing drawn from the font atlas' glyphs.
std::vector<Box> glyphs(const ImDrawList& list) {
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  std::vector<Box> out;
  std::vector<ImVec2> quad;
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.uv.x == white.x && v.uv.y == white.y) continue;
    quad.push_back(v.pos);
    if (quad.size() < 4) continue;
    Box b{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (const ImVec2& p : quad)
      b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
    out.push_back(b);
    quad.clear();
  }
  return out;
}

// The capability of the built-in model with the longest label.
const IndexCap& longest_capability() {
  const IndexCap* longest = nullptr;
  for (const IndexModel& m : MODEL_INDEX())
    if (m.id == BUILTIN_MODELS[0].id)
      for (const IndexTopic& t : m.topics)
        for (const IndexCap& c : t.caps)
          if (!longest || c.label.size() > longest->label.size()) longest = &c;
  return *longest;
}

// Hits of the longest labels, as the reader and the notice would list them.
std::vector<SearchHit> long_hits(size_t n) {
  std::vector<SearchHit> hits;
  for (const IndexModel& m : MODEL_INDEX())
    if (m.id == BUILTIN_MODELS[0].id)
      for (const IndexTopic& t : m.topics)
        for (const IndexCap& c : t.caps) {
          SearchHit h;
          h.key = c.key;
          h.label = c.label;
          h.topic = t.name;
          h.model_label = m.display;
          h.model_id = BUILTIN_MODELS[0].id;
          hits.push_back(h);
        }
  std::sort(hits.begin(), hits.end(),
            [](const SearchHit& a, const SearchHit& b) { return a.label.size() > b.label.size(); });
  hits.resize(std::min(hits.size(), n));
  return hits;
}

class TextInPlace : public WindowLayout {
 protected:
  void SetUp() override {
    WindowLayout::SetUp();
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    ctx.backend.capability_form = [](std::string_view key) { return capability_form(key); };
  }

  // Draws the window until its layout has settled, and then once more for the check.
  void draw() {
    for (int i = 0; i < 3; ++i) update();
    ImGui::NewFrame();
    app->update(ctx);
    ImGui::Render();
  }

  // Fails for every glyph that starts inside a card and ends past the card's inner edge, and for
  // every glyph of the side panel past the panel's inner edge.
  void expect_text_in_place(const std::string& what) {
    const Palette& pal = palette(app->dark);
    const ImDrawData* data = ImGui::GetDrawData();
    ImGuiWindow* list_window = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("##side-list") != std::string_view::npos) list_window = w;
    ASSERT_NE(list_window, nullptr);
    const float side_right = list_window->WorkRect.Max.x;
    int checked = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList& list = *data->CmdLists[i];
      const bool side = std::string_view(list._OwnerName).find("##velqor-side") != std::string_view::npos;
      const std::vector<Box> cards = fills(list, pal.card);
      for (const Box& g : glyphs(list)) {
        ++checked;
        if (side) {
          EXPECT_LE(g.x1, side_right + 0.5f) << what << ": side panel text at y " << g.y0;
          continue;
        }
        const Box* card = nullptr;
        for (const Box& c : cards)
          if (c.holds(g.x0, g.y0) && (!card || area(c) < area(*card))) card = &c;
        // Half the card's inner margin of 16: a glyph's ink may reach a little past its advance.
        if (card) {
          EXPECT_LE(g.x1, card->x1 - 8) << what << ": text at " << g.x0 << "," << g.y0 << " runs past its card";
        }
      }
    }
    EXPECT_GT(checked, 100) << what;
  }

  void every_width(const std::string& what, const std::function<void()>& open) {
    for (bool dark : {false, true}) {
      for (float width : {760.0f, 1280.0f, 1600.0f}) {
        for (float side : {250.0f, 330.0f, 560.0f}) {
          app->dark = dark;
          apply_theme(dark);
          // Lines from the white pixel too, so that only text is drawn from the atlas' glyphs.
          ImGui::GetStyle().AntiAliasedLinesUseTex = false;
          app->panels.side_width = side;
          ImGui::GetIO().DisplaySize = ImVec2(width, 9000);
          open();
          draw();
          expect_text_in_place(what + (dark ? ", dark" : ", light") + ", " + std::to_string(int(width)) + " px, side " +
                               std::to_string(int(side)));
        }
      }
    }
  }
};

TEST_F(TextInPlace, EveryPageKeepsItsTextInsideItsCardsAndTheSidePanelAtEveryWidth) {
  const std::string_view model = BUILTIN_MODELS[0].id;
  // Every topic of the tree open.
  for (const IndexModel& m : MODEL_INDEX())
    if (m.id == model)
      for (const IndexTopic& t : m.topics) {
        app->last_capability = CapabilityRef{model, t.caps.front().key};
        update();
      }
  every_width("Home", [&] { go_home(*app); });
  every_width("the model page", [&] { open_model_page(*app, model); });
  const IndexCap& longest = longest_capability();
  every_width("the page of " + longest.label, [&] { open_capability(*app, ctx, model, longest.key, false); });
  every_width("a notice", [&] {
    go_home(*app);
    app->asked = "hello there how are you";
    app->ask_notice = AskNotice{"I could not read this question.", long_hits(6)};
  });
  every_width("a reading with others", [&] {
    std::vector<SearchHit> hits = long_hits(6);
    AskReading r;
    r.hit = hits.front();
    r.alternatives.assign(hits.begin() + 1, hits.end());
    r.answered = true;
    app->asked = "hello there how are you";
    app->current_reading = r;
    open_reading(*app, ctx, model, hits[1].key);  // one of the others: "(your choice)" follows its name
  });
}

// The glyphs a formula's runs draw: each character that has a visible glyph in its run's font.
int glyph_count(const FormulaBox& box) {
  int n = 0;
  for (const FormulaItem& item : box.items) {
    const TextRun* run = std::get_if<TextRun>(&item);
    if (!run) continue;
    const std::string& text = run->line->text;
    for (const char* c = text.data(); c < text.data() + text.size();) {
      unsigned int code = 0;
      c += ImTextCharFromUtf8(&code, c, text.data() + text.size());
      const ImFontGlyph* glyph = run->line->font->FindGlyph(static_cast<ImWchar>(code));
      n += glyph && glyph->Visible;
    }
  }
  return n;
}

// The formula block clips at its inset, so a formula too wide for it loses its end without a
// glyph out of place: every glyph of the tree must be drawn inside the inset, or, where the block
// scrolls sideways, be drawn at one of its scroll positions.
TEST_F(TextInPlace, EveryFormulaCanBeReadWholeInTheNarrowestWindow) {
  const std::string_view model = BUILTIN_MODELS[0].id;
  const FormulaContext typeset{*ImGui::GetIO().Fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  auto list_of = [](std::string_view owner) -> const ImDrawList* {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      if (std::string_view(data->CmdLists[i]->_OwnerName).find(owner) != std::string_view::npos)
        return data->CmdLists[i];
    return nullptr;
  };
  size_t checked = 0, scrolled = 0;
  for (bool dark : {false, true}) {
    for (float side : {250.0f, 330.0f, 560.0f}) {
      for (const auto& [key, cap] : model_data(0).caps) {
        ASSERT_TRUE(cap.math && !read_formula_node(*cap.math)) << key;
        const std::string what = key + (dark ? ", dark" : ", light") + ", side " + std::to_string(int(side));
        app->dark = dark;
        apply_theme(dark);
        ImGui::GetStyle().AntiAliasedLinesUseTex = false;
        app->panels.side_width = side;
        ImGui::GetIO().DisplaySize = ImVec2(760, 3000);
        open_capability(*app, ctx, model, key, false);
        draw();
        const ImDrawList* page = list_of("central-scroll");
        ASSERT_NE(page, nullptr) << what;
        // The formula's inset is the page's first: the header card's.
        const std::vector<Box> insets = fills(*page, palette(dark).inset);
        ASSERT_FALSE(insets.empty()) << what;
        const Box inset = *std::min_element(insets.begin(), insets.end(),
                                            [](const Box& a, const Box& b) { return a.y0 < b.y0; });
        const int expected = glyph_count(layout_formula(typeset, *cap.math, {21, 21, true}));
        ImGuiWindow* block = nullptr;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
          if (std::string_view(w->Name).find("##formula-scroll") != std::string_view::npos && w->Active) block = w;
        if (!block) {
          int inside = 0;
          for (const Box& g : glyphs(*page)) {
            if (!inset.holds(g.x0, g.y0)) continue;
            ++inside;
            // Half the inset's inner margin of 14: a glyph's ink may reach a little past its advance.
            EXPECT_LE(g.x1, inset.x1 - 7) << what << ": a glyph at " << g.x0 << "," << g.y0 << " is cut off";
          }
          EXPECT_EQ(inside, expected) << what;
          ++checked;
          continue;
        }
        // Only beside the widest side panel; scrolled across in steps of half its width, each
        // glyph at its place in the formula.
        EXPECT_EQ(side, 560.0f) << what << " scrolls";
        EXPECT_LE(block->Pos.x + block->Size.x, inset.x1 - 7) << what;
        std::set<std::pair<int, int>> seen;
        for (float x = 0;; x = std::min(x + block->Size.x / 2, block->ScrollMax.x)) {
          block->Scroll.x = x;
          draw();
          const ImDrawList* list = list_of("##formula-scroll");
          ASSERT_NE(list, nullptr) << what;
          for (const Box& g : glyphs(*list))
            seen.insert({static_cast<int>(std::lround(g.x0 + block->Scroll.x)),
                         static_cast<int>(std::lround(g.y0))});
          if (block->Scroll.x >= block->ScrollMax.x) break;
        }
        EXPECT_EQ(static_cast<int>(seen.size()), expected) << what << ", scrolled";
        ++checked;
        ++scrolled;
      }
    }
  }
  EXPECT_EQ(checked, 6 * model_data(0).caps.size());
  EXPECT_GT(scrolled, 0u);
}

// ---- tooltips ----

TEST_F(Headless, ATooltipNeverCoversTheItemItExplains) {
  install_fonts(*ImGui::GetCurrentContext());
  apply_theme(false);
  for (float top : {100.0f, 820.0f}) {  // room below, and none
    ImRect button;
    for (int i = 0; i < 4; ++i) {
      frame([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("page", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(300, top));
        ImGui::Button("Compute", ImVec2(110, 30));
        button = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        tooltip("Enter");
        ImGui::End();
      });
      // The pointer on the button's left half, where the label starts.
      ImGui::GetIO().MousePos = ImVec2(button.Min.x + 12, button.Min.y + 12);
    }
    ImGuiWindow* tip = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if ((w->Flags & ImGuiWindowFlags_Tooltip) && w->Active) tip = w;
    ASSERT_NE(tip, nullptr) << top;
    EXPECT_FALSE(tip->Rect().Overlaps(button)) << "the tooltip at " << tip->Pos.x << "," << tip->Pos.y
                                               << " covers the button at " << button.Min.x << "," << button.Min.y;
  }
}

// ---- the search box ----

// Events reach the toolkit as the window's callbacks hand them over, a frame's batch at a time.
class Keyboard : public WindowLayout {
 protected:
  void SetUp() override {
    WindowLayout::SetUp();
    ImGuiIO& io = ImGui::GetIO();
    const std::pair<ImGuiKey, int> keys[] = {{ImGuiKey_Escape, GLFW_KEY_ESCAPE}, {ImGuiKey_Enter, GLFW_KEY_ENTER},
                                             {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE}, {ImGuiKey_A, GLFW_KEY_A},
                                             {ImGuiKey_LeftArrow, GLFW_KEY_LEFT}, {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
                                             {ImGuiKey_UpArrow, GLFW_KEY_UP}, {ImGuiKey_DownArrow, GLFW_KEY_DOWN}};
    for (auto [imgui, glfw] : keys) io.KeyMap[imgui] = glfw;
  }

  // The events arrive at once, as xdotool sends them between two frames; frames follow until
  // every event has reached the toolkit, and two more.
  void send(const std::vector<InputEvent>& events) {
    InputBatches batches([](const InputEvent& e) {
      ImGuiIO& io = ImGui::GetIO();
      if (e.kind == InputEvent::Kind::Char) {
        io.AddInputCharacter(static_cast<unsigned int>(e.code));
        return;
      }
      if (e.action == GLFW_PRESS) io.KeysDown[e.code] = true;
      if (e.action == GLFW_RELEASE) io.KeysDown[e.code] = false;
      io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
    });
    for (const InputEvent& e : events) batches.push(e);
    for (int i = 0; i < 20; ++i) {
      update();
      if (!batches.next_frame() && i > 2) break;
    }
    update();
  }

  // Ctrl+K, then the keys of the text (letters) or the one key, as xdotool sends them.
  static std::vector<InputEvent> ctrl_k_then(std::string_view text, int key = 0) {
    using K = InputEvent::Kind;
    std::vector<InputEvent> events = {{K::Key, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL},
                                      {K::Key, GLFW_KEY_K, 0, GLFW_PRESS, GLFW_MOD_CONTROL},
                                      {K::Key, GLFW_KEY_K, 0, GLFW_RELEASE, GLFW_MOD_CONTROL},
                                      {K::Key, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, 0}};
    for (char c : text) {
      const int letter = GLFW_KEY_A + (c - 'a');
      events.push_back({K::Key, letter, 0, GLFW_PRESS, 0});
      events.push_back({K::Char, c, 0, 0, 0});
      events.push_back({K::Key, letter, 0, GLFW_RELEASE, 0});
    }
    if (key) {
      events.push_back({K::Key, key, 0, GLFW_PRESS, 0});
      events.push_back({K::Key, key, 0, GLFW_RELEASE, 0});
    }
    return events;
  }
};

TEST_F(Keyboard, CtrlKSelectsTheQuerySoThatTypingReplacesIt) {
  update();
  send(ctrl_k_then("heron"));
  ASSERT_EQ(app->search_query, "heron");
  // The search box keeps the keyboard, or has let it go: either way Ctrl+K selects the query.
  for (bool click_away : {false, true}) {
    if (click_away) ImGui::ClearActiveID();
    send(ctrl_k_then("matrix"));
    EXPECT_EQ(app->search_query, "matrix") << (click_away ? "from elsewhere" : "again");
  }
}

TEST_F(Keyboard, EscapeRightAfterCtrlKEmptiesTheSearchBox) {
  update();
  send(ctrl_k_then("heron"));
  ASSERT_EQ(app->search_query, "heron");
  ImGui::ClearActiveID();  // the keyboard elsewhere
  update();
  send(ctrl_k_then("", GLFW_KEY_ESCAPE));
  EXPECT_EQ(app->search_query, "");
  // The box let the keyboard go with the edit: it shows the emptied query, not its own copy.
  EXPECT_EQ(ImGui::GetActiveID(), 0u);
  // Typing again starts a new query.
  send(ctrl_k_then("cubic"));
  EXPECT_EQ(app->search_query, "cubic");
}

}  // namespace
}  // namespace velqor
