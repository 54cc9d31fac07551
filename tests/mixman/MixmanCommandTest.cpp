// Save Mixman Track File through the main window against our test mixtrack library. The
// library path is read only when a process starts, so each library (full, without
// WriteTrkFile, none) is a CTest entry of its own; BL_MIXTRACK_EXPECT names which, and
// the tests of the other libraries skip.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Document.h"
#include "editor/SaveWindowFixture.h"
#include "export/KeymapModel.h"
#include "platform/Library.h"
#include "support/AnsweringKeymap.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedSaveDialogs.h"

namespace fs = std::filesystem;
using platform::BoxButton;
using testing_support::dialogs;
using testing_support::saveDialogs;

namespace {

// AMissingLibraryOrExportIsItsError expects kError1 when the run's variant is "none", and kError2
// for any other variant that is not "full".
constexpr const char* kError1 = "Error #1 initialising BL.DLL file! Reinstall Brackenloop.";
constexpr const char* kError2 = "Error #2 initialising BL.DLL file! Reinstall Brackenloop.";

// If BL_MIXTRACK_EXPECT is unset, the run counts as the no-library run, so only
// AMissingLibraryOrExportIsItsError does anything.
std::string expected() {
  const char* variant = std::getenv("BL_MIXTRACK_EXPECT");
  return variant ? variant : "none";
}

// Expands to a bare if statement, so it must stand as a statement at the top of a test body.
// GTEST_SKIP returns from the test when the run loads another library.
#define REQUIRE_LIBRARY(variant) \
  if (expected() != (variant)) GTEST_SKIP() << "this run loads the " << expected() << " library"

// Writes lowercase hex, high nibble first, to match the dump. For example, byte 0x4B becomes "4b",
// and n = 0 gives an empty string.
std::string hexOf(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Pads the expected hex fields; for example, repeat("a5", 124) is 248 characters, or 124 bytes.
// Zero times gives an empty string.
std::string repeat(const std::string& hex, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += hex;
  return out;
}

// The library's dump: "label value" lines; segments as "segment K LENGTH HEX".
struct Dump {
  // Holds only the first word after each label, because values are read with >>; a repeated label
  // keeps its last value.
  std::map<std::string, std::string> fields;
  // Kept in line order; K is read only to get past it.
  std::vector<std::pair<uint32_t, std::string>> segments;  // length, bytes

  // A missing file gives an empty dump, so the tests' at() calls then throw instead of comparing.
  static Dump read(const fs::path& file) {
    Dump dump;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string label;
      words >> label;
      if (label == "segment") {
        uint32_t k = 0, length = 0;
        std::string bytes;
        words >> k >> length >> bytes;
        dump.segments.push_back({length, bytes});
        continue;
      }
      // Every label other than "segment" goes to fields, whatever it is.
      std::string value;
      words >> value;
      dump.fields[label] = value;
    }
    return dump;
  }
};

// Each test starts from a mono loop made by loadMono(176400, …), one bar at tempo 120, and a
// keymap named Brackenloop with smoothing on at level 30.
class MixmanCommand : public editor_testing::SaveWindowFixture {
 protected:
  void SetUp() override {
    SaveWindowFixture::SetUp();
    loadMono(176400, (T / "loop.aiff").string());
    window->setBarsCaption("1");
    window->setBeatsCaption("0");
    window->UpdateTempo();
    // Set after UpdateTempo, so whatever that call computed is replaced by exactly 120.0, which
    // tempo_bits checks.
    doc::LoopTempo = 120.0;
    exporting::KeymapSnapshot snapshot;
    snapshot.name = "Brackenloop";
    snapshot.smooth = true;
    snapshot.level = 30;
    // The snapshot's name and level come back in the dump's name, comment and smoothing fields.
    installKeymap(snapshot);
  }

  // The path answer is queued before the click because the scripted dialog takes its answer when
  // it is shown. Every save writes the same loop.trk, so a second save replaces the first.
  void save() {
    saveDialogs().answerPath((T / "loop.trk").string());
    window->SaveTrackItemClick();
  }

