// The MIDI timing template byte for byte, each file worked out by hand: the header, the
// track name, 4/4, the tempo 60000000 / BPM rounded halves to even, the notes (delta,
// 90 or 80, key, 60) and the end of track.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MidiFixture.h"
#include "export/ChannelPass.h"
#include "export/MidiTemplate.h"

namespace {

using exporting::KeymapSnapshot;
using exporting::MidiRefusal;
using midi_fixture::Bytes;
using midi_fixture::hex;
using midi_fixture::hexOf;
using midi_fixture::Sample;

// The whole file expected for kFixture at 120 BPM with the start keymap, compared as spaced hex
// text.
const char kScenario1[] =
    "4D 54 68 64 00 00 00 06 00 00 00 01 01 E0 4D 54 72 6B 00 00 00 46 00 FF 03 0B 42 72 61 63 "
    "6B 65 6E 6C 6F 6F 70 00 FF 58 04 04 02 18 08 00 FF 51 03 07 A1 20 00 90 30 60 83 60 80 30 "
    "60 00 90 31 60 83 60 80 31 60 00 90 32 60 83 60 80 32 60 00 90 33 60 83 60 80 33 60 00 FF "
    "2F 00";

// The defaults give base 48; reversed, white and baseOnly each switch one flag on a copy, so cases
// can stack them.
KeymapSnapshot keymapAt(int note = 1, int octave = 4, int interval = 0) {
  KeymapSnapshot s;
  s.note = note;
  s.octave = octave;
  s.interval = interval;
  return s;
}
KeymapSnapshot reversed(KeymapSnapshot s) {
  s.reverse = true;
  return s;
}
KeymapSnapshot white(KeymapSnapshot s) {
  s.whiteKeys = true;
  return s;
}
KeymapSnapshot baseOnly(KeymapSnapshot s) {
  s.baseNoteOnly = true;
  return s;
}

// kFixture's points fall on ticks 480, 960 and 1440, kTicks300's on 300, 1000 and 1500, and
// kHalves's on 0.5, 1.5 and 2.5.
const Sample kFixture{44100, 1, 176400, 0, 176400, {{44100}, {88200}, {132300}}};
const Sample kTicks300{48000, 1, 192000, 0, 192000, {{30000}, {100000}, {150000}}};
const Sample kHalves{44100, 1, 7680, 0, 7680, {{2}, {6}, {10}}};
// Samples without points give one note across the whole region.
const Sample kEmpty5s{44100, 1, 882000, 0, 441000, {}};
const Sample kEmpty10s{44100, 1, 882000, 0, 882000, {}};

// What follows the tempo event: the notes and the end of track.
struct TemplateCase {
  const char* what;
  exporting::MidiJob job;
  const char* tempo;  // the tempo event's three bytes
  const char* notes;
  size_t size = 0;  // the whole file, when the case gives it
};

// Scans for the tempo event's four-byte head and returns all bytes after its three data bytes; the
// bound i + 7 keeps those data bytes inside the file.
std::string afterTempo(const Bytes& file) {
  const Bytes tempo = hex("00 FF 51 03");
  for (size_t i = 0; i + 7 <= file.size(); ++i)
    if (Bytes(file.begin() + long(i), file.begin() + long(i) + 4) == tempo)
      return hexOf(Bytes(file.begin() + long(i) + 7, file.end()));
  return "no tempo event";
}
// at is a text offset: the head takes 4 × 3 characters, and the next 8 characters are the three
// data bytes with their two inner spaces. A file without a tempo event gives an empty string.
std::string tempoOf(const Bytes& file) {
  const std::string all = hexOf(file);
  const size_t at = all.find("00 FF 51 03 ");
  return at == std::string::npos ? "" : all.substr(at + 12, 8);
}

// Fails the test unless the job gives exactly one pass and the builder does not refuse it.
Bytes single(const exporting::MidiJob& job) {
  const auto passes = exporting::channelPasses(job.save);
  EXPECT_EQ(passes.size(), 1u);
  const exporting::MidiTemplate file = exporting::buildMidiTemplate(job, passes.at(0));
  EXPECT_EQ(file.refusal, MidiRefusal::None);
  return file.bytes;
}

TEST(MidiTemplate, TheScenarioFile) {
  EXPECT_EQ(hexOf(single(midi_fixture::job(kFixture, 1, 0, 120.0))), kScenario1);
}

// Note deltas are segment lengths in ticks written as variable-length quantities; ticks300 gives
// 300, 700, 500 and 420. In the 48 BPM case the tempo is 60000000 / 48 = 1250000, and note 8 at
// octave 10 is 12 × 10 + 8 − 1 = 127, held 1920 ticks. Below 3.58 BPM, 60000000 / BPM exceeds
// 16777215, the largest three-byte value.
TEST(MidiTemplate, NotesTicksAndTempo) {
  using midi_fixture::job;
  // Two bars and two beats of 5 s; 1093 bars of 10 s: 4372 beats, 26232 BPM.
  const TemplateCase cases[] = {
      {"forward, ticks 300, 1000, 1500", job(kTicks300, 1, 0, 120.0), "07 A1 20",
       "00 90 30 60 82 2C 80 30 60 00 90 31 60 85 3C 80 31 60 00 90 32 60 83 74 80 32 60 "
       "00 90 33 60 83 24 80 33 60 00 FF 2F 00"},
      {"reverse: last segment first, keys from the top down", job(kTicks300, 1, 0, 120.0,
                                                                   reversed(keymapAt())),
       "07 A1 20",
       "00 90 33 60 83 24 80 33 60 00 90 32 60 83 74 80 32 60 00 90 31 60 85 3C 80 31 60 "
       "00 90 30 60 82 2C 80 30 60 00 FF 2F 00"},
      {"reverse on white keys", job(kTicks300, 1, 0, 120.0, white(reversed(keymapAt()))), "07 A1 20",
       "00 90 35 60 83 24 80 35 60 00 90 34 60 83 74 80 34 60 00 90 32 60 85 3C 80 32 60 "
       "00 90 30 60 82 2C 80 30 60 00 FF 2F 00"},
      {"base note only plays forward even when reversed",
       job(kTicks300, 1, 0, 120.0, baseOnly(reversed(keymapAt()))), "07 A1 20",
       "00 90 30 60 82 2C 80 30 60 00 90 30 60 85 3C 80 30 60 00 90 30 60 83 74 80 30 60 "
       "00 90 30 60 83 24 80 30 60 00 FF 2F 00"},
      {"interval 2 steps by 3", job(kTicks300, 1, 0, 120.0, keymapAt(1, 4, 2)), "07 A1 20",
       "00 90 30 60 82 2C 80 30 60 00 90 33 60 85 3C 80 33 60 00 90 36 60 83 74 80 36 60 "
       "00 90 39 60 83 24 80 39 60 00 FF 2F 00"},
      // 0.5, 1.5 and 2.5 ticks go to 0, 2, 2; 2756.25 BPM is 21768.7 µs.
      {"halves to even", job(kHalves, 1, 0, 2756.25), "00 55 09",
       "00 90 30 60 00 80 30 60 00 90 31 60 02 80 31 60 00 90 32 60 00 80 32 60 00 90 33 60 "
       "8E 7E 80 33 60 00 FF 2F 00",
       89},
      {"no point: one note to 4800", job(kEmpty5s, 2, 2, 120.0), "07 A1 20",
       "00 90 30 60 A5 40 80 30 60 00 FF 2F 00"},
      {"no point: 1093 bars to 2098560", job(kEmpty10s, 1093, 0, 26232.0), "00 08 EF",
       "00 90 30 60 81 80 8B 00 80 30 60 00 FF 2F 00"},
      {"below 3.58 BPM the tempo stays FF FF FF", job(kEmpty10s, 0, 1, 3.0), "FF FF FF",
       "00 90 30 60 83 60 80 30 60 00 FF 2F 00"},
      {"key 127 is the top that fits", job(kEmpty5s, 1, 0, 48.0, baseOnly(keymapAt(8, 10))),
       "13 12 D0", "00 90 7F 60 8F 00 80 7F 60 00 FF 2F 00"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = single(c.job);
    EXPECT_EQ(tempoOf(file), c.tempo);
    EXPECT_EQ(afterTempo(file), c.notes);
    // Only cases that give a size check it.
    if (c.size) {
      EXPECT_EQ(file.size(), c.size);
    }
    ASSERT_GE(file.size(), 22u);
    // A standard MIDI file starts with a 14-byte header chunk, then MTrk and a four-byte
    // big-endian length, so the track length must be the file size less 22.
    const uint32_t track = uint32_t(file[18]) << 24 | file[19] << 16 | file[20] << 8 | file[21];
    EXPECT_EQ(track, file.size() - 22);
  }
}

TEST(MidiTemplate, HeaderNameAndFilterPair) {
  exporting::MidiJob job = midi_fixture::job(kFixture, 1, 0, 120.0);
  // Format 1 appears in the header's format word. A 200-byte name is longer than 127, so its
  // length takes two bytes, checked in the five bytes from offset 22.
  job.midiFormat = 1;
  job.saveFilterEnable = true;
  job.keymap.name = std::string(200, 'x');
  const std::string file = hexOf(single(job));
  EXPECT_EQ(file.substr(0, 3 * 14 - 1), "4D 54 68 64 00 00 00 06 00 01 00 01 01 E0");
  EXPECT_EQ(file.substr(3 * 22, 3 * 5 - 1), "00 FF 03 81 48");
  // The two events the filter pair adds must sit after the tempo and before the first note-on.
  const std::string tempoThenFilter = "00 FF 51 03 07 A1 20 00 B0 63 7F 00 B0 62 15 00 90 30";
  EXPECT_NE(file.find(tempoThenFilter), std::string::npos);
}

// Each channel's reverse walk starts on that channel's own top sample and ends on
// the base note; the literal start (KeymapCount 3 + 1) would give 51, 50, 49 and 51, 50.
TEST(MidiTemplate, ChannelsApartReverseFromTheirOwnTop) {
  // The points tagged 2 at 44100 and 88200 go to the left pass, so the left plays three samples
  // from key 50 down; the right has one point and plays two samples from 49 down.
  const Sample stereo{44100, 2, 176400, 0, 176400, {{44100, 2}, {88200, 2}, {132302, 1}}, false};
  const exporting::MidiJob job = midi_fixture::job(stereo, 1, 0, 240.0, reversed(keymapAt()));
  const auto passes = exporting::channelPasses(job.save);
  ASSERT_EQ(passes.size(), 2u);
  const char* expected[] = {
      "00 90 32 60 87 40 80 32 60 00 90 31 60 83 60 80 31 60 00 90 30 60 83 60 80 30 60 "
      "00 FF 2F 00",
      "00 90 31 60 83 60 80 31 60 00 90 30 60 8B 20 80 30 60 00 FF 2F 00"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "left" : "right");
    const exporting::MidiTemplate file = exporting::buildMidiTemplate(job, passes[i]);
    // 60000000 / 240 = 250000 µs per quarter in both passes.
    EXPECT_EQ(tempoOf(file.bytes), "03 D0 90");
    EXPECT_EQ(afterTempo(file.bytes), expected[i]);
  }
  // midiPassName puts L or R before the extension and keeps the extension's case. It adds .mid
  // when there is none, and a dot in a folder name is not taken as an extension.
  EXPECT_EQ(exporting::midiPassName("/T/x.mid", passes[0]), "/T/xL.mid");
  EXPECT_EQ(exporting::midiPassName("/T/x.mid", passes[1]), "/T/xR.mid");
  EXPECT_EQ(exporting::midiPassName("/T/x", passes[1]), "/T/xR.mid");
  EXPECT_EQ(exporting::midiPassName("/T.d/x.MID", passes[0]), "/T.d/xL.MID");
}

// A key above 127 would be a status byte, and a tempo of 0 or less no tempo.
TEST(MidiTemplate, RefusesWhatAMidiFileCannotHold) {
  struct Refused {
    const char* what;
    exporting::MidiJob job;
    MidiRefusal refusal;
  };
  // Note 12 at octave 10 is base 131. Note 6 at octave 10 is base 125, so with four samples the
  // fourth lands on 128. Zero, NaN and infinite tempos are all refused as NoTempo, and a refused
  // file carries no bytes.
  const Refused cases[] = {
      {"base note only at B, octave arrow 10", midi_fixture::job(kFixture, 1, 0, 120.0,
                                                                 baseOnly(keymapAt(12, 10))),
       MidiRefusal::KeyOutOfRange},
      {"the fourth sample on 128", midi_fixture::job(kFixture, 1, 0, 120.0, keymapAt(6, 10)),
       MidiRefusal::KeyOutOfRange},
      {"tempo 0", midi_fixture::job(kFixture, 0, 0, 0.0), MidiRefusal::NoTempo},
      {"tempo not a number", midi_fixture::job(kFixture, 1, 0, std::nan("")),
       MidiRefusal::NoTempo},
      {"tempo infinite", midi_fixture::job(kFixture, 1, 0, INFINITY), MidiRefusal::NoTempo},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    const exporting::MidiTemplate file =
        exporting::buildMidiTemplate(c.job, exporting::channelPasses(c.job.save).at(0));
    EXPECT_EQ(file.refusal, c.refusal);
    EXPECT_TRUE(file.bytes.empty());
  }
}

TEST(MidiTemplate, VariableLengthQuantities) {
  // Each byte carries seven bits, highest group first, with the top bit set on all but the last
  // byte. For example, 480 = 3 × 128 + 96 gives 83 60, and 16384 = 128² needs three bytes.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00"},          {127, "7F"},          {128, "81 00"},
      {480, "83 60"},     {16383, "FF 7F"},     {16384, "81 80 00"},
      {2098560, "81 80 8B 00"}, {0x0FFFFFFF, "FF FF FF 7F"}};
  for (const auto& [value, bytes] : cases) {
    SCOPED_TRACE(value);
    Bytes out;
    exporting::writeVlq(out, value);
    EXPECT_EQ(hexOf(out), bytes);
  }
  Bytes event;
  // With false the event is a note-off: the delta 128 as two bytes, then the status, the key and
  // the fixed velocity.
  exporting::WriteMidiEvent(event, 128, false, 0x30);
  EXPECT_EQ(hexOf(event), "81 00 80 30 60");
}

}  // namespace
