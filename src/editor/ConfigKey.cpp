#include "editor/ConfigKey.h"

#include "platform/Dialogs.h"

namespace editor {

std::string ReadConfigValue(ConfigKey& key, const std::string& name,
                            const std::string& defaultText) {
  if (std::optional<std::string> text = key.readString(name)) return *std::move(text);
  // Only a value that is really missing gets its default: an unreadable one may still
  // hold the user's setting.
  if (!key.valueExists(name)) key.writeString(name, defaultText);
  return defaultText;
}

bool WriteConfigValue(ConfigKey& key, const std::string& name, const std::string& text,
                      bool& failureShown) {
  if (key.writeString(name, text)) return true;
  if (!failureShown) platform::showMessage(kRegistryUpdateFailed);
  failureShown = true;
  return false;
}

}  // namespace editor
