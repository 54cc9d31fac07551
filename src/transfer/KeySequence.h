#pragma once
// A key map as the drivers take it, and where its k-th sample lies (k from 1), for every
// sampler that takes one: the first on the base note, then each Interval + 1 semitones
// above the one before, or on the successive white keys counted from the base note.

#include <cstdint>
#include <string>

namespace transfer {

constexpr int kTopKey = 127;

// The refusal of a key map that does not fit.
extern const char kSamplesExceedNotes[];

// What is to be mapped: SendKeymap's arguments, `count` as the driver worked it out (in
// a batch, the names sent).
struct KeymapRequest {
  std::string bankName;
  std::string sampleName;
  uint8_t baseNote = 48;
  uint8_t interval = 0;
  bool whiteKeysOnly = false;
  int count = 0;
  int32_t firstNumber = 0;
};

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
