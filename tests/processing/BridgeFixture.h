#pragma once
// The host library as the program meets it: loaded through TDLib from beside the test
// program, scanning a folder of this test's own (links to the chosen plug-ins), with a
// callback that records every buffer and the thread it came on.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "processing/TDLib.h"
#include "support/EnvVar.h"

namespace processing_testing {

// Debian's swh-plugins and the SDK's examples.
std::filesystem::path systemPlugin(const std::string& file);
// Our own test plug-ins' folder.
std::filesystem::path testPluginFolder();
// Empty when the system's plug-ins are there, else why the test skips.
std::string systemPluginsMissing();

struct Delivered {
  std::vector<int16_t> samples;
  std::thread::id thread;
  int32_t outChannels = 0;  // GetNumOutChans, asked from inside the callback
};

class BridgeFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The scan folder holds links to these files only; InitPlugins then runs.
  void scanOnly(const std::vector<std::filesystem::path>& files);
  // The index of the listed plug-in named so, or -1.
  int indexOf(const std::u16string& name) const;
  std::u16string nameAt(int index) const;
  // SetSampleParams(16, rate, channels) and SetupFilter without pages.
  int16_t setup(const std::u16string& name, int channels, int rate = 44100);

  // Connect, StartGraph, the samples in GetBufferSize pieces through GetDevBuf and
  // Deliver, StopGraph, Disconnect: every callback in order.
  std::vector<Delivered> run(const std::vector<int16_t>& samples);
  // A preset as the library keeps it, written here: T/Presets/<clsid>/<file> and its
  // value in HKCU; the library's folder is set to T/Presets.
  void storePreset(const std::string& clsid, const std::string& name, const std::string& file,
                   const std::string& text);
  static std::vector<int16_t> joined(const std::vector<Delivered>& calls);

  std::filesystem::path folder;      // this test's own
  std::filesystem::path scanFolder;  // LADSPA_PATH
  std::unique_ptr<testing_support::EnvVar> ladspaPath;
  std::unique_ptr<TDLib> bridge;

  static std::vector<Delivered>& calls();
  static TDLib*& current();
  static int16_t record(const void* data, int32_t bytes);
};

}  // namespace processing_testing
