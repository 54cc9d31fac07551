/*
 * Turns the slider's position into a threshold and a shown percentage, applies the threshold to
 * the found points, and sets the slider from a typed percentage. applySensitivity ends in
 * TrackBar1Change, so both paths set Threshold and the label the same way.
 */
#include "analysis/Sensitivity.h"

#include <algorithm>

#include "analysis/DocumentHost.h"
#include "analysis/NumberText.h"
#include "platform/Rounding.h"

namespace analysis {

int sensitivityPercent(int32_t threshold) {
  // An integer, so a tiny negative share reads "0", never "-0".
  return platform::RoundHalfEven<int>(double(kSliderMax - int64_t(threshold)) / kSliderMax * 100);
}

int32_t filterPoints(const doc::PointTable& found, int32_t foundCount, int32_t threshold,
                     bool fileLoaded, int64_t sampleSize, doc::PointTable& segments) {
  int32_t count = 0;
  const int32_t last = std::clamp<int32_t>(foundCount, 0, doc::kMaxPoints);
  for (int32_t i = 1; i <= last && fileLoaded; ++i) {
    const doc::TPointRecord& point = found[size_t(i)];
    // Locked points are copied even when disabled or weaker than the threshold. Entry 0 and entry
    // count + 1 are the start and end sentinels.
    if ((point.Strength > threshold && point.Enabled == 1) || point.Locked != 0)
      segments[size_t(++count)] = point;
  }
  segments[size_t(count) + 1].Position = doc::toPosition(sampleSize);
  segments[0].Position = 0;
  return count;
}

void rebuildSegmentPoints() {
  doc::SegmentCount = filterPoints(doc::FoundPoints, doc::FoundCount, doc::Threshold,
                                   doc::FileLoaded, doc::SampleSize, doc::SegmentPoints);
}

void TrackBar1Change() {
  DocumentHost& host = documentHost();
  // Position 0 gives 65534 and the top position gives -1, so a higher slider keeps more points.
  doc::Threshold = kSliderMax - host.sensitivityPosition() - 1;
  host.setSensitivityLabel(std::to_string(sensitivityPercent(doc::Threshold)) + "%");
  host.paintWaveform();
  if (doc::SegmentCount > 0) host.setCommandEnabled("PopUpZts", true);
}

std::optional<int> sensitivityFieldValue(const std::string& text) {
  const std::optional<int32_t> value = parseWholeNumber(text);
  if (!value || *value < 0 || *value > 100) return std::nullopt;
  return *value;
}

void applySensitivity(int percent) {
  documentHost().setSensitivityPosition(
      platform::RoundHalfEven<int>(percent / 100.0 * kSliderMax));
  TrackBar1Change();
}

}  // namespace analysis
