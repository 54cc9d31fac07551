// What the batch window lists and hands the sampler for each file: entry texts, sampler
// names, byte order, numbers, keys and the key map after the files. Every expected value
// is worked out by hand from the file's path, its format and the settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/BatchEntries.h"

namespace {

using transfer::BatchSettings;

// Builds a report holding only the fields the batch functions read in these tests; rate and bits
// default to 44100 and 16.
analysis::WaveCheckReport format(uint16_t channels, int64_t dataSize, int64_t dataOffset,
                                 uint32_t rate = 44100, uint16_t bits = 16) {
  analysis::WaveCheckReport report;
  report.channels = channels;
  report.dataSize = dataSize;
  report.dataOffset = dataOffset;
  report.rate = rate;
  report.bits = bits;
  return report;
}

// Sizes are whole kilobytes rounded down: 1023 gives 0kb, and 176400 / 1024 = 172.27 gives 172kb.
// An entry's five texts are the path, the size and three "None".
TEST(BatchEntries, AnEntryShowsThePathAndTheSizeInWholeKilobytes) {
  const struct {
    int64_t dataSize;
    const char* size;
  } rows[] = {{0, "0kb"}, {1023, "0kb"}, {1024, "1kb"}, {176400, "172kb"}, {3 * 1024 * 1024, "3072kb"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dataSize);
    EXPECT_EQ(transfer::batchSizeText(row.dataSize), row.size);
    EXPECT_EQ(transfer::batchEntryTexts("/t/Kick.wav", row.dataSize),
              (std::vector<std::string>{"/t/Kick.wav", row.size, "None", "None", "None"}));
  }
}

// The extension goes from the last dot in the file name only. Then type 2 cuts the name to 12
// characters and type 5 to 9, while types 0, 1 and 3 keep it whole.
TEST(BatchEntries, NamesLoseTheExtensionFromTheLastDotAndAreCutByType) {
  const struct {
    const char* path;
    uint8_t type;
    const char* name;
  } rows[] = {
      {"/t/LongSampleName01.wav", 2, "LongSampleNa"},  // 12 characters
      {"/t/LongSampleName01.wav", 5, "LongSampl"},     // 9
      {"/t/LongSampleName01.wav", 1, "LongSampleName01"},
      {"/t/LongSampleName01.wav", 3, "LongSampleName01"},
      {"/t/LongSampleName01.wav", 0, "LongSampleName01"},
      {"/t/Loop.aiff", 2, "Loop"},  // the last four characters were "Loop."
      {"/t/Kick", 1, "Kick"},       // no extension: the name stays whole
      {"/t/Kick.Loop.wav", 1, "Kick.Loop"},
      {"/t/x.wav/Loop.AIF", 0, "Loop"},  // a dot in a folder does not count
      {"/t/x.wav/Loop", 0, "Loop"},
      {"/t/.hidden", 0, ".hidden"},
      {"/t/Short.wav", 5, "Short"},
      {"/t/Crème brûlée au four.wav", 2, "Crème brûlée"},  // characters, not bytes
      {"/t/Crème brûlée au four.wav", 5, "Crème brû"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " type " + std::to_string(row.type));
    // Cutting counts characters, so "Crème brûlée" keeps all 12 of its characters although it
    // takes more bytes in UTF-8.
    EXPECT_EQ(transfer::batchSampleName(row.path, row.type), row.name);
  }
}

// Only a name ending in .wav, in any case, is little-endian. An AIFF, a name without an extension
// and ".wav.aif" are all big-endian. The flag is checked both from the function and on a built
// send.
TEST(BatchEntries, OnlyAWavNameIsLittleEndian) {
  const struct {
    const char* path;
    bool bigEndian;
  } rows[] = {
      {"/t/x.wav/Loop.AIF", true}, {"/t/Loop.wav", false}, {"/t/LOOP.WAV", false},
      {"/t/Loop.aiff", true},      {"/t/Loop", true},      {"/t/Loop.wav.aif", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(transfer::batchSourceBigEndian(row.path), row.bigEndian);
    EXPECT_EQ(transfer::batchSampleSend(row.path, format(1, 200, 44), 1, {}).SourceBigEndian,
              row.bigEndian);
  }
}

// Number is position + n − 1, so files 1 to 4 go to 10 to 13. Start is the data offset. Length is
// bytes per channel, so the stereo row's 400 bytes give 200.
TEST(BatchEntries, EachFileGoesWholeFromItsDataOffsetAtTheNextNumber) {
  BatchSettings settings;
  settings.position = 10;
  settings.samplerType = 1;
  const struct {
    int32_t n;
    analysis::WaveCheckReport format;
    int32_t number, start, length;
    uint8_t channels;
    uint32_t rate;
    uint8_t bits;
  } rows[] = {
      {1, format(1, 80, 44), 10, 44, 80, 1, 44100, 16},
      {2, format(2, 400, 54, 22050), 11, 54, 200, 2, 22050, 16},
      // A rate above 16 bits reaches the driver whole.
      {3, format(1, 6, 100, 96000), 12, 100, 6, 1, 96000, 16},
      {4, format(1, 100, 44, 44100, 8), 13, 44, 100, 1, 44100, 8},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    const transfer::SampleSend send = transfer::batchSampleSend("/t/a.wav", row.format, row.n, settings);
    EXPECT_EQ(send.Name, "a");
    EXPECT_EQ(send.Number, row.number);
    EXPECT_EQ(send.Index, row.n);
    EXPECT_EQ(send.Start, row.start);
    EXPECT_EQ(send.Length, row.length);
    EXPECT_EQ(send.Channels, row.channels);
    EXPECT_EQ(send.OutChannels, row.channels);
    EXPECT_EQ(send.Rate, row.rate);
    EXPECT_EQ(send.Bits, row.bits);
    EXPECT_TRUE(send.Linked);
    EXPECT_TRUE(send.RegionOnly);
    EXPECT_TRUE(send.Batch);
    // Type 1 is not type 4 with Auto map, so no file gets keys.
    EXPECT_EQ(send.RootKey + send.LowKey + send.HighKey, 0);
  }
  // Position 5 and an offset of 10: the first file goes to 15.
  settings.position = 5;
  settings.sampleOffset = 10;
  // 5 + 10 = 15 for the first file; the third file is two further on at 17, and its Index stays 3.
  EXPECT_EQ(transfer::batchNumber(1, settings), 15);
  EXPECT_EQ(transfer::batchSampleSend("/t/a.wav", format(1, 2, 44), 3, settings).Number, 17);
  EXPECT_EQ(transfer::batchSampleSend("/t/a.wav", format(1, 2, 44), 3, settings).Index, 3);
}

// Only type 4 with Auto map gets keys. With interval 2 the root steps by 3 (48, 51, 54), and low
// and high sit 1 either side; interval 0 steps by 1 with no spread. Past the top, base 120 with
// interval 12 spreads 6 each way to 114..126, and the second key, 133, is held at 127 with no
// spread.
TEST(BatchEntries, OnlyAnEmuWithAutoMapGetsKeysWithItsSamples) {
  struct Keys {
    int root, low, high;
    bool operator==(const Keys&) const = default;
  };
  // Builds the send for file n and keeps only its three keys.
  const auto keysOf = [](const BatchSettings& settings, int32_t n) {
    const transfer::SampleSend send = transfer::batchSampleSend("/t/a.wav", format(1, 2, 44), n, settings);
    return Keys{send.RootKey, send.LowKey, send.HighKey};
  };
  const struct {
    const char* name;
    uint8_t type;
    bool autoMap;
    int interval;
    bool whiteKeys;
    bool baseNoteOnly;
    int octave;
    std::vector<Keys> keys;
  } rows[] = {
      // Base note 48: chromatic in steps of interval + 1, spread interval div 2 each way.
      {"interval 2", 4, true, 2, false, false, 4, {{48, 47, 49}, {51, 50, 52}, {54, 53, 55}}},
      {"interval 0", 4, true, 0, false, false, 4, {{48, 48, 48}, {49, 49, 49}, {50, 50, 50}}},
      // The white keys from the base note's C: C, D, E.
      {"white keys", 4, true, 2, true, false, 4, {{48, 48, 48}, {50, 50, 50}, {52, 52, 52}}},
      // The running key ignores "Use base note only", which is the MIDI file's.
      {"base note only", 4, true, 2, false, true, 4, {{48, 47, 49}, {51, 50, 52}, {54, 53, 55}}},
      // Base 120, interval 12: the second key would be 133; nothing leaves 0..127.
      {"past the top", 4, true, 12, false, false, 10, {{120, 114, 126}, {127, 127, 127}}},
      {"Auto map off", 4, false, 2, false, false, 4, {{0, 0, 0}, {0, 0, 0}}},
      {"Akai", 5, true, 2, false, false, 4, {{0, 0, 0}, {0, 0, 0}}},
      {"A3000", 2, true, 2, false, false, 4, {{0, 0, 0}}},
      {"Sample Dump", 0, true, 2, false, false, 4, {{0, 0, 0}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    BatchSettings settings;
    settings.position = 10;
    settings.samplerType = row.type;
    settings.autoMap = row.autoMap;
    settings.keymap.interval = row.interval;
    settings.keymap.whiteKeys = row.whiteKeys;
    settings.keymap.baseNoteOnly = row.baseNoteOnly;
    settings.keymap.octave = row.octave;
    // Files are numbered from 1, so file k + 1 is the row's kth expected key set.
    for (size_t k = 0; k < row.keys.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(keysOf(settings, int32_t(k + 1)), row.keys[k]);
    }
  }
}

// A key map follows only for types 2, 3 and 5 with Auto map, and names go with it for types 2 and
// 5. batchMapTakesNames depends on the type alone, so it answers the same with Auto map off.
// firstNumber is position 10 plus offset 2.
TEST(BatchEntries, AKeyMapFollowsForTheYamahasAndTheAkaiWithAutoMap) {
  const struct {
    uint8_t type;
    bool autoMap;
    bool maps;
    bool names;
  } rows[] = {
      {0, true, false, false}, {1, true, false, false}, {2, true, true, true},
      {3, true, true, false},  {4, true, false, false}, {5, true, true, true},
      {2, false, false, true}, {3, false, false, false}, {5, false, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + (row.autoMap ? " auto map" : ""));
    BatchSettings settings;
    settings.position = 10;
    settings.sampleOffset = 2;
    settings.samplerType = row.type;
    settings.autoMap = row.autoMap;
    settings.keymap.name = "MYBANK";
    settings.keymap.interval = 4;
    settings.keymap.whiteKeys = true;
    settings.keymap.octave = 5;  // base 60
    settings.keymap.note = 3;    // D: base 62
    const auto mapping = transfer::batchMapping(settings, 3);
    EXPECT_EQ(transfer::batchMapTakesNames(row.type), row.names);
    ASSERT_EQ(mapping.has_value(), row.maps);
    // Without a mapping there is nothing more to check.
    if (!mapping) continue;
    EXPECT_EQ(mapping->bankName, "MYBANK");
    EXPECT_EQ(mapping->sampleName, "");
    EXPECT_EQ(mapping->baseNote, 62);
    EXPECT_EQ(mapping->interval, 4);
    EXPECT_TRUE(mapping->whiteKeysOnly);
    EXPECT_EQ(mapping->count, 3);
    EXPECT_EQ(mapping->firstNumber, 12);
  }
  // The count goes out in 16 bits.
  BatchSettings settings;
  settings.samplerType = 3;
  settings.autoMap = true;
  // 65541 kept in 16 bits is 65541 − 65536 = 5.
  EXPECT_EQ(transfer::batchMapping(settings, 65536 + 5)->count, 5);
}

}  // namespace
