// A save that fails part way keeps the file that was there byte for byte and leaves no
// temporary file. The save's body runs in a forked child under a file-size limit.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "MidiFixture.h"
#include "SaveFixture.h"
#include "analysis/Document.h"
#include "export/SaveBody.h"
#include "export/midsave.h"
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/FileText.h"
#include "support/ScriptedDialogs.h"

namespace fs = std::filesystem;
using exporting::SaveKind;
using save_fixture::Bytes;
using save_fixture::readFile;

namespace {

constexpr int kFailed = testing_support::kLimitedSaveFailed;

int runLimited(const std::function<bool()>& failingSave) {
  return testing_support::runUnderFileSizeLimit(failingSave);
}

int runLimited(const exporting::SaveJob& job) {
  return runLimited([&job] { return exporting::runSave(job).failed(); });
}

using testing_support::folderNames;

class FailedSave : public save_fixture::SaveTest {};

TEST_F(FailedSave, SaveKeepsTheOldFile) {
  setSample(1, 40000);
  const std::string keep = path("loop.wav");
  setLocators(0, 2000);
  ASSERT_FALSE(exporting::runSave(exporting::makeSaveJob(SaveKind::Region, keep)).failed());
  const Bytes before = readFile(keep);
  ASSERT_EQ(before.size(), 2044u);

  doc::CurrentFile = keep;
  EXPECT_EQ(runLimited(exporting::makeSaveJob(SaveKind::Sample, doc::CurrentFile)), kFailed);
  EXPECT_EQ(readFile(keep), before);
  EXPECT_EQ(folderNames(folder()), std::set<std::string>{"loop.wav"});
  doc::CurrentFile.clear();
}

TEST_F(FailedSave, SegmentFileKeepsTheOldFile) {
  setSample(1, 40000);
  setLocators(2000, 38000);
  setPoints({{3000}});  // loop1.wav fits the limit, loop2.wav does not
  const std::string loop2 = path("loop2.wav");
  setLocators(0, 2000);
  ASSERT_FALSE(exporting::runSave(exporting::makeSaveJob(SaveKind::Region, loop2)).failed());
  const Bytes before = readFile(loop2);

  setLocators(2000, 38000);
  EXPECT_EQ(runLimited(exporting::makeSaveJob(SaveKind::Segments, path("loop.wav"))), kFailed);
  EXPECT_EQ(readFile(loop2), before);
  EXPECT_EQ(readFile(path("loop1.wav")).size(), 1044u);
  EXPECT_EQ(folderNames(folder()), (std::set<std::string>{"loop1.wav", "loop2.wav"}));
}

// The MIDI template: the old file stays byte for byte, no partial file is left, and the
// error box is the one answer; there is no retry question.
TEST_F(FailedSave, MidiTemplateKeepsTheOldFile) {
  const std::string keep = path("t.mid");
  ASSERT_TRUE(platform::saveFileAtomically(keep, {1, 2, 3}).saved);
  midi_fixture::Sample sample;
  sample.size = sample.right = 2000000;
  for (int i = 1; i <= 1000; ++i) sample.points.push_back({i * 1000});  // 9 kB of notes
  exporting::KeymapSnapshot keymap;
  keymap.baseNoteOnly = true;
  exporting::MidiJob job = midi_fixture::job(sample, 1, 0, 120.0, keymap);
  job.save.name = keep;
  testing_support::dialogs().answer(platform::BoxButton::Ok);
  EXPECT_EQ(runLimited([&job] {
              const exporting::MidiSaveResult result = exporting::runMidiSave(job);
              const auto& boxes = testing_support::dialogs().boxes();
              return result.failed.size() == 1 && boxes.size() == 1 &&
                     boxes[0].request.text ==
                         std::string(exporting::kMidiSaveErrorText) + "\r\n\r\nFile too large" &&
                     boxes[0].request.icon == platform::BoxIcon::Error &&
                     result.reasons[0] == "File too large";
            }),
            kFailed);
  EXPECT_EQ(readFile(keep), (Bytes{1, 2, 3}));
  EXPECT_EQ(folderNames(folder()), std::set<std::string>{"t.mid"});
  testing_support::dialogs().reset();
}

}  // namespace
