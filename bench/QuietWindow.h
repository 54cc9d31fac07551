#pragma once
// The window and the transport of the editor's models, for benchmarks that look at
// neither: every step does nothing.

#include <string>

#include "editor/TransportControl.h"
#include "editor/ViewModel.h"

namespace bench_support {

class NoWindow : public editor::ViewWindow {
 public:
  explicit NoWindow(int width = 1200) : width_(width) {}
  int waveWidth() const override { return width_; }
  void placeLocatorButtons(const editor::LocatorButtons&) override {}
  void DrawBars() override {}
  void setTopBarHeight(int) override {}
  void setChannelCaption(const std::string&) override {}

 private:
  int width_;
};

class NoTransport : public editor::TransportControl {
 public:
  void Button3Click() override {}
  void Button20Click() override {}
  void Button4Click() override {}
  void PlaySelectedSegment() override {}
  void Button24Click() override {}
  void setCursorTimerEnabled(bool) override {}
  void setCursorTimerInterval(int) override {}
};

}  // namespace bench_support
