// The About window: its fade stepped by hand, its texts and shape, a click that ends it,
// and the Help menu's modal show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "editor/forms/Unit2.h"
#include "support/MainFormFixture.h"

namespace {

using Mode = playback::TThreadedTimer::ThreadMode;

// The colour the title label's palette holds for its text.
QColor titleColour(const TForm2& about) {
  return about.Label7->palette().color(QPalette::WindowText);
}

// Renders the label and looks for an exact pixel match. This shows the palette colour reaches what
// is painted, not just the palette.
bool picturedIn(QLabel* label, const QColor& colour) {
  const QImage image = label->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == colour) return true;
  return false;
}

TEST(AboutWindow, TheTitleFadesInToWhiteAndStopsThere) {
  // NoThread mode runs no timer thread, so each tick is driven by calling Timer() by hand.
  TForm2 about(TForm2::Role::About, nullptr, Mode::NoThread);
  about.show();
  EXPECT_EQ(about.TitleFadeColour, 0x6E2E18u);
  EXPECT_TRUE(about.ThreadedTimer1.Enabled());
  EXPECT_EQ(about.ThreadedTimer1.Interval(), 66);
  EXPECT_EQ(about.ThreadedTimer1.ThreadPriority(), playback::TThreadPriority::tpLower);
  about.ThreadedTimer1.Timer();
  EXPECT_EQ(about.TitleFadeColour, 0x743723u);
  // TitleFadeColour keeps red in its low byte, as its comparison with QColor(red, green, blue)
  // shows.
  EXPECT_EQ(titleColour(about), QColor(0x23, 0x37, 0x74));
  EXPECT_TRUE(picturedIn(about.Label7, QColor(0x23, 0x37, 0x74)));
  // Ticks 2 to 21 leave the colour just short of white with the timer still running. Tick 22 jumps
  // to white and stops it.
  for (int tick = 2; tick <= 21; ++tick) about.ThreadedTimer1.Timer();
  EXPECT_EQ(about.TitleFadeColour, 0xECEBFFu);
  EXPECT_TRUE(about.ThreadedTimer1.Enabled());
  about.ThreadedTimer1.Timer();
  EXPECT_EQ(about.TitleFadeColour, 0xFFFFFFu);
  EXPECT_EQ(titleColour(about), QColor(Qt::white));
  EXPECT_FALSE(about.ThreadedTimer1.Enabled());
  // No 23rd tick: the timer has nothing to run.
  EXPECT_FALSE(about.ThreadedTimer1.RunPeriod([](const std::function<void()>& f) { f(); }));
}

TEST(AboutWindow, FadeStepsAddWithCarriesAndJumpToWhite) {
  struct Case {
    uint32_t from, to;
  };
  // Each result is the start colour plus 0x06090B added as one integer, so carries cross bytes. A
  // sum not below 0xEEEEEE becomes white, and white stays white.
  const Case cases[]{{0x6E2E18, 0x743723},
                     {0x0000F8, 0x060A03},  // the red byte's carry reaches green
                     {0xE8E4F3, 0xEEEDFE},
                     {0xECEBFF, 0xFFFFFF},
                     {0xE8E5E2, 0xEEEEED},
                     {0xE8E5E3, 0xFFFFFF},  // 0xEEEEEE itself is not below 0xEEEEEE
                     {0xFFFFFF, 0xFFFFFF}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.from);
    EXPECT_EQ(nextTitleFadeColour(row.from), row.to);
  }
}

TEST(AboutWindow, ShowsItsTextsFramelessAtItsPicturesSize) {
  TForm2 about(TForm2::Role::About, nullptr, Mode::NoThread);
  about.show();
  EXPECT_EQ(about.windowTitle(), "About Brackenloop");
  EXPECT_EQ(about.Label7->text(), "        Brackenloop");
  EXPECT_EQ(about.Label2->text(), "Version 2.72");
  EXPECT_EQ(about.Label3->text(), "Orrenvale Software");
  EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
  // The window takes the size of its picture.
  EXPECT_EQ(about.size(), QSize(246, 267));
  EXPECT_EQ(about.font().pixelSize(), 11);
  EXPECT_EQ(about.font().family(), "Arial");
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(246, 267));
}

TEST(AboutWindow, AClickEndsTheFadeAndTheNextShowStartsItAgain) {
  TForm2 about(TForm2::Role::About, nullptr, Mode::NoThread);
  about.show();
  for (int tick = 0; tick < 5; ++tick) about.ThreadedTimer1.Timer();
  // A click on any label ends the dialog as accepted and stops the fade.
  QTest::mouseClick(about.Label2, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(about.ThreadedTimer1.Enabled());
  EXPECT_EQ(about.result(), QDialog::Accepted);
  // Showing the window again restarts the fade from its first colour.
  about.show();
  EXPECT_EQ(about.TitleFadeColour, 0x6E2E18u);
  EXPECT_EQ(titleColour(about), QColor(0x18, 0x2E, 0x6E));
  EXPECT_TRUE(about.ThreadedTimer1.Enabled());
}

TEST(AboutWindow, TheSplashKeepsAWhiteTitleAndNoTimer) {
  // The splash role never starts the fade.
  TForm2 splash(TForm2::Role::Splash, nullptr, Mode::NoThread);
  splash.show();
  EXPECT_EQ(titleColour(splash), QColor(Qt::white));
  EXPECT_FALSE(splash.ThreadedTimer1.Enabled());
}

class AboutCommand : public editor_testing::MainFormFixture {};

TEST_F(AboutCommand, HelpAboutShowsItModallyUntilAClick) {
  auto window = startWindow();
  bool answered = false;
  // The modal show blocks inside HelpAboutItemClick, so the check is queued to run inside that
  // modal loop. The click then ends the dialog.
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<TForm2*>(QApplication::activeModalWidget());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->parentWidget(), window.get());
    EXPECT_TRUE(about->ThreadedTimer1.Enabled());
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(100, 100));
    answered = true;
  });
  window->HelpAboutItemClick();
  EXPECT_TRUE(answered);
  // No TForm2 child remains, so the dialog was deleted after it closed.
  EXPECT_TRUE(window->findChildren<TForm2*>().empty());  // freed
}

}  // namespace
