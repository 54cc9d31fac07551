// Writes the bank files that check_bank_files.py reads with libgig's tools (rifftree,
// dlsdump, gigdump, gigextract, sf2dump, sf2extract), renders with fluidsynth and parses
// with pbf_parse.py, and a manifest of what each must hold, worked out by hand: per
// region its key range and the source bytes of its segment. Run by that script with
// BL_BANK_CHECK_DIR set; without it the files go to the test's own folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "BankFixture.h"
#include "analysis/Document.h"
#include "export/DlsBank.h"
#include "export/MidiJob.h"
#include "export/MidiTemplate.h"
#include "export/PbfBank.h"
#include "export/SegmentPlan.h"
#include "export/Sf2Bank.h"
#include "platform/AtomicFile.h"

namespace {

struct Segment {
  int64_t start;   // byte offset in the source
  int64_t length;  // bytes out
  int stride;      // 2: one channel of stereo
  int channels;    // of the wave
};

struct BankEntry {
  std::string name, kind;  // kind: dls, gig, sf2, pbf, render
  std::vector<std::pair<int, int>> keys;
  std::vector<Segment> segments;
  bool linked = false;
};

class BankFilesForOutsideCheck : public bank_fixture::BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    const char* given = std::getenv("BL_BANK_CHECK_DIR");
    root = given && *given ? given : folder();
  }
  void TearDown() override {
    std::ofstream manifest(root + "/manifest.txt", std::ios::app);
    for (const BankEntry& e : entries) {
      manifest << e.name << '\t' << e.kind << '\t' << e.linked << '\t';
      for (size_t i = 0; i < e.keys.size(); ++i)
        manifest << (i ? "," : "") << e.keys[i].first << '-' << e.keys[i].second;
      manifest << '\t';
      for (size_t i = 0; i < e.segments.size(); ++i) {
        const Segment& s = e.segments[i];
        manifest << (i ? "," : "") << s.start << ':' << s.length << ':' << s.stride << ':'
                 << s.channels;
      }
      manifest << '\n';
    }
    BankTest::TearDown();
  }
  // Writes every pass of the job; `expected` holds, pass by pass, the segments worked
  // out by hand (start, bytes out, stride, channels of the wave).
  void bank(const std::string& name, const char* kind, bool dls, bool gig,
            const std::vector<std::vector<Segment>>& expected, int interval = 0,
            bool splitLinked = false) {
    exporting::BankJob j = job(root + "/" + name, dls, gig, splitLinked);
    ASSERT_EQ(j.passes.size(), expected.size()) << name;
    for (size_t p = 0; p < j.passes.size(); ++p) {
      const exporting::BankPass& pass = j.passes[p];
      const auto status = dls ? exporting::WriteDlsBank(j, pass) : exporting::WriteSf2Bank(j, pass);
      ASSERT_TRUE(status.saved) << status.reason;
      BankEntry e{pass.name.substr(root.size() + 1), kind, {}, expected[p], expected[p][0].channels == 2};
      for (int k = 0; k < int(expected[p].size()); ++k)
        e.keys.push_back({48 + k * (interval + 1) - interval / 2, 48 + k * (interval + 1) + interval / 2});
      entries.push_back(std::move(e));
    }
  }
  std::string root;
  std::vector<BankEntry> entries;
};

TEST_F(BankFilesForOutsideCheck, WriteEveryScenario) {
  const std::vector<Segment> a = {{0, 1000, 1, 1}, {1000, 1000, 1, 1}, {2000, 1000, 1, 1},
                                  {3000, 1000, 1, 1}};
  scenarioA();
  bank("a.dls", "dls", true, false, {a});
  bank("a.gig", "gig", true, true, {a});
  bank("a.sf2", "sf2", false, false, {a});
  keymap.interval = 2;
  bank("interval.sf2", "sf2", false, false, {a}, 2);
  bank("interval.dls", "dls", true, false, {a}, 2);
  keymap.interval = 0;

  // Linked: whole frames from the locators, the last one to the right locator.
  const std::vector<Segment> linked = {{1000, 3000, 1, 2}, {4000, 4000, 1, 2}, {8000, 7000, 1, 2}};
  scenarioB({{4000}, {8000}}, true);
  bank("b.gig", "gig", true, true, {linked});
  bank("b.sf2", "sf2", false, false, {linked});
  // Apart: left points 4000, 8000 (locators 1000 .. 14998), right 6002 (1002 .. 15000).
  const std::vector<std::vector<Segment>> apart = {
      {{1000, 1500, 2, 1}, {4000, 2000, 2, 1}, {8000, 3500, 2, 1}},
      {{1002, 2500, 2, 1}, {6002, 4500, 2, 1}}};
  scenarioB({{4000, 2}, {6002, 1}, {8000, 2}}, false);
  bank("apart.sf2", "sf2", false, false, apart);
  bank("apart.dls", "dls", true, false, apart);
  bank("apart.gig", "gig", true, true, apart);
  // Linked stereo with the left item unticked: every point, 2 bytes on, in the right pass.
  scenarioB({{4000}, {8000}}, true);
  doc::FirstChannel = doc::LastChannel = 2;
  bank("right.dls", "dls", true, false,
       {{{1002, 1500, 2, 1}, {4002, 2000, 2, 1}, {8002, 3500, 2, 1}}}, 0, true);
}

