// Key, text and click events reach the toolkit a frame's worth at a time, in order, and none is
// lost when a whole chord arrives between two frames.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_batches.hpp"

namespace velqor {
namespace {

using Kind = InputEvent::Kind;

// Builds a key event in the InputEvent aggregate's field order: kind, code, 0, action, mods.
// Modifiers default to none, so a plain key's press or release needs no third argument.
InputEvent key(int k, int action, int mods = 0) { return {Kind::Key, k, 0, action, mods}; }
// A text event carries the character itself in code, with action and modifiers left at zero.
InputEvent text(char c) { return {Kind::Char, c, 0, 0, 0}; }
// Every click uses the left button, so only press and release tell clicks apart.
InputEvent click(int action) { return {Kind::MouseButton, GLFW_MOUSE_BUTTON_LEFT, 0, action, 0}; }

// Turns one event into the short token the expected frame strings use. Keys become +name, -name or
// ~name for press, release and any other action. Text becomes the bare character, and clicks
// become +click or -click.
std::string describe(const InputEvent& e) {
  switch (e.kind) {
    case Kind::Key:
      // Any action other than press or release prints as "~", and in these tests that is only
      // GLFW_REPEAT. Four keys get words. Any other key prints its code as a character, and for
      // letter keys that is the capital letter, because GLFW's letter key codes equal their
      // uppercase ASCII values.
      return (e.action == GLFW_PRESS ? "+" : e.action == GLFW_RELEASE ? "-" : "~") +
             (e.code == GLFW_KEY_LEFT_CONTROL ? std::string("ctrl")
              : e.code == GLFW_KEY_LEFT_SHIFT ? std::string("shift")
              : e.code == GLFW_KEY_ENTER      ? std::string("enter")
              : e.code == GLFW_KEY_ESCAPE     ? std::string("escape")
                                              : std::string(1, static_cast<char>(e.code)));
    case Kind::Char: return std::string(1, static_cast<char>(e.code));
    case Kind::MouseButton: return e.action == GLFW_PRESS ? "+click" : "-click";
  }
  // Reached only if kind holds a value outside the three enumerators handled above.
  return "?";
}

// The frames the events reach the toolkit in, each frame's events joined by spaces. Each group
// of events arrives before the next frame is drawn.
std::vector<std::string> frames_of(const std::vector<std::vector<InputEvent>>& arrivals) {
  // Starts with one empty frame, so events that push delivers at once, before any next_frame, land
  // in frame 0.
  std::vector<std::string> frames(1);
  // The callback appends to whichever frame string is last. So an event's frame depends only on
  // how many frames had been opened when InputBatches delivered it.
  InputBatches batches([&](const InputEvent& e) {
    if (!frames.back().empty()) frames.back() += " ";
    frames.back() += describe(e);
  });
  for (const std::vector<InputEvent>& group : arrivals) {
    // push may hand the event to the callback at once or hold it. Held events come out later, from
    // inside next_frame.
    for (const InputEvent& e : group) batches.push(e);
    // The new frame string must exist before next_frame runs, so that events released by that call
    // count in the new frame. For Ctrl+K, "+ctrl +K" passes on push into frame 0, and the first
    // next_frame releases "-K -ctrl" into frame 1.
    frames.emplace_back();
    batches.next_frame();
  }
  // Each frame drawn starts the next one's batch.
  for (int guard = 0; guard < 100; ++guard) {
    frames.emplace_back();
    // The loop stops after the first call that returns false, which the last test shows happens
    // once nothing is left held. The guard caps the loop at 100 extra frames.
    if (!batches.next_frame()) break;
  }
  while (frames.size() > 1 && frames.back().empty()) frames.pop_back();
  // Trailing empty frames were trimmed, but an empty frame between two full ones stays, like the
  // "" in the click case, where one frame passes with nothing delivered.
  return frames;
}

// Each case lists the groups of events that arrive between frames and the frame strings frames_of
// must produce. The case's text is printed with any mismatch.
TEST(InputBatches, EventsArrivingBetweenTwoFramesKeepTheirOrderAndEveryKeyIsSeenDown) {
  constexpr int ctrl = GLFW_KEY_LEFT_CONTROL;
  constexpr int c = GLFW_MOD_CONTROL;
  struct Case {
    const char* what;
    std::vector<std::vector<InputEvent>> arrivals;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"a whole Ctrl+K: the K is down for a frame, its release and Ctrl's come after",
       {{key(ctrl, GLFW_PRESS, c), key('K', GLFW_PRESS, c), key('K', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE)}},
       {"+ctrl +K", "-K -ctrl"}},
      {"Enter pressed and released",
       {{key(GLFW_KEY_ENTER, GLFW_PRESS), key(GLFW_KEY_ENTER, GLFW_RELEASE)}},
       {"+enter", "-enter"}},
      {"plain typing passes in one frame, key events and all",
       {{key('H', GLFW_PRESS), text('H'), key('H', GLFW_RELEASE), key('I', GLFW_PRESS), text('i'),
         key('I', GLFW_RELEASE)}},
       {"+H H -H +I i -I"}},
      {"text typed after Ctrl+A comes after the selection, so it replaces it",
       {{key(ctrl, GLFW_PRESS, c), key('A', GLFW_PRESS, c), key('A', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE),
         text('2'), text('0')}},
       {"+ctrl +A", "-A -ctrl", "2 0"}},
      {"text typed after Ctrl+K waits a frame more, for the field the shortcut gives the keyboard to",
       {{key(ctrl, GLFW_PRESS, c), key('K', GLFW_PRESS, c), key('K', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE),
         key('H', GLFW_PRESS), text('h'), key('H', GLFW_RELEASE)}},
       {"+ctrl +K", "-K -ctrl +H", "h -H"}},
      {"text typed just before Ctrl+A: Ctrl is not yet down in the text's frame, where the toolkit would drop it",
       {{text('2'), key(ctrl, GLFW_PRESS, c), key('A', GLFW_PRESS, c), key('A', GLFW_RELEASE, c),
         key(ctrl, GLFW_RELEASE)}},
       {"2", "+ctrl +A", "-A -ctrl"}},
      {"Shift after text does not silence it: the two share a frame",
       {{text('2'), key(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS, GLFW_MOD_SHIFT), text('A')}},
       {"2 +shift A"}},
      {"a key right after Ctrl+K waits for the frame after the one in which the search box becomes active",
       {{key(ctrl, GLFW_PRESS, c), key('K', GLFW_PRESS, c), key('K', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE),
         key(GLFW_KEY_ESCAPE, GLFW_PRESS), key(GLFW_KEY_ESCAPE, GLFW_RELEASE)}},
       {"+ctrl +K", "-K -ctrl", "+escape", "-escape"}},
      {"the same with the shortcut's keys let go a frame apart",
       {{key(ctrl, GLFW_PRESS, c), key('K', GLFW_PRESS, c)},
        {key('K', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE), key(GLFW_KEY_ESCAPE, GLFW_PRESS),
         key(GLFW_KEY_ESCAPE, GLFW_RELEASE)}},
       {"+ctrl +K", "-K -ctrl", "+escape", "-escape"}},
      {"Enter after text is a frame of its own, after the text",
       {{text('2'), text('0'), key(GLFW_KEY_ENTER, GLFW_PRESS), key(GLFW_KEY_ENTER, GLFW_RELEASE)}},
       {"2 0", "+enter", "-enter"}},
      {"a click, then keys and text: the click lands first",
       {{click(GLFW_PRESS), click(GLFW_RELEASE), key(ctrl, GLFW_PRESS, c), key('A', GLFW_PRESS, c), text('x')}},
       {"+click -click", "+ctrl +A", "", "x"}},
      {"a double click: the toolkit keeps a press until the next frame, so each click takes one",
       {{click(GLFW_PRESS), click(GLFW_RELEASE), click(GLFW_PRESS), click(GLFW_RELEASE)}},
       {"+click -click", "+click -click"}},
      {"key repeats follow their key without a frame of their own",
       {{key(GLFW_KEY_ENTER, GLFW_PRESS), key(GLFW_KEY_ENTER, GLFW_REPEAT), key(GLFW_KEY_ENTER, GLFW_REPEAT)}},
       {"+enter ~enter ~enter"}},
      {"Ctrl let go before its A: the A is still seen with Ctrl, the two releases come after",
       {{key(ctrl, GLFW_PRESS, c), key('A', GLFW_PRESS, c), key(ctrl, GLFW_RELEASE, c), key('A', GLFW_RELEASE)}},
       {"+ctrl +A", "-ctrl -A"}},
      {"the same, Ctrl having reached the toolkit a frame earlier",
       {{key(ctrl, GLFW_PRESS, c)}, {key('K', GLFW_PRESS, c), key(ctrl, GLFW_RELEASE, c), key('K', GLFW_RELEASE)}},
       {"+ctrl", "+K", "-ctrl -K"}},
      {"two shortcuts between two frames: each is seen whole, in order",
       {{key(ctrl, GLFW_PRESS, c), key('K', GLFW_PRESS, c), key('K', GLFW_RELEASE, c), key(ctrl, GLFW_RELEASE),
         key(ctrl, GLFW_PRESS, c), key('A', GLFW_PRESS, c), key(ctrl, GLFW_RELEASE, c), key('A', GLFW_RELEASE)}},
       {"+ctrl +K", "-K -ctrl", "+ctrl +A", "-ctrl -A"}},
  };
  // Cases do not share an InputBatches: frames_of builds a new one each time.
  for (const Case& k : cases) EXPECT_EQ(frames_of(k.arrivals), k.frames) << k.what;
}

// Calls push and next_frame directly, to see what push passes at once and what each next_frame
// releases.
TEST(InputBatches, EventsArrivingWhileSomeAreHeldQueueBehindThem) {
  std::vector<std::string> seen;
  InputBatches batches([&](const InputEvent& e) { seen.push_back(describe(e)); });
  batches.push(key(GLFW_KEY_ENTER, GLFW_PRESS));
  batches.push(key(GLFW_KEY_ENTER, GLFW_RELEASE));
  batches.push(text('a'));  // would pass on its own, but must not overtake the held release
  // Only the press passed on push. The release and the text are both held, in that order.
  EXPECT_EQ(seen, (std::vector<std::string>{"+enter"}));
  EXPECT_TRUE(batches.next_frame());  // text waits a frame after a key like Enter
  EXPECT_EQ(seen, (std::vector<std::string>{"+enter", "-enter"}));
  // false: this call releases the last held event, the text, and nothing is held after it.
  EXPECT_FALSE(batches.next_frame());
  EXPECT_EQ(seen, (std::vector<std::string>{"+enter", "-enter", "a"}));
  EXPECT_FALSE(batches.holding());
}

}  // namespace
}  // namespace velqor
