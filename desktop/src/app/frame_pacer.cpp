#include "app/frame_pacer.hpp"

#include <algorithm>

namespace velqor {

void FramePacer::woke() { settle_ = 2; }

void FramePacer::resized() { owed_shown_ = 2; }

void FramePacer::exposed() { owed_shown_ = std::max(owed_shown_, 1); }

void FramePacer::drawn(bool shown, Size began, Size ended, bool input_held) {
  // Enough for the frames a new layout draws unshown, and a few more.
  constexpr int kMostHiddenFrames = 8;
  if (hidden_ && ((shown && began == ended) || ++hidden_frames_ >= kMostHiddenFrames)) ready_ = true;
  again_ = !shown || input_held;
  if (!shown) return;
  if (began == ended) {
    owed_shown_ = std::max(owed_shown_ - 1, 0);
  } else {
    owed_shown_ = 2;  // resized while it was drawn
  }
}

bool FramePacer::show_window() {
  if (!hidden_ || !ready_) return false;
  hidden_ = false;
  exposed();
  return true;
}

bool FramePacer::draw_now() {
  // A hidden window gets no events to wake the loop.
  if (hidden_ || again_ || owed_shown_ > 0) {
    settle_ = std::max(settle_ - 1, 0);
    return true;
  }
  if (settle_ > 0) {
    --settle_;
    return true;
  }
  return false;
}

}  // namespace velqor
