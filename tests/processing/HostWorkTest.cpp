// The host library's pieces without a plug-in: sample conversion, the search path,
// class identifiers and preset file names.

#include <gtest/gtest.h>

#include "Clsid.h"
#include "Conversion.h"
#include "PresetFile.h"
#include "Scan.h"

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
