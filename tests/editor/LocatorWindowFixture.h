#pragma once
// The main window on the virtual device with the test's own mono sample loaded and
// then given fixed points at 22000, 44000 and 66000 (Threshold 30000), the whole view,
// the locators at the ends, one bar, and Paintbox1 sized to exactly 800 x 200.

#include <QPoint>

#include <cstdint>
#include <memory>
#include <vector>

#include "support/MainFormFixture.h"
#include "platform/WaveOutVirtual.h"

class LocatorButton;
class TWaveBox;

namespace editor_testing {

// Byte b of the sample, made here and never read back from the program.
uint8_t fixtureByte(int64_t b);
std::vector<uint8_t> fixtureBytes(int64_t from, int64_t n);

class LocatorWindow : public MainFormFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the virtual clock on by `frames`, delivering the device's notices.
  void runFrames(uint64_t frames);
  void view(int64_t start, int64_t end);
  // Runs the clock until what plays now has ended; the bytes played so far.
  size_t playedSoFar();
  // A point of Paintbox1 in the coordinates of the widget given.
  QPoint onWaveform(QWidget* widget, int x, int y) const;

  platform::waveout::VirtualAudio& audio = platform::waveout::VirtualAudio::manual();
  std::unique_ptr<TMainForm> window;
  TWaveBox* paintbox1 = nullptr;
  TWaveBox* paintbox2 = nullptr;
  LocatorButton* button19 = nullptr;
  LocatorButton* button21 = nullptr;

 private:
  void sizeWaveform(int width, int height);
};

}  // namespace editor_testing
