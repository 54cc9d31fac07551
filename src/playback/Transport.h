#pragma once
// The main window's transport without the window: Play, Loop, Selected and Stop, the
// play-cursor tick and the end of a play, over the document's transport state. What it
// drives (the player, the cursor timer, the Play toolbar, the cursor line) comes in
// through small interfaces, so tests and benchmarks give their own.

#include <cstdint>

namespace editor {
class Player;
}

namespace playback {

// The cursor timer SuperTimer1 as the transport uses it.
class CursorTimer {
 public:
  virtual ~CursorTimer() = default;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool on) = 0;
  virtual void setInterval(int ms) = 0;
};

// Button3, Button20 and button4 of the Play toolbar.
enum class PlayButton { Play, Loop, Selected };

class TransportButtons {
 public:
  virtual ~TransportButtons() = default;
  virtual bool isDown(PlayButton button) const = 0;
  virtual void setDown(PlayButton button, bool down) = 0;
  virtual void setEnabled(PlayButton button, bool enabled) = 0;
  // The View menu's LeftChannel and RightChannel are both ticked.
  virtual bool bothChannelsTicked() const = 0;
};

// The cursor line over the waveform: rows 1 .. height - 1 of one column, inverted.
class CursorColumns {
 public:
  virtual ~CursorColumns() = default;
  virtual int width() const = 0;
  // The line at x shows; a column outside the box shows nothing.
  virtual void draw(int x) = 0;
  // No line shows; the columns under it show the picture again.
  virtual void erase() = 0;
};

class Transport {
 public:
  Transport(editor::Player& player, CursorTimer& timer, TransportButtons& buttons,
            CursorColumns& cursor)
      : player_(player), timer_(timer), buttons_(buttons), cursor_(cursor) {}

  // Each runs after Qt has toggled its button, as a click does.
  void Button3Click();   // Play the view
  void Button20Click();  // Loop the locator region
  void Button4Click();   // Selected
  void PlaySelectedSegment();
  void Button24Click();  // Stop
  // The segment under the mouse becomes the selected one; it plays nothing. The index
  // is returned for the window's own steps.
  int32_t PopUpPlayClick(int32_t mouseX);
  // One cursor tick.
  void SuperTimer1Timer();
  // A play without loop has played out.
  void waveAudio1Waveoutput();

 private:
  void setPlayVolume();
  void stopCursor();
  void startCursor();

  editor::Player& player_;
  CursorTimer& timer_;
  TransportButtons& buttons_;
  CursorColumns& cursor_;
};

}  // namespace playback
