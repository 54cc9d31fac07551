#pragma once
// The stereo-apart document for a save whose left pass cannot be written: its file's
// name is taken by a folder, so its error box comes through the main thread while the
// right pass goes on. Boxes are recorded; no Qt event loop runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analysis/Document.h"
#include "platform/Dialogs.h"
#include "platform/MainLoop.h"
#include "support/RecordingBoxes.h"
#include "support/StereoApart.h"
#include "support/WaveFixtures.h"

namespace testing_support {

class PassFailureFixture : public testing::Test {
 protected:
  // `extension` names the save's files: x<ext> chosen, xL<ext> blocked.
  void open(const std::string& extension) {
    platform::mainloop::install(nullptr);
    platform::installDialogService(&boxes);
    folder = std::filesystem::path(fixtures::scratchPath("x")).parent_path();
    openStereoApart((folder / "main.wav").string());
    std::filesystem::create_directories(folder / ("xL" + extension));
  }
  void TearDown() override {
    platform::installDialogService(nullptr);
    doc::SampleStream.clear();
    doc::FileLoaded = false;
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }

  RecordingBoxes boxes;
  std::filesystem::path folder;
};

}  // namespace testing_support
