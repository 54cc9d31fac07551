// Writes the MIDI template files that check_midi_files.py reads with midicsv, mido and a
// fluidsynth render, and a manifest of what each must hold, worked out by hand: per
// note its key and its on and off ticks, in the order they play. Run by that script
// with BL_MIDI_CHECK_DIR set; without it the files go to the test's own folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MidiFixture.h"
#include "SaveFixture.h"
#include "export/midsave.h"

namespace fs = std::filesystem;
using midi_fixture::Sample;

namespace {

// One note's key and its on and off ticks, counted from the track start.
struct ExpectedNote {
  int key;
  int64_t on, off;
};

struct ExpectedFile {
  std::string name;  // one file the job writes
  std::vector<ExpectedNote> notes;
};

// tickEnd is (bars × 4 + beats) × 480, e.g. 1093 bars give 4372 × 480 = 2098560. seconds is that
// many beats at the given BPM, e.g. 4 beats at 120 give 2.0. render is passed through the manifest
// for the checking script.
struct MidiFileScenario {
  std::string what;
  exporting::MidiJob job;
  std::vector<ExpectedFile> files;
  uint32_t tempo;      // µs per quarter note, as written
  bool clamped;        // the tempo does not give the region's length
  int64_t tickEnd;
  double seconds;      // the region's length
  bool render = false;
};

// Only the keymap switches are set; note and octave keep their defaults, which the expected keys
// show as base 48.
exporting::KeymapSnapshot keymapOf(int interval = 0, bool white = false, bool reverse = false,
                               bool baseOnly = false) {
  exporting::KeymapSnapshot s;
  s.interval = interval;
  s.whiteKeys = white;
  s.reverse = reverse;
  s.baseNoteOnly = baseOnly;
  return s;
}

class MidiFilesForOutsideCheck : public save_fixture::SaveTest {};

TEST_F(MidiFilesForOutsideCheck, WriteEveryScenario) {
  // An empty BL_MIDI_CHECK_DIR counts as unset.
  const char* given = std::getenv("BL_MIDI_CHECK_DIR");
  const std::string root = given && *given ? given : folder();
  using midi_fixture::job;
  // A point's tick is position × tickEnd / size: in fixture 44100 × 1920 / 176400 = 480, so the
  // four segments are quarters. In ticks300 the points land on 300, 1000 and 1500.
  const Sample fixture{44100, 1, 176400, 0, 176400, {{44100}, {88200}, {132300}}};
  const Sample ticks300{48000, 1, 192000, 0, 192000, {{30000}, {100000}, {150000}}};
  // halves puts its points on 0.5, 1.5 and 2.5 ticks; rounding halves to even gives 0, 2 and 2, so
  // two notes have no length.
  const Sample halves{44100, 1, 7680, 0, 7680, {{2}, {6}, {10}}};
  const Sample tenSeconds{44100, 1, 882000, 0, 882000, {}};
  // The two points tagged 2 make the left file's three notes and the one tagged 1 makes the right
  // file's two, as the xL and xR expectations show. Unlinked channels give two files.
  const Sample apart{44100, 2, 176400, 0, 176400, {{44100, 2}, {88200, 2}, {132302, 1}}, false};
  const std::vector<ExpectedNote> quarters = {{48, 0, 480}, {49, 480, 960}, {50, 960, 1440},
                                      {51, 1440, 1920}};

  // Tempo is 60000000 / BPM rounded: 120 gives 500000 and 26232 gives 2287. 3 BPM would need
  // 20000000, more than three bytes hold, so it is clamped to 16777215. Reversed cases play
  // segments last first with keys from the top down: ticks300's lengths 300, 700, 500 and 420
  // become 420, 500, 700 and 300.
  std::vector<MidiFileScenario> cases = {
      {"the scenario", job(fixture, 1, 0, 120.0), {{"s1.mid", quarters}}, 500000, false, 1920,
       2.0, true},
      {"format 1", job(fixture, 1, 0, 120.0), {{"format1.mid", quarters}}, 500000, false, 1920,
       2.0},
      {"the filter pair", job(fixture, 1, 0, 120.0), {{"filter.mid", quarters}}, 500000, false,
       1920, 2.0},
      {"a 200-character name", job(fixture, 1, 0, 120.0), {{"name200.mid", quarters}}, 500000,
       false, 1920, 2.0},
      {"interval 2", job(fixture, 1, 0, 120.0, keymapOf(2)),
       {{"interval2.mid", {{48, 0, 480}, {51, 480, 960}, {54, 960, 1440}, {57, 1440, 1920}}}},
       500000, false, 1920, 2.0},
      {"white keys", job(fixture, 1, 0, 120.0, keymapOf(0, true)),
       {{"white.mid", {{48, 0, 480}, {50, 480, 960}, {52, 960, 1440}, {53, 1440, 1920}}}},
       500000, false, 1920, 2.0, true},
      {"reverse", job(ticks300, 1, 0, 120.0, keymapOf(0, false, true)),
       {{"reverse.mid", {{51, 0, 420}, {50, 420, 920}, {49, 920, 1620}, {48, 1620, 1920}}}},
       500000, false, 1920, 2.0, true},
      {"base note only", job(ticks300, 1, 0, 120.0, keymapOf(0, false, true, true)),
       {{"baseonly.mid", {{48, 0, 300}, {48, 300, 1000}, {48, 1000, 1500}, {48, 1500, 1920}}}},
       500000, false, 1920, 2.0},
      {"halves to even", job(halves, 1, 0, 2756.25),
       {{"halves.mid", {{48, 0, 0}, {49, 0, 2}, {50, 2, 2}, {51, 2, 1920}}}}, 21769, false, 1920,
       7680.0 / 2 / 44100},
      {"1093 bars", job(tenSeconds, 1093, 0, 26232.0), {{"bars1093.mid", {{48, 0, 2098560}}}},
       2287, false, 2098560, 10.0},
      {"the tempo clamped", job(tenSeconds, 0, 1, 3.0), {{"clamped.mid", {{48, 0, 480}}}},
       16777215, true, 480, 10.0},
      {"channels apart, reversed", job(apart, 1, 0, 240.0, keymapOf(0, false, true)),
       {{"xL.mid", {{50, 0, 960}, {49, 960, 1440}, {48, 1440, 1920}}},
        {"xR.mid", {{49, 0, 480}, {48, 480, 1920}}}},
       250000, false, 1920, 1.0},
  };
  // These settings are applied by index after the list is built, so the first four cases must keep
  // their order.
  cases[1].job.midiFormat = 1;
  cases[2].job.saveFilterEnable = true;
  cases[3].job.keymap.name = std::string(200, 'n');

  std::ofstream manifest(fs::path(root) / "manifest.txt");
  // Seventeen digits let a value such as 7680 / 2 / 44100 be read back exactly.
  manifest.precision(17);
  for (MidiFileScenario& c : cases) {
    SCOPED_TRACE(c.what);
    // A two-file case is a channels-apart save: it is given x.mid, and the save writes the xL.mid
    // and xR.mid that the manifest names.
    const bool split = c.files.size() == 2;
    c.job.save.name = (fs::path(root) / (split ? "x.mid" : c.files[0].name)).string();
    const exporting::MidiSaveResult result = exporting::runMidiSave(c.job);
    EXPECT_EQ(result.written.size(), c.files.size());
    for (const ExpectedFile& file : c.files) {
      EXPECT_TRUE(fs::exists(fs::path(root) / file.name)) << file.name;
      // Writes one tab-separated line per file: name, format, tempo, clamped, tickEnd, seconds,
      // render and track name, then the notes as key:on:off joined by semicolons.
      manifest << file.name << '\t' << int(c.job.midiFormat) << '\t' << c.tempo << '\t'
               << c.clamped << '\t' << c.tickEnd << '\t' << c.seconds << '\t' << c.render
               << '\t' << c.job.keymap.name << '\t';
      for (size_t i = 0; i < file.notes.size(); ++i)
        manifest << (i ? ";" : "") << file.notes[i].key << ':' << file.notes[i].on << ':'
                 << file.notes[i].off;
      manifest << '\n';
    }
  }
}

}  // namespace
