/*
 * Stores presets as files under the preset folder, in one subfolder per filter clsid. Each saved
 * name is recorded under a per-clsid registry key, with the file's absolute path as its value.
 * Loading needs both: the name's registry value must exist, and then the file is read within a
 * size limit and parsed. Only a file that parses completely changes the filter's values.
 */
#include "Presets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include "PresetFile.h"
#include "platform/AtomicFile.h"
#include "platform/Registry.h"

namespace dxbridge {
namespace {

constexpr char kPresetsKey[] = "Software\\DirectShow\\Presets\\";
// The most bytes readFile accepts.
constexpr qint64 kMaxPresetBytes = 1 << 20;

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString presetPath(const std::string& folder, const Filter& filter, std::string_view name) {
  return fromUtf8(folder) + "/" + fromUtf8(filter.clsid) + "/" +
         fromUtf8(presetFileName(name));
}

bool writeFile(const QString& path, const std::string& text) {
  // mkpath creates the clsid subfolder when it is missing and succeeds when it already exists.
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  platform::AtomicSave file(QFile::encodeName(path).toStdString());
  return file.open() &&
         file.write(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size())) &&
         file.commit();
}

std::optional<std::string> readFile(const QString& path) {
  QFile file(path);
  // The size is checked before reading and again after, since the file can grow in between.
  // Reading one byte past the cap is what reveals such growth.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPresetBytes) return std::nullopt;
  const QByteArray bytes = file.read(kMaxPresetBytes + 1);
  if (bytes.size() > kMaxPresetBytes || file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes.toStdString();
}

std::string keyPath(const Filter& filter) { return kPresetsKey + filter.clsid; }

}  // namespace

std::string presetFolderOf(std::string_view dir) {
  while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.remove_suffix(1);
  return std::string(dir);
}

bool savePreset(const std::string& folder, const Filter& filter, std::string_view name) {
  if (folder.empty() || name.empty()) return false;
  const QString path = presetPath(folder, filter, name);
  const std::string text = formatPreset(filter.descriptor->UniqueID, filter.controls,
                                        filter.currentValues());
  if (!writeFile(path, text)) return false;
  const std::optional<platform::RegistryKey> key =
      platform::Registry().open(platform::RegistryRoot::CurrentUser, keyPath(filter), true);
  // The file is written before the registry value, so a name is recorded only once its file
  // exists. A failed registry write still leaves the file in place.
  return key && key->writeString(name, QFileInfo(path).absoluteFilePath().toStdString());
}

int32_t loadPreset(const std::string& folder, Filter& filter, std::string_view name) {
  if (folder.empty() || name.empty()) return 1;
  const std::optional<platform::RegistryKey> key =
      platform::Registry().open(platform::RegistryRoot::CurrentUser, keyPath(filter), false);
  // Results: 1 for no filter folder, name or registry value, 2 for an unreadable file, 3 for bad
  // contents, and 0 when loaded.
  if (!key || !key->valueExists(name)) return 1;
  const std::optional<std::string> text = readFile(presetPath(folder, filter, name));
  if (!text) return 2;
  const auto values = parsePreset(*text, filter.descriptor->UniqueID, filter.controls);
  if (!values) return 3;
  // Ports the file does not name keep their current values.
  for (const auto& [position, value] : *values) filter.values[position] = value;
  return 0;
}

}  // namespace dxbridge