  // RTLD_NOLOAD returns a handle only for a library that is already loaded and never loads one.
  // dlclose gives back the reference that this successful dlopen took. Without LD_LIBRARY_PATH,
  // this reports the library as not loaded.
  static bool libraryStillLoaded() {
    const char* path = std::getenv("LD_LIBRARY_PATH");
    if (!path) return false;
    void* handle = dlopen((std::string(path) + "/libmixtrack.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }
};

TEST_F(MixmanCommand, HandsTheLibraryTheSegmentsEventsAndTempo) {
  REQUIRE_LIBRARY("full");
  // Three points split the range into four segments, which start at 0, 44100, 88200 and 132300.
  setPoints({44100, 88200, 132300});
  save();
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(libraryStillLoaded());
  ASSERT_EQ(keymap->shown(), 1);
  EXPECT_TRUE(keymap->shows[0].forTrack);
  ASSERT_EQ(saveDialogs().shown().size(), 1u);
  // "loop.aiff" less its last four characters would be "loop." and "loop..trk".
  EXPECT_EQ(saveDialogs().shown()[0].nameBox.front(), "loop.trk");
  EXPECT_EQ(window->saveDialogs().SaveTrackDialog.initialDir(), T.string());

  const Dump dump = Dump::read(T / "loop.trk");
  const auto& f = dump.fields;
  EXPECT_EQ(f.at("init_count"), "0");
  // The hex holds four groups of 9 bytes (18 hex characters each), which gives the event_size of
  // 36.
  EXPECT_EQ(f.at("events"),
            "0090004b836080004b0090014b836080014b0090024b836080024b0090034b836080034b");
  EXPECT_EQ(f.at("event_size"), "36");
  EXPECT_EQ(f.at("event_slot"), "0");
  EXPECT_EQ(f.at("beats"), "4");
  EXPECT_EQ(f.at("count"), "4");
  EXPECT_EQ(f.at("tempo_bits"), "405e000000000000");  // 120.0
  EXPECT_EQ(f.at("pointer_slots"), repeat("00", 512));
  // 128 bytes: the four segment numbers 00 to 03, then 124 bytes left as the a5 fill.
  EXPECT_EQ(f.at("index_table"), "00010203" + repeat("a5", 124));
  EXPECT_EQ(f.at("index_table_again"), "00010203" + repeat("a5", 124));
  EXPECT_EQ(f.at("flags"), "00a50100a5a5a5a5");  // 1560 = 0, 1562 = 1, 1563 = 0
  EXPECT_EQ(f.at("smoothing"), "30");
  const std::string name = "Brackenloop";
  // The name field is 256 bytes: 11 name bytes, a 00 terminator and 244 fill bytes.
  EXPECT_EQ(f.at("name"), hexOf(reinterpret_cast<const uint8_t*>(name.data()), name.size()) +
                              "00" + repeat("a5", 256 - name.size() - 1));
  const std::string comment = "Brackenloop - Created by Brackenloop for Linux";
  // The comment field is 255 bytes: 46 text bytes, a terminator and 208 fill bytes.
  EXPECT_EQ(f.at("comment"),
            hexOf(reinterpret_cast<const uint8_t*>(comment.data()), comment.size()) + "00" +
                repeat("a5", 255 - comment.size() - 1));

  const int64_t starts[]{0, 44100, 88200, 132300};
  // The last segment is 2 bytes short, so the four lengths add up to 176398, the same length a
  // single segment gets when there are no points.
  const uint32_t lengths[]{44100, 44100, 44100, 44098};
  ASSERT_EQ(dump.segments.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(dump.segments[k].first, lengths[k]);
    EXPECT_EQ(dump.segments[k].second, hexOf(doc::SampleStream.data() + starts[k], lengths[k]));
  }

  // Every byte the program does not write stays as the library's InitTrkAssets left it.
  std::vector<bool> written(2856, false);
  // Marks [at, at + n) as written by the program. Bytes left unmarked must still hold a5 in the
  // block.
  const auto mark = [&](size_t at, size_t n) {
    for (size_t i = at; i < at + n; ++i) written[i] = true;
  };
  mark(0, name.size() + 1);
  mark(256, 24 + 16);  // tempo .. count, four lengths
  mark(792, 512);
  mark(1304, 4);
  mark(1432, 4);
  mark(1560, 1);
  mark(1562, 2);
  mark(1568, comment.size() + 1);
  mark(1823, 1 + 8 + 4 * 8);  // smoothing, the event pointer, four segment pointers
  const std::string& block = f.at("block");
  // The block is hex, so 2856 bytes give 5712 characters. Byte i sits at characters 2i and 2i + 1.
  ASSERT_EQ(block.size(), 2 * 2856u);
  for (size_t i = 0; i < 2856; ++i) {
    if (!written[i]) {
      ASSERT_EQ(block.substr(2 * i, 2), "a5") << "byte " << i;
    }
  }
}

TEST_F(MixmanCommand, TakesUpTo127PointsAndOneSegmentWithoutPoints) {
  REQUIRE_LIBRARY("full");
  std::vector<uint32_t> points;
  // 127 points give 128 segments, the most that is accepted. The next test shows that 128 points
  // are refused.
  for (uint32_t k = 1; k <= 127; ++k) points.push_back(1000 * k);
  setPoints(points);
  save();
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_EQ(Dump::read(T / "loop.trk").fields.at("count"), "128");

  // With no points, the whole range becomes one segment, and events hold a single 9-byte group.
  setPoints({});
  save();
  const Dump dump = Dump::read(T / "loop.trk");
  EXPECT_EQ(dump.fields.at("count"), "1");
  EXPECT_EQ(dump.fields.at("events"), "0090004b8f0080004b");
  ASSERT_EQ(dump.segments.size(), 1u);
  EXPECT_EQ(dump.segments[0].first, 176398u);
}

TEST_F(MixmanCommand, RefusalsComeBeforeTheKeymapAndReleaseTheLibrary) {
  REQUIRE_LIBRARY("full");
  std::vector<uint32_t> points;
  // 128 points would make 129 segments. The refusal comes before the keymap and leaves the library
  // unloaded.
  for (uint32_t k = 1; k <= 128; ++k) points.push_back(1000 * k);
  setPoints(points);
  // Scripts the Ok that dismisses the error box.
  dialogs().answer(BoxButton::Ok);
  window->SaveTrackItemClick();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Too many samples - try reducing the sensitivity "
                                                 "or saving a smaller section of the sample!"});
  EXPECT_EQ(keymap->shown(), 0);
  EXPECT_FALSE(libraryStillLoaded());

  // Clears the recorded boxes, so boxTexts() sees only the next refusal.
  dialogs().reset();
  setPoints({44100});
  doc::SampleChannels = 2;
  dialogs().answer(BoxButton::Ok);
  window->SaveTrackItemClick();
  EXPECT_EQ(boxTexts(),
            std::vector<std::string>{"Mixman Track Files can only be created from mono samples!"});
  EXPECT_EQ(keymap->shown(), 0);
  EXPECT_FALSE(libraryStillLoaded());
  // Restored so that the empty-range case below is refused for its range, not for being stereo.
  doc::SampleChannels = 1;

  // Locators 2 bytes apart: the one segment would run to before its own start.
  dialogs().reset();
  setPoints({});
  doc::LeftLocator = 1000;
  doc::RightLocator = 1002;
  dialogs().answer(BoxButton::Ok);
  window->SaveTrackItemClick();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Nothing to save: the range is empty."});
  EXPECT_EQ(keymap->shown(), 0);
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(fs::exists(T / "loop.trk"));
}

TEST_F(MixmanCommand, AFailedWriteIsReportedAndBusyEnds) {
  REQUIRE_LIBRARY("full");
  setPoints({44100});
  // Set only around the one save whose write this test expects to fail, then unset so that later
  // saves in the process are not affected.
  setenv("MIXTRACK_TEST_RESULT", "1", 1);
  dialogs().answer(BoxButton::Ok);
  save();
  unsetenv("MIXTRACK_TEST_RESULT");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "An error occurred when creating the track file!\r\nCheck that the "
                            "file is not in use or read-only, and that there is sufficient disk "
                            "space"});
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(libraryStillLoaded());
}

