// A Crop, its Undo and its Redo through the window on ten minutes of stereo: the crop's
// copy into the fresh undo file and both exchanges run while the window's loop turns,
// with Busy set and the window disabled from the click until the change is whole, and a
// status text shown while the audio moves; every byte comes back each way.

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditWindowFixture.h"
#include "editor/UndoModel.h"
#include "support/LongSample.h"
#include "support/LoopGaps.h"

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
  static bool holdsTheCrop() {
    if (doc::SampleSize != kRight - kLeft) return false;
    const uint8_t* data = doc::SampleStream.data();
    for (int64_t i = kLeft; i < kRight; ++i)
      if (data[i - kLeft] != (i % 4093 == 0 ? uint8_t(i) : 0)) return false;
    return true;
  }
};

TEST_F(LongUndo, TheWindowKeepsPaintingThroughACropItsUndoAndItsRedo) {
  openLoop(std::vector<int16_t>(4000, 5), 2);
  ASSERT_TRUE(doc::UndoStream);
  testing_support::makeSampleLong(kBytes);
  doc::LeftLocator = kLeft;
  doc::RightLocator = kRight;

  struct Step {
    const char* name;
    std::function<void()> click;
    int64_t size;
    std::string status;  // while the audio moves; empty: what the panel showed before
    const char* caption;
    const char* title;
  };
  const std::string format = window->statusText(1);
  const std::vector<Step> steps = {
      {"crop", [this] { window->CropRegion1Click(); }, kRight - kLeft, format, "&Undo",
       "loop.wav* - Brackenloop"},
      {"undo", [this] { window->action("mnuUndo")->trigger(); }, kBytes,
       editor::kUndoingText, "&Redo", "loop.wav - Brackenloop"},
      {"redo", [this] { window->action("mnuUndo")->trigger(); }, kRight - kLeft,
       editor::kRedoingText, "&Undo", "loop.wav* - Brackenloop"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const Watched seen = watch(step.click);
    EXPECT_GE(seen.busyTicks, 3);
    EXPECT_LT(seen.longestGapMs, 100);
    EXPECT_FALSE(seen.enabledWhileBusy);
    EXPECT_EQ(seen.statusWhileBusy, std::set<std::string>{step.status});
    // Busy until the change was whole.
    EXPECT_EQ(seen.sizeWhenBusyEnded, step.size);
    EXPECT_TRUE(step.size == kBytes ? holdsTheLongSample() : holdsTheCrop());
    EXPECT_EQ(doc::UndoSize, kBytes + kRight - kLeft - step.size);
    EXPECT_EQ(doc::UndoState, editor::kUndoReplacedKeep);
    EXPECT_TRUE(undoEnabled());
    EXPECT_EQ(window->action("mnuUndo")->text().toStdString(), step.caption);
    EXPECT_EQ(title(), step.title);
    EXPECT_EQ(window->statusText(1), format);
    EXPECT_TRUE(window->isEnabled());
  }
}

}  // namespace
