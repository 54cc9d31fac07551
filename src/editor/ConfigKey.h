#pragma once
// The open Config key as the settings code sees it, and the two access routines over
// it. The program's key sits on the settings store; tests stand in a double.

#include <optional>
#include <string>

namespace editor {

class ConfigKey {
 public:
  virtual ~ConfigKey() = default;
  // Whatever is stored under the name, taken as text; nullopt when it cannot be read.
  virtual std::optional<std::string> readString(const std::string& name) const = 0;
  // Stored as text; false when the store refused the write.
  virtual bool writeString(const std::string& name, const std::string& text) = 0;
  // The store's own answer whether the name exists at all.
  virtual bool valueExists(const std::string& name) const = 0;
};

// The stored text of the value. A value the store reports absent is created with the
// default text (a failure to do so is ignored); a value that exists but cannot be read
// is left alone. Either way the default text is the answer.
std::string ReadConfigValue(ConfigKey& key, const std::string& name,
                            const std::string& defaultText);

// Sets the value. The first failure of a close shows the plain "Registry Update
// Failed!" and sets failureShown; later failures stay silent. The caller goes on with
// the next value whatever happened.
bool WriteConfigValue(ConfigKey& key, const std::string& name, const std::string& text,
                      bool& failureShown);

inline constexpr const char* kRegistryUpdateFailed = "Registry Update Failed!";

}  // namespace editor
