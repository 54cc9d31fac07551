/*
 * Sets up and tears down the undo tests' shared document state: SetUp installs the recording host,
 * builds fixture M, overwrites its bytes with the sample value 1000 and opens a fresh undo file
 * with undo on and an empty copy. TearDown deletes that file and uninstalls the host, so one
 * test's copy never reaches the next.
 */
#include "editor/UndoFixture.h"

#include "analysis/Document.h"
#include "editor/EditState.h"
#include "support/MouseDocument.h"
#include "platform/TempFiles.h"

namespace editor_testing {

void UndoTest::SetUp() {
  analysis::installDocumentHost(&host);
  makeDocumentM();
  // Every sample now reads 1000, the value the undo tests expect restored bytes to show.
  fillSamples(88200, 1000);
  doc::UndoStream = platform::createTempFile("BLT");
  ASSERT_TRUE(doc::UndoStream);
  doc::UndoEnabled = true;
  doc::UndoSize = 0;
  doc::UndoTitleClean = false;
  doc::Busy = false;
  doc::AnalysisPending = false;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::SelectedChannel = 1;
  host.caption_ = "loop.wav - Brackenloop";
}

void UndoTest::TearDown() {
  // Removing before the reset deletes the file from disk rather than only dropping the handle.
  if (doc::UndoStream) doc::UndoStream->remove();
  doc::UndoStream.reset();
  doc::UndoEnabled = false;
  doc::UndoSize = 0;
  doc::SampleStream.clear();
  doc::AnalysisPending = false;
  clearMouseDocument();
  analysis::installDocumentHost(nullptr);
}

void UndoTest::fillSamples(int64_t n, int16_t value, uint16_t channels) {
  doc::SampleStream.setSize(n);
  // The i + 1 < n bound leaves a trailing odd byte unwritten; each pair gets the low byte first,
  // then the high byte.
  for (int64_t i = 0; i + 1 < n; i += 2) {
    doc::SampleStream.data()[i] = uint8_t(uint16_t(value) & 0xFF);
    doc::SampleStream.data()[i + 1] = uint8_t(uint16_t(value) >> 8);
  }
  doc::SampleSize = n;
  doc::SampleChannels = channels;
  // At 44100 Hz stereo this gives 44100 * 2 * 2 = 176400.
  doc::SampleByteRate = doc::SampleRate * 2 * channels;
}



}  // namespace editor_testing
