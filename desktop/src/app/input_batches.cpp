#include "app/input_batches.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace velqor {
namespace {

// The toolkit drops a frame's text while one of these is down (Ctrl+A selects, it does not type
// an "a"): text typed just before such a key goes down must reach a frame of its own.
bool silences_text(int key) {
  switch (key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return true;
    default: return false;
  }
}

bool is_modifier(int key) {
  return key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT || silences_text(key);
}

// A printable key without Ctrl, Alt or Super only types: its text arrives as a character, and
// holding its key events back would slow typing to a frame a letter.
bool only_types(const InputEvent& e) {
  const bool printable = e.code >= GLFW_KEY_SPACE && e.code <= GLFW_KEY_WORLD_2;
  return printable && (e.mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT | GLFW_MOD_SUPER)) == 0;
}

bool contains(const std::vector<int>& xs, int x) { return std::find(xs.begin(), xs.end(), x) != xs.end(); }

}  // namespace

bool InputBatches::typing(const InputEvent& e) const {
  return only_types(e) && !(e.action == GLFW_RELEASE && contains(shortcut_keys_down_, e.code));
}

bool InputBatches::ends_batch(const InputEvent& e) const {
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (e.action == GLFW_REPEAT || typing(e)) return false;
      if (contains(keys_changed_, e.code) || mouse_) return true;
      // Ctrl let go in the frame of its K: the toolkit would see a plain K.
      if (is_modifier(e.code) && command_key_) return true;
      // The field the last frame's shortcut gave the keyboard to ignores keys in the frame it
      // becomes active in: Escape right after Ctrl+K would be lost.
      if (e.action == GLFW_PRESS && after_command_) return true;
      return e.action == GLFW_PRESS && text_ && (!is_modifier(e.code) || silences_text(e.code));
    case InputEvent::Kind::Char: return command_key_ || after_command_ || mouse_;
    case InputEvent::Kind::MouseButton:
      // The toolkit keeps a press seen until the next frame, so a release may share its frame;
      // a second press (a double click) may not.
      return (e.action == GLFW_PRESS && contains(buttons_pressed_, e.code)) || text_ || command_key_ ||
             !keys_changed_.empty();
  }
  return false;
}

void InputBatches::pass(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (e.action != GLFW_REPEAT && !typing(e)) {
        keys_changed_.push_back(e.code);
        if (e.action == GLFW_PRESS && !is_modifier(e.code)) {
          command_key_ = true;
          if (!contains(shortcut_keys_down_, e.code)) shortcut_keys_down_.push_back(e.code);
        }
      }
      if (e.action == GLFW_RELEASE) std::erase(shortcut_keys_down_, e.code);
      break;
    case InputEvent::Kind::Char: text_ = true; break;
    case InputEvent::Kind::MouseButton:
      if (e.action == GLFW_PRESS) buttons_pressed_.push_back(e.code);
      mouse_ = true;
      break;
  }
  sink_(e);
}

void InputBatches::push(const InputEvent& e) {
  if (!held_.empty() || ends_batch(e)) {
    held_.push_back(e);
    return;
  }
  pass(e);
}

bool InputBatches::next_frame() {
  after_command_ = command_key_;
  keys_changed_.clear();
  buttons_pressed_.clear();
  command_key_ = text_ = mouse_ = false;
  while (!held_.empty() && !ends_batch(held_.front())) {
    InputEvent e = held_.front();
    held_.pop_front();
    pass(e);
  }
  return !held_.empty();
}

}  // namespace velqor
