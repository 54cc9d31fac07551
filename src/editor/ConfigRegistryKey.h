#pragma once
// The Config key on the program's settings store.

#include <memory>

#include "editor/ConfigKey.h"
#include "platform/Registry.h"

namespace editor {

class ConfigRegistryKey final : public ConfigKey {
 public:
  explicit ConfigRegistryKey(platform::RegistryKey key) : key_(std::move(key)) {}

  // The stored type is ignored: a binary value is read as the text of its bytes. Like
  // a zero-terminated text, it ends at its first zero byte.
  std::optional<std::string> readString(const std::string& name) const override;
  bool writeString(const std::string& name, const std::string& text) override;
  bool valueExists(const std::string& name) const override;

 private:
  platform::RegistryKey key_;
};

// The Config key below HKEY_LOCAL_MACHINE, created when missing; nullptr when the store
// cannot be opened for writing.
std::unique_ptr<ConfigKey> openConfigKey(const platform::Registry& registry);
// The same key in a batch: its writes wait for the batch's commit.
std::unique_ptr<ConfigKey> openConfigKey(const platform::RegistryBatch& batch);

struct ConfigContext;

// The start's reading: the key is opened for writing first, which proves the store
// takes writes, then every value is read through a batch, so that the defaults of the
// missing ones reach the file in one durable write (a failure of it is ignored, as a
// default that cannot be written back is). False when the key cannot be opened: then
// only the flags are read, from their defaults.
bool readConfigAtStart(const platform::Registry& registry, const ConfigContext& context);

// The close's writing: every value into the batch, then the Config key's file in one
// durable write. Any failure, of the key, a value or that write, shows "Registry Update
// Failed!" once; a failed write keeps the file as it was.
void writeConfigAtClose(platform::RegistryBatch& batch, const ConfigContext& context);

}  // namespace editor
