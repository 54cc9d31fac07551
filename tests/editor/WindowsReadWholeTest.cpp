// Every window of the program at its first size: each label, check box and radio button
// gets the room its text asks for, and lies inside the window. CTest runs it twice: in the
// machine's fonts, and with the Windows families on the metric-compatible fonts of
// metric-fonts.conf (FONTCONFIG_FILE).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/forms/EasyOpenDialog.h"
#include "analysis/forms/senform.h"
#include "analysis/forms/thetempo.h"
#include "editor/forms/Preferences.h"
#include "editor/forms/Unit2.h"
#include "export/forms/Unit6.h"
#include "export/forms/savedform.h"
#include "processing/TDLib.h"
#include "processing/forms/PlugInForm.h"
#include "processing/forms/ProcessDialogs.h"
#include "processing/forms/ProcessForm.h"
#include "processing/forms/StripForm.h"
#include "support/MainFormFixture.h"
#include "transfer/forms/NamerForm.h"
#include "transfer/forms/SMIDIrec.h"
#include "transfer/forms/backscsi.h"
#include "transfer/forms/pform.h"
#include "transfer/forms/transferform.h"

namespace {

// Builds the failure text: class name, object name and the quoted text, which stays empty for
// widgets that are neither labels nor buttons.
std::string describe(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
  return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() +
         " \"" + text.toStdString() + "\"";
}

// A widget that is neither a label nor a button counts as textless, so cutControls skips it.
bool hasText(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return !button->text().isEmpty();
  return false;
}

// What of w the window shows: its rectangle clipped by every parent up to the window.
QRect shownPart(const QWidget* w, const QWidget* window) {
  // Each step moves the rectangle into the parent's coordinates and cuts it to the parent's rect.
  // For example, a 100 x 20 label at x 250 in a 300-wide box becomes (250, 0, 50, 20) and is
  // returned as (0, 0, 50, 20). That differs from its rect, so it is clipped.
  QRect shown = w->rect();
  const QWidget* child = w;
  for (const QWidget* parent = w->parentWidget(); child != window && parent;
       child = parent, parent = parent->parentWidget()) {
    shown.translate(child->pos());
    shown &= parent->rect();
  }
  // The offset from mapTo equals the sum of the positions added, so the result is back in w's own
  // coordinates and compares directly with w->rect().
  return shown.translated(-w->mapTo(window, QPoint(0, 0)));
}

// Each text control of the window shown now that has less room than it asks for.
std::vector<std::string> cutControls(QWidget* window) {
  std::vector<std::string> cut;
  // findChildren searches recursively, so controls inside group boxes and tab pages are reached.
  // isVisibleTo then drops those on pages not currently shown.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool textControl = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                             qobject_cast<QRadioButton*>(w);
    if (!textControl || !w->isVisibleTo(window) || !hasText(w)) continue;
    const QSize wanted = w->sizeHint();
    const auto* label = qobject_cast<QLabel*>(w);
    const bool wraps = label && label->wordWrap();
    // A word-wrapped label may take any width, so only its height is checked, against the height
    // it needs at its present width.
    const int wantedHeight = wraps ? label->heightForWidth(w->width()) : wanted.height();
    const bool narrow = !wraps && w->width() < wanted.width();
    const bool low = w->height() < wantedHeight;
    const bool clipped = shownPart(w, window) != w->rect();
    if (!narrow && !low && !clipped) continue;
    cut.push_back(describe(w) + ": " + std::to_string(w->width()) + "x" +
                  std::to_string(w->height()) + " for " + std::to_string(wanted.width()) + "x" +
                  std::to_string(wantedHeight) + (clipped ? ", outside its parent" : ""));
  }
  return cut;
}

// Shown at its first size; every page of every tab widget in turn.
std::vector<std::string> walk(QWidget& window) {
  // Processing events after show lets the layouts run, so the sizes read below are the ones the
  // window first shows.
  window.show();
  QCoreApplication::processEvents();
  std::vector<std::string> cut = cutControls(&window);
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    for (int page = 0; page < tabs->count(); ++page) {
      // Making a page current makes its controls visible to the window. A control on the page
      // shown at first is reported twice: once plain, once under its tab's name.
      tabs->setCurrentIndex(page);
      QCoreApplication::processEvents();
      for (std::string& found : cutControls(&window))
        cut.push_back(tabs->tabText(page).toStdString() + ": " + found);
    }
  }
  return cut;
}

