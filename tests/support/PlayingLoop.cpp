/*
 * Sets up a playing document: clears the document, starts the window with the real loop player,
 * writes a mono 16-bit sample and its found points into the doc:: globals, enables the transport
 * buttons and opens the device. playTo then drives the manual clock, and TearDown resets the
 * globals after destroying the window.
 */
#include "support/PlayingLoop.h"

#include <QAction>

#include <algorithm>

#include "analysis/Document.h"
#include "playback/LoopPlayer.h"
#include "support/WaveFixtures.h"

namespace editor_testing {

void PlayingLoopFixture::startPlayingDocument(const std::vector<int16_t>& samples,
                                              std::initializer_list<FoundPoint> points) {
  // Cleared before the window starts, so its startup finds no file.
  clearMouseDocument();
  window = startWindowWithLoopPlayer(player);
  // Two bytes per mono sample: 44100 samples give 88200 bytes.
  const int64_t bytes = int64_t(samples.size()) * 2;
  doc::SampleStream.assign(fixtures::pcm16(samples, fixtures::Order::Little));
  doc::SampleSize = bytes;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = 1;
  doc::FileLoaded = true;
  doc::CurrentFile = "/nowhere/loop.wav";
  doc::UndoEnabled = true;
  doc::SelectedChannel = 1;
  doc::Threshold = 30000;
  setView(0, bytes);
  // SampleSize was set above, which the end sentinel takes.
  setFoundPoints(points);
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
  for (const char* name : {"Button3", "Button20", "button4", "Button24"})
    window->action(name)->setEnabled(true);
  player->setFormat(44100, 1);
  player->Open();
}

void PlayingLoopFixture::TearDown() {
  window.reset();
  doc::LoopPlaying = false;
  doc::CursorRunning = false;
  doc::UndoEnabled = false;
  clearMouseDocument();
  doc::SampleStream.clear();
  MainFormFixture::TearDown();
}

void PlayingLoopFixture::playTo(uint64_t frames) {
  while (audio.now() < frames) {
    // Steps of at most 441 frames with a pump after each; playTo(1000) from 0 advances 441, 441,
    // then 118, landing on 1000 exactly, and does nothing when the clock is already there.
    audio.advance(std::min<uint64_t>(441, frames - audio.now()));
    platform::waveout::VirtualAudio::pump();
  }
}

}  // namespace editor_testing
