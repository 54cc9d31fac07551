// Our scan and the controls' start values against the LADSPA SDK's own readers of
// /usr/lib/ladspa: analyseplugin (ports, ranges, defaults) and listplugins (names).

#include <gtest/gtest.h>

#include <QString>

#include <dlfcn.h>
#include <ladspa.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "BridgeFixture.h"
#include "ControlPorts.h"
#include "platform/Rounding.h"
#include "support/EnvVar.h"
#include "support/OutsideTools.h"
#include "support/Tools.h"

namespace processing_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvVar;

struct PortInfo {
  bool input = false, audio = false;
  std::optional<double> defaultValue;
  bool integer = false;
};

struct PluginInfo {
  std::string name, label;
  unsigned long id = 0;
  std::vector<PortInfo> ports;
  int count(bool input) const {
    return int(std::count_if(ports.begin(), ports.end(),
                             [&](const PortInfo& p) { return p.audio && p.input == input; }));
  }
};

std::optional<double> defaultOf(const std::string& rest) {
  static const std::regex pattern(R"(default ([-0-9.e+]+)(\*srate)?)");
  std::smatch m;
  if (!std::regex_search(rest, m, pattern)) return std::nullopt;
  return std::stod(m[1]) * (m[2].matched ? 44100.0 : 1.0);
}

// analyseplugin's report of one library: its plug-ins in descriptor order.
std::vector<PluginInfo> parseReport(const std::string& report) {
  static const std::regex name(R"re(^Plugin Name: "(.*)"$)re"),
      label(R"re(^Plugin Label: "(.*)"$)re"), id(R"re(^Plugin Unique ID: (\d+)$)re"),
      port(R"re(^(?:Ports:)?\t".*" (input|output), (audio|control)(.*)$)re");
  std::vector<PluginInfo> plugins;
  std::stringstream lines(report);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, m, name)) plugins.push_back({m[1], {}, 0, {}});
    else if (plugins.empty()) continue;
    else if (std::regex_match(line, m, label)) plugins.back().label = m[1];
    else if (std::regex_match(line, m, id)) plugins.back().id = std::stoul(m[1]);
    else if (std::regex_match(line, m, port))
      plugins.back().ports.push_back({m[1] == "input", m[2] == "audio", defaultOf(m[3]),
                                      m[3].str().find("integer") != std::string::npos});
  }
  return plugins;
}

class HostOutside : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    if (const std::string why = systemPluginsMissing(); !why.empty()) GTEST_SKIP() << why;
    if (!testing_support::findTool("analyseplugin") || !testing_support::findTool("listplugins"))
      GTEST_SKIP() << "skipped: analyseplugin and listplugins (ladspa-sdk) are not installed";
    for (const fs::directory_entry& e : fs::directory_iterator("/usr/lib/ladspa"))
      if (e.path().extension() == ".so") libraries.push_back(e.path());
    std::sort(libraries.begin(), libraries.end());
    std::vector<testing_support::Command> commands;
    for (const fs::path& library : libraries) commands.push_back({"analyseplugin", {library.string()}});
    for (const testing_support::ToolRun& run : testing_support::runTools(commands))
      for (PluginInfo& plugin : parseReport(run.out)) all.push_back(std::move(plugin));
    ASSERT_FALSE(all.empty());
    setenv("LADSPA_PATH", "/usr/lib/ladspa", 1);
    ASSERT_EQ(bridge->InitPlugins(0), 0);
  }

  // What the host should list, worked out from analyseplugin: one or two audio inputs
  // and outputs, each UniqueID once (libraries in name order), by name bytes then id.
  std::vector<PluginInfo> expectedListing() const {
    std::vector<PluginInfo> listed;
    std::set<unsigned long> ids;
    for (const PluginInfo& p : all) {
      const int in = p.count(true), out = p.count(false);
      if (in < 1 || in > 2 || out < 1 || out > 2 || !ids.insert(p.id).second) continue;
      listed.push_back(p);
    }
    std::stable_sort(listed.begin(), listed.end(), [](const PluginInfo& a, const PluginInfo& b) {
      return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    return listed;
  }

  std::vector<fs::path> libraries;
  std::vector<PluginInfo> all;
};

TEST_F(HostOutside, TheScanListsWhatTheSdkFindsThatCanBeSetUp) {
  const std::vector<PluginInfo> expected = expectedListing();
  std::vector<std::string> ours, theirs;
  for (int i = 0; i < bridge->GetNumPlugs(); ++i)
    ours.push_back(QString::fromStdU16String(nameAt(i)).toStdString());
  for (const PluginInfo& p : expected) theirs.push_back(p.name);
  EXPECT_EQ(ours, theirs);

  // listplugins (with LADSPA_PATH set: Debian's default path is broken) names the same
  // plug-ins as analyseplugin.
  const testing_support::ToolRun list = testing_support::runTool("listplugins", {});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  size_t named = 0;
  for (const PluginInfo& p : all)
    named += list.out.find("\t" + p.name + " (" + std::to_string(p.id) + "/" + p.label + ")\n") !=
             std::string::npos;
  EXPECT_EQ(named, all.size());
}

// The start values of every plug-in's controls at 44100 Hz are analyseplugin's defaults
// (rounded for integer ports). Worked out from the descriptors without an instance: some
// of Debian's plug-ins cannot be cleaned up under the address sanitizer.
TEST_F(HostOutside, StartValuesAreTheSdkDefaults) {
  int compared = 0;
  size_t next = 0;
  for (const fs::path& library : libraries) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << library;
    const auto descriptorOf =
        reinterpret_cast<LADSPA_Descriptor_Function>(::dlsym(handle, "ladspa_descriptor"));
    for (unsigned long i = 0; descriptorOf && descriptorOf(i); ++i, ++next) {
      const LADSPA_Descriptor& d = *descriptorOf(i);
      ASSERT_LT(next, all.size());
      const PluginInfo& plugin = all[next];
      SCOPED_TRACE(plugin.name);
      ASSERT_EQ(d.UniqueID, plugin.id);
      for (const dxbridge::ControlPort& port : dxbridge::inputControlPorts(d, 44100)) {
        ASSERT_LT(port.index, plugin.ports.size());
        const PortInfo& info = plugin.ports[port.index];
        if (!info.defaultValue) continue;
        const double theirs = info.integer ? double(platform::RoundHalfEven(*info.defaultValue))
                                           : *info.defaultValue;
        // analyseplugin prints six digits.
        EXPECT_NEAR(port.initial, theirs, 1e-5 * std::max(1.0, std::fabs(theirs)))
            << "port " << port.index;
        ++compared;
      }
    }
    ::dlclose(handle);
  }
  EXPECT_EQ(next, all.size());
  EXPECT_GT(compared, 300);
}

}  // namespace
}  // namespace processing_testing
