// The keymap arithmetic: base note, keys, the range check and the banks' key ranges,
// each worked out by hand from the mapping rule (white keys: base − 1 + 12 × (c div 7)
// + T[c mod 7], T = 0 1 3 5 6 8 10).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/KeymapModel.h"

namespace {

using exporting::KeymapSnapshot;

// Builds a snapshot from only the fields the keymap rule reads; every other field keeps its
// default, so all cases share the same name and reverse setting.
KeymapSnapshot keymap(int note, int octave, int interval, bool white = false,
                      bool baseOnly = false) {
  KeymapSnapshot s;
  s.note = note;
  s.octave = octave;
  s.interval = interval;
  s.whiteKeys = white;
  s.baseNoteOnly = baseOnly;
  return s;
}

TEST(KeymapModel, KeysAndTheRangeCheck) {
  // Each case gives the expected base note, the keys of the first samples, and the range check's
  // verdict for count points. Count points mean count + 1 samples, and the top sample's key
  // decides: with base 48 and interval 0, 78 points put sample 79 on 126 and pass, while 79 points
  // put it on 127 and fail.
  struct Case {
    const char* what;
    KeymapSnapshot s;
    int base;
    std::vector<int> keys;  // samples 1, 2, ..
    int32_t count;
    bool passes;      // outside the MIDI save
    bool passesMidi;  // while the MIDI save shows the window
  };
  const Case cases[] = {
      {"start values, 10 points: top 58", keymap(1, 4, 0), 48, {48, 49, 50}, 10, true, true},
      {"78 points: top 126", keymap(1, 4, 0), 48, {48}, 78, true, true},
      {"79 points: top 127", keymap(1, 4, 0), 48, {48}, 79, false, false},
      {"B at octave arrow 10", keymap(12, 10, 0), 131, {131, 132}, 0, false, false},
      {"interval 2 steps by 3", keymap(1, 4, 2), 48, {48, 51, 54, 57}, 26, true, true},
      {"interval 2, 27 points: top 129", keymap(1, 4, 2), 48, {48}, 27, false, false},
      {"white keys from 48", keymap(1, 4, 0, true), 48,
       {48, 50, 52, 53, 55, 57, 59, 60, 62}, 7, true, true},
      {"white keys, 45 points: sample 46 on 125", keymap(1, 4, 0, true), 48, {}, 45, true, true},
      {"white keys, 46 points: sample 47 on 127", keymap(1, 4, 0, true), 48, {}, 46, false,
       false},
      {"base note only, 200 points", keymap(1, 4, 0, false, true), 48, {48, 48, 48}, 200, false,
       true},
      {"base note only at B, octave arrow 10", keymap(12, 10, 0, false, true), 131, {131}, 0,
       false, true},
      {"E at octave arrow 5, interval 4", keymap(5, 5, 4), 64, {64, 69, 74}, 0, true, true},
      {"lowest key", keymap(1, 0, 0), 0, {0, 1}, 126, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exporting::baseNote(c.s), c.base);
    // Samples are numbered from 1, so keys[0] is keyFor(1). Off the white keys a key is base +
    // (sample − 1) × (interval + 1): E at octave 5 gives 64, and interval 4 steps by 5 to 69 and
    // 74.
    for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(exporting::keyFor(int(i) + 1, c.s), c.keys[i]);
    EXPECT_EQ(exporting::rangeCheck(c.s, c.count, false), c.passes);
    // The MIDI flag changes the verdict only for base note only: 200 points, and even key 131,
    // pass with it and fail without it.
    EXPECT_EQ(exporting::rangeCheck(c.s, c.count, true), c.passesMidi);
  }
  // Traced through the white-key rule with base 48: sample 46 is 47 + 12 × 6 + T[4] = 125, and
  // sample 47 is 47 + 72 + T[5] = 127. These are the two sides of the white-key range cases.
  EXPECT_EQ(exporting::keyFor(46, keymap(1, 4, 0, true)), 125);
  EXPECT_EQ(exporting::keyFor(47, keymap(1, 4, 0, true)), 127);
}

// The spread of half an interval either side stays inside 0..127.
TEST(KeymapModel, TheBanksKeyRangesStayOnTheKeyboard) {
  // c is the sample number; low and high are its key minus and plus interval / 2, cut to 0..127.
  struct Case {
    const char* what;
    KeymapSnapshot s;
    int c;
    int low, high;
  };
  // With base 48 and interval 12, sample 7 sits on 48 + 6 × 13 = 126, and 126 + 6 is cut to 127.
  // Note 3 at octave 0 is base 2, so 2 − 6 is cut to 0 and the top is 8. Base note only still
  // gives sample 3 its own key 50.
  const Case cases[] = {
      {"interval 0", keymap(1, 4, 0), 3, 50, 50},
      {"interval 4: key 53 ∓ 2", keymap(1, 4, 4), 2, 51, 55},
      {"interval 12, top key 126 would reach 132", keymap(1, 4, 12), 7, 120, 127},
      {"interval 12 below 6 would go negative", keymap(3, 0, 12), 1, 0, 8},
      {"white keys: the key alone", keymap(1, 4, 0, true), 3, 52, 52},
      {"base note only does not apply to banks", keymap(1, 4, 0, false, true), 3, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const exporting::KeyRange range = exporting::keyRange(c.c, c.s);
    EXPECT_EQ(range.low, c.low);
    EXPECT_EQ(range.high, c.high);
  }
}

TEST(KeymapModel, SmoothingHintInPercent) {
  // The hint is position × 100 / 60 rounded to the nearest whole percent: 1 gives 1.67 and shows
  // 2, 9 gives exactly 15, and 60 gives 100.
  const std::pair<int, const char*> cases[] = {
      {30, "Smooth level (50%)"}, {0, "Smooth level (0%)"}, {60, "Smooth level (100%)"},
      {1, "Smooth level (2%)"},   {3, "Smooth level (5%)"}, {9, "Smooth level (15%)"}};
  for (const auto& [position, hint] : cases) EXPECT_EQ(exporting::smoothHint(position), hint);
}

}  // namespace
