/*
 * Loads a fixed two-second stereo document straight into the doc globals without reading a file,
 * so each caller starts from the same edited state.
 */
#include "support/StereoApart.h"

#include "analysis/Document.h"
#include "support/WaveFixtures.h"

namespace testing_support {

namespace {

doc::TPointRecord point(uint32_t position, uint8_t channel) {
  doc::TPointRecord p;
  p.Position = position;
  p.Channel = channel;
  p.Enabled = 1;
  return p;
}

}  // namespace

void openStereoApart(const std::string& file) {
  constexpr int64_t bytes = kStereoApartBytes;
  // At 4 bytes per 16-bit stereo frame, 352800 bytes make 88200 frames; 64 zero bytes follow the
  // declared size.
  fixtures::Bytes audio = fixtures::pattern(size_t(bytes / 4), 2, 16, fixtures::Order::Little);
  audio.resize(size_t(bytes) + 64, 0);
  doc::SampleStream.assign(std::move(audio));
  doc::SampleSize = bytes;
  doc::SampleRate = 44100;
  doc::SampleBits = 16;
  doc::SampleChannels = 2;
  doc::FileLoaded = true;
  doc::CurrentFile = file;
  doc::SaveExt = ".wav";
  doc::SmoothEndPoints = false;
  doc::StereoLinked = false;
  doc::FirstChannel = 1;
  doc::LastChannel = 2;
  doc::LeftLocator = 0;
  doc::RightLocator = bytes;
  doc::LoopBars = 1;
  doc::LoopBeats = 0;
  doc::LoopTempo = 120.0;
  doc::SegmentCount = 4;
  // Positions are in bytes at 176400 per second, so 88200 is 0.5 s; 88202 and 264602 sit two bytes
  // into their frames.
  doc::SegmentPoints[0] = point(0, 1);
  doc::SegmentPoints[1] = point(88200, 2);
  doc::SegmentPoints[2] = point(88202, 1);
  doc::SegmentPoints[3] = point(176400, 2);
  doc::SegmentPoints[4] = point(264602, 1);
  doc::SegmentPoints[5] = point(uint32_t(bytes), 1);
  doc::SelectedStart = 88200;
  doc::SelectedEnd = 176400;
  doc::SoloLeft = false;
  doc::SelectedChannel = 2;
  doc::ViewStart = 0;
  doc::ViewLength = bytes;
}

}  // namespace testing_support
