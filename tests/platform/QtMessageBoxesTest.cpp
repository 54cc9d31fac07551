// The real boxes on the offscreen platform. Each test acts on the open box from a timer
// inside the box's own event loop, and always ends by clicking a button, so a box that
// ignores the test's key still closes and the test fails instead of hanging.

#include "platform/forms/QtMessageBoxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <QEventLoop>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BoxPrinting.h"
#include "platform/MainLoop.h"
#include "support/ScriptedDialogs.h"

namespace {

using platform::BoxButton;
using platform::BoxIcon;
using platform::BoxRequest;

// Returns the first visible message box among the top-level widgets, or nullptr while none is
// shown yet.
QMessageBox* openBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible()) return box;
  }
  return nullptr;
}

// Posts a zero-delay timer that runs inside whichever event loop is turning, normally the box's
// own. If no box is visible yet, it posts itself again, up to triesLeft more times; after that act
// never runs.
void whenTheBoxIsOpen(const std::function<void(QMessageBox&)>& act, int triesLeft = 100) {
  QTimer::singleShot(0, [act, triesLeft] {
    if (QMessageBox* box = openBox()) {
      act(*box);
      return;
    }
    if (triesLeft > 0) whenTheBoxIsOpen(act, triesLeft - 1);
  });
}

// The timer must be armed before ask, because ask blocks in the box's modal loop and only that
// loop can fire it.
BoxButton askAndThen(const BoxRequest& request, const std::function<void(QMessageBox&)>& act) {
  whenTheBoxIsOpen(act);
  platform::QtMessageBoxes boxes;
  return boxes.ask(request);
}

// A button the box does not have is ignored, because button() then gives nullptr.
void click(QMessageBox& box, QMessageBox::StandardButton button) {
  if (QAbstractButton* b = box.button(button)) b->click();
}

// The key goes to the focused widget when there is one, as a user's key would.
void pressEscape(QMessageBox& box) {
  QWidget* focused = box.focusWidget();
  QTest::keyClick(focused ? focused : &box, Qt::Key_Escape);
}

struct IconCase {
  BoxIcon icon;
  QMessageBox::Icon shown;
};

void PrintTo(const IconCase& c, std::ostream* os) { *os << testing::PrintToString(c.icon); }

class QtBoxLooks : public testing::TestWithParam<IconCase> {};

