/*
 * Adapts the settings store's Config key to the ConfigKey interface and runs the start and close
 * passes over it. readString takes whatever bytes are stored and keeps them up to the first zero.
 * At start, the key is opened once directly to test it, then again inside a RegistryBatch that is
 * committed after every value has been read. At close, every value goes into the caller's batch,
 * and a failed commit reports the failure only if none was shown already.
 */
#include "editor/ConfigRegistryKey.h"

#include "editor/ConfigValues.h"
#include "platform/Dialogs.h"

namespace editor {

std::optional<std::string> ConfigRegistryKey::readString(const std::string& name) const {
  std::optional<platform::RegistryData> data = key_.readValue(name);
  if (!data) return std::nullopt;
  std::string text = std::move(data->bytes);
  // Cuts at the first zero byte, whether it is a text's terminator or part of a binary value.
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}

bool ConfigRegistryKey::writeString(const std::string& name, const std::string& text) {
  return key_.writeString(name, text);
}

bool ConfigRegistryKey::valueExists(const std::string& name) const {
  return key_.valueExists(name);
}

namespace {

std::unique_ptr<ConfigKey> configKeyOf(std::optional<platform::RegistryKey> key) {
  if (!key) return nullptr;
  return std::make_unique<ConfigRegistryKey>(*std::move(key));
}

}  // namespace

std::unique_ptr<ConfigKey> openConfigKey(const platform::Registry& registry) {
  return configKeyOf(registry.open(platform::RegistryRoot::LocalMachine, kConfigKeyPath, true));
}

std::unique_ptr<ConfigKey> openConfigKey(const platform::RegistryBatch& batch) {
  return configKeyOf(batch.open(platform::RegistryRoot::LocalMachine, kConfigKeyPath, true));
}

bool readConfigAtStart(const platform::Registry& registry, const ConfigContext& context) {
  // This key is a temporary released at once; it only tests that the key can be opened for
  // writing.
  if (!openConfigKey(registry)) {
    // With a null key, readConfig reads only the Flags group, and only from default texts.
    readConfig(nullptr, context);
    return false;
  }
  platform::RegistryBatch batch{registry};
  const std::unique_ptr<ConfigKey> key = openConfigKey(batch);
  readConfig(key.get(), context);
  // The commit's result is not checked; the values already read stand either way.
  batch.commit(platform::RegistryRoot::LocalMachine);
  // This can still be false if the batch's own open fails after the direct open succeeded.
  return key != nullptr;
}

void writeConfigAtClose(platform::RegistryBatch& batch, const ConfigContext& context) {
  bool failureShown = false;
  // A null key from the batch makes writeConfig show the message and set failureShown.
  writeConfig(openConfigKey(batch).get(), context, failureShown);
  if (!batch.commit(platform::RegistryRoot::LocalMachine) && !failureShown)
    platform::showMessage(kRegistryUpdateFailed);
}

}  // namespace editor
