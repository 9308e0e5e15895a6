#include "app/frame_pacer.hpp"

#include <algorithm>

namespace velqor {

void FramePacer::woke() { settle_ = 2; }

void FramePacer::resized() { owed_shown_ = 2; }

void FramePacer::exposed() { owed_shown_ = std::max(owed_shown_, 1); }

void FramePacer::drawn(bool shown, Size began, Size ended, bool input_held) {
  again_ = !shown || input_held;
  if (!shown) return;
  if (began == ended) {
    owed_shown_ = std::max(owed_shown_ - 1, 0);
  } else {
    owed_shown_ = 2;  // resized while it was drawn
  }
}

bool FramePacer::draw_now() {
  if (again_ || owed_shown_ > 0) {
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
