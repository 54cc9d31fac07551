#pragma once
// The transport as the editor's work code calls it: the play commands and the cursor
// timer. The transport's library is higher than the editor's, so the editor owns this
// interface and the main window implements it with its handlers.

namespace editor {

class TransportControl {
 public:
  virtual ~TransportControl() = default;

  virtual void Button3Click() = 0;   // Play the view
  virtual void Button20Click() = 0;  // Loop the locator region; a locator drop restarts it
  virtual void Button4Click() = 0;   // Selected
  virtual void PlaySelectedSegment() = 0;
  virtual void Button24Click() = 0;  // Stop

  // The play-cursor timer SuperTimer1.
  virtual void setCursorTimerEnabled(bool enabled) = 0;
  virtual void setCursorTimerInterval(int ms) = 0;
};

}  // namespace editor
