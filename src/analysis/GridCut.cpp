/*
 * Lays a locked grid of equally spaced points between the locators in place of the found points.
 * N8ths1Click turns the bar and beat captions into a step count G and keeps the old points for
 * undo. It then builds a GridRequest from the document for layGrid, which fills FoundPoints and
 * both sentinels. The click stores the count and the overflow state, may mark the points for a
 * refining analysis, and then repaints and runs two button handlers.
 */
#include "analysis/GridCut.h"

#include <algorithm>
#include <optional>

#include "analysis/DocumentHost.h"
#include "analysis/PointsUndo.h"
#include "analysis/Tempo.h"
#include "platform/Rounding.h"

namespace analysis {

namespace {

struct Steps {
  int64_t perBar;
  int64_t perBeat;
};

// Grid steps per bar and per beat for each item; the return after the switch covers a value
// outside the three.
Steps stepsOf(GridItem item) {
  switch (item) {
    case GridItem::N8ths1: return {8, 2};
    case GridItem::N16ths1: return {16, 4};
    case GridItem::N32nds1: return {32, 8};
  }
  return {8, 2};
}

// The span of channel m; stereo spans begin on that channel's sample, 50 bytes before it.
std::pair<int64_t, int64_t> spanOf(const GridRequest& request, int m) {
  if (request.channels == 1) return {request.left, request.right};
  // Masking to a multiple of 4 aligns to a stereo frame: left 1003 gives 1000, then 998 for
  // channel 1, and right 2001 gives 2000, then 2002 for channel 2.
  const int64_t left = (request.left & ~int64_t(3)) - (m == 1 ? 2 : 0);
  const int64_t right = (request.right & ~int64_t(3)) + (m == 2 ? 2 : 0);
  return {left, right};
}

}  // namespace

GridResult layGrid(const GridRequest& request, doc::PointTable& points) {
  GridResult result;
  points[0] = doc::TPointRecord{0, 0, 0, 0, 1, 0};
  const int64_t frame = 2 * int64_t(std::max(request.channels, 1));
  const int64_t g = request.steps;
  // k runs from 0 to g, so each channel gets up to g + 1 points; once the table is full, both
  // loops stop.
  for (int64_t k = 0; k <= g && !result.dropped; ++k) {
    for (int m = request.firstChannel; m <= request.lastChannel; ++m) {
      const auto [left, right] = spanOf(request, m);
      // Example, mono, span 0..44100, g = 4, k = 1: r = 11025, q = 11024 (a whole 2-byte frame),
      // at = 11074, and the stored position is 11074. With k = 0, at = 50, so that point is
      // skipped.
      const int64_t r = platform::RoundHalfEven(double(k) / double(g) * double(right - left));
      const int64_t q = r / frame * frame;
      const int64_t at = left + 50 * request.channels + q;
      // A skipped step takes no slot in the table.
      if (at <= 100 || at >= request.sampleSize - 2) continue;
      if (result.count == doc::kMaxPoints) {
        result.dropped = true;
        break;
      }
      doc::TPointRecord& point = points[size_t(++result.count)];
      point.Position = doc::toPosition(left + q + 50);
      const bool unlinkedStereo = request.channels == 2 && !request.linked;
      // Unlinked stereo stores channel 1 as 2 and channel 2 as 1.
      point.Channel = uint8_t(unlinkedStereo ? 3 - m : m);
      point.Enabled = 1;
      point.Locked = 1;
      point.Strength = request.strength;
    }
  }
  points[size_t(result.count) + 1] =
      doc::TPointRecord{doc::toPosition(request.sampleSize), 0, 0, 0, 1, 0};
  return result;
}

void N8ths1Click(GridItem item) {
  DocumentHost& host = documentHost();
  if (!CheckTempoSet()) return;
  // Labels that are not whole numbers, or no steps at all, would make k / G meaningless.
  const std::optional<BarsAndBeats> captions = barsAndBeatsCaptions();
  if (!captions) return;
  const Steps steps = stepsOf(item);
  // Example: 2 bars and 1 beat in sixteenths give 2·16 + 1·4 = 36 steps.
  const int64_t g = captions->bars * steps.perBar + captions->beats * steps.perBeat;
  if (g <= 0) return;

  if (doc::UndoEnabled) {
    // The undo state is set before keepPointsForUndo runs.
    doc::UndoState = 14;
    keepPointsForUndo();
  }
  doc::PointsReplaced = true;

  GridRequest request;
  request.left = doc::LeftLocator;
  request.right = doc::RightLocator;
  request.sampleSize = doc::SampleSize;
  request.channels = doc::SampleChannels;
  request.linked = doc::StereoLinked;
  request.firstChannel = doc::FirstChannel;
  request.lastChannel = doc::LastChannel;
  request.steps = g;
  // Threshold + 10 is summed in 64 bits and capped at INT32_MAX.
  request.strength = host.commandChecked("popupaddcur")
                         ? int32_t(std::min<int64_t>(int64_t(doc::Threshold) + 10, INT32_MAX))
                         : 32640;
  const GridResult result = layGrid(request, doc::FoundPoints);
  doc::FoundCount = result.count;
  if (result.dropped)
    doc::raiseFoundOverflow();
  else
    doc::clearFoundOverflow();

  // With Smooth1 checked, the grid is flagged so the next analysis only refines these points
  // instead of detecting new ones.
  if (host.commandChecked("Smooth1")) {
    doc::AnalysisPending = true;
    doc::RefineOnly = true;
  }
  host.paintWaveform();
  host.Button21MouseUp();
  host.Button19MouseUp();
  host.processPendingMessages();
}

}  // namespace analysis