// The request mixes markup, an ampersand and "\r\n". The box must show "\n" and keep the markup
// literal in plain-text format.
TEST_P(QtBoxLooks, ShowsCaptionIconAndPlainTextWithLineBreaks) {
  const IconCase c = GetParam();
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  const BoxButton answer = askAndThen(
      {c.icon, "Caption", "Save <b>a&b.wav</b>?\r\nSecond line", {BoxButton::Ok}},
      [&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.icon();
        format = box.textFormat();
        click(box, QMessageBox::Ok);
      });
  EXPECT_EQ(answer, BoxButton::Ok);
  EXPECT_EQ(title.toStdString(), "Caption");
  EXPECT_EQ(text.toStdString(), "Save <b>a&b.wav</b>?\nSecond line");
  EXPECT_EQ(icon, c.shown);
  EXPECT_EQ(format, Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    EveryIcon, QtBoxLooks,
    testing::Values(IconCase{BoxIcon::None, QMessageBox::NoIcon},
                    IconCase{BoxIcon::Information, QMessageBox::Information},
                    IconCase{BoxIcon::Warning, QMessageBox::Warning},
                    IconCase{BoxIcon::Error, QMessageBox::Critical},
                    IconCase{BoxIcon::Question, QMessageBox::Question}));

// Each pass opens a fresh box and clicks one of its three buttons.
TEST(QtMessageBoxes, TheClickedButtonIsTheAnswer) {
  const std::vector<BoxButton> buttons{BoxButton::Yes, BoxButton::No, BoxButton::Cancel};
  const std::vector<std::pair<QMessageBox::StandardButton, BoxButton>> clicks{
      {QMessageBox::Yes, BoxButton::Yes},
      {QMessageBox::No, BoxButton::No},
      {QMessageBox::Cancel, BoxButton::Cancel}};
  for (const auto& [qt, ours] : clicks) {
    const BoxButton answer = askAndThen({BoxIcon::Question, "Confirm", "Sure?", buttons},
                                        [qt = qt](QMessageBox& box) { click(box, qt); });
    EXPECT_EQ(answer, ours);
  }
}

enum class Dismiss { Escape, CloseWindow };

// answer is both the result expected and, when the box stays open, the button the test clicks to
// end it.
struct DismissCase {
  std::vector<BoxButton> buttons;
  Dismiss how;
  bool closes;  // else the box stays open, and the test then clicks `answer`
  BoxButton answer;
};

void PrintTo(const DismissCase& c, std::ostream* os) {
  *os << (c.how == Dismiss::Escape ? "Esc on " : "closing ") << testing::PrintToString(c.buttons);
}

// Covers the answers of the cases that stay open. at() throws std::out_of_range for any other
// button.
QMessageBox::StandardButton standardButton(BoxButton button) {
  static const std::map<BoxButton, QMessageBox::StandardButton> kButtons{
      {BoxButton::Ok, QMessageBox::Ok},   {BoxButton::Yes, QMessageBox::Yes},
      {BoxButton::Ignore, QMessageBox::Ignore}};
  return kButtons.at(button);
}

class QtBoxDismiss : public testing::TestWithParam<DismissCase> {};

TEST_P(QtBoxDismiss, EscapeIsCancelElseALoneOkElseNothing) {
  const DismissCase& c = GetParam();
  bool stayedOpen = false;
  const BoxButton answer =
      askAndThen({BoxIcon::Question, "Confirm", "Go on?", c.buttons}, [&](QMessageBox& box) {
        if (c.how == Dismiss::Escape)
          pressEscape(box);
        else
          box.close();
        // Whether the box is still visible tells whether it ignored the Escape or the close.
        stayedOpen = box.isVisible();
        if (!stayedOpen) return;
        // A box that should have closed is closed by any button, so the test ends.
        QAbstractButton* next =
            c.closes ? box.buttons().front() : box.button(standardButton(c.answer));
        next->click();
      });
  EXPECT_EQ(stayedOpen, !c.closes);
  EXPECT_EQ(answer, c.answer);
}

using B = BoxButton;
using D = Dismiss;
INSTANTIATE_TEST_SUITE_P(
    ButtonSets, QtBoxDismiss,
    testing::Values(DismissCase{{B::Ok}, D::Escape, true, B::Ok},
                    DismissCase{{B::Ok, B::Cancel}, D::Escape, true, B::Cancel},
                    DismissCase{{B::Yes, B::No, B::Cancel}, D::Escape, true, B::Cancel},
                    // Qt alone would answer No, Abort and Yes to these three.
                    DismissCase{{B::Yes, B::No}, D::Escape, false, B::Yes},
                    DismissCase{{B::Abort, B::Retry, B::Ignore}, D::Escape, false, B::Ignore},
                    DismissCase{{B::Yes}, D::Escape, false, B::Yes},
                    DismissCase{{B::Ok}, D::CloseWindow, true, B::Ok},
                    DismissCase{{B::Yes, B::No, B::Cancel}, D::CloseWindow, true, B::Cancel},
                    DismissCase{{B::Yes, B::No}, D::CloseWindow, false, B::Yes}));

// The real boxes, armed to act on each box as it opens.
class ActingBoxes final : public platform::DialogService {
 public:
  // Records the thread that ask runs on, arms the timer, then shows the box through a fresh
  // QtMessageBoxes.
  explicit ActingBoxes(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {}
  BoxButton ask(const BoxRequest& request) override {
    askedOn = std::this_thread::get_id();
    whenTheBoxIsOpen(act_);
    return platform::QtMessageBoxes().ask(request);
  }
  std::thread::id askedOn;

 private:
  std::function<void(QMessageBox&)> act_;
};

// The worker asks from its own thread while the main thread turns loop. The box must open on the
// main thread, and its lone Ok must answer Escape.
TEST(QtMessageBoxes, ABoxFromAWorkerOpensOnTheMainThreadInTheEventLoop) {
  QString shownText;
  ActingBoxes boxes([&](QMessageBox& box) {
    shownText = box.text();
    pressEscape(box);
    // Clicks the first button if Escape left the box open, so the worker can return and the loop
    // can quit.
    if (box.isVisible()) box.buttons().front()->click();
  });
  platform::installDialogService(&boxes);
  QEventLoop loop;
  // Atomic because the worker writes it and the main thread reads it. It starts as Yes, so Ok
  // proves the worker assigned it.
  std::atomic<BoxButton> answer{BoxButton::Yes};
  std::thread worker([&] {
    answer = platform::messageBox(BoxIcon::Error, "Cannot write\r\nthe file", {BoxButton::Ok});
    // Quit is posted only after the answer is stored, so loop.exec returns once the worker has
    // finished asking.
    platform::mainloop::post([&] { loop.quit(); });
  });
  loop.exec();
  worker.join();
  // Puts back the scripted dialog service for the tests that follow.
  platform::installDialogService(&testing_support::dialogs());

  EXPECT_EQ(boxes.askedOn, std::this_thread::get_id());
  EXPECT_EQ(shownText.toStdString(), "Cannot write\nthe file");
  EXPECT_EQ(answer, BoxButton::Ok);
}

}  // namespace
