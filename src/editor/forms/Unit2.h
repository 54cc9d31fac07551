#pragma once
// The About window: the product's picture with its title, version and maker. It serves
// as the splash while the program starts (shown, not modal, freed by the main block) and
// as the Help menu's modal About box, whose title fades in from the window's colour to
// white. A press anywhere on it closes it.

#include <QDialog>

#include <cstdint>

#include "playback/ThdTimer.h"

class QLabel;
class QShowEvent;

// One fade step on a 0x00BBGGRR colour: a plain addition, carries crossing the bytes,
// and white once the sum reaches 0xEEEEEE.
uint32_t nextTitleFadeColour(uint32_t colour);

class TForm2 final : public QDialog {
  Q_OBJECT
 public:
  enum class Role { Splash, About };
  static constexpr uint32_t kWindowColour = 0x6E2E18;  // 7220760 as 0x00BBGGRR

  // The splash without an owner; the About box owned by the main window. The timer ticks
  // from its own thread unless a test ticks it by hand (NoThread).
  explicit TForm2(Role role = Role::Splash, QWidget* owner = nullptr,
                  playback::TThreadedTimer::ThreadMode mode =
                      playback::TThreadedTimer::ThreadMode::OwnThread);

  // ---- Handlers ----
  // Timer off, modal result OK, hidden.
  void Image1Click();
  void ThreadedTimer1Timer();

  playback::TThreadedTimer ThreadedTimer1;
  uint32_t TitleFadeColour = 0xFFFFFF;
  QLabel* Image1 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label8 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setTitleColour(uint32_t colour);

  Role role_;
};
