// The main window's transport: the Play toolbar's handlers, the cursor timer SuperTimer1
// and the play cursor over the waveform, all run by playback::Transport.

#include <QAction>
#include <QActionGroup>

#include "analysis/Document.h"
#include "editor/DrawBars.h"
#include "editor/EditState.h"
#include "editor/forms/MainForm.h"
#include "editor/forms/WaveBox.h"
#include "playback/ThreadedCursorTimer.h"
#include "playback/Transport.h"
#include "playback/forms/PlayCursorOverlay.h"

namespace {

// The action names the form knows each button by; the empty string is reached only for a value
// outside the enum.
const char* buttonName(playback::PlayButton button) {
  switch (button) {
    case playback::PlayButton::Play:
      return "Button3";
    case playback::PlayButton::Loop:
      return "Button20";
    case playback::PlayButton::Selected:
      return "button4";
  }
  return "";
}

// The Play toolbar's checkable buttons; setting one runs none of its handlers.
class PlayButtons final : public playback::TransportButtons {
 public:
  explicit PlayButtons(TMainForm& form) : form_(form) {}

  // A button whose action cannot be found counts as up, and setDown leaves it alone.
  bool isDown(playback::PlayButton button) const override {
    const QAction* item = form_.action(buttonName(button));
    return item && item->isChecked();
  }
  void setDown(playback::PlayButton button, bool down) override {
    if (QAction* item = form_.action(buttonName(button))) item->setChecked(down);
  }
  // Enabling goes through the form's command table, by the same name.
  void setEnabled(playback::PlayButton button, bool enabled) override {
    form_.setCommandEnabled(buttonName(button), enabled);
  }
  // True only when both View menu channel items are checked.
  bool bothChannelsTicked() const override {
    return form_.commandChecked("LeftChannel") && form_.commandChecked("RightChannel");
  }

 private:
  TMainForm& form_;
};

}  // namespace

// The transport is declared last, because members are built in declaration order and it holds
// references to the three parts above it.
struct TMainForm::TransportParts {
  TransportParts(TMainForm& form, editor::Player& player, playback::TThreadedTimer& timer,
                 TWaveBox& box)
      : buttons(form),
        cursorTimer(timer),
        cursor(box),
        transport(player, cursorTimer, buttons, cursor) {}

  PlayButtons buttons;
  playback::ThreadedCursorTimer cursorTimer;
  PlayCursorOverlay cursor;
  playback::Transport transport;
};

// Must run after player_ and Paintbox1 exist, since both are dereferenced here. The timer starts
// disabled at 2000 ms until the transport sets its own interval, and its ticks and the player's
// end notices are routed to the transport.
void TMainForm::buildTransport(playback::TThreadedTimer::ThreadMode cursorTimerMode) {
  SuperTimer1 = std::make_unique<playback::TThreadedTimer>(cursorTimerMode);
  SuperTimer1->SetEnabled(false);
  SuperTimer1->SetThreadPriority(playback::TThreadPriority::tpHigher);
  SuperTimer1->SetElapsed(2000);
  SuperTimer1->SetOnTimer([this](playback::TThreadedTimer&) { SuperTimer1Timer(); });
  // The parts are built before the end-of-play callback is set, so a notice never finds transport_
  // empty.
  transport_ = std::make_shared<TransportParts>(*this, *player_, *SuperTimer1, *Paintbox1);
  player_->setOnWaveoutput([this] { waveAudio1Waveoutput(); });
}

void TMainForm::Button3Click() { transport_->transport.Button3Click(); }
void TMainForm::Button20Click() { transport_->transport.Button20Click(); }
void TMainForm::Button4Click() { transport_->transport.Button4Click(); }
void TMainForm::PlaySelectedSegment() { transport_->transport.PlaySelectedSegment(); }
void TMainForm::Button24Click() { transport_->transport.Button24Click(); }
void TMainForm::SuperTimer1Timer() { transport_->transport.SuperTimer1Timer(); }
void TMainForm::waveAudio1Waveoutput() { transport_->transport.waveAudio1Waveoutput(); }

// Selects the segment under MouseX, then redraws the bars and both side boxes and enables saving
// and the Selected button; nothing plays.
void TMainForm::PopUpPlayClick() {
  transport_->transport.PopUpPlayClick(editor::MouseX);
  setCommandEnabled("SaveSelectItem", true);
  fillDisplay();
  editor::DrawBars(display_);
  PaintBox2->update();
  Paintbox3->update();
  setCommandEnabled("button4", true);
}

// Enabling goes straight to SuperTimer1, while intervals pass through the cursor timer adapter.
void TMainForm::setCursorTimerEnabled(bool enabled) { SuperTimer1->SetEnabled(enabled); }

void TMainForm::setCursorTimerInterval(int ms) { transport_->cursorTimer.setInterval(ms); }

// Alone among these, it checks transport_, so it may run before buildTransport.
void TMainForm::erasePlayCursor() {
  if (transport_) transport_->cursor.erase();
}

bool TMainForm::playCursorShown() const { return transport_->cursor.shown(); }

int TMainForm::playCursorShownAt() const { return transport_->cursor.x(); }
