#pragma once
// What the transport drives, as plain records: the cursor timer, the Play toolbar
// (clicked the way Qt toggles a checkable button of an optional group) and the cursor
// line.

#include <array>
#include <cstddef>
#include <vector>

#include "playback/Transport.h"

namespace transport_testing {

class TimerRecord final : public playback::CursorTimer {
 public:
  bool enabled() const override { return on; }
  void setEnabled(bool value) override { on = value; }
  void setInterval(int ms) override { interval = ms; }

  bool on = false;
  int interval = -1;
};

class ButtonRecord final : public playback::TransportButtons {
 public:
  bool isDown(playback::PlayButton button) const override { return down[index(button)]; }
  void setDown(playback::PlayButton button, bool value) override { down[index(button)] = value; }
  void setEnabled(playback::PlayButton button, bool value) override {
    enabled[index(button)] = value;
  }
  bool bothChannelsTicked() const override { return bothTicked; }

  // A click: the button goes down (the others of the group up) or comes up.
  void click(playback::PlayButton button) {
    const bool wasDown = down[index(button)];
    down.fill(false);
    down[index(button)] = !wasDown;
  }
  bool anyDown() const { return down[0] || down[1] || down[2]; }

  static size_t index(playback::PlayButton button) { return static_cast<size_t>(button); }

  std::array<bool, 3> down{};
  std::array<bool, 3> enabled{};
  bool bothTicked = true;
};

class CursorRecord final : public playback::CursorColumns {
 public:
  int width() const override { return boxWidth; }
  void draw(int x) override {
    drawn.push_back(x);
    shown = true;
  }
  void erase() override { shown = false; }

  int boxWidth = 800;
  std::vector<int> drawn;
  bool shown = false;
};

}  // namespace transport_testing
