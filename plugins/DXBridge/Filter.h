#pragma once
// One plug-in set up for the sample's format: how many instances and output channels,
// its input control ports with the values the pages and presets share, and its texts.

#include <ladspa.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlPorts.h"
#include "Scan.h"

namespace dxbridge {

constexpr size_t kBlockFrames = 2048;
constexpr int kControlsPerPage = 8;

struct SampleFormat {
  int32_t bits = 0;
  int32_t rate = 0;
  int32_t channels = 0;
};

// SetupFilter's answers.
enum SetupResult : int16_t { kReady = 0, kRefused = 1, kBadFormat = 2, kNoInstance = 3 };

struct FilterPlan {
  int instances = 1;  // two one-input instances on the two channels of a stereo sample
  int outputs = 1;    // the output's channels
  // Each instance's audio outputs. Of two instances' two outputs, the left channel keeps
  // the first instance's first and the right channel the second instance's second.
  int instanceOutputs = 1;
};
// Nullopt when the plug-in cannot take `channels`: in = channels with 1 or 2 outputs, or
// a one-input plug-in with 1 or 2 outputs twice on stereo.
std::optional<FilterPlan> planFor(AudioPorts ports, int channels);

struct Filter {
  const LADSPA_Descriptor* descriptor = nullptr;
  SampleFormat format;
  FilterPlan plan;
  std::vector<ControlPort> controls;
  // One per control, written by the sliders and presets, read by every delivery.
  std::unique_ptr<std::atomic<float>[]> values;
  std::string clsid;
  std::vector<std::u16string> tabs;

  std::vector<float> currentValues() const;
  int pageCount() const { return int(tabs.size()); }
  size_t inputBytes() const { return kBlockFrames * size_t(format.channels) * 2; }
};

struct FilterSetup {
  int16_t result = kBadFormat;
  std::unique_ptr<Filter> filter;  // set with kReady
};
// Checks the format and the channels, and that the plug-in gives its instances at the
// rate (connected and activated, then released again at once).
FilterSetup setupFilter(const PluginEntry& plugin, SampleFormat format);

}  // namespace dxbridge
