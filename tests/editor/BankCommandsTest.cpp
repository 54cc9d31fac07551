// The sound bank commands through the main window: the keymap settings with the bank's
// help context, the bank dialog, the writer the extension picks, the refusals, the
// chained half of Save Midi Template And Sound Bank, and the Pinnacle bank built after
// its segment files.

#include <gtest/gtest.h>

#include <QLabel>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/SaveWindowFixture.h"
#include "export/SaveSettings.h"
#include "export/forms/SaveDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSaveDialogs.h"

namespace fs = std::filesystem;
using editor_testing::Bytes;
using editor_testing::readFile;
using platform::BoxButton;
using testing_support::dialogs;
using testing_support::saveDialogs;

namespace {

// The texts are compared verbatim with the shown boxes, so they must match character for
// character.
constexpr const char* kDlsRefusal =
    "DLS does not support stereo samples at this time!\r\n\r\nConver sample to mono or select "
    "individual channels.";
constexpr const char* kUnknownType =
    "Unknown sound bank type!\r\n\r\nUse a name ending in .dls, .gig, .pbf or .sf2.";
constexpr const char* kWriteError =
    "Error writing file - may already be in use, or insufficient disk space?";

// Little-endian reads. at() throws on an offset past the end instead of reading beyond the buffer.
uint16_t u16(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t u32(const Bytes& b, size_t at) { return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16; }

class BankCommands : public editor_testing::SaveWindowFixture {
 protected:
  // Every test starts with a keymap that has smoothing off, unless it installs its own.
  void SetUp() override {
    SaveWindowFixture::SetUp();
    exporting::KeymapSnapshot keys;
    keys.smooth = false;
    installKeymap(keys);
  }
  void TearDown() override {
    // Tests set the chain flag, and it must not leak into the next test.
    exporting::ChainSoundBank = 0;
    SaveWindowFixture::TearDown();
  }
  // Scenario A: mono, 4000 bytes, points 1000, 2000, 3000, from T/loop.wav.
  void scenarioA() {
    loadMono(4000, (T / "loop.wav").string());
    setPoints({1000, 2000, 3000});
  }
  // Stereo frame n = (n, −n − 1), linked, both channel items ticked.
  void loadLinkedStereo(int64_t bytes, const std::vector<uint32_t>& points) {
    // loadMono sets up the document first; its mono data is then replaced by interleaved stereo of
    // the same byte count.
    loadMono(bytes / 2, (T / "loop.wav").string());
    Bytes audio;
    for (int64_t frame = 0; frame < bytes / 4; ++frame)
      for (const int16_t v : {int16_t(frame), int16_t(-frame - 1)}) {
        audio.push_back(uint8_t(v));
        audio.push_back(uint8_t(uint16_t(v) >> 8));
      }
    doc::SampleStream.clear();
    doc::SampleStream.writeAt(0, audio.data(), int64_t(audio.size()));
    doc::SampleSize = bytes;
    doc::SampleChannels = 2;
    doc::StereoLinked = true;
    doc::FirstChannel = doc::LastChannel = 1;
    // The locators and the view span the whole sample.
    doc::RightLocator = doc::ViewEnd = doc::ViewLength = bytes;
    window->setCommandChecked("LeftChannel", true);
    window->setCommandChecked("RightChannel", true);
    setPoints(points);
  }
  size_t filesInT() const { return size_t(std::distance(fs::directory_iterator(T), {})); }
  saving::SaveDialogState& fontDialog() { return window->saveDialogs().SaveFontDialog; }
};

// The save runs on a worker: Busy and the status text hold until waitForSave. The dialog suggests
// a name taken from the source file, then remembers the folder and the pattern.
TEST_F(BankCommands, SaveToSoundBankFileWritesTheSoundFont) {
  scenarioA();
  saveDialogs().answerPath((T / "kit.sf2").string());
  window->SaveSFItemClick();
  EXPECT_TRUE(doc::Busy);
  EXPECT_EQ(window->StatusPanel(1)->text(), "Saving SoundFont...");
  waitForSave();

  ASSERT_EQ(keymap->shown(), 1);
  EXPECT_EQ(keymap->shows[0].helpContext, 3);
  EXPECT_FALSE(keymap->shows[0].forMidiSave);
  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  const auto& shown = saveDialogs().shown()[0];
  EXPECT_EQ(shown.dialog, "SaveFontDialog");
  EXPECT_EQ(shown.title, "Save Sound Bank");
  EXPECT_EQ(shown.hostCaption, "Save Sound Bank As");
  EXPECT_EQ(shown.filterIndex, 4);
  EXPECT_EQ(shown.nameBox.front(), "loop.sf2");
  // 12 + INFO 8 + 202 (today's date may differ in length) + sdta + pdta: checked in full
  // by the writer's tests; here the file's form.
  const Bytes file = readFile(T / "kit.sf2");
  ASSERT_GT(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "sfbk");
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(exporting::ChainSoundBank, 0);
  EXPECT_EQ(fontDialog().initialDir(), T.string());
  EXPECT_EQ(fontDialog().FileName, "*.sf2");
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(BankCommands, LinkedStereoDlsIsRefusedGigIsWritten) {
  loadLinkedStereo(16000, {4000, 8000});
  doc::LeftLocator = 1000;
  doc::RightLocator = 15000;
  // DLS refuses linked stereo whether the right item is ticked or not. In both cases no thread
  // starts and no file is written.
  for (const bool itemsTicked : {true, false}) {
    SCOPED_TRACE(itemsTicked);
    dialogs().reset();
    saveDialogs().reset();
    window->setCommandChecked("RightChannel", itemsTicked);
    saveDialogs().answerPath((T / "kit.dls").string());
    dialogs().answer(BoxButton::Ok);
    window->SaveSFItemClick();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kDlsRefusal});
    EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Error);
    EXPECT_FALSE(doc::WorkerThread);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(exporting::ChainSoundBank, 0);
    EXPECT_EQ(filesInT(), 0u);
  }
  // With both items ticked again, the same range is written as a GIG.
  window->setCommandChecked("RightChannel", true);
  dialogs().reset();
  saveDialogs().answerPath((T / "kit.gig").string());
  window->SaveSFItemClick();
  EXPECT_EQ(window->StatusPanel(1)->text(), "Saving GIG file...");
  waitForSave();
  // The shipped FileIO lies beside the test program: no box after a complete file.
  EXPECT_TRUE(dialogs().boxes().empty());
  EXPECT_EQ(fs::file_size(T / "kit.gig"), 20602u);
}

