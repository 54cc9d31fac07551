/*
 * Drives the background analysis that StartAnalysis and Recut1Click start, against a recording
 * host, then checks the order of host calls and the found points left behind. SetUp loads a
 * two-channel 44100 Hz document built from two bursts and names status panel 1. waitForAnalysis
 * pumps the main loop until doc::AnalysisRunning drops, so the thread's posted main-thread calls
 * run here in order. TearDown clears doc::Busy, so a run that failed midway cannot leave the next
 * test busy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "HostFixture.h"
#include "SampleFixture.h"
#include "analysis/Analysis.h"
#include "analysis/Document.h"
#include "platform/MainLoop.h"

namespace {

using analysis::RecutSender;

class AnalysisThread : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    testing_support::Pcm pcm(2, 44100);
    pcm.burst(10250, 0);
    pcm.burst(30750, 1);
    testing_support::openDocument(pcm, 44100);
    host.status_[1] = "loop.wav";
    // Undo stays off, so the plain runs record no undo calls; the recut test turns it on again for
    // each of its cases.
    doc::UndoEnabled = false;
  }
  void TearDown() override {
    doc::Busy = false;
    HostTest::TearDown();
  }
  // Serves the thread's main-thread calls until its end handler has run.
  static void waitForAnalysis() {
    // runPending returns false once nothing is queued; the wait then blocks up to 20 ms for a new
    // post instead of spinning.
    while (doc::AnalysisRunning)
      if (!platform::mainloop::runPending())
        platform::mainloop::waitForPosted(std::chrono::milliseconds(20));
  }
};

TEST_F(AnalysisThread, RunsTheHitFinderWhileBusy) {
  doc::AnalysisPending = true;
  analysis::StartAnalysis();
  EXPECT_TRUE(doc::Busy);
  EXPECT_TRUE(doc::AnalysisRunning);
  waitForAnalysis();

  // Cutting... shows only for the run. The file name comes back before ClearBusy, and the redraw
  // and relayout follow it.
  EXPECT_EQ(host.calls(),
            (std::vector<std::string>{"SetBusy()", "setStatusText(1,Cutting...)",
                                      "setStatusText(1,loop.wav)", "ClearBusy()", "RenderWave()",
                                      "relayoutWorkArea()"}));
  EXPECT_EQ(doc::FoundCount, 2);
  EXPECT_EQ(doc::FoundPoints[1].Position, 40996u);
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(doc::AnalysisRunning);
  EXPECT_FALSE(doc::AnalysisPending);
  EXPECT_FALSE(doc::AnalysisThread) << "the thread frees itself";
}

TEST_F(AnalysisThread, LinkedStereoIsMergedOnTheMainThread) {
  doc::AnalysisPending = true;
  doc::StereoLinked = true;
  analysis::StartAnalysis();
  waitForAnalysis();
  // Index 2 is just after SetBusy and Cutting..., so the merge runs inside the run and before the
  // file name is restored.
  EXPECT_EQ(host.calls()[2], "LR2ClickFromPlayButton()");
  EXPECT_EQ(host.calls()[3], "setStatusText(1,loop.wav)");
}

// Without AnalysisPending the finder does not run: the single found point survives, yet RefineOnly
// is still cleared and the status is reset.
TEST_F(AnalysisThread, NothingPendingOnlyShowsTheStatus) {
  doc::FoundPoints[1].Position = 1234;
  doc::FoundCount = 1;
  doc::RefineOnly = true;
  analysis::StartAnalysis();
  waitForAnalysis();
  EXPECT_EQ(doc::FoundCount, 1);
  EXPECT_EQ(doc::FoundPoints[1].Position, 1234u);
  EXPECT_FALSE(doc::RefineOnly);
  EXPECT_TRUE(host.recorded("setStatusText(1,loop.wav)"));
}

TEST_F(AnalysisThread, NoSecondThreadWhileOneRuns) {
  doc::AnalysisRunning = true;
  doc::AnalysisPending = true;
  analysis::StartAnalysis();
  // A run already flagged makes StartAnalysis return before its first host call; the flag is
  // lowered afterwards so the next test starts clear.
  EXPECT_TRUE(host.calls().empty());
  EXPECT_FALSE(doc::Busy);
  doc::AnalysisRunning = false;
}

// A window step that fails must not leave the editor busy for good.
class FailingHost : public testing_support::RecordingHost {
 public:
  void setStatusText(int panel, const std::string& text) override {
    RecordingHost::setStatusText(panel, text);
    // Throws on the run's first status text, so the failure happens inside the run's own
    // main-thread steps.
    if (text == "Cutting...") throw std::runtime_error("status bar gone");
  }
};

TEST_F(AnalysisThread, AFailureStillEndsTheRun) {
  FailingHost failing;
  analysis::installDocumentHost(&failing);
  doc::AnalysisPending = true;
  analysis::StartAnalysis();
  waitForAnalysis();
  EXPECT_FALSE(doc::Busy);
  EXPECT_FALSE(doc::AnalysisRunning);
  EXPECT_TRUE(failing.recorded("ClearBusy()"));
  EXPECT_TRUE(failing.recorded("setStatusText(1,)"));
  // Even after the throw, the end entry just past the last found point holds the sample size, so
  // the table still closes at the end of the sample.
  EXPECT_EQ(doc::FoundPoints[doc::FoundCount + 1].Position, uint32_t(doc::SampleSize));
}

TEST_F(AnalysisThread, RecutKeepsUndoForItsOwnItems) {
  struct Case {
    RecutSender sender;
    uint8_t undoState;
    bool copied;
    bool locators;
  } cases[] = {{RecutSender::Recut1, 14, true, true},
               {RecutSender::Randomise, 5, true, false},
               {RecutSender::Other, 5, false, true},
               {RecutSender::StripSilence, 5, false, false}};
  for (const Case& c : cases) {
    host.calls().clear();
    doc::UndoEnabled = true;
    doc::UndoState = 5;
    // -1 stands for no copy, so a copying case must overwrite it with the one-point count.
    doc::UndoFoundCount = -1;
    doc::FoundPoints[1].Position = 777;
    doc::FoundCount = 1;
    doc::RefineOnly = true;
    analysis::Recut1Click(c.sender);
    waitForAnalysis();
    EXPECT_EQ(doc::UndoState, c.undoState);
    EXPECT_EQ(doc::UndoFoundCount, c.copied ? 1 : -1);
    if (c.copied) {
      EXPECT_EQ(doc::UndoPoints[1].Position, 777u);
    }
    EXPECT_EQ(host.recorded("Button21MouseUp()"), c.locators);
    EXPECT_EQ(host.recorded("Button19MouseUp()"), c.locators);
    EXPECT_TRUE(doc::PointsReplaced);
    // A full run, not a refining one.
    EXPECT_EQ(doc::FoundCount, 2);
    const std::vector<std::string>& calls = host.calls();
    ASSERT_GE(calls.size(), 3u);
    // The first call shows which path ran: enabling Undo when points were copied, otherwise the
    // hourglass.
    EXPECT_EQ(calls[0], c.copied ? "setCommandEnabled(mnuUndo,1)" : "showHourglass()");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "restoreCursor()"), calls.end());
  }
}

}  // namespace
