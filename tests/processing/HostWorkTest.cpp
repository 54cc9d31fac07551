// The host library's pieces without a plug-in: sample conversion, the search path,
// class identifiers and preset file names.

#include <gtest/gtest.h>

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
