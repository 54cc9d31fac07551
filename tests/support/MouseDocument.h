#pragma once
// The two documents of the mouse tool tests, set straight into the document's tables:
// M, 16-bit mono 88200 bytes with found points 22000, 44000, 66000 in use; S, 16-bit
// stereo 176400 bytes edited as two channels, no points. Whole view, locators at the ends.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "analysis/Document.h"

namespace editor_testing {

struct FoundPoint {
  uint32_t Position;
  uint8_t Channel = 1;
  uint8_t Enabled = 1;
  uint8_t Locked = 0;
  int32_t Strength = 40000;
};

// Found points 1 .. n with both sentinels, then the points in use from Threshold.
void setFoundPoints(std::initializer_list<FoundPoint> points);
void setView(int64_t start, int64_t end);
void makeDocumentM();
void makeDocumentS();
// The document's 16-bit samples from byte `from` up to `to`, and one at a byte.
std::vector<int16_t> documentSamples(int64_t from, int64_t to, int64_t step = 2);
int16_t documentSample(int64_t byte);
std::vector<uint32_t> foundPositions();

// Back to no file, no points, and the edit state of a new window.
void clearMouseDocument();

}  // namespace editor_testing
