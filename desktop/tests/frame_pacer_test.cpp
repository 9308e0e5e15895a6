// The window's frames after a resize or an uncovered window, with no input: the loop of the
// real window run against a model of the driver's buffer, frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame_pacer.hpp"

namespace velqor {
namespace {

using Size = FramePacer::Size;

// The window and the buffer OpenGL draws into. As Mesa's software driver does, the buffer takes
// the window's size at the first drawing call after a swap, whenever in the frame that comes.
// The window opens hidden; what is drawn before it is mapped does not survive the mapping (as
// under Xvfb), so a newly mapped window shows nothing (0x0) until a frame is shown into it.
struct Surface {
  Size window{1320, 860};
  Size buffer{1320, 860};
  bool stale = false;
  bool mapped = false;
  Size screen_layout{};  // what the screen shows: a frame laid out for this size ...
  Size screen_buffer{};  // ... drawn into a buffer of this one
  Size drawn_layout{};   // the last frame shown, mapped or not
  Size drawn_buffer{};
  bool ready_when_mapped = false;  // a frame at the window's size had been drawn when it was mapped
  void draw_call() {
    if (stale) buffer = window;
    stale = false;
  }
  void swap(Size layout) {
    drawn_layout = layout;
    drawn_buffer = buffer;
    if (mapped) {
      screen_layout = layout;
      screen_buffer = buffer;
    }
    stale = true;
  }
  void map() {
    mapped = true;
    ready_when_mapped = drawn_layout == window && drawn_buffer == window;
  }
};

// Something that happens to the window at a point of the loop, after which its callback runs.
struct Happening {
  enum When { BeforeFrame, AfterLayout /* and its textures */, AfterShown, AfterMap } when;
  int frame;  // counted from 0, the frames drawn since the run began; for AfterMap, unused
  enum What { Resize, Expose } what;
  Size size{};
};

struct LoopRun {
  int frames = 0;
  bool sleeps = false;  // it ended waiting for an event, with nothing more to draw
  Surface surface;
};

// The window's loop (run_window): each frame reads the window's size, lays out, may upload a
// figure's texture (a drawing call) and is shown or, when its layout has not settled, drawn again;
// the hidden window is shown when the pacer says so. No expose follows the mapping here: the
// pacer must not need one.
LoopRun run_loop(const std::vector<Happening>& happenings, const std::function<bool(int)>& shown_frame,
                 const std::function<bool(int)>& uploads_texture) {
  LoopRun run;
  FramePacer pacer;
  Surface& s = run.surface;
  auto happen = [&](Happening::When when, int frame) {
    for (const Happening& h : happenings) {
      if (h.when != when || (when != Happening::AfterMap && h.frame != frame)) continue;
      if (h.what == Happening::Resize) {
        s.window = h.size;
        pacer.resized();
      } else {
        pacer.exposed();
      }
    }
  };
  pacer.woke();
  int last_happening = 0;
  for (const Happening& h : happenings) last_happening = std::max(last_happening, h.frame);
  for (int frame = 0; frame < 200; ++frame) {
    // Happenings of a frame that is never drawn wake the loop that waits for them.
    if (!pacer.draw_now()) {
      if (frame > last_happening) {
        run.sleeps = true;
        break;
      }
      pacer.woke();
    }
    happen(Happening::BeforeFrame, frame);
    const Size began = s.window;
    if (uploads_texture(frame)) s.draw_call();
    happen(Happening::AfterLayout, frame);
    const bool shown = shown_frame(frame);
    if (shown) {
      s.draw_call();
      s.swap(began);
      happen(Happening::AfterShown, frame);
    }
    pacer.drawn(shown, began, s.window, false);
    if (pacer.show_window()) {
      s.map();
      happen(Happening::AfterMap, frame);
    }
    ++run.frames;
  }
  return run;
}

std::string describe(const Size& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

TEST(FramePacer, AfterAResizeWithNoInputTheScreenShowsAFrameLaidOutAndDrawnAtTheWindowsSize) {
  const Size wide{1600, 1000};
  struct Case {
    const char* what;
    std::vector<Happening> happenings;
    std::function<bool(int)> shown;
    std::function<bool(int)> uploads;
  };
  auto always = [](int) { return true; };
  auto never = [](int) { return false; };
  const std::vector<Case> cases = {
      {"resized between two frames", {{Happening::BeforeFrame, 3, Happening::Resize, wide}}, always, never},
      {"a figure arrives in a frame that is not shown; the window is resized after its texture was "
       "uploaded (the buffer took the old size) and before the next frame",
       {{Happening::AfterLayout, 3, Happening::Resize, wide}},
       [](int f) { return f != 3; },
       [](int f) { return f == 3; }},
      {"resized while a shown frame was drawn, after its layout",
       {{Happening::AfterLayout, 2, Happening::Resize, wide}}, always, never},
      {"resized right after a frame was shown", {{Happening::AfterShown, 1, Happening::Resize, wide}}, always,
       never},
      {"frames after the resize are drawn again before they are shown (the layout settles)",
       {{Happening::BeforeFrame, 3, Happening::Resize, wide}},
       [](int f) { return f < 3 || f >= 7; },
       [](int f) { return f == 4; }},
      {"resized right after it was mapped", {{Happening::AfterMap, 0, Happening::Resize, wide}}, always, never},
      {"its first frames are drawn again until their layout settles, then resized right after the map",
       {{Happening::AfterMap, 0, Happening::Resize, wide}},
       [](int f) { return f >= 3; },
       always},
      {"resized while hidden, as its first frame was drawn", {{Happening::AfterLayout, 0, Happening::Resize, wide}},
       always, always},
      {"resized twice, the second time back",
       {{Happening::BeforeFrame, 3, Happening::Resize, wide},
        {Happening::AfterLayout, 4, Happening::Resize, Size{1320, 860}}},
       always, always},
  };
  for (const Case& c : cases) {
    const LoopRun run = run_loop(c.happenings, c.shown, c.uploads);
    EXPECT_TRUE(run.sleeps) << c.what << ": still drawing after " << run.frames << " frames";
    EXPECT_TRUE(run.surface.mapped) << c.what << ": the window was never shown";
    EXPECT_TRUE(run.surface.ready_when_mapped)
        << c.what << ": the window was shown before a frame of its size had been drawn";
    EXPECT_EQ(run.surface.screen_layout, run.surface.window)
        << c.what << ": the screen shows a frame laid out for " << describe(run.surface.screen_layout)
        << " in a window of " << describe(run.surface.window);
    EXPECT_EQ(run.surface.screen_buffer, run.surface.window)
        << c.what << ": the screen shows a buffer of " << describe(run.surface.screen_buffer)
        << " in a window of " << describe(run.surface.window);
  }
}

TEST(FramePacer, FramesFollowWakingAndStopWhenNothingIsOwed) {
  FramePacer pacer;
  const Size s{800, 600};
  // After each frame described (shown, its sizes, input held), whether the pacer wants another.
  struct Step {
    bool shown;
    Size began, ended;
    bool held;
    bool more;
  };
  auto steps = [&](const char* what, const std::vector<Step>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      pacer.drawn(list[i].shown, list[i].began, list[i].ended, list[i].held);
      EXPECT_EQ(pacer.draw_now(), list[i].more) << what << ", frame " << i;
    }
  };
  // Shown after its first frame; the mapping owes one more.
  pacer.drawn(true, s, s, false);
  ASSERT_TRUE(pacer.show_window());
  steps("just shown", {{true, s, s, false, false}});
  // Waking: the frame that woke and two more, then sleep.
  pacer.woke();
  steps("woken", {{true, s, s, false, true}, {true, s, s, false, true}, {true, s, s, false, false}});
  steps("a frame not shown, or input held back, asks for one more",
        {{false, s, s, false, true}, {true, s, s, true, true}, {true, s, s, false, false}});
  pacer.exposed();
  steps("an uncovered window owes one shown frame; frames not shown do not pay it",
        {{false, s, s, false, true}, {true, s, s, false, false}});
  pacer.resized();
  steps("a resize owes two, one after the other at a size that held while each was drawn",
        {{true, s, Size{900, 600}, false, true}, {true, Size{900, 600}, Size{900, 600}, false, true},
         {true, Size{900, 600}, Size{900, 600}, false, false}});
}

TEST(FramePacer, AHiddenWindowIsShownOnceAFrameOfItsSizeHasBeenDrawnAndFramesNeverWaitBefore) {
  const Size s{1320, 860};
  const Size t{1600, 1000};
  struct Frame {
    bool shown;
    Size began, ended;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    int shown_after;  // the frame after which the window is shown
  };
  const Frame unshown{false, s, s};
  const Frame changing{true, s, t};
  const std::vector<Case> cases = {
      {"its first frame is shown at a size that held", {{true, s, s}, {true, s, s}}, 0},
      {"the first frames are drawn again until their layout settles",
       {unshown, unshown, unshown, {true, s, s}, {true, s, s}}, 3},
      {"resized while its first shown frame was drawn", {changing, {true, t, t}, {true, t, t}}, 1},
      {"its frames never reach the screen: it opens anyway", std::vector<Frame>(12, unshown), 7},
      {"its size changes with every frame: it opens anyway", std::vector<Frame>(12, changing), 7},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    pacer.woke();
    for (int i = 0; i < static_cast<int>(c.frames.size()); ++i) {
      if (i <= c.shown_after) {
        // A hidden window gets no events: waiting would wait for ever.
        ASSERT_TRUE(pacer.draw_now()) << c.what << ": waits while hidden, before frame " << i;
      }
      pacer.drawn(c.frames[i].shown, c.frames[i].began, c.frames[i].ended, false);
      EXPECT_EQ(pacer.show_window(), i == c.shown_after) << c.what << ", after frame " << i;
      if (i == c.shown_after) {
        // Its pixels drawn while hidden may be lost on mapping: a frame is owed.
        EXPECT_TRUE(pacer.draw_now()) << c.what << ": no frame after it was shown";
      }
    }
  }
}

}  // namespace
}  // namespace velqor
