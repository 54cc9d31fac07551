/*
 * Builds the mouse tests' documents by writing straight into the doc:: globals. makeDocument
 * resets the edit state and sets format, locators, threshold and a whole view; setFoundPoints then
 * fills the found-point table and rebuilds the segment points from it. clearMouseDocument takes
 * all of this back to no file.
 */
#include "support/MouseDocument.h"

#include "analysis/Sensitivity.h"
#include "editor/EditState.h"

namespace editor_testing {

void setFoundPoints(std::initializer_list<FoundPoint> points) {
  // The table is emptied first so entries from an earlier call do not stay behind; points go in
  // slots 1..n in the order given.
  doc::FoundPoints = {};
  int32_t i = 0;
  for (const FoundPoint& point : points)
    doc::FoundPoints[size_t(++i)] = {.Position = point.Position,
                                     .Strength = point.Strength,
                                     .Enabled = point.Enabled,
                                     .Locked = point.Locked,
                                     .Channel = point.Channel};
  // Slot 0 and slot n+1 are sentinels on channel 1; for M, 22000, 44000 and 66000 fill slots 1..3,
  // slot 0 holds 0, slot 4 holds 88200, and FoundCount is 3.
  doc::FoundPoints[0] = {.Position = 0, .Channel = 1};
  // Takes SampleSize as it is now, so the size must be set before this call, as makeDocument does.
  doc::FoundPoints[size_t(i) + 1] = {.Position = uint32_t(doc::SampleSize), .Channel = 1};
  doc::FoundCount = i;
  // Runs last, so the rebuild sees the new table and FoundCount.
  analysis::rebuildSegmentPoints();
}

void setView(int64_t start, int64_t end) {
  doc::ViewStart = start;
  doc::ViewEnd = end;
  doc::ViewLength = end - start;
  // Whole sample over view length: a view of 0..88200 on 88200 bytes gives 1.0, and 0..44100 gives
  // 2.0.
  doc::ZoomFactor = double(doc::SampleSize) / double(doc::ViewLength);
}

namespace {
void makeDocument(uint16_t channels, int64_t size) {
  editor::resetEditState();
  doc::FileLoaded = true;
  doc::CurrentFile = "loop.wav";
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = channels;
  // Two bytes per sample and channel: 88200 for mono, 176400 for stereo.
  doc::SampleByteRate = 44100 * 2 * channels;
  doc::StereoLinked = false;
  doc::SampleSize = size;
  doc::LeftLocator = 0;
  doc::RightLocator = size;
  doc::Threshold = 30000;
  doc::UndoState = 0;
  doc::UndoFoundCount = 0;
  doc::UndoStart = 0;
  doc::SelectedIndex = doc::SelectedIndexSaved = 0;
  doc::SegmentSelected = false;
  doc::DragLineShown = false;
  doc::LockIconHover = doc::DisabledIconHover = false;
  doc::clearFoundOverflow();
  setView(0, size);
}
}  // namespace

void makeDocumentM() {
  makeDocument(1, 88200);
  setFoundPoints({{22000}, {44000}, {66000}});
}

void makeDocumentS() {
  makeDocument(2, 176400);
  setFoundPoints({});
}

std::vector<int16_t> documentSamples(int64_t from, int64_t to, int64_t step) {
  std::vector<int16_t> out;
  // `step` is in bytes; the default 2 takes every 16-bit sample, and 4 on stereo takes one
  // channel.
  for (int64_t at = from; at < to; at += step) out.push_back(documentSample(at));
  return out;
}

int16_t documentSample(int64_t byte) {
  const uint8_t* at = doc::SampleStream.data() + byte;
  // Low byte first: bytes 34h, 12h give 1234h.
  return int16_t(at[0] | at[1] << 8);
}

std::vector<uint32_t> foundPositions() {
  std::vector<uint32_t> positions;
  // Only slots 1..FoundCount, so the two sentinels are left out.
  for (int i = 1; i <= doc::FoundCount; ++i) positions.push_back(doc::FoundPoints[i].Position);
  return positions;
}

void clearMouseDocument() {
  doc::FileLoaded = false;
  doc::CurrentFile.clear();
  doc::SampleSize = 0;
  doc::SampleChannels = 1;
  doc::StereoLinked = false;
  doc::FoundPoints = {};
  doc::FoundCount = 0;
  doc::SegmentCount = 0;
  doc::UndoState = 0;
  doc::clearFoundOverflow();
  doc::ViewStart = doc::ViewEnd = doc::ViewLength = 0;
  doc::ZoomFactor = 1;
  editor::resetEditState();
}

}  // namespace editor_testing
