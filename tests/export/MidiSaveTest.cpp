// The MIDI template save's passes: the names each writes, the box of a pass that cannot
// be written or whose keys do not fit, and the next pass going on.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "MidiFixture.h"
#include "SaveFixture.h"
#include "export/midsave.h"
#include "support/ScriptedDialogs.h"

namespace fs = std::filesystem;
using midi_fixture::Sample;
using platform::BoxButton;
using testing_support::dialogs;

namespace {

class MidiSave : public save_fixture::SaveTest {
 protected:
  // Lists bare file and folder names, so expectations do not depend on the test folder's path.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.insert(e.path().filename().string());
    return names;
  }
};

// Unlinked stereo with points tagged 2, 2 and 1; the save splits it into a left pass and a right
// pass.
const Sample kStereoApart{44100, 2, 176400, 0, 176400, {{44100, 2}, {88200, 2}, {132302, 1}},
                          false};

TEST_F(MidiSave, EachPassWritesItsOwnName) {
  struct Case {
    const char* what;
    Sample sample;
    const char* chosen;
    std::set<std::string> written;
  };
  // Linking the same points gives a single pass and a single file.
  Sample linked = kStereoApart;
  linked.linked = true;
  Sample rightOnly = kStereoApart;
  const Case cases[] = {
      {"mono: exactly the chosen name", {}, "t.mid", {"t.mid"}},
      {"mono without an extension", {}, "t", {"t"}},
      {"linked stereo", linked, "s.mid", {"s.mid"}},
      {"channels apart", kStereoApart, "x.mid", {"xL.mid", "xR.mid"}},
      {"channels apart without an extension", kStereoApart, "y", {"yL.mid", "yR.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the folder before each case so files() shows only what that case wrote.
    for (const auto& e : fs::directory_iterator(folder())) fs::remove_all(e.path());
    exporting::MidiJob job = midi_fixture::job(c.sample, 1, 0, 120.0);
    // The chosen name is kept as is for a single pass, even without an extension. Split passes
    // insert L or R before the extension and add .mid when there is none.
    job.save.name = path(c.chosen);
    const exporting::MidiSaveResult result = exporting::runMidiSave(job);
    EXPECT_EQ(files(), c.written);
    EXPECT_EQ(result.written.size(), c.written.size());
    EXPECT_TRUE(result.failed.empty());
    // A save with nothing refused and nothing failed shows no box.
    EXPECT_TRUE(dialogs().boxes().empty());
  }
}

TEST_F(MidiSave, OnlyTheRightChannelWritesOnlyItsFile) {
  exporting::MidiJob job = midi_fixture::job(kStereoApart, 1, 0, 240.0);
  // Starting at channel 2 leaves only the right pass.
  job.save.firstChannel = 2;
  job.save.name = path("x.mid");
  exporting::runMidiSave(job);
  EXPECT_EQ(files(), std::set<std::string>{"xR.mid"});
}

// A key above 127 gives no file and the warning box; the next pass runs.
TEST_F(MidiSave, APassWhoseKeysDoNotFitWritesNothing) {
  exporting::KeymapSnapshot keymap;
  keymap.note = 12;  // B
  keymap.octave = 8;  // 107, 108, 109 on the left; the right pass needs two keys
  keymap.interval = 10;  // the left's third sample on 129, the right's second on 118
  exporting::MidiJob job = midi_fixture::job(kStereoApart, 1, 0, 240.0, keymap);
  job.save.name = path("x.mid");
  // The box's answer is scripted before the save, since a refused pass shows a box that waits for
  // a button.
  dialogs().answer(BoxButton::Ok);
  const exporting::MidiSaveResult result = exporting::runMidiSave(job);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  EXPECT_EQ(dialogs().boxes()[0].request.text, "WARNING! -  Samples exceed available notes");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Warning);
  EXPECT_EQ(dialogs().boxes()[0].request.buttons, std::vector<BoxButton>{BoxButton::Ok});
  // refused counts the passes skipped for keys; the left file is never created, while the right
  // pass still writes.
  EXPECT_EQ(result.refused, 1);
  EXPECT_EQ(files(), std::set<std::string>{"xR.mid"});
}

TEST_F(MidiSave, AFolderInTheWayGivesTheErrorBoxAndTheNextPassRuns) {
  // A directory with the left file's name makes the left pass fail to open its file, while the
  // right pass still writes.
  fs::create_directories(path("xL.mid"));
  exporting::MidiJob job = midi_fixture::job(kStereoApart, 1, 0, 240.0);
  job.save.name = path("x.mid");
  dialogs().answer(BoxButton::Ok);
  const exporting::MidiSaveResult result = exporting::runMidiSave(job);
  ASSERT_EQ(dialogs().boxes().size(), 1u);
  // The box text ends with the system's reason after a blank line, and the same reason goes into
  // result.reasons.
  EXPECT_EQ(dialogs().boxes()[0].request.text,
            "Error saving midi file;\r\nMay be insufficent disk space\r\nor file of same name "
            "may be open\r\n\r\nIs a directory");
  EXPECT_EQ(dialogs().boxes()[0].request.icon, platform::BoxIcon::Error);
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.reasons[0], "Is a directory");
  EXPECT_TRUE(fs::is_directory(path("xL.mid")));
  EXPECT_EQ(result.written, std::vector<std::string>{path("xR.mid")});
}

TEST_F(MidiSave, AMissingFolderFailsWithItsReason) {
  exporting::MidiJob job = midi_fixture::job({}, 1, 0, 120.0);
  // The save does not create missing folders; it fails with the open error's reason.
  job.save.name = path("gone/t.mid");
  dialogs().answer(BoxButton::Ok);
  const exporting::MidiSaveResult result = exporting::runMidiSave(job);
  ASSERT_EQ(result.reasons.size(), 1u);
  EXPECT_EQ(result.reasons[0], "No such file or directory");
  EXPECT_FALSE(fs::exists(path("gone")));
}

}  // namespace
