#pragma once
// How the loop's samples lie on MIDI keys: the keymap settings window's state as a plain
// value that the writers and their threads read, and the arithmetic on it. Sample
// numbers c count from 1 in order of position; KeymapCount + 1 samples are mapped.

#include <array>
#include <cstdint>
#include <string>

namespace exporting {

inline constexpr std::array<const char*, 12> NoteNames = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
// Semitones of the white keys from C, indexed by sample number mod 7.
inline constexpr std::array<uint8_t, 7> WhiteKeyOffsets = {0, 1, 3, 5, 6, 8, 10};

inline constexpr int kNoteMin = 1, kNoteMax = 12;      // note arrow: 1 = C .. 12 = B
inline constexpr int kOctaveMin = 0, kOctaveMax = 10;  // octave arrow; its label is − 2
inline constexpr int kIntervalMax = 12, kIntervalStep = 2;
inline constexpr int kSmoothMax = 60;
inline constexpr int kTopKey = 127;

// The window's settings, taken on the main thread.
struct KeymapSnapshot {
  int note = 1;    // note arrow
  int octave = 4;  // octave arrow
  int interval = 0;
  bool whiteKeys = false;     // "Use white keys only from C"
  bool reverse = false;       // "Reverse notes in midi file"
  bool baseNoteOnly = false;  // "Use base note only"
  bool smooth = true;         // "Smooth sample end points"
  int level = 30;             // smoothing level 0..60
  std::string name = "Brackenloop";  // bank or track name, one Latin-1 byte a character
};

// Octave arrow × 12 + note arrow − 1: 48 at the start values. It can reach 131.
int baseNote(const KeymapSnapshot& s);
// The key of sample c: chromatic from the base in steps of interval + 1, the c-th white
// key counted from the base note's C, or the base note alone. Not clamped.
int keyFor(int c, const KeymapSnapshot& s);
// The window's check that count + 1 samples fit under the top key; the highest key that
// passes is 126. Skipped while the MIDI save shows the window with "Use base note only".
bool rangeCheck(const KeymapSnapshot& s, int32_t count, bool forMidiSave);

// The keys a bank spreads sample c over: chromatic, the key ∓ interval div 2; white keys,
// the key itself; both clamped to 0..127. "Use base note only" does not apply to banks.
struct KeyRange {
  int low = 0;
  int high = 0;
};
KeyRange keyRange(int c, const KeymapSnapshot& s);
// The key a bank plays sample c at unchanged: chromatic or white key as keyRange takes
// it, clamped to 0..127.
int bankKey(int c, const KeymapSnapshot& s);

// "50%" for position 30: how much of the loop end the smoothing takes.
std::string smoothPercent(int position);
// "Smooth level (50%)" for position 30.
std::string smoothHint(int position);

// The base note and interval from the arrows, and the samples to map less one: the
// window keeps them (main thread only); the writers read their job's snapshot instead.
extern int KeymapNote;
extern int KeymapInterval;
extern int32_t KeymapCount;

}  // namespace exporting
