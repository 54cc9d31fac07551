#pragma once
// MIDI template jobs made by hand, without the document: a sample of a size and rate,
// its locators, the points in use with their tags, bars and beats, and the tempo the
// test works out itself.

#include <cstdint>
#include <string>
#include <vector>

#include "export/MidiJob.h"

namespace midi_fixture {

using Bytes = std::vector<uint8_t>;

struct Tagged {
  int64_t position;
  uint8_t tag = 1;
};

struct Sample {
  uint32_t rate = 44100;
  int channels = 1;
  int64_t size = 176400;
  int64_t left = 0;
  int64_t right = 176400;
  std::vector<Tagged> points;
  bool linked = true;
};

exporting::MidiJob job(const Sample& sample, uint16_t bars, uint16_t beats, double tempo,
                       const exporting::KeymapSnapshot& keymap = {});

// "4D 54" as bytes; blanks are skipped.
Bytes hex(const std::string& text);
std::string hexOf(const Bytes& bytes);

}  // namespace midi_fixture
