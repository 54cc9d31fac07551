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
#include "editor/UndoModel.h"
#include "editor/forms/WaveBox.h"
#include "platform/WaveOutVirtual.h"
#include "playback/LoopPlayer.h"
#include "support/WaveFixtures.h"

namespace {

using platform::waveout::VirtualAudio;

constexpr int64_t kBytes = 88200;  // 1 s of mono at 44.1 kHz

class PlayingUndo : public editor_testing::MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    editor_testing::clearMouseDocument();
    window = startWindowWithLoopPlayer(player);
    editor_testing::sizeWaveBoxTo(*window, 800, 200);
    ASSERT_EQ(window->waveBox()->width(), 800);
    doc::SampleStream.assign(
        fixtures::pcm16(std::vector<int16_t>(kBytes / 2, 1000), fixtures::Order::Little));
    doc::SampleSize = kBytes;
    doc::SampleRate = 44100;
    doc::SampleBits = 16;
    doc::SampleChannels = 1;
    doc::FileLoaded = true;
    doc::CurrentFile = "/nowhere/loop.wav";
    doc::UndoEnabled = true;
    doc::SelectedChannel = 1;
    doc::Threshold = 30000;
    editor_testing::setView(0, kBytes);
    editor_testing::setFoundPoints({{2000}, {3000}});
    doc::LeftLocator = 0;
    doc::RightLocator = kBytes;
    for (const char* name : {"Button3", "Button20", "button4", "Button24"})
      window->action(name)->setEnabled(true);
    player->setFormat(44100, 1);
    player->Open();
    window->RenderWave();
  }
  void TearDown() override {
    window.reset();
    doc::LoopPlaying = false;
    doc::CursorRunning = false;
    doc::UndoEnabled = false;
    editor_testing::clearMouseDocument();
    doc::SampleStream.clear();
    MainFormFixture::TearDown();
  }
  void playTo(uint64_t frames) {
    while (audio.now() < frames) {
      audio.advance(std::min<uint64_t>(441, frames - audio.now()));
      VirtualAudio::pump();
    }
  }
  // The samples the device played of loop pass `pass` (from 0), bytes from..to.
  std::vector<int16_t> playedOfPass(int64_t pass, int64_t from, int64_t to) const {
    const std::vector<uint8_t>& played = audio.played();
    std::vector<int16_t> out;
    for (int64_t at = pass * kBytes + from; at < pass * kBytes + to; at += 2) {
      if (at + 1 >= int64_t(played.size())) break;
      out.push_back(int16_t(played[size_t(at)] | played[size_t(at) + 1] << 8));
    }
    return out;
  }

  VirtualAudio& audio = VirtualAudio::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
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
