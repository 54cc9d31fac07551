/*
 * Runs the hit finder's analysis off the main thread, with status-line changes and the stereo link
 * done on the main thread through synchronize. analyse() first saves status slot 1 and shows
 * "Cutting...", runs the analysis only while doc::AnalysisPending is set, and then applies the
 * stereo link if doc::StereoLinked. execute() wraps it so that a thrown analysis leaves an empty
 * found-point table. The saved status is then restored in its own guard, and doc::RefineOnly is
 * cleared on every path.
 */
#include "analysis/seekthread.h"

#include <cstdio>
#include <exception>

#include "analysis/Document.h"
#include "analysis/DocumentHost.h"
#include "analysis/HitFinder.h"
#include "analysis/HitFinderStages.h"

namespace analysis {

void tpseek::ShowCutting() {
  DocumentHost& host = documentHost();
  // keptStatus_ is what RestoreStatus later puts back.
  keptStatus_ = host.statusText(1);
  host.setStatusText(1, "Cutting...");
}

void tpseek::RestoreStatus() { documentHost().setStatusText(1, keptStatus_); }

void tpseek::ApplyStereoLink() { documentHost().LR2ClickFromPlayButton(); }

void tpseek::analyse() {
  synchronize([this] { ShowCutting(); });
  // This returns with "Cutting..." still shown; execute() restores the status afterwards.
  if (!doc::AnalysisPending) return;
  analyseDocument();
  // The flag is cleared only after a normal return, so a thrown analysis leaves it set.
  doc::AnalysisPending = false;
  if (doc::StereoLinked) synchronize([this] { ApplyStereoLink(); });
}

namespace {

void report(const char* what, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "%s\n", what);
  }
}

}  // namespace

void tpseek::execute() {
  // Whatever goes wrong, the status comes back and the end handler clears Busy.
  try {
    analyse();
  } catch (...) {
    report("analysis stopped", std::current_exception());
    // A table left half-written would be read as points.
    doc::FoundCount = 0;
    // The table is refilled with sentinels over the whole sample size, matching the zero count.
    writeSentinels(doc::FoundPoints, 0, doc::SampleSize);
  }
  try {
    synchronize([this] { RestoreStatus(); });
  } catch (...) {
    report("status not restored", std::current_exception());
  }
  doc::RefineOnly = false;
}

}  // namespace analysis
