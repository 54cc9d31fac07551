// The hit finder and the tempo against outside tools: aubio's onsets and soxi's duration
// of a fixture that sox makes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "SampleFixture.h"
#include "analysis/Document.h"
#include "analysis/HitFinder.h"
#include "analysis/Tempo.h"
#include "platform/Bytes.h"
#include "support/Tools.h"

namespace {

// Standard output of an installed program that ran cleanly; nothing otherwise.
std::optional<std::string> run(const std::string& name, const std::vector<std::string>& arguments) {
  // A missing program returns nothing without a failure, so callers can skip; a program that is
  // installed but exits with a nonzero code also records a test failure, so a broken tool fails
  // the run rather than silently skipping it.
  const std::optional<std::string> program = testing_support::findTool(name);
  if (!program) return std::nullopt;
  const testing_support::ToolRun result = testing_support::runTool(*program, arguments);
  if (result.exitCode != 0) {
    ADD_FAILURE() << name << ": " << result.err;
    return std::nullopt;
  }
  return result.out;
}

class HitFinderTools : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Both fixture files have fixed names in the temporary folder, so each SetUp overwrites the
    // files that the previous test left.
    wav_ = QDir(QDir::tempPath()).filePath("nb.wav").toStdString();
    const std::string raw = QDir(QDir::tempPath()).filePath("nb.raw").toStdString();
    // Eight noise bursts of 50 ms, 0.5 s apart.
    const std::vector<std::string> make = {
        "-R", "-D", "-n", "-r", "44100", "-b", "16", "-c", "1", wav_, "synth", "0.05",
        "whitenoise", "fade", "0", "0.05", "0.045", "pad", "0.25", "0.2", "repeat", "7"};
    // The first sox call writes the WAV that aubio and soxi read. The second writes the same sound
    // as headerless little-endian signed 16-bit data, which the lines below read directly into the
    // document. If either call fails, the test is skipped.
    if (!run("sox", make) ||
        !run("sox", {wav_, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw}))
      GTEST_SKIP() << "sox is not installed; ./test.sh installs it";
    QFile file(QString::fromStdString(raw));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is mono 16-bit, so there is one frame per two bytes; integer division drops an odd
    // trailing byte.
    testing_support::Pcm pcm(1, bytes.size() / 2);
    for (int64_t i = 0; i < pcm.frames(); ++i)
      pcm.at(i) = int16_t(platform::readLE16(reinterpret_cast<const uint8_t*>(bytes.data()) + 2 * i));
    // The 44100 here has to match the "-r 44100" passed to sox, or the seconds computed in the
    // test would not line up with aubio's.
    testing_support::openDocument(pcm, 44100);
  }

  std::string wav_;
};

TEST_F(HitFinderTools, FoundPointsAreAubiosOnsets) {
  const std::optional<std::string> output = run("aubioonset", {"-i", wav_});
  if (!output) GTEST_SKIP() << "aubioonset is not installed; ./test.sh installs aubio-tools";
  std::vector<double> onsets;
  std::istringstream lines(*output);
  // The classic locale makes the stream read '.' as the decimal point, whatever the process locale
  // is.
  lines.imbue(std::locale::classic());
  for (double onset; lines >> onset;) onsets.push_back(onset);
  // One onset is expected for each of the eight bursts; any other count would make the matching
  // below meaningless.
  ASSERT_EQ(onsets.size(), 8u) << *output;

  analysis::analyseDocument();
  // Position is treated as a byte offset into the mono 16-bit data: Position 44100 is 22050
  // frames, which is 0.5 s.
  auto seconds = [](const doc::TPointRecord& p) { return p.Position / 2.0 / 44100.0; };
  for (double onset : onsets) {
    bool matched = false;
    // FoundPoints is read from index 1 through FoundCount; index 0 is not looked at.
    for (int32_t n = 1; n <= doc::FoundCount; ++n) {
      const doc::TPointRecord& p = doc::FoundPoints[size_t(n)];
      // A point matches an onset only if it is both within 20 ms of it and at least 60000 strong,
      // so a weak point near an onset does not count.
      matched |= std::abs(seconds(p) - onset) <= 0.020 && p.Strength >= 60000;
    }
    EXPECT_TRUE(matched) << "no strong point near the onset at " << onset;
  }
  // Each onset having a match still allows extra points, so the counts must also be equal.
  EXPECT_EQ(doc::FoundCount, int32_t(onsets.size())) << "points where aubio hears no onset";
}

TEST_F(HitFinderTools, OneBarOverTheSampleLastsSoxisDuration) {
  const std::optional<std::string> output = run("soxi", {"-D", wav_});
  ASSERT_TRUE(output) << "soxi comes with sox";
  std::istringstream text(*output);
  text.imbue(std::locale::classic());
  double duration = 0;
  text >> duration;
  ASSERT_GT(duration, 0.0);

  // One bar and no beats are set before UpdateTempo, so the label shows a single 4-beat bar over
  // the whole sample. For example, a 4.0 s fixture gives 240 / 4.0 = 60.00 BPM.
  host.setBarsAndBeats(1, 0);
  analysis::UpdateTempo();

  // The label is built with two decimals in the classic locale, so it compares as the same string
  // that the host recorded.
  std::ostringstream expected;
  expected.imbue(std::locale::classic());
  expected << "setTempoLabel(" << std::fixed << std::setprecision(2) << 240.0 / duration
           << " BPM)";
  EXPECT_TRUE(host.recorded(expected.str())) << expected.str();
}

}  // namespace