TEST_F(MixmanCommand, CancellingTheDialogEndsBusy) {
  REQUIRE_LIBRARY("full");
  {
    // The library is held only inside this block, to show that libraryStillLoaded can see a loaded
    // library. After the block it must read false again.
    const auto held = platform::Library::load("mixtrack.dll");
    ASSERT_TRUE(held);
    ASSERT_TRUE(libraryStillLoaded());  // the check sees a library that stays loaded
  }
  saveDialogs().answerCancel();
  window->SaveTrackItemClick();
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(fs::exists(T / "loop.trk"));
  EXPECT_FALSE(libraryStillLoaded());
}

TEST_F(MixmanCommand, AMissingLibraryOrExportIsItsError) {
  if (expected() == "full") GTEST_SKIP() << "this run loads the full library";
  // A byte copy taken before the click; the memcmp below shows that a failed load leaves
  // SegmentPoints untouched.
  const doc::PointTable points = doc::SegmentPoints;
  dialogs().answer(BoxButton::Ok);
  window->SaveTrackItemClick();
  EXPECT_EQ(boxTexts(), std::vector<std::string>{expected() == "none" ? kError1 : kError2});
  EXPECT_EQ(keymap->shown(), 0);
  EXPECT_FALSE(doc::Busy);
  EXPECT_EQ(std::memcmp(&points, &doc::SegmentPoints, sizeof points), 0);
  // The error comes before the save dialog, so no path is ever asked for.
  EXPECT_TRUE(saveDialogs().shown().empty());
  EXPECT_FALSE(libraryStillLoaded());
}

}  // namespace
