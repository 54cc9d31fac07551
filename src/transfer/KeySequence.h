#pragma once
// Where the k-th sample of a key map lies (k from 1), for every sampler that takes a key
// map: the first on the base note, then each Interval + 1 semitones above the one
// before, or on the successive white keys counted from the base note.

#include <cstdint>

namespace transfer {

constexpr int kTopKey = 127;

// The refusal of a key map that does not fit.
extern const char kSamplesExceedNotes[];

struct KeyRange {
  int low = 0;
  int high = 0;
};

// Not clamped.
int sequenceKey(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int k);
// The key alone with white keys only, else the key ± Interval div 2. Not clamped.
KeyRange sequenceRange(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int k);
// At most `most` samples, and the last of them on a key no higher than kTopKey.
bool sequenceFits(uint8_t baseNote, uint8_t interval, bool whiteKeysOnly, int count, int most);
// A key as a sampler takes it: 0 to kTopKey.
uint8_t clampedKey(int key);

}  // namespace transfer
