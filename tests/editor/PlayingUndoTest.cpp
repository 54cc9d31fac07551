// Silence and its Undo while the real loop player plays the region on the virtual
// device: the loop never stops, and what it plays after each command is the edited, then
// the restored audio, though seconds of it were queued before.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "editor/EditWindowFixture.h"
#include "support/MouseDocument.h"
#include "support/PlayingLoop.h"
#include "editor/UndoModel.h"
#include "editor/forms/WaveBox.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "support/WaveFixtures.h"

namespace {

constexpr int64_t kUndoSampleBytes = 88200;  // 1 s of mono at 44.1 kHz

class PlayingUndo : public editor_testing::PlayingLoopFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    startPlayingDocument(std::vector<int16_t>(kUndoSampleBytes / 2, 1000), {{2000}, {3000}});
    editor_testing::sizeWaveBoxTo(*window, 800, 200);
    ASSERT_EQ(window->waveBox()->width(), 800);
    window->RenderWave();
  }
  // The samples the device played of loop pass `pass` (from 0), bytes from..to.
  std::vector<int16_t> playedOfPass(int64_t pass, int64_t from, int64_t to) const {
    const std::vector<uint8_t>& played = audio.played();
    std::vector<int16_t> out;
    for (int64_t at = pass * kUndoSampleBytes + from; at < pass * kUndoSampleBytes + to; at += 2) {
      if (at + 1 >= int64_t(played.size())) break;
      out.push_back(int16_t(played[size_t(at)] | played[size_t(at) + 1] << 8));
    }
    return out;
  }
};

TEST_F(PlayingUndo, TheLoopPlaysTheSilencedThenTheRestoredBytes) {
  window->action("Button20")->trigger();
  ASSERT_TRUE(doc::LoopPlaying);
  playTo(22050);  // a quarter into the first pass
  const size_t resets = audio.resets().size();
  editor::MouseX = 20;
  window->mnuSilenceClick();
  ASSERT_EQ(doc::UndoStart, 1500);
  playTo(2 * 44100 + 22050);  // through pass 1
  EXPECT_EQ(playedOfPass(1, 2000, 3000), std::vector<int16_t>(500, 0));

  window->mnuUndoClick();
  EXPECT_TRUE(doc::LoopPlaying);
  playTo(4 * 44100);  // through pass 3
  EXPECT_EQ(playedOfPass(3, 1500, 3000), std::vector<int16_t>(750, 1000));
  EXPECT_EQ(audio.resets().size(), resets);  // never stopped
}

}  // namespace
