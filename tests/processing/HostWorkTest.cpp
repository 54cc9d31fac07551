// The host library's pieces without a plug-in: sample conversion, the search path,
// class identifiers and preset file names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Clsid.h"
#include "Conversion.h"
#include "PresetFile.h"
#include "Scan.h"
#include "SliderScale.h"

namespace {

TEST(HostWork, EverySampleComesBackFromFloatUnchanged) {
  int wrong = 0;
  for (int v = -32768; v <= 32767; ++v)
    wrong += dxbridge::floatToSample(dxbridge::sampleToFloat(int16_t(v))) != v;
  EXPECT_EQ(wrong, 0);
}

TEST(HostWork, FloatsOutOfRangeSaturateAndFloor) {
  const struct {
    float in;
    int16_t out;
  } rows[] = {
      {1.0f, 32767},         {2.5f, 32767},          {-1.0f, -32768},       {-7.0f, -32768},
      {0.5f, 16384},         {-0.5f, -16384},        {1.5f / 32768, 1},     {-1.5f / 32768, -2},
      {0.99999994f, 32767},  {-0.99999994f, -32768}, {1e-9f, 0},            {-1e-9f, -1},
      {std::numeric_limits<float>::quiet_NaN(), 0},  {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32768},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(dxbridge::floatToSample(row.in), row.out);
  }
}

// libsndfile's rule for one float, in double: scaled to 32 bits, rounded to nearest, the
// top 16 bits, saturated at full scale; NaN is silence.
int16_t libsndfileSample(float value) {
  if (std::isnan(value)) return 0;
  const double scaled = double(value) * 2147483648.0;
  if (scaled <= -2147483648.0) return INT16_MIN;
  if (scaled >= 2147483648.0) return INT16_MAX;
  return int16_t(int32_t(std::llrint(scaled)) >> 16);
}

// Floats that meet every edge of the rule: a spread of all bit patterns, each sample's
// value and its neighbours, the halves between two samples, the ties of the rounding
// just below each of the first sample steps, infinities and NaN.
std::vector<float> edgeFloats() {
  std::vector<float> values;
  for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 65521) {
    float v;
    const auto b = uint32_t(bits);
    std::memcpy(&v, &b, 4);
    values.push_back(v);
  }
  const auto around = [&](float v) {
    float down = v, up = v;
    values.push_back(v);
    for (int i = 0; i < 2; ++i) {
      down = std::nextafter(down, -1e9f);
      up = std::nextafter(up, 1e9f);
      values.push_back(down);
      values.push_back(up);
    }
  };
  for (int m = -32769; m <= 32768; ++m) {
    around(float(m) / 32768.0f);
    around((float(m) + 0.5f) / 32768.0f);
  }
  for (int k = -130; k <= 130; ++k) around((float(k) * 65536.0f - 0.5f) / 2147483648.0f);
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), -0.0f})
    values.push_back(v);
  return values;
}

