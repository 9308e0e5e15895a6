// Keyboard and mouse events handed to the toolkit one frame's worth at a time.
//
// The toolkit reads keys as "down during this frame", so a key pressed and released between two
// frames is never seen: a quick Ctrl+K or Enter is lost whenever frames are slow (a loaded
// machine, software OpenGL). Events are passed on until one would change a key that already
// changed in this frame, would let a modifier go in the frame of the shortcut it was held for, or
// would mix text, shortcuts and clicks whose order matters; that event and everything after it
// wait for the next frame, in order.
#pragma once

#include <deque>
#include <functional>
#include <vector>

namespace velqor {

struct InputEvent {
  enum class Kind { Key, Char, MouseButton };
  Kind kind = Kind::Key;
  int code = 0;    // the key, the code point or the mouse button
  int scancode = 0;
  int action = 0;  // GLFW_PRESS, GLFW_RELEASE or GLFW_REPEAT (keys and buttons)
  int mods = 0;
};

class InputBatches {
 public:
  using Sink = std::function<void(const InputEvent&)>;
  explicit InputBatches(Sink sink) : sink_(std::move(sink)) {}

  // An event from the window system: passed on now or held for a later frame.
  void push(const InputEvent& e);
  // After a frame has been drawn: a new frame's batch begins with the events held back.
  // True while events are still held, so that the caller draws another frame without waiting.
  bool next_frame();
  bool holding() const { return !held_.empty(); }

 private:
  // Text only: a printable key without Ctrl, Alt or Super, unless it is the release of a key
  // that went down with one of them.
  bool typing(const InputEvent& e) const;
  bool ends_batch(const InputEvent& e) const;
  void pass(const InputEvent& e);

  Sink sink_;
  std::deque<InputEvent> held_;
  std::vector<int> keys_changed_;
  std::vector<int> buttons_pressed_;
  // Keys that went down as part of a shortcut and are still down: their release must not join
  // their press's frame even when the modifier has already let go.
  std::vector<int> shortcut_keys_down_;
  bool command_key_ = false;  // a key other than a modifier or plain text went down
  // The last frame had one: its shortcut may have moved the keyboard to a field, which the toolkit
  // makes active in this frame, dropping the text and the key presses that arrive with it.
  bool after_command_ = false;
  bool text_ = false;
  bool mouse_ = false;
};

}  // namespace velqor
