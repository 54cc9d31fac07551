// A Crop or a Paste All, its Undo and its Redo, and the Undo and Redo of a silence of
// the whole sample, through the window on ten minutes of stereo: the change's copy into
// the fresh undo file and the exchanges run while the window's loop turns, with Busy set
// and the window disabled from the click until the change is whole, and a status text
// shown while the audio moves; every byte comes back each way.

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditWindowFixture.h"
#include "editor/UndoModel.h"
#include "support/MouseDocument.h"
#include "support/LongSample.h"
#include "support/FakeClipboard.h"
#include "support/LoopGaps.h"
#include "support/Settle.h"
#include "support/WaveFixtures.h"

namespace {

constexpr int64_t kBytes = int64_t(10) * 60 * 44100 * 4;
constexpr int64_t kLeft = 44100 * 4;  // the crop keeps the second second
constexpr int64_t kRight = 2 * 44100 * 4;

// What the window did from a click until Busy was clear again.
struct Watched {
  int64_t longestGapMs = 0;
  int busyTicks = 0;  // turns of the loop while the change ran
  bool enabledWhileBusy = false;
  std::set<std::string> statusWhileBusy;
  int64_t sizeWhenBusyEnded = -1;
};

class LongUndo : public editor_testing::EditWindowFixture {
 protected:
  // The click comes from the loop itself, as a user's does; the window is watched on
  // every turn of it until Busy is clear again.
  Watched watch(const std::function<void()>& click) {
    Watched seen;
    bool clicked = false;
    bool ended = false;
    testing_support::LoopGaps gaps([&] { return !clicked || doc::Busy; });
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      if (!clicked || ended) return;
      if (!doc::Busy) {
        ended = true;
        seen.sizeWhenBusyEnded = doc::SampleSize;
        return;
      }
      ++seen.busyTicks;
      seen.enabledWhileBusy = seen.enabledWhileBusy || window->isEnabled();
      seen.statusWhileBusy.insert(window->statusText(1));
    });
    probe.start();
    testing_support::serveEventsFor(std::chrono::milliseconds(20));
    QTimer::singleShot(0, window.get(), [&] {
      clicked = true;
      click();
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < until)
      testing_support::serveEventsFor(std::chrono::milliseconds(1));
    EXPECT_TRUE(ended);
    seen.longestGapMs = gaps.longestMs();
    return seen;
  }

  static bool holdsTheLongSample() {
    if (doc::SampleSize != kBytes || doc::SampleStream.size() != kBytes) return false;
    const uint8_t* data = doc::SampleStream.data();
    for (int64_t i = 0; i < kBytes; ++i)
      if (data[i] != (i % 4093 == 0 ? uint8_t(i) : 0)) return false;
    return true;
  }
  static bool holds(const std::vector<uint8_t>& bytes) {
    return doc::SampleSize == int64_t(bytes.size()) &&
           std::equal(bytes.begin(), bytes.end(), doc::SampleStream.data());
  }

  testing_support::FakeClipboard clipboard;
};

// The long sample's bytes from kLeft to kRight.
std::vector<uint8_t> cropped() {
  std::vector<uint8_t> bytes;
  for (int64_t i = kLeft; i < kRight; ++i) bytes.push_back(i % 4093 == 0 ? uint8_t(i) : 0);
  return bytes;
}

