/*
 * Turns a keymap snapshot into MIDI keys: a base note from the octave and note arrows, then
 * chromatic steps of interval + 1 or white keys from the base note's C. keyFor serves the MIDI
 * file and honours "Use base note only"; bankKey and keyRange serve the banks and clamp to 0..127;
 * rangeCheck tests the top sample before the window accepts.
 */
#include "export/KeymapModel.h"

#include <algorithm>

#include "platform/Rounding.h"

namespace exporting {

int KeymapNote = 48;
int KeymapInterval = 0;
int32_t KeymapCount = 0;

int baseNote(const KeymapSnapshot& s) { return s.octave * 12 + s.note - 1; }

namespace {

// At base 48, sample 1 lands on 47 + 0 + 1 = 48, sample 2 on 47 + 3 = 50, and sample 7 on 47 + 12
// + 0 = 59.
int whiteKey(int c, int base) { return base - 1 + 12 * (c / 7) + WhiteKeyOffsets[size_t(c % 7)]; }

int chromaticKey(int c, const KeymapSnapshot& s) {
  // Base 48, interval 2, sample 3: 48 + 2 × 3 = 54.
  return baseNote(s) + (c - 1) * (s.interval + 1);
}

}  // namespace

int keyFor(int c, const KeymapSnapshot& s) {
  if (s.baseNoteOnly) return baseNote(s);
  if (s.whiteKeys) return whiteKey(c, baseNote(s));
  return chromaticKey(c, s);
}

bool rangeCheck(const KeymapSnapshot& s, int32_t count, bool forMidiSave) {
  if (s.baseNoteOnly && forMidiSave) return true;
  const int64_t n = count;
  // The top sample is count + 1, and the sum runs in 64 bits so a large count cannot overflow.
  // Base 48, interval 0: count 78 gives 126, which passes; count 79 gives 127, and 128 > 127
  // fails.
  const int64_t chromaticTop = baseNote(s) + n * (s.interval + 1);
  if (chromaticTop + 1 > kTopKey) return false;
  if (s.whiteKeys) {
    // This is whiteKey's formula for sample n + 1.
    const int64_t whiteTop = baseNote(s) - 1 + 12 * ((n + 1) / 7) + WhiteKeyOffsets[size_t((n + 1) % 7)];
    if (whiteTop + 1 > kTopKey) return false;
  }
  return true;
}

namespace {

// The banks map every sample to its own key: "Use base note only" is the MIDI file's.
int unclampedBankKey(int c, const KeymapSnapshot& s) {
  return s.whiteKeys ? whiteKey(c, baseNote(s)) : chromaticKey(c, s);
}

}  // namespace

int bankKey(int c, const KeymapSnapshot& s) { return std::clamp(unclampedBankKey(c, s), 0, kTopKey); }

KeyRange keyRange(int c, const KeymapSnapshot& s) {
  const int key = unclampedBankKey(c, s);
  // With interval 4, a chromatic sample covers its key ± 2; white keys get no spread.
  const int spread = s.whiteKeys ? 0 : s.interval / 2;
  return {std::clamp(key - spread, 0, kTopKey), std::clamp(key + spread, 0, kTopKey)};
}

std::string smoothPercent(int position) {
  const double percent = double(position) / kSmoothMax * 100.0;
  // Position 30 of 60 gives 50.0, so the result is "50%".
  return std::to_string(platform::RoundHalfEven<int>(percent)) + "%";
}

std::string smoothHint(int position) { return "Smooth level (" + smoothPercent(position) + ")"; }

}  // namespace exporting
