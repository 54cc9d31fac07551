/*
 * Builds MIDI save jobs from a hand-made Sample, and converts between byte vectors and spaced
 * upper-case hex text so tests can state expected files as hex and compare readable strings. job
 * lays out the points in order: a default start record on channel 1, each tagged point enabled,
 * and an end record at the sample size. The segment count is set to the number of tagged points,
 * and the loop length, tempo and keymap are copied into the job.
 */
#include "MidiFixture.h"

#include <cstdio>

namespace midi_fixture {

exporting::MidiJob job(const Sample& sample, uint16_t bars, uint16_t beats, double tempo,
                       const exporting::KeymapSnapshot& keymap) {
  exporting::MidiJob job;
  exporting::SaveJob& save = job.save;
  save.kind = exporting::SaveKind::Segments;
  save.format = {sample.rate, 16, uint16_t(sample.channels)};
  save.sampleSize = sample.size;
  save.stereoLinked = sample.linked;
  save.fileLoaded = true;
  save.firstChannel = 1;
  // Only a two-channel sample spans channels 1 to 2.
  save.lastChannel = sample.channels == 2 ? 2 : 1;
  save.leftLocator = sample.left;
  save.rightLocator = sample.right;
  doc::TPointRecord start;
  start.Channel = 1;
  save.points.push_back(start);
  for (const Tagged& p : sample.points) {
    doc::TPointRecord record;
    record.Position = uint32_t(p.position);
    record.Channel = p.tag;
    record.Enabled = 1;
    save.points.push_back(record);
  }
  doc::TPointRecord end;
  end.Position = uint32_t(sample.size);
  end.Channel = 1;
  save.points.push_back(end);
  save.segmentCount = int32_t(sample.points.size());
  job.loopBars = bars;
  job.loopBeats = beats;
  job.loopTempo = tempo;
  job.keymap = keymap;
  return job;
}

Bytes hex(const std::string& text) {
  Bytes bytes;
  unsigned value = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    // Decimal digits map directly, and (c | 0x20) folds A–F to lower case, so both cases parse. A
    // lone last digit never completes a byte and is dropped.
    const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * 16 + unsigned(d);
    if (++digits == 2) {
      bytes.push_back(uint8_t(value));
      value = 0;
      digits = 0;
    }
  }
  return bytes;
}

std::string hexOf(const Bytes& bytes) {
  std::string text;
  char two[4];
  for (const uint8_t b : bytes) {
    // Each byte needs two digits, a space and the terminator, which are exactly the four chars of
    // two.
    std::snprintf(two, sizeof two, "%02X ", b);
    text += two;
  }
  // Drops the trailing space so the text matches the spaced literals; an empty vector gives an
  // empty string.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace midi_fixture
