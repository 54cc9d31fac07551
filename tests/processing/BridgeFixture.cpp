/*
 * Runs the real host library through TDLib over a scratch folder that LADSPA_PATH names, holding
 * only symlinks to the plug-ins a test picks. A plain-function callback records each delivered
 * buffer into static storage, with the calling thread and the bridge's output channel count. SetUp
 * must run first; scanOnly fills the folder and scans it; setup picks a plug-in by name; run
 * drives one connect-to-disconnect pass and returns the recorded calls. storePreset writes a
 * preset file, its registry value and the library's preset folder.
 */
#include "BridgeFixture.h"

#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/Registry.h"
#include "support/WaveFixtures.h"

namespace processing_testing {

namespace fs = std::filesystem;

fs::path systemPlugin(const std::string& file) { return fs::path("/usr/lib/ladspa") / file; }

fs::path testPluginFolder() { return fs::path(BL_BINARY_DIR) / "ladspa"; }

// Returns a message for the first listed file that is absent, or an empty string when all of them
// exist.
std::string systemPluginsMissing() {
  for (const char* file : {"inv_1429.so", "amp_1181.so", "delay.so", "split_1406.so", "hilbert_1440.so",
                           "plate_1423.so", "matrix_st_ms_1420.so", "comb_splitter_1411.so",
                           "bode_shifter_1431.so"})
    if (!fs::exists(systemPlugin(file)))
      return std::string("skipped: ") + systemPlugin(file).string() +
             " is not installed (swh-plugins, ladspa-sdk)";
  return {};
}

// Function-local statics, because record is a plain function pointer with no context to reach the
// fixture through.
std::vector<Delivered>& BridgeFixture::calls() {
  static std::vector<Delivered> made;
  return made;
}

TDLib*& BridgeFixture::current() {
  static TDLib* bridge = nullptr;
  return bridge;
}

int16_t BridgeFixture::record(const void* data, int32_t bytes) {
  Delivered call;
  // current() is cleared in TearDown before the bridge is destroyed; a null current() makes this
  // record 0 channels.
  call.outChannels = current() ? current()->GetNumOutChans() : 0;
  call.samples.resize(size_t(bytes) / 2);
  // Copies whole 16-bit samples only; an odd trailing byte is dropped.
  std::memcpy(call.samples.data(), data, size_t(bytes) / 2 * 2);
  call.thread = std::this_thread::get_id();
  calls().push_back(std::move(call));
  return 0;
}

void BridgeFixture::SetUp() {
  folder = fixtures::scratchPath("bridge");
  std::error_code ignored;
  // Errors are ignored because the folder is usually absent on the first run.
  fs::remove_all(folder, ignored);
  scanFolder = folder / "ladspa";
  fs::create_directories(scanFolder);
  ladspaPath = std::make_unique<testing_support::EnvVar>("LADSPA_PATH", scanFolder.c_str());
  calls().clear();
  bridge = std::make_unique<TDLib>();
  // current() is set before SetCallback, so the first callback can already ask the bridge.
  current() = bridge.get();
  ASSERT_FALSE(bridge->Unavailable);
  bridge->SetCallback(&BridgeFixture::record);
}

void BridgeFixture::TearDown() {
  current() = nullptr;
  bridge.reset();
  ladspaPath.reset();
}

void BridgeFixture::scanOnly(const std::vector<fs::path>& files) {
  // Symlinks keep the scan to exactly these files.
  for (const fs::path& file : files) fs::create_symlink(file, scanFolder / file.filename());
  ASSERT_EQ(bridge->InitPlugins(0), 0);
}

std::u16string BridgeFixture::nameAt(int index) const {
  return bridge->GetNextPlugInName(int16_t(index));
}

int BridgeFixture::indexOf(const std::u16string& name) const {
  for (int i = 0; i < bridge->GetNumPlugs(); ++i)
    if (nameAt(i) == name) return i;
  // When no name matches, setup passes -1 on to SetupFilter.
  return -1;
}

int16_t BridgeFixture::setup(const std::u16string& name, int channels, int rate) {
  bridge->SetSampleParams(16, rate, channels);
  return bridge->SetupFilter(int16_t(indexOf(name)), nullptr);
}

std::vector<Delivered> BridgeFixture::run(const std::vector<int16_t>& samples) {
  calls().clear();
  EXPECT_GE(bridge->Connect(), 0);
  bridge->StartGraph();
  // The buffer size is in bytes and the pieces are counted in samples. The last piece may be
  // shorter.
  const size_t piece = size_t(bridge->GetBufferSize()) / 2;
  for (size_t at = 0; at < samples.size(); at += piece) {
    const size_t n = std::min(piece, samples.size() - at);
    void* buffer = bridge->GetDevBuf();
    EXPECT_NE(buffer, nullptr);
    // A null buffer ends the feeding after the failed expectation, before any copy.
    if (!buffer) break;
    std::memcpy(buffer, samples.data() + at, n * 2);
    EXPECT_EQ(bridge->Deliver(int16_t(n * 2)), 0);
  }
  bridge->StopGraph();
  bridge->Disconnect();
  return calls();
}

void BridgeFixture::storePreset(const std::string& clsid, const std::string& name,
                                const std::string& file, const std::string& text) {
  const fs::path presets = folder / "Presets";
  fs::create_directories(presets / clsid);
  std::ofstream(presets / clsid / file, std::ios::binary) << text;
  // Opened with create set. The value names the preset and holds its file's full path.
  const auto key = platform::Registry().open(platform::RegistryRoot::CurrentUser,
                                             "Software\\DirectShow\\Presets\\" + clsid, true);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->writeString(name, (presets / clsid / file).string()));
  bridge->SetPath(presets.c_str());
}

// Concatenates the samples of all calls in order.
std::vector<int16_t> BridgeFixture::joined(const std::vector<Delivered>& calls) {
  std::vector<int16_t> all;
  for (const Delivered& call : calls) all.insert(all.end(), call.samples.begin(), call.samples.end());
  return all;
}

}  // namespace processing_testing