// The blocks of the plug-ins' output, one and two channels, in lengths that end inside
// a group of eight: each sample as the rule gives it.
TEST(HostWork, BlocksConvertEverySampleByTheRule) {
  const std::vector<float> values = edgeFloats();
  std::vector<float> reversed(values.rbegin(), values.rend());
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<int16_t> out(values.size() * size_t(channels));
    for (size_t at = 0; at < values.size(); at += 2043) {
      const size_t frames = std::min<size_t>(2043, values.size() - at);
      const float* planes[] = {values.data() + at, reversed.data() + at};
      dxbridge::interleave(planes, frames, channels, out.data() + at * size_t(channels));
    }
    size_t wrong = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      wrong += out[i * size_t(channels)] != libsndfileSample(values[i]);
      if (channels == 2) wrong += out[i * 2 + 1] != libsndfileSample(reversed[i]);
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// Every sample into floats, one and two channels: the sample over 32768.
TEST(HostWork, BlocksOfSamplesBecomeTheirFloats) {
  std::vector<int16_t> in;
  for (int v = -32768; v <= 32767; ++v) in.push_back(int16_t(v));
  in.push_back(5);  // two channels take an even count
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const size_t frames = in.size() / size_t(channels);
    std::vector<float> first(frames), second(frames);
    float* planes[] = {first.data(), second.data()};
    dxbridge::deinterleave(in.data(), frames, channels, planes);
    size_t wrong = 0;
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        wrong += planes[c][f] != double(in[f * size_t(channels) + size_t(c)]) / 32768.0;
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(HostWork, OnlyAbsoluteFoldersOfThePathAreSearched) {
  using Folders = std::vector<std::string>;
  EXPECT_EQ(dxbridge::ladspaFolders(nullptr), (Folders{"/usr/lib/ladspa", "/usr/local/lib/ladspa"}));
  EXPECT_EQ(dxbridge::ladspaFolders(""), Folders{});
  EXPECT_EQ(dxbridge::ladspaFolders("::."), Folders{});
  EXPECT_EQ(dxbridge::ladspaFolders("/a:b:./c::/d/:~/e"), (Folders{"/a", "/d/"}));
}

TEST(HostWork, ClassIdentifiersAreSafeNames) {
  EXPECT_EQ(dxbridge::clsidOf(1181, "amp"), "LADSPA-1181-amp");
  EXPECT_EQ(dxbridge::clsidOf(7, "a b/c\\d.e-f_G9ä"), "LADSPA-7-a_b_c_d_e-f_G9__");
  EXPECT_EQ(dxbridge::clsidOf(4294967295ul, ""), "LADSPA-4294967295-");
}

TEST(HostWork, PresetFileNamesAreTheHexOfTheFoldedName) {
  EXPECT_EQ(dxbridge::presetFileName("Warm"), "7761726d.preset");
  EXPECT_EQ(dxbridge::presetFileName("WARM"), "7761726d.preset");
  EXPECT_EQ(dxbridge::presetFileName("Straße"), "73747261c39f65.preset");
  EXPECT_EQ(dxbridge::presetFileName("../x"), "2e2e2f78.preset");
  EXPECT_EQ(dxbridge::presetFileName(""), "");
}

}  // namespace

namespace {

dxbridge::ControlPort rangedPort(bool hasLower, float lower, bool hasUpper, float upper,
                                 float initial, bool logarithmic = false, bool integer = false) {
  dxbridge::ControlPort port;
  port.hasLower = hasLower;
  port.lower = lower;
  port.hasUpper = hasUpper;
  port.upper = upper;
  port.initial = initial;
  port.logarithmic = logarithmic;
  port.integer = integer;
  return port;
}

// A slider's range and its steps by hand: 1000 steps, geometric for a logarithmic port
// above 0, one per integer; an unbounded side reaches max(1, |start|) past the start.
TEST(HostWork, SlidersStepThroughThePortsRange) {
  const struct {
    const char* what;
    dxbridge::ControlPort port;
    int minimum, maximum;
    int position;
    float value;  // at position
  } rows[] = {
      {"linear", rangedPort(true, 0, true, 100, 0), 0, 1000, 250, 25},
      {"logarithmic", rangedPort(true, 1, true, 10000, 1, true), 0, 1000, 500, 100},
      {"logarithmic from 0 is linear", rangedPort(true, 0, true, 10, 0, true), 0, 1000, 500, 5},
      {"integer", rangedPort(true, 0, true, 10, 0, false, true), 0, 10, 7, 7},
      {"integer inside fractions", rangedPort(true, -2.5f, true, 3.5f, 0, false, true), -2, 3, -2, -2},
      {"no bounds", rangedPort(false, 0, false, 0, 5), 0, 1000, 1000, 10},
      {"no upper bound", rangedPort(true, -2, false, 0, -2), 0, 1000, 1000, 0},
      {"no lower bound", rangedPort(false, 0, true, 0.5f, 0.25f), 0, 1000, 0, -0.75f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const dxbridge::SliderScale scale(row.port);
    EXPECT_EQ(scale.minimum(), row.minimum);
    EXPECT_EQ(scale.maximum(), row.maximum);
    EXPECT_NEAR(scale.valueAt(row.position), row.value, 1e-4);
    EXPECT_EQ(scale.positionOf(row.value), row.position);
  }
}

}  // namespace
