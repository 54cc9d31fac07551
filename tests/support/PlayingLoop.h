#pragma once
// A main window with the real loop player on the virtual device whose clock the test
// advances by hand, over a 16-bit mono 44.1 kHz document set straight into the tables:
// undo on, view and locators over the whole sample, the transport's buttons enabled and
// the device open.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/WaveOutVirtual.h"
#include "support/MainFormFixture.h"
#include "support/MouseDocument.h"

namespace editor_testing {

class PlayingLoopFixture : public MainFormFixture {
 protected:
  // Opens the window, then the document of `samples` with `points` in use (Threshold 30000).
  void startPlayingDocument(const std::vector<int16_t>& samples,
                            std::initializer_list<FoundPoint> points);
  void TearDown() override;
  // The device's clock moved on to `frames`, its buffers served every 441 frames.
  void playTo(uint64_t frames);

  platform::waveout::VirtualAudio& audio = platform::waveout::VirtualAudio::manual();
  playback::LoopPlayer* player = nullptr;
  std::unique_ptr<TMainForm> window;
};

}  // namespace editor_testing