// The most zones a SoundFont's 16-bit bag indexes count, to be read back whole: 16,383
// mono samples of two points each, on the keys from 48 up, the last ones held at 127.
TEST_F(BankFilesForOutsideCheck, WriteTheLargestSoundFont) {
  const int zones = 16383;
  const exporting::BankJob j = manySamples(root + "/largest.sf2", zones);
  const auto status = exporting::WriteSf2Bank(j, j.passes.at(0));
  ASSERT_TRUE(status.saved) << status.reason;
  BankEntry e{"largest.sf2", "sf2", {}, {}};
  for (int k = 0; k < zones; ++k) {
    const int key = std::min(48 + k, 127);
    e.keys.push_back({key, key});
    e.segments.push_back({4 * int64_t(k), 4, 1, 1});
  }
  entries.push_back(std::move(e));
}

// Four 0.5 s sines of 250, 400, 630 and 1000 Hz, one bar of 2 s: the template and the
// banks fluidsynth plays it with.
TEST_F(BankFilesForOutsideCheck, WriteTheRenderFixture) {
  const double freqs[] = {250, 400, 630, 1000};
  std::vector<uint8_t> audio;
  for (int n = 0; n < 88200; ++n) {
    const double f = freqs[n / 22050];
    const int16_t v = int16_t(std::lround(16000 * std::sin(2 * std::numbers::pi * f * n / 44100)));
    audio.push_back(uint8_t(v));
    audio.push_back(uint8_t(uint16_t(v) >> 8));
  }
  doc::SampleStream.clear();
  doc::SampleStream.writeAt(0, audio.data(), int64_t(audio.size()));
  doc::SampleSize = 176400;
  doc::SampleChannels = 1;
  doc::SampleRate = 44100;
  setLocators(0, 176400);
  setPoints({{44100}, {88200}, {132300}});
  const std::vector<Segment> pieces = {{0, 44100, 1, 1}, {44100, 44100, 1, 1},
                                      {88200, 44100, 1, 1}, {132300, 44100, 1, 1}};
  bank("render.sf2", "render", false, false, {pieces});
  bank("render.dls", "render", true, false, {pieces});

  exporting::MidiJob midi = exporting::makeMidiJob(root + "/render.mid", keymap, 0, false);
  midi.loopBars = 1;
  midi.loopBeats = 0;
  midi.loopTempo = 120;
  const auto passes = exporting::channelPasses(midi.save);
  ASSERT_TRUE(exporting::WriteMidiTemplate(midi.save.name, midi, passes.at(0)).status.saved);
}

// The Pinnacle scenarios' banks with their WAV files, for pbf_parse.py.
TEST_F(BankFilesForOutsideCheck, WritePinnacleBanks) {
  setSample(1, 6000);
  setPoints({{2000}, {4000}});
  struct Case {
    const char* name;
    int octave;
  } cases[] = {{"p48", 4}, {"p60", 5}};
  for (const Case& c : cases) {
    keymap.octave = c.octave;
    exporting::SaveJob segments = exporting::makeSaveJob(
        exporting::SaveKind::Segments, root + "/" + c.name + ".wav");
    exporting::PbfInput input;
    input.keymap = keymap;
    exporting::PbfLayer layer;
    for (const exporting::PlannedFile& file : exporting::segmentFiles(segments)) {
      ASSERT_TRUE(analysis::WriteWaveFile(file.name, file.start, file.length, file.mode,
                                          segments.format, 0));
      layer.names.push_back(file.name);
      layer.lengths.push_back(int32_t(file.length));
    }
    input.layers = {layer};
    ASSERT_TRUE(platform::saveFileAtomically(root + "/" + c.name + ".pbf",
                                             exporting::buildPbf(input)).saved);
    entries.push_back({std::string(c.name) + ".pbf", "pbf", {}, {}});
  }

  // Linked stereo, one point: each channel's files cut from a private split, two layers.
  setSample(2, 8000);
  setPoints({{4000}});
  keymap.octave = 4;
  exporting::SaveJob linked =
      exporting::makeSaveJob(exporting::SaveKind::Segments, root + "/pl.wav");
  linked.splitLinked = true;
  linked.lastChannel = 2;
  exporting::PbfInput input;
  input.keymap = keymap;
  input.layers.resize(2);
  for (const exporting::PlannedFile& file : exporting::segmentFiles(linked)) {
    ASSERT_TRUE(analysis::WriteWaveFile(file.name, file.start, file.length, file.mode,
                                        linked.format, 0));
    input.layers[size_t(file.pass - 1)].names.push_back(file.name);
    input.layers[size_t(file.pass - 1)].lengths.push_back(int32_t(file.length));
  }
  ASSERT_TRUE(platform::saveFileAtomically(root + "/pl.pbf", exporting::buildPbf(input)).saved);
  entries.push_back({"pl.pbf", "pbf", {}, {}, true});
}

}  // namespace
