// The undo file's thread beside the main thread, as the window runs it: the thread reads
// the file and writes the sample's bytes into it while the main thread serves its queue
// and reads the same sample bytes (a player's refills); then an Undo and a Redo of a
// whole-sample change and of a range on a sample long enough for the thread. No Qt event
// loop runs here, so the thread sanitizer's build of this program checks our code alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/UndoFileThread.h"
#include "editor/UndoModel.h"
#include "editor/ViewFixture.h"
#include "platform/FileStream.h"
#include "platform/MainLoop.h"
#include "platform/TempFiles.h"
#include "support/RecordingHost.h"
#include "support/ServeMainLoop.h"

namespace {

std::vector<uint8_t> patterned(size_t n, uint8_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + i / 251 + seed);
  return bytes;
}

std::vector<uint8_t> fileBytes(int fd) {
  platform::FileStream file(fd);
  std::vector<uint8_t> bytes(size_t(file.size().value_or(0)));
  EXPECT_TRUE(file.readAt(0, bytes.data(), int64_t(bytes.size())));
  return bytes;
}

class UndoFileThreads : public testing::Test {
 protected:
  void SetUp() override {
    platform::mainloop::install(nullptr);
    doc::UndoStream = platform::createTempFile("BLT");
    ASSERT_TRUE(doc::UndoStream);
  }
  void TearDown() override {
    doc::UndoStream->remove();
    doc::UndoStream.reset();
    doc::SampleStream.clear();
    doc::UndoFileBytes = {};
  }

  // Runs the job on its thread to its end, summing `reading` meanwhile as a player would.
  editor::UndoFileResult run(editor::UndoFileJob job, const std::vector<uint8_t>& reading) {
    std::optional<editor::UndoFileResult> got;
    editor::startUndoFileThread(std::move(job),
                                [&](editor::UndoFileResult& result) { got = std::move(result); });
    uint64_t sum = 0;
    EXPECT_TRUE(testing_support::serveMainLoop([&] { return got.has_value(); },
                                               std::chrono::seconds(60), [&] {
                                                 sum += std::accumulate(reading.begin(),
                                                                        reading.end(), 0u);
                                               }));
    // Kept, so the reads are not optimised away.
    [[maybe_unused]] volatile uint64_t kept = sum;
    return got ? std::move(*got) : editor::UndoFileResult{};
  }
};

TEST_F(UndoFileThreads, TheFileGivesUpWhatItHeldAndTakesTheBytesHandedIn) {
  struct Row {
    const char* name;
    size_t held;    // the file's bytes before
    bool read;      // taken out of the file, else the kept bytes handed back
    size_t kept;    // bytes handed in as kept
    size_t given;   // written into the file
    bool readOnly;  // the file cannot be written
  };
  for (const Row& row : {Row{"an exchange that reads", 300000, true, 0, 200000, false},
                         Row{"an exchange with kept bytes", 300000, false, 300000, 500000, false},
                         Row{"a copy into an empty file", 0, false, 0, 400000, false},
                         Row{"a file that takes nothing", 300000, true, 0, 200000, true}}) {
    SCOPED_TRACE(row.name);
    const std::vector<uint8_t> held = patterned(row.held, 1);
    const std::vector<uint8_t> given = patterned(row.given, 2);
    platform::FileStream file(*doc::UndoStream);
    ASSERT_TRUE(file.truncate(0) && file.writeAt(0, held.data(), int64_t(held.size())));
    const int fd = row.readOnly ? ::open(doc::UndoStream->path().c_str(), O_RDONLY)
                                : doc::UndoStream->fd();
    ASSERT_GE(fd, 0);
    editor::UndoFileJob job;
    job.fd = fd;
    job.read = row.read;
    job.readSize = int64_t(row.held);
    const std::vector<uint8_t> kept = patterned(row.kept, 3);
    job.restored.assign(kept.begin(), kept.end());
    job.bytes = given.data();
    job.size = int64_t(given.size());

    const editor::UndoFileResult result = run(std::move(job), given);
    EXPECT_TRUE(result.read);
    EXPECT_EQ(std::vector<uint8_t>(result.restored.begin(), result.restored.end()),
              row.read ? held : kept);
    EXPECT_EQ(result.written, !row.readOnly);
    EXPECT_EQ(fileBytes(doc::UndoStream->fd()), row.readOnly ? held : given);
    if (row.readOnly) ::close(fd);
  }
}

// The model's exchanges on a sample long enough for the thread: the main thread serves
// the end, and each side's bytes come back whole.
TEST_F(UndoFileThreads, UndoAndRedoOfALongSampleEndOnTheMainThread) {
  testing_support::RecordingHost host;
  editor_testing::FakeViewWindow window;
  editor_testing::FakeTransport transport;
  editor::UndoModel model(host, transport, window);
  doc::UndoEnabled = true;
  doc::SampleChannels = 1;
  doc::SampleRate = 44100;
  host.caption_ = "loop.wav - Brackenloop";
  const size_t n = size_t(editor::kUndoThreadBytes);
  const std::vector<uint8_t> before = patterned(n, 5);
  const std::vector<uint8_t> after = patterned(n + 4000, 6);
  int ends = 0;
  const editor::UndoModel::Later later = [&](const std::function<void(editor::UndoModel&)>& step) {
    ++ends;
    step(model);
  };
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "whole sample" : "range");
    doc::SampleStream.assign(before);
    doc::SampleSize = int64_t(n);
    model.ResetUndoCaption();
    bool recorded = false;
    if (whole) {
      model.recordWholeSample(editor::kUndoReplacedKeep, [&](bool ok) { recorded = ok; });
      ASSERT_TRUE(testing_support::serveMainLoop([&] { return recorded; },
                                                 std::chrono::seconds(60)));
      doc::SampleStream.assign(after);
      doc::SampleSize = int64_t(after.size());
    } else {
      ASSERT_TRUE(model.recordRange(editor::kUndoSilenced, 0, int64_t(n)));
      std::copy(after.begin(), after.begin() + int64_t(n), doc::SampleStream.data());
    }
    model.markModified();
    const std::vector<uint8_t> changed(doc::SampleStream.data(),
                                       doc::SampleStream.data() + doc::SampleSize);
    for (const bool undoing : {true, false}) {
      SCOPED_TRACE(undoing ? "undo" : "redo");
      const int endsBefore = ends;
      const int clears = host.count("ClearBusy()");
      model.mnuUndoClick(later);
      // Busy until the end, and the panel says what runs.
      EXPECT_EQ(host.count("ClearBusy()"), clears);
      EXPECT_EQ(host.statusText(1), undoing ? editor::kUndoingText : editor::kRedoingText);
      ASSERT_TRUE(testing_support::serveMainLoop([&] { return ends > endsBefore; },
                                                 std::chrono::seconds(60)));
      EXPECT_EQ(host.count("ClearBusy()"), clears + 1);
      EXPECT_EQ(host.statusText(1), "");
      EXPECT_EQ(std::vector<uint8_t>(doc::SampleStream.data(),
                                     doc::SampleStream.data() + doc::SampleSize),
                undoing ? before : changed);
      EXPECT_EQ(fileBytes(doc::UndoStream->fd()), undoing ? changed : before);
      EXPECT_EQ(host.undoCaption_, undoing ? "&Redo" : "&Undo");
    }
  }
}

}  // namespace
