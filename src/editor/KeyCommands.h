#pragma once
// The main window's single keys: the digits choose the tools, "-" and "+" step through
// the loop region's segments and play each, Enter plays the selection and Space
// auditions the segment under the mouse. W and H are the waveform's size; no widget is
// read here: what the keys need of the window comes through KeyHost.

#include <string_view>

namespace editor {

class Player;
class TransportControl;

class KeyHost {
 public:
  virtual ~KeyHost() = default;

  virtual bool fileMenuEnabled() const = 0;
  // The Click of a tool or toolbar button, by its command name.
  virtual void clickCommand(std::string_view name) = 0;
  virtual bool commandEnabled(std::string_view name) const = 0;
  // Puts the "Selected" play button down.
  virtual void pressSelectedButton() = 0;
  // The add tool's guide line at MouseX, in the lane of MouseY.
  virtual void drawAddGuideLine() = 0;
  virtual void processPendingMessages() = 0;
  virtual void erasePlayCursor() = 0;
  virtual void DrawBars() = 0;
  // The play buttons enabled and raised, the play state cleared, the cursor timer at 5 ms.
  virtual void resetTransport() = 0;
};

struct KeyServices {
  KeyHost& host;
  TransportControl& transport;
  Player& player;
  int W = 0;
  int H = 0;
};

void FormKeyPress(char key, const KeyServices& services);

// The three commands on their own, as FormKeyPress runs them.
void previousSegment(const KeyServices& services);
void nextSegment(const KeyServices& services);
void auditionUnderMouse(const KeyServices& services);

}  // namespace editor
