#pragma once
// The save tests' document: mono sample n holds n; stereo frame n holds left n and
// right −n − 1; 44100 Hz. The bytes a file must hold are computed from that rule,
// never read back from SampleStream.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/SaveJob.h"
#include "support/PcmBytes.h"

namespace save_fixture {

using testing_support::Bytes;

// A point of the points in use: byte position and channel tag (1 mono or right, 2 left).
struct Point {
  int64_t position;
  uint8_t tag = 1;
};

// The value the fixture holds at a byte offset of the sample.
int16_t sourceSample(int channels, int64_t offset);
// `length` bytes from `start`: every sample for mono and two channels, every second
// (one channel of stereo) with stride 2; little-endian.
Bytes sourceBytes(int channels, int64_t start, int64_t length, int stride = 1);

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fills SampleStream with `bytes` of the pattern and sets the format; locators span
  // the sample, no points, linked stereo, both channels.
  static void setSample(int channels, int64_t bytes);
  static void setLocators(int64_t left, int64_t right);
  // The points in use with sentinels at 0 and SampleSize.
  static void setPoints(const std::vector<Point>& points);

  std::string folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

Bytes readFile(const std::string& path);
// The data after the header: 44 bytes for WAV, 54 for AIFF.
Bytes audioOf(const std::string& path);

}  // namespace save_fixture
