/*
 * Helpers shared by the save tests: a file reader, a byte-range slicer and a generator of 16-bit
 * mono audio in which each sample holds its own index. The fixture starts the main window, fills
 * the document's globals with that audio, places found points and waits for the save worker. SetUp
 * makes the folder T that tests write under. TearDown waits for any save still running, then
 * resets the globals so the next test starts from an empty sample.
 */
#include "editor/SaveWindowFixture.h"

#include <QTest>

#include <fstream>
#include <iterator>

#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "export/KeymapSettings.h"
#include "support/ScriptedDialogs.h"

namespace fs = std::filesystem;

namespace editor_testing {

Bytes readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Emits one sample per two bytes, holding its own index. For example, offset 20000 gives 10000 =
// 0x2710, written as 0x10 0x27, or 0x27 0x10 when bigEndian. from is expected to be even.
Bytes monoSource(int64_t from, int64_t to, bool bigEndian) {
  Bytes bytes;
  for (int64_t offset = from; offset < to; offset += 2) {
    const auto n = uint16_t(offset / 2);
    const uint8_t low = uint8_t(n & 0xFF), high = uint8_t(n >> 8);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

// A start past the end gives an empty vector rather than an iterator beyond end().
Bytes tail(const Bytes& bytes, size_t from) {
  return from <= bytes.size() ? Bytes(bytes.begin() + long(from), bytes.end()) : Bytes{};
}

void SaveWindowFixture::SetUp() {
  MainFormFixture::SetUp();
  window = startWindow();
  // Apart from the undo file in the temporary folder.
  T = tempFolder / "T";
  fs::create_directories(T);
}

void SaveWindowFixture::TearDown() {
  // Waits first so the worker doesn't touch the window or the globals while they are reset. The
  // keymap is uninstalled before the window and its objects go.
  waitForSave();
  exporting::installKeymapSettings(nullptr);
  window.reset();
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::SegmentCount = 0;
  doc::FoundCount = 0;
  doc::WriteFailed = false;
  MainFormFixture::TearDown();
}

void SaveWindowFixture::loadMono(int64_t bytes, const std::string& file) {
  doc::SampleStream.clear();
  const Bytes audio = monoSource(0, bytes, false);
  doc::SampleStream.writeAt(0, audio.data(), int64_t(audio.size()));
  doc::SampleSize = bytes;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = 1;
  doc::StereoLinked = false;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::FileLoaded = true;
  doc::CurrentFile = file;
  doc::LeftLocator = 0;
  // The locators and the view cover the whole sample, so range-based commands see all of it.
  doc::RightLocator = bytes;
  doc::ViewStart = 0;
  doc::ViewEnd = doc::ViewLength = bytes;
  setPoints({});
  // The '*' marks the document as changed, as it would be after an edit.
  window->setWindowTitle(QString::fromStdString(fs::path(file).filename().string()) +
                         "* - Brackenloop");
}

// FoundPoints is filled from index 1. SegmentPoints 0 and count + 1 get channel 1 as the outer
// bounds before rebuildSegmentPoints derives the segments.
void SaveWindowFixture::setPoints(const std::vector<uint32_t>& positions) {
  doc::FoundCount = int32_t(positions.size());
  for (size_t i = 0; i < positions.size(); ++i)
    doc::FoundPoints[i + 1] = {positions[i], 1000, 1, 1, 1, 0};
  doc::SegmentPoints[0].Channel = 1;
  doc::SegmentPoints[positions.size() + 1].Channel = 1;
  analysis::rebuildSegmentPoints();
}

void SaveWindowFixture::waitForSave() {
  // Polls until the worker thread is gone, up to 20 seconds. A timeout is a non-fatal failure.
  EXPECT_TRUE(QTest::qWaitFor([] { return !doc::WorkerThread; }, 20000));
}

std::string SaveWindowFixture::title() const { return window->windowTitle().toStdString(); }

std::vector<std::string> SaveWindowFixture::boxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : testing_support::dialogs().boxes()) texts.push_back(box.request.text);
  return texts;
}

void SaveWindowFixture::installKeymap(const exporting::KeymapSnapshot& snapshot) {
  // The fixture owns the keymap, so the installed pointer stays valid until TearDown uninstalls
  // it.
  keymap = std::make_unique<testing_support::AnsweringKeymap>(snapshot);
  exporting::installKeymapSettings(keymap.get());
}

void SaveWindowFixture::installKeymap(const exporting::KeymapAnswer& answer) {
  keymap = std::make_unique<testing_support::AnsweringKeymap>(answer);
  exporting::installKeymapSettings(keymap.get());
}

}  // namespace editor_testing