TEST_F(LongUndo, TheWindowKeepsPaintingThroughAWholeSampleChangeItsUndoAndItsRedo) {
  // One second of stereo that another program offers.
  std::vector<uint8_t> offered(44100 * 4);
  for (size_t i = 0; i < offered.size(); ++i) offered[i] = uint8_t(i * 7 + 3);
  struct Change {
    const char* name;
    std::function<void(TMainForm&)> click;
    std::vector<uint8_t> after;
  };
  const std::vector<Change> changes = {
      {"crop", [](TMainForm& form) { form.CropRegion1Click(); }, cropped()},
      {"paste all",
       [](TMainForm& form) { form.action("mnuPasteAllKeep")->trigger(); }, offered},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // A window of its own: the change's copy goes into an undo file that held nothing.
    window.reset();
    testing_support::settleLoadAndAnalysis();
    openLoop(std::vector<int16_t>(4000, 5), 2);
    ASSERT_TRUE(doc::UndoStream);
    testing_support::makeSampleLong(kBytes);
    doc::LeftLocator = kLeft;
    doc::RightLocator = kRight;
    clipboard.hold(fixtures::wavFile({.channels = 2, .rate = 44100}, offered));

    struct Step {
      const char* name;
      std::function<void()> click;
      bool changed;  // the change's sample, else the long one back
      std::string status;  // while the audio moves
      const char* caption;
      const char* title;
    };
    const std::string format = window->statusText(1);
    QAction* undo = window->action("mnuUndo");
    const std::vector<Step> steps = {
        {"change", [&] { change.click(*window); }, true, format, "&Undo",
         "loop.wav* - Brackenloop"},
        {"undo", [&] { undo->trigger(); }, false, editor::kUndoingText, "&Redo",
         "loop.wav - Brackenloop"},
        {"redo", [&] { undo->trigger(); }, true, editor::kRedoingText, "&Undo",
         "loop.wav* - Brackenloop"},
    };
    const int64_t changedSize = int64_t(change.after.size());
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      const Watched seen = watch(step.click);
      EXPECT_GE(seen.busyTicks, 3);
      EXPECT_LT(seen.longestGapMs, 100);
      EXPECT_FALSE(seen.enabledWhileBusy);
      EXPECT_EQ(seen.statusWhileBusy, std::set<std::string>{step.status});
      // Busy until the change was whole.
      EXPECT_EQ(seen.sizeWhenBusyEnded, step.changed ? changedSize : kBytes);
      EXPECT_TRUE(step.changed ? holds(change.after) : holdsTheLongSample());
      EXPECT_EQ(doc::UndoSize, step.changed ? kBytes : changedSize);
      EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
      EXPECT_TRUE(undoEnabled());
      EXPECT_EQ(undo->text().toStdString(), step.caption);
      EXPECT_EQ(title(), step.title);
      EXPECT_EQ(window->statusText(1), format);
      EXPECT_TRUE(window->isEnabled());
    }
  }
}

// A range's exchange: the silence of the whole sample (its own copy is made on the main
// thread), then its Undo and Redo, which move the range through the undo file's thread
// while the loop is left to play on.
TEST_F(LongUndo, TheWindowKeepsPaintingThroughTheUndoAndRedoOfAWholeSampleSilence) {
  openLoop(std::vector<int16_t>(4000, 5), 2);
  ASSERT_TRUE(doc::UndoStream);
  testing_support::makeSampleLong(kBytes);
  editor_testing::setFoundPoints({});
  editor_testing::setView(0, kBytes);
  window->RenderWave();
  window->breverseClick();
  click(400, 100);
  ASSERT_EQ(doc::UndoState, editor::kUndoSilenced);
  ASSERT_EQ(doc::UndoSize, kBytes);
  const auto silent = [] {
    const uint8_t* data = doc::SampleStream.data();
    return doc::SampleSize == kBytes && std::all_of(data, data + kBytes, [](uint8_t b) {
             return b == 0;
           });
  };
  ASSERT_TRUE(silent());

  const std::string format = window->statusText(1);
  QAction* undo = window->action("mnuUndo");
  for (const bool undoing : {true, false}) {
    SCOPED_TRACE(undoing ? "undo" : "redo");
    clearPlayerCalls();
    const Watched seen = watch([&] { undo->trigger(); });
    EXPECT_GE(seen.busyTicks, 3);
    EXPECT_LT(seen.longestGapMs, 100);
    EXPECT_FALSE(seen.enabledWhileBusy);
    EXPECT_EQ(seen.statusWhileBusy,
              std::set<std::string>{undoing ? editor::kUndoingText : editor::kRedoingText});
    EXPECT_TRUE(undoing ? holdsTheLongSample() : silent());
    EXPECT_EQ(doc::UndoSize, kBytes);
    EXPECT_EQ(doc::UndoState, editor::kUndoSilenced);
    EXPECT_EQ(playerCalls("Reload"), 1);
    EXPECT_EQ(playerCalls("Stop"), 0);
    EXPECT_EQ(undo->text().toStdString(), undoing ? "&Redo" : "&Undo");
    EXPECT_EQ(title(), undoing ? "loop.wav - Brackenloop" : "loop.wav* - Brackenloop");
    EXPECT_EQ(window->statusText(1), format);
    EXPECT_TRUE(window->isEnabled());
  }
}

}  // namespace
