// When the window draws: frames follow input, the workers' repaint requests, animations and
// changes of the window's size, and the program sleeps otherwise.
//
// A change of size needs more than one frame. OpenGL's driver sizes the buffer a frame is drawn
// into when it is first used after a swap, which may be before the frame reads the window's size
// (a figure's texture uploaded in a frame that was not shown): the first frame after a resize can
// be laid out for the new size but drawn into a buffer of the old one. The frame after its swap
// is drawn into a buffer of the size the window has then. So after a resize, frames are drawn
// until two have been shown, one after the other, at a size that did not change while they were
// drawn.
//
// The window opens hidden and is shown only once a frame drawn at its size has been shown: a
// window mapped before its first frame stays black for as long as start-up takes, seconds on a
// busy machine.
#pragma once

namespace velqor {

class FramePacer {
 public:
  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };

  // The program woke from waiting (an event, a repaint request or an animation's time): this
  // frame and two more, so that what the pointer hovers settles.
  void woke();
  // The framebuffer's size changed, or part of the window was uncovered and must be drawn again.
  void resized();
  void exposed();
  // After a frame: whether it reached the screen, the framebuffer's size when it began and when
  // it had been shown, and whether input is still held back for later frames.
  void drawn(bool shown, Size began, Size ended, bool input_held);
  // Whether another frame is due now; false: wait for an event or an animation's time. A frame
  // drawn because of this counts against the frames promised after waking.
  bool draw_now();
  // Whether to show (map) the hidden window now: true once, after a frame has been shown at a
  // size that held while it was drawn, or after a few frames in any case, so that a window whose
  // frames never reach the screen still opens. A hidden window gets no events, so until then
  // frames are always due. Its pixels need not survive the mapping: the shown window owes a
  // frame, as an uncovered one does.
  bool show_window();

 private:
  int settle_ = 0;     // frames still to draw for hover to settle
  int owed_shown_ = 0;  // shown frames still owed to a resize or an uncovered window
  bool again_ = false;  // the last frame asked for another (not shown, or input held)
  bool hidden_ = true;
  bool ready_ = false;     // the hidden window has a frame of its size to show
  int hidden_frames_ = 0;  // frames drawn while hidden that did not make it ready
};

}  // namespace velqor
