/*
 * Turns a LADSPA_PATH value into absolute folders and lists each folder's .so files in sorted
 * order. For every library not on the ScanGuard's skip list, it records the library as about to
 * load, opens it once and walks its descriptors from index 0 until one is null. A descriptor is
 * kept when canBeHosted accepts it and its UniqueID is new to the whole scan. The result is
 * stable-sorted by name, then ID, and cut to kMaxPlugins.
 */
#include "Scan.h"

#include <QString>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "FpGuard.h"
#include "ScanGuard.h"

namespace dxbridge {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> librariesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // An unreadable folder or a failing step ends the listing quietly with what was found so far.
  // is_regular_file follows links, and a name like lib.so.1 has the extension .1, so it is left
  // out.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code typeError;
    if (path.extension() == ".so" && fs::is_regular_file(path, typeError)) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Loaded once per path and never unloaded.
LADSPA_Descriptor_Function descriptorFunctionOf(const std::string& path) {
  static std::map<std::string, void*> loaded;
  // The map slot is created even when dlopen fails, so a failed path stays null and is tried again
  // on the next call.
  void*& handle = loaded[path];
  if (!handle) handle = guarded([&] { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); });
  if (!handle) return nullptr;
  return reinterpret_cast<LADSPA_Descriptor_Function>(::dlsym(handle, "ladspa_descriptor"));
}

bool before(const PluginEntry& a, const PluginEntry& b) {
  // Compares the UTF-8 name bytes; IDs only break ties, and they are distinct after the scan drops
  // repeated UniqueIDs.
  const int byName = std::strcmp(a.descriptor->Name, b.descriptor->Name);
  if (byName != 0) return byName < 0;
  return a.descriptor->UniqueID < b.descriptor->UniqueID;
}

}  // namespace

std::vector<std::string> ladspaFolders(const char* value) {
  const std::string_view list = value ? value : "/usr/lib/ladspa:/usr/local/lib/ladspa";
  std::vector<std::string> folders;
  size_t start = 0;
  // Using <= lets the text after the last colon count as an entry. "/a::b:" gives only "/a", and a
  // set but empty value gives no folders at all rather than the defaults.
  while (start <= list.size()) {
    size_t colon = list.find(':', start);
    if (colon == std::string_view::npos) colon = list.size();
    const std::string_view entry = list.substr(start, colon - start);
    if (entry.starts_with('/')) folders.emplace_back(entry);
    start = colon + 1;
  }
  return folders;
}

AudioPorts audioPortsOf(const LADSPA_Descriptor& plugin) {
  AudioPorts ports;
  for (unsigned long i = 0; plugin.PortDescriptors && i < plugin.PortCount; ++i) {
    const LADSPA_PortDescriptor kind = plugin.PortDescriptors[i];
    if (!LADSPA_IS_PORT_AUDIO(kind)) continue;
    if (LADSPA_IS_PORT_INPUT(kind)) ++ports.inputs;
    if (LADSPA_IS_PORT_OUTPUT(kind)) ++ports.outputs;
  }
  return ports;
}

bool canBeHosted(const LADSPA_Descriptor& plugin) {
  if (!plugin.run || !plugin.instantiate || !plugin.connect_port || !plugin.Name ||
      !plugin.Label || !plugin.PortDescriptors || !plugin.PortRangeHints)
    return false;
  const AudioPorts audio = audioPortsOf(plugin);
  return audio.inputs >= 1 && audio.inputs <= 2 && audio.outputs >= 1 && audio.outputs <= 2;
}

std::vector<PluginEntry> scanPlugins(const std::vector<std::string>& folders, ScanGuard& guard) {
  std::vector<PluginEntry> plugins;
  std::set<unsigned long> ids;
  for (const std::string& folder : folders) {
    for (const std::string& library : librariesIn(folder)) {
      if (guard.skipped(library)) continue;
      guard.aboutToLoad(library);
      const LADSPA_Descriptor_Function descriptorOf = descriptorFunctionOf(library);
      if (!descriptorOf) continue;
      for (unsigned long i = 0;; ++i) {
        const LADSPA_Descriptor* d = guarded([&] { return descriptorOf(i); });
        if (!d) break;
        // canBeHosted is tested first, so a descriptor that is turned down does not claim its
        // UniqueID ahead of a later library.
        if (!canBeHosted(*d) || !ids.insert(d->UniqueID).second) continue;
        plugins.push_back({d, QString::fromUtf8(d->Name).toStdU16String()});
      }
    }
  }
  std::stable_sort(plugins.begin(), plugins.end(), before);
  // The cut comes after sorting, so the first kMaxPlugins by name are kept.
  if (plugins.size() > kMaxPlugins) plugins.resize(kMaxPlugins);
  return plugins;
}

}  // namespace dxbridge
