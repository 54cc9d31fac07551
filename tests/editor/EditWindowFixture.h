#pragma once
// The main window over T/loop.wav, a loop the test writes in its own folder T: loaded
// from the command line, Paintbox1 800 x 200, the whole view, undo on, a player
// stand-in whose calls the test reads, and a record of Busy at every RenderWave.

#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "support/MainFormFixture.h"
#include "support/MouseDocument.h"
#include "support/PlayerStandIn.h"

namespace editor_testing {

// The layout places the box; the window is corrected by what is still missing.
void sizeWaveBoxTo(TMainForm& window, int width, int height);

class WatchedForm final : public TMainForm {
 public:
  using TMainForm::TMainForm;
  void RenderWave() override {
    busyAtRender.push_back(doc::Busy);
    TMainForm::RenderWave();
  }
  std::vector<bool> busyAtRender;
};

class EditWindowFixture : public MainFormFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes and opens T/loop.wav with these 16-bit samples, interleaved for stereo.
  void openLoop(const std::vector<int16_t>& samples, uint16_t channels = 1);
  // Fixture M (points 22000, 44000, 66000) over samples all 1000.
  void openM();
  // The samples from byte `from` up to `to`.
  static std::vector<int16_t> samples(int64_t from, int64_t to, int64_t step = 2) {
    return documentSamples(from, to, step);
  }
  static int16_t sampleAt(int64_t byte) { return documentSample(byte); }
  int playerCalls(const std::string& call) const;
  void clearPlayerCalls() { playerLog->clear(); }
  // The mouse over the waveform at (x, y), as the tools leave it.
  void mouseAt(int x, int y);
  // The tool's release at (x, y): a press and a release there with that button.
  void click(int x, int y, Qt::MouseButton button = Qt::LeftButton);
  std::string title() const { return window->windowTitle().toStdString(); }
  bool undoEnabled() const;

  std::string path;  // T/loop.wav
  std::unique_ptr<WatchedForm> window;
  std::shared_ptr<testing_support::PlayerStandIn::Log> playerLog =
      std::make_shared<testing_support::PlayerStandIn::Log>();
};

}  // namespace editor_testing
