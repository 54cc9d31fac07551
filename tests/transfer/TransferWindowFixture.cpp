/*
 * Builds and tears down the main window, the later windows and the transfer form over simulated
 * MIDI devices and a simulated bus, and gives the transfer tests helpers around them. Tests fill
 * the shared document with a mono 16-bit sample and found points, store a sampler profile, open
 * the transfer window, then read back the scripted dialog texts and which transfer controls are
 * enabled. SetUp makes the windows in a fixed order and TearDown undoes it in reverse before it
 * clears the open document.
 */
#include "transfer/TransferWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "export/SaveSettings.h"
#include "platform/Registry.h"
#include "support/ScriptedDialogs.h"
#include "transfer/ProfileStore.h"
#include "transfer/StoredProfile.h"

namespace testing_support {

// Names in the order transferControlsEnabled reports them; Button7, which that method also checks,
// is not in this list.
const std::vector<std::string> TransferWindowFixture::kIdleControls = {
    "ComboBox1", "Button8", "Button4", "Button5", "Button2", "Button6", "Button3", "Button9", "Edit1"};

void TransferWindowFixture::SetUp() {
  MainFormFixture::SetUp();
  platform::installMidiDevices(&midi);
  main = startWindow();
  later.preform = std::make_unique<Tpreform>(main->samplerComponents());
  platform::aspi::SimBus::runUntilIdle();
  main->setLaterWindows(&later);
  later.SMDIForm = std::make_unique<TSMDIForm>(*main);
  later.preform->setTransferWindow(later.SMDIForm.get());
  // SkipKeymapDialog is a shared export setting, set back to 0 so each test starts the same
  // whatever an earlier test left there.
  exporting::SkipKeymapDialog = 0;
}

// Undoes SetUp in reverse: main lets go of the later windows before they are destroyed, and main
// itself goes before the open document is cleared and the MIDI devices are removed.
void TransferWindowFixture::TearDown() {
  if (window()) window()->hide();
  main->setLaterWindows(nullptr);
  later = LaterWindows{};
  main.reset();
  clearOpenDocument();
  platform::installMidiDevices(nullptr);
  MainFormFixture::TearDown();
}

void TransferWindowFixture::storeProfile(const std::vector<uint8_t>& bytes) {
  storeSamplerProfile("SMDI", bytes);
}

void TransferWindowFixture::setMonoDocument(int64_t bytes, const std::string& file, int step) {
  doc::SampleStream.clear();
  // Writes bytes / 2 little-endian 16-bit values n × step, wrapping at 65536; for example step 3
  // at n = 100 gives 300, stored as 44 then 1. An odd byte count leaves its last byte unwritten.
  for (int64_t n = 0; n < bytes / 2; ++n) {
    const uint16_t value = uint16_t(n * step);
    const uint8_t le[2] = {uint8_t(value), uint8_t(value >> 8)};
    doc::SampleStream.writeAt(2 * n, le, 2);
  }
  doc::SampleSize = bytes;
  doc::SampleChannels = 1;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::StereoLinked = false;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::FileLoaded = true;
  doc::CurrentFile = file;
  // setPoints reads SampleSize for its end entry, so it has to come after SampleSize is set.
  setPoints({});
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
}

void TransferWindowFixture::setPoints(const std::vector<int64_t>& positions) {
  doc::FoundPoints = {};
  // Entry 0 at position 0 and an end entry at SampleSize bracket the given positions, each of
  // which is enabled at full strength on channel 1; FoundCount counts only those inner ones.
  doc::FoundPoints[0] = {.Position = 0, .Channel = 1};
  for (size_t i = 0; i < positions.size(); ++i)
    doc::FoundPoints[i + 1] = {.Position = uint32_t(positions[i]), .Strength = 65535,
                               .Enabled = 1, .Channel = 1};
  doc::FoundPoints[positions.size() + 1] = {.Position = uint32_t(doc::SampleSize), .Channel = 1};
  doc::FoundCount = int32_t(positions.size());
  doc::Threshold = 1000;
  // A repaint builds the points in use from the found points again.
  analysis::rebuildSegmentPoints();
}

void TransferWindowFixture::openWindow() {
  // CheckBox3 is cleared before open, and pending events are processed so the window's queued work
  // has run before the test looks at it.
  window()->CheckBox3->setChecked(false);
  window()->open();
  QCoreApplication::processEvents();
}

std::vector<std::string> TransferWindowFixture::boxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : dialogs().boxes()) texts.push_back(box.request.text);
  return texts;
}

std::vector<std::string> TransferWindowFixture::transferControlsEnabled() const {
  std::vector<std::string> enabled;
  for (QWidget* control : std::initializer_list<QWidget*>{
           window()->ComboBox1, window()->Button8, window()->Button4, window()->Button5,
           window()->Button2, window()->Button6, window()->Button3, window()->Button9,
           window()->Edit1, window()->Button7})
    if (control->isEnabled()) enabled.push_back(control->objectName().toStdString());
  return enabled;
}

}  // namespace testing_support