// A bank that cannot be written says so with its box, then why, on a line of its own.
TEST_F(BankCommands, AFailedBankSaysTheSystemsReason) {
  const struct {
    const char* name;
    const char* text;
  } rows[] = {
      {"kit.sf2", "Error saving SoundFont file;\r\nMay be insufficent disk space or file may be "
                  "open\r\n\r\nIs a directory"},
      {"kit.dls", "Error writing file - may already be in use, or insufficient disk space?"
                  "\r\n\r\nIs a directory"},
      {"kit.gig", "Error writing file - may already be in use, or insufficient disk space?"
                  "\r\n\r\nIs a directory"},
  };
  scenarioA();
  // A directory stands in each target's place. The box adds the system's reason after a blank
  // line, and the directory stays.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    dialogs().reset();
    saveDialogs().reset();
    fs::create_directories(T / row.name);
    saveDialogs().answerPath((T / row.name).string());
    dialogs().answer(BoxButton::Ok);
    window->SaveSFItemClick();
    waitForSave();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{row.text});
    EXPECT_TRUE(fs::is_directory(T / row.name));
    EXPECT_FALSE(doc::Busy);
  }
}

// Linked stereo with the left item unticked is saved as the right channel alone, every
// point 2 bytes on: one file, kitR, of one-channel samples. With both ticked, one bank.
TEST_F(BankCommands, AnUntickedChannelItemSavesTheOtherChannelApart) {
  loadLinkedStereo(16000, {4000, 8000});
  window->setCommandChecked("LeftChannel", false);
  // Matching the unticked left item, the document's channel selection is the right one alone.
  doc::FirstChannel = doc::LastChannel = 2;
  saveDialogs().answerPath((T / "kit.sf2").string());
  window->SaveSFItemClick();
  waitForSave();
  EXPECT_FALSE(fs::exists(T / "kit.sf2"));
  EXPECT_FALSE(fs::exists(T / "kitL.sf2"));
  ASSERT_TRUE(fs::exists(T / "kitR.sf2"));
  // 12 + INFO 210 + sdta 12 + 8 + (4000 + 4000 + 8000) / 2 + 3 × 92 + pdta 492.
  EXPECT_EQ(fs::file_size(T / "kitR.sf2"), 12u + 210 + 20 + 8000 + 276 + 492);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_EQ(filesInT(), 1u);
}

