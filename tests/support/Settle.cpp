/*
 * Pumps Qt events and the main-thread queue until the document's load and analysis flags are all
 * clear.
 */
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>

#include "analysis/Document.h"
#include "platform/MainLoop.h"

namespace testing_support {

void settleLoadAndAnalysis() {
  // When nothing ran, a round waits at most 10 ms, so the idle waiting is bounded by about 30 s.
  for (int round = 0; round < 3000; ++round) {
    QApplication::processEvents();
    if (platform::mainloop::runPending()) continue;
    if (!doc::WorkerThread && !doc::AnalysisRunning && !doc::AnalysisPending && !doc::Busy)
      return;
    platform::mainloop::waitForPosted(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "the load or the analysis did not end";
}

}  // namespace testing_support