class WindowsReadWhole : public editor_testing::MainFormFixture {
 protected:
  // The main window is destroyed before the open document is cleared and the base fixture tears
  // down.
  void TearDown() override {
    window.reset();
    clearOpenDocument();
    MainFormFixture::TearDown();
  }
  std::unique_ptr<TMainForm> window;
};

TEST_F(WindowsReadWhole, EveryTextControlHasTheRoomItAsksFor) {
  // The main window is built first because several forms below are made from it, and their lambdas
  // capture it by reference.
  window = startWindow();
  // The bridge lives for the whole test because the plug-in window's lambda captures it by
  // reference.
  TDLib bridge("DXBridge.dll");
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  // An entry with no make function stands for the main window itself, which is walked as built
  // instead of being made anew.
  const std::vector<Case> windows = {
      {"main window", nullptr},
      {"Preferences", [&] { return std::make_unique<TForm4>(*window); }},
      {"About", [&] { return std::make_unique<TForm2>(TForm2::Role::About, window.get()); }},
      {"splash", [] { return std::make_unique<TForm2>(); }},
      {"Open Waveform",
       [&] {
         auto odForm = std::make_unique<TOdForm>(window->player(), [] {});
         odForm->setMultiSelect(false);  // the embedded dialog, as the first Open makes it
         return odForm;
       }},
      {"Sensitivity", [] { return std::make_unique<analysis::TSForm>(); }},
      {"Change bars and beats", [] { return std::make_unique<analysis::TTpoForm>(); }},
      {"keymap settings", [] { return std::make_unique<TForm6>(); }},
      {"save dialog", [] { return std::make_unique<TSaveForm>(); }},
      {"Normalise", [] { return std::make_unique<TNormForm>(); }},
      {"Quantise", [] { return std::make_unique<TBitForm>(); }},
      {"Convert to mono",
       [] {
         auto form = std::make_unique<TConvertForm>();
         form->FormShow(2);
         return form;
       }},
      {"Sample rate", [] { return std::make_unique<TConRateForm>(uint16_t(2)); }},
      {"Remove silence", [] { return std::make_unique<TStripForm>(); }},
      {"processing", [] { return std::make_unique<TProcessForm>([] {}); }},
      {"plug-in window",
       [&] {
         return std::make_unique<TPlugInForm>(bridge, std::filesystem::temp_directory_path(),
                                              true, "NoCpuProbeHere.dll");
       }},
      {"sample namer", [] { return std::make_unique<TPreNameF>(); }},
      {"sample request", [] { return std::make_unique<TSReqForm>(); }},
      {"Sampler Transfer", [&] { return std::make_unique<TSMDIForm>(*window); }},
      {"profile manager",
       [&] { return std::make_unique<Tpreform>(window->samplerComponents()); }},
      {"batch transfer", [&] { return std::make_unique<TBatchTrans>(*window); }},
  };
  for (const Case& c : windows) {
    SCOPED_TRACE(c.name);
    if (!c.make) {
      EXPECT_EQ(walk(*window), std::vector<std::string>{});
      continue;
    }
    // Each form is destroyed at the end of its turn, before the next one is built.
    const std::unique_ptr<QWidget> form = c.make();
    EXPECT_EQ(walk(*form), std::vector<std::string>{});
  }
}

// Under the tests' own font set the walk really sees those fonts, not a fallback.
TEST(WindowsFontSet, TheWindowsFamiliesResolveToMetricCompatibleFonts) {
  // The check runs only when FONTCONFIG_FILE points the process at a font set, as in the second
  // CTest run.
  if (!std::getenv("FONTCONFIG_FILE")) GTEST_SKIP() << "the machine's own fonts";
  const struct {
    const char* asked;
    std::vector<std::string> given;
  } cases[] = {{"Arial", {"Nimbus Sans", "Liberation Sans"}},
               {"MS Sans Serif", {"Nimbus Sans", "Liberation Sans"}},
               {"Times New Roman", {"Nimbus Roman", "Liberation Serif"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // Qt names a family that two foundries make with its foundry: "Nimbus Sans [urw]".
    const QString named = QFontInfo(QFont(c.asked)).family();
    // Cuts off the foundry suffix: "Nimbus Sans [urw]" gives "Nimbus Sans". Without " [" indexOf
    // returns -1, and left of a negative count keeps the whole name.
    const std::string family = named.left(named.indexOf(" [")).toStdString();
    // Any one of the listed families passes, so either font package is enough.
    EXPECT_NE(std::find(c.given.begin(), c.given.end(), family), c.given.end())
        << family << " (install fonts-urw-base35 or fonts-liberation)";
  }
}

}  // namespace
