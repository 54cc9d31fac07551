/*
 * Works out the key of the k-th sample of a key map, either stepping Interval + 1 semitones or
 * walking the white keys octave by octave, and checks that a whole sequence stays within the MIDI
 * keys.
 */
#include "transfer/KeySequence.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace transfer {

const char kSamplesExceedNotes[] = "Samples exceed available notes - mapping is not possible.";

int sequenceKey(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int k) {
  static constexpr std::array<int, 7> kWhite{0, 2, 4, 5, 7, 9, 11};
  // White keys: base 48 with k = 8 gives 48 + 12 + 0 = 60; chromatic with interval 2 and k = 3
  // gives 48 + 2 × 3 = 54.
  if (whiteKeysOnly) return baseNote + 12 * ((k - 1) / 7) + kWhite[size_t((k - 1) % 7)];
  return baseNote + (k - 1) * (interval + 1);
}

KeyRange sequenceRange(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int k) {
  const int key = sequenceKey(baseNote, interval, whiteKeysOnly, k);
  if (whiteKeysOnly) return {key, key};
  return {key - interval / 2, key + interval / 2};
}

bool sequenceFits(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int count, int most) {
  // The keys rise with k, so the last is the highest.
  return count <= most && (count < 1 || sequenceKey(baseNote, interval, whiteKeysOnly, count) <= kTopKey);
}

uint8_t clampedKey(int key) { return uint8_t(std::clamp(key, 0, kTopKey)); }

}  // namespace transfer
