/*
 * Builds the save tests' known document and the bytes a saved file must hold. sourceSample and
 * sourceBytes compute the expected PCM from the offset rule alone, while SaveTest writes the same
 * pattern into the shared doc globals through setSample, setLocators and setPoints. SetUp and
 * TearDown reset those globals so each test starts from the same format and flags. audioOf strips
 * a fixed-size header so a written file's data can be compared with sourceBytes.
 */
#include "SaveFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/Document.h"
#include "analysis/WaveWriter.h"
#include "support/WaveFixtures.h"

namespace save_fixture {

int16_t sourceSample(int channels, int64_t offset) {
  if (channels == 1) return int16_t(offset / 2);
  const int64_t frame = offset / 4;
  // Bytes 0–1 of each 4-byte frame are left and 2–3 are right: offset 6 is frame 1, right, so −2.
  return offset % 4 < 2 ? int16_t(frame) : int16_t(-frame - 1);
}

Bytes sourceBytes(int channels, int64_t start, int64_t length, int stride) {
  std::vector<int16_t> samples;
  // Advances two output bytes at a time, so an odd length drops its last byte; with stride 2 from
  // 1002 it reads offsets 1002, 1006, …, the right channel only.
  for (int64_t done = 0; done + 1 < length; done += 2)
    samples.push_back(sourceSample(channels, start + done * stride));
  return fixtures::pcm16(samples, fixtures::Order::Little);
}

void SaveTest::SetUp() {
  folder_ = std::filesystem::path(fixtures::scratchPath("x")).parent_path().string();
  doc::SmoothEndPoints = false;
  doc::SmoothPercent = 0;
  doc::WriteFailed = false;
  doc::FileLoaded = true;
  doc::SoloLeft = false;
  doc::SelectedChannel = 1;
}

void SaveTest::TearDown() {
  doc::SampleStream.clear();
  doc::SampleSize = 0;
  doc::SampleChannels = 1;
  doc::SampleRate = 44100;
  doc::SegmentCount = 0;
  doc::StereoLinked = true;
  doc::FirstChannel = doc::LastChannel = 1;
  doc::LeftLocator = doc::RightLocator = 0;
  doc::FileLoaded = false;
  doc::SmoothEndPoints = false;
  doc::SmoothPercent = 0;
}

void SaveTest::setSample(int channels, int64_t bytes) {
  const Bytes data = sourceBytes(channels, 0, bytes);
  doc::SampleStream.clear();
  doc::SampleStream.writeAt(0, data.data(), int64_t(data.size()));
  doc::SampleSize = bytes;
  doc::SampleChannels = uint16_t(channels);
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::StereoLinked = true;
  doc::FirstChannel = 1;
  doc::LastChannel = uint8_t(channels);
  setLocators(0, bytes);
  setPoints({});
}

void SaveTest::setLocators(int64_t left, int64_t right) {
  doc::LeftLocator = left;
  doc::RightLocator = right;
}

void SaveTest::setPoints(const std::vector<Point>& points) {
  doc::SegmentPoints = {};
  doc::SegmentPoints[0].Position = 0;
  doc::SegmentPoints[0].Channel = 1;
  for (size_t i = 0; i < points.size(); ++i) {
    doc::TPointRecord& record = doc::SegmentPoints[i + 1];
    record.Position = uint32_t(points[i].position);
    record.Channel = points[i].tag;
    record.Enabled = 1;
  }
  doc::SegmentCount = int32_t(points.size());
  doc::TPointRecord& end = doc::SegmentPoints[points.size() + 1];
  // Reads SampleSize, so the format must be set before the points, as setSample does.
  end.Position = uint32_t(doc::SampleSize);
  end.Channel = 1;
}

Bytes readFile(const std::string& path) { return fixtures::readWholeFile(path); }

Bytes audioOf(const std::string& path) {
  const Bytes file = readFile(path);
  const size_t header = analysis::isAiffName(path) ? 54 : 44;
  if (file.size() < header) return {};
  return Bytes(file.begin() + long(header), file.end());
}

}  // namespace save_fixture
