#pragma once
// The Samplers key: one 16-byte binary value per profile name, listed in the order the
// profiles were made. Names match without regard to case, as the store's do.

#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "transfer/SamplerProfile.h"

namespace transfer {

extern const char kSamplersKey[];
extern const char kNoPresetsStored[];  // the list's placeholder

class ProfileStore {
 public:
  ProfileStore() = default;
  explicit ProfileStore(platform::Registry registry) : registry_(std::move(registry)) {}

  // The names in creation order; nullopt when the key cannot be opened (or made, with
  // create).
  std::optional<std::vector<std::string>> names(bool create) const;
  bool keyExists() const;
  // What is stored under name, with its type; nullopt when the key cannot be opened.
  // A missing value reads as type None.
  std::optional<platform::RegistryData> read(const std::string& name) const;
  // Stores under the trimmed name, overwriting a value of that name in place. The
  // position the name then has in the list; nullopt when nothing was stored (an empty
  // name, the placeholder, a key that cannot be opened or written).
  std::optional<int> store(const std::string& name, const TSamplerProfile& profile) const;
  bool remove(const std::string& name) const;

 private:
  std::optional<platform::RegistryKey> open(bool create) const;
  platform::Registry registry_;
};

// A stored value as a profile: binary, exactly 16 bytes, type 0-5; else nullopt.
std::optional<TSamplerProfile> profileOf(const platform::RegistryData& value);

}  // namespace transfer