TEST_F(BankCommands, TheChainedBankHalfOffersTheMidiName) {
  scenarioA();
  window->setBarsCaption("1");
  window->setBeatsCaption("0");
  window->UpdateTempo();
  // Two answers are queued: the MIDI template's name first, then the bank's.
  saveDialogs().answerPath((T / "t.mid").string());
  saveDialogs().answerPath((T / "t.sf2").string());
  window->SaveSFMClick();
  waitForSave();
  // Each half runs its own save, so each is waited for.
  waitForSave();
  ASSERT_EQ(saveDialogs().shown().size(), 2u);
  EXPECT_EQ(saveDialogs().shown()[1].dialog, "SaveFontDialog");
  EXPECT_EQ(saveDialogs().shown()[1].nameBox.front(), "t.sf2");
  // The keymap is shown once for both halves.
  EXPECT_EQ(keymap->shown(), 1);
  EXPECT_TRUE(fs::exists(T / "t.mid"));
  EXPECT_TRUE(fs::exists(T / "t.sf2"));
  EXPECT_EQ(exporting::ChainSoundBank, 0);
}

// Another extension, or an empty region: nothing written, the chain ended, no thread.
TEST_F(BankCommands, RefusedBeforeAnyThread) {
  struct Case {
    const char* what;
    int64_t right;
    const char* name;
    bool chained;
    std::vector<std::string> boxes;
    size_t dialogShows;
    int keymapShows;
  } cases[] = {
      {"unknown type", 4000, "kit.sfz", false, {kUnknownType}, 1, 1},
      {"unknown type, chained", 4000, "kit.sfz", true, {kUnknownType}, 1, 0},
      {"empty region", 0, "kit.sf2", false, {"Nothing to save: the range is empty."}, 0, 0},
      {"empty region, chained", 0, "kit.sf2", true, {"Nothing to save: the range is empty."}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs().reset();
    saveDialogs().reset();
    scenarioA();
    doc::RightLocator = c.right;
    if (c.dialogShows) saveDialogs().answerPath((T / c.name).string());
    dialogs().answer(BoxButton::Ok);
    // Chained runs skip the keymap for an unknown type. An empty range stops every run before any
    // dialog.
    exporting::ChainSoundBank = c.chained;
    // A fresh default keymap for each case, so the show count starts from zero.
    installKeymap(exporting::KeymapSnapshot{});
    window->SaveSFItemClick();
    EXPECT_EQ(keymap->shown(), c.keymapShows);
    EXPECT_EQ(boxTexts(), c.boxes);
    EXPECT_EQ(saveDialogs().shown().size(), c.dialogShows);
    EXPECT_EQ(exporting::ChainSoundBank, 0);
    EXPECT_FALSE(doc::WorkerThread);
    EXPECT_FALSE(doc::Busy);
    EXPECT_EQ(filesInT(), 0u);
  }
}

// The Pinnacle scenario: mono 6000 bytes, points 2000 and 4000, bank T/b.pbf.
class PinnacleCommands : public BankCommands {
 protected:
  void scenario() {
    loadMono(6000, (T / "loop.wav").string());
    setPoints({2000, 4000});
  }
  // Checks the state every Pinnacle save must leave. Returns the bank's bytes, or nothing when no
  // regular file was written.
  Bytes save() {
    saveDialogs().answerPath((T / "b.pbf").string());
    window->SaveSFItemClick();
    EXPECT_EQ(window->StatusPanel(1)->text(), "Saving PBF file...");
    waitForSave();
    EXPECT_FALSE(doc::Busy);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(fontDialog().FileName, "*.pbf");
    EXPECT_EQ(exporting::ChainSoundBank, 0);
    return fs::is_regular_file(T / "b.pbf") ? readFile(T / "b.pbf") : Bytes{};
  }
  std::string path(const char* name) const { return (T / name).string(); }
};

TEST_F(PinnacleCommands, MonoBankNamesItsSegmentFiles) {
  scenario();
  const Bytes b = save();
  // All three segment paths have the same length p, so the bank's size grows by 3 × p.
  const size_t p = path("b1.wav").size();
  ASSERT_EQ(b.size(), 767 + 3 * p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Pinnacle");
  EXPECT_EQ(u32(b, 80), 264u);
  EXPECT_EQ(u32(b, 84), 362u);
  EXPECT_EQ(u32(b, 88), 398u);
  EXPECT_EQ(u32(b, 96), 434u);
  EXPECT_EQ(u32(b, 170), 698u);
  EXPECT_EQ(u32(b, 176), 749 + 3 * p);
  EXPECT_EQ(u16(b, 72), 6);
  // Key map entries after the block's 24 bytes: (48 → 3), (49 → 4), (50 → 5).
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(b[362 + 24 + 4 * s], 48 + s);
    EXPECT_EQ(u16(b, 362 + 24 + 4 * s + 2), 3 + s);
  }
  // The trailing link records are 6 bytes each, one per segment.
  const Bytes links(b.begin() + long(749 + 3 * p), b.end());
  EXPECT_EQ(links, (Bytes{5, 0, 3, 0, 0, 0, 5, 0, 4, 0, 1, 0, 5, 0, 5, 0, 2, 0}));
  for (const size_t record : {0u, 3u}) {
    // Records are 50 bytes apart, starting at offset 398.
    const size_t at = 398 + 50 * record;
    EXPECT_EQ(u32(b, at + 26), 2090u);
    EXPECT_EQ(u32(b, at + 30), 2090u);
    EXPECT_EQ(u16(b, at + 36), record == 0 ? 0x0BFF : 0xFFFF);
  }
  // KEEP: the length field counts one byte more than the 17 + p the record holds.
  EXPECT_EQ(u32(b, 698), 18 + p);
  EXPECT_EQ(u32(b, 698 + 17 + p), 18 + p);
  // The segment path is stored NUL-terminated, 16 bytes into its record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 698 + 16)), path("b1.wav"));
  for (const char* name : {"b1.wav", "b2.wav", "b3.wav"})
    EXPECT_EQ(fs::file_size(T / name), 2044u) << name;
  EXPECT_TRUE(dialogs().boxes().empty());
}

TEST_F(PinnacleCommands, BaseNote60PlaysTheFirstSetForItsFirstKey) {
  exporting::KeymapSnapshot keys;
  keys.smooth = false;
  // Octave 5 moves the first key to 60. The bank shrinks by 56 bytes and keeps two link records.
  keys.octave = 5;
  installKeymap(keys);
  scenario();
  const Bytes b = save();
  const size_t p = path("b1.wav").size();
  ASSERT_EQ(b.size(), 711 + 3 * p);
  EXPECT_EQ(u16(b, 72), 5);
  const std::vector<std::pair<int, int>> entries = {{60, 0}, {61, 3}, {62, 4}};
  for (size_t s = 0; s < 3; ++s) {
    EXPECT_EQ(b[362 + 24 + 4 * s], entries[s].first);
    EXPECT_EQ(u16(b, 362 + 24 + 4 * s + 2), entries[s].second);
  }
  const Bytes links(b.end() - 12, b.end());
  EXPECT_EQ(links, (Bytes{5, 0, 3, 0, 1, 0, 5, 0, 4, 0, 2, 0}));
}

// The linked save cuts each channel's files from a private split; the document's
// points, slider, view and locators stay byte for byte.
TEST_F(PinnacleCommands, LinkedStereoKeepsTheDocument) {
  loadLinkedStereo(8000, {4000});
  doc::LeftLocator = 0;
  doc::RightLocator = 8000;
  // Copies taken before the save. memcmp later checks that the point arrays are unchanged byte for
  // byte.
  const auto found = doc::FoundPoints;
  const auto segments = doc::SegmentPoints;
  const int32_t threshold = doc::Threshold;
  const int slider = window->sensitivityPosition();
  const Bytes b = save();
  EXPECT_EQ(std::memcmp(&found, &doc::FoundPoints, sizeof found), 0);
  EXPECT_EQ(std::memcmp(&segments, &doc::SegmentPoints, sizeof segments), 0);
  EXPECT_EQ(doc::Threshold, threshold);
  EXPECT_EQ(window->sensitivityPosition(), slider);
  EXPECT_TRUE(doc::StereoLinked);
  EXPECT_TRUE(window->commandChecked("LeftChannel"));
  EXPECT_TRUE(window->commandChecked("RightChannel"));
  EXPECT_EQ(doc::LeftLocator, 0);
  EXPECT_EQ(doc::RightLocator, 8000);

  ASSERT_FALSE(b.empty());
  EXPECT_EQ(u16(b, 70), 2);
  EXPECT_EQ(u16(b, 72), 8);
  EXPECT_EQ(u32(b, 84), 434u);
  // Layer 1 (48 → 4), (49 → 6); layer 2 (48 → 5), (49 → 7): blocks of 24 + 8 bytes.
  const std::vector<int> records = {4, 6, 5, 7};
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = 434 + (i / 2) * 32 + 24 + 4 * (i % 2);
    EXPECT_EQ(b[at], 48 + int(i % 2));
    EXPECT_EQ(u16(b, at + 2), records[i]);
  }
  const Bytes links(b.end() - 24, b.end());
  EXPECT_EQ(links, (Bytes{5, 0, 4, 0, 0, 0, 5, 0, 5, 0, 1, 0, 5, 0, 6, 0, 2, 0, 5, 0, 7, 0, 3, 0}));
  // Path records follow one another, each 17 bytes plus its path's length.
  size_t at = u32(b, 170);
  for (const char* name : {"b1L.wav", "b1R.wav", "b2L.wav", "b2R.wav"}) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + at + 16)), path(name));
    // 8000 stereo bytes split at 4000 give two 4000-byte halves. Each channel of each half is 2000
    // bytes behind a 44-byte header.
    EXPECT_EQ(fs::file_size(T / name), 44u + 2000u) << name;
    at += 17 + path(name).size();
  }
}

// A failed segment file writes no bank, and a failed bank is said too: once each time,
// and the window comes back.
TEST_F(PinnacleCommands, FailuresWriteNoBankAndSaySo) {
  // A directory takes the name of either a segment file or the bank itself. Either way no bank
  // appears, and exactly one error box is shown.
  for (const char* taken : {"b2.wav", "b.pbf"}) {
    SCOPED_TRACE(taken);
    dialogs().reset();
    saveDialogs().reset();
    // T is emptied and rebuilt for each case, so each one starts from an empty folder.
    fs::remove_all(T);
    fs::create_directories(T / taken);
    scenario();
    dialogs().answer(BoxButton::Ok);
    save();
    EXPECT_FALSE(fs::is_regular_file(T / "b.pbf"));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{std::string(kWriteError) + "\r\n\r\nIs a directory"});
    EXPECT_EQ(dialogs().boxes().at(0).request.icon, platform::BoxIcon::Error);
  }
}

}  // namespace
