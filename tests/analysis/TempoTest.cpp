/*
 * Checks the loop-tempo readout against the recording host. region sets the loop's channels and
 * locators, the bars and beats captions or up-downs give a beat count, and UpdateTempo writes
 * doc::LoopTempo and a setTempoLabel call. Every case fits tempo = 60 × (4 × bars + beats) /
 * seconds, where seconds is the region's bytes over 2 × channels × 44100. The label is read back
 * from the newest setTempoLabel call. The same table runs again under a locale whose decimal point
 * is a comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "HostFixture.h"
#include "support/EnvVar.h"
#include "support/TempFolder.h"
#include "support/Tools.h"
#include "analysis/Document.h"
#include "analysis/Sensitivity.h"
#include "analysis/Tempo.h"

namespace {

class Tempo : public testing_support::OpenLoopTest {
 protected:
  void checkLabels() {
    // Worked: 176400 stereo bytes are 1 s and 1 bar is 4 beats, so 240 BPM. 44100 mono bytes are
    // 0.5 s, so 3 beats give 360. An empty region or 0 beats reads 0.00.
    struct Case {
      uint16_t channels;
      int64_t left, right;
      const char* bars;
      const char* beats;
      const char* label;
      double tempo;
    } cases[] = {
        {2, 0, 176400, "1", "0", "240.00 BPM", 240.0},
        {1, 0, 100000, "1", "0", "211.68 BPM", 60.0 / (100000 / 2.0 / 44100) * 4},
        {1, 1000, 45100, "0", "3", "360.00 BPM", 360.0},
        {1, 5000, 5000, "1", "0", "0.00 BPM", 0.0},
        {1, 0, 88200, "0", "0", "0.00 BPM", 0.0},
        {1, 0, 1000000, "0", "1", "5.29 BPM", 60.0 / (1000000 / 2.0 / 44100)},
    };
    for (const Case& c : cases) {
      region(c.channels, c.left, c.right);
      host.barsCaption_ = c.bars;
      host.beatsCaption_ = c.beats;
      analysis::UpdateTempo();
      EXPECT_EQ(lastTempoLabel(), c.label);
      EXPECT_DOUBLE_EQ(doc::LoopTempo, c.tempo) << c.label;
    }
  }
  std::string lastTempoLabel() {
    // Walks the calls newest first. 14 is the length of "setTempoLabel(", and the dropped last
    // character is the closing parenthesis.
    for (auto it = host.calls().rbegin(); it != host.calls().rend(); ++it)
      if (it->rfind("setTempoLabel(", 0) == 0) return it->substr(14, it->size() - 15);
    return {};
  }
};

TEST_F(Tempo, LabelFromRegionBarsAndBeats) {
  checkLabels();
  // Bars and beats keep the last case's 0 and 1.
  EXPECT_EQ(doc::LoopBars, 0);
  EXPECT_EQ(doc::LoopBeats, 1);
}

// A German locale, whose decimal point is a comma, made by localedef (Debian's locales)
// in a folder of the test's own: the system's locales stay untouched and none need be
// generated there.
TEST_F(Tempo, SameLabelsInACommaLocale) {
  // localedef writes the locale into the temporary folder, and LOCPATH makes setlocale look there.
  testing_support::TempFolder locales("blcomma");
  ASSERT_FALSE(locales.path().empty());
  const testing_support::ToolRun made = testing_support::runTool(
      "localedef", {"-i", "de_DE", "-f", "UTF-8", "-c", (locales.path() / "de_DE.UTF-8").string()});
  ASSERT_TRUE(made.started) << "localedef did not start";
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  testing_support::EnvVar path("LOCPATH", locales.path().c_str());
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the comma locale was not made";
  char text[16];
  // Proves the locale took effect before the labels are checked, so the check can fail.
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1,50") << "not a comma locale, so the check could not fail";
  checkLabels();
  EXPECT_EQ(analysis::sensitivityPercent(32767), 50);
  // Puts back the locale the process had before.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(Tempo, NoLengthInSecondsReadsZero) {
  region(1, 0, 88200);
  for (uint32_t rate : {0u}) {
    doc::SampleRate = rate;
    analysis::UpdateTempo();
    EXPECT_EQ(lastTempoLabel(), "0.00 BPM");
    EXPECT_EQ(doc::LoopTempo, 0.0);
  }
  doc::SampleRate = 44100;
  // No channels means no length either.
  doc::SampleChannels = 0;
  analysis::UpdateTempo();
  EXPECT_EQ(lastTempoLabel(), "0.00 BPM");
  EXPECT_EQ(analysis::tempoLabel(5.0), "5.00 BPM");
  EXPECT_EQ(analysis::tempoLabel(1234.567), "1234.57 BPM");
}

TEST_F(Tempo, CaptionsThatAreNotPlainNumbersChangeNothing) {
  region(2, 0, 176400);
  analysis::UpdateTempo();
  // Each bad caption, in either field, gives no host call and leaves the earlier 1 bar and 240
  // BPM.
  for (const char* bad : {"+5", " 5", "5 ", "5x", "", "-1", "70000", "1.5"}) {
    host.calls().clear();
    for (bool barsField : {true, false}) {
      host.barsCaption_ = barsField ? bad : "2";
      host.beatsCaption_ = barsField ? "2" : bad;
      analysis::UpdateTempo();
      EXPECT_TRUE(host.calls().empty()) << bad;
      EXPECT_EQ(doc::LoopBars, 1);
      EXPECT_EQ(doc::LoopTempo, 240.0);
    }
  }
}

TEST_F(Tempo, UpDownsWriteTheirCaptionWhenAFileIsLoaded) {
  region(2, 0, 176400);
  host.barsUpDown_ = 2;
  host.beatsUpDown_ = 2;
  // With no file loaded, the up-downs do nothing at all.
  doc::FileLoaded = false;
  analysis::UpDown1Click();
  analysis::UpDown2Click();
  EXPECT_TRUE(host.calls().empty());

  doc::FileLoaded = true;
  analysis::UpDown1Click();
  EXPECT_EQ(host.barsCaption_, "2");
  // 2 bars are 8 beats in the 1 s region, so 480 BPM; adding 2 beats makes 10, so 600 BPM.
  EXPECT_EQ(lastTempoLabel(), "480.00 BPM");
  analysis::UpDown2Click();
  EXPECT_EQ(host.beatsCaption_, "2");
  EXPECT_EQ(lastTempoLabel(), "600.00 BPM");
}

TEST_F(Tempo, EditChangeNeedsAnOpenFile) {
  region(2, 0, 176400);
  // The edit reacts only when CurrentFile is non-empty.
  doc::CurrentFile.clear();
  analysis::Edit1Change();
  EXPECT_TRUE(host.calls().empty());
  doc::CurrentFile = "loop.wav";
  analysis::Edit1Change();
  EXPECT_EQ(lastTempoLabel(), "240.00 BPM");
}

TEST_F(Tempo, DialogFieldsClampIntoTheUpDownRange) {
  EXPECT_FALSE(analysis::tempoFields("x", "1"));
  EXPECT_FALSE(analysis::tempoFields("1", "+1"));
  EXPECT_FALSE(analysis::tempoFields("", "1"));
  // Parsing accepts out-of-range numbers, and applyTempoFields clamps them to 0..32767. 32767
  // beats in 1 s give 1966020 BPM.
  const auto fields = analysis::tempoFields("-5", "40000");
  ASSERT_TRUE(fields);
  region(2, 0, 176400);
  analysis::applyTempoFields(*fields);
  EXPECT_EQ(host.barsUpDown_, 0);
  EXPECT_EQ(host.beatsUpDown_, 32767);
  EXPECT_EQ(host.barsCaption_, "0");
  EXPECT_EQ(host.beatsCaption_, "32767");
  EXPECT_EQ(lastTempoLabel(), "1966020.00 BPM");

  // 3 bars and 1 beat are 13 beats, so 780 BPM.
  analysis::applyTempoFields({3, 1});
  EXPECT_EQ(host.barsCaption_, "3");
  EXPECT_EQ(host.beatsCaption_, "1");
  EXPECT_EQ(lastTempoLabel(), "780.00 BPM");
}

}  // namespace
