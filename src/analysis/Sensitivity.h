#pragma once
// The sensitivity slider and the filter rule that chooses the points in use.

#include <optional>
#include <string>

#include "analysis/Document.h"

namespace analysis {

constexpr int kSliderMax = 65535;  // the slider's MaxValue

// The percentage the slider shows for a threshold, rounded to a whole number.
int sensitivityPercent(int32_t threshold);

// The filter rule: whole copies of the enabled points stronger than the threshold and of
// the locked ones, with the sentinels' positions. Returns the number copied.
int32_t filterPoints(const doc::PointTable& found, int32_t foundCount, int32_t threshold,
                     bool fileLoaded, int64_t sampleSize, doc::PointTable& segments);
// The rule on the document: SegmentPoints and SegmentCount from FoundPoints.
void rebuildSegmentPoints();

// The slider's OnChange: Threshold and Label2 from its position, then a repaint.
void TrackBar1Change();

// The sensitivity dialog's field: valid when a whole number from 0 to 100.
std::optional<int> sensitivityFieldValue(const std::string& text);
// Enter with a valid percentage: the slider to it, then TrackBar1Change.
void applySensitivity(int percent);

}  // namespace analysis
