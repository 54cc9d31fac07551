/*
 * Keeps sampler profiles as binary values under one registry key, which is opened anew for each
 * call and created only when names asks for it. Store trims the name, refuses an empty one or the
 * placeholder, and overwrites a value whose name matches without regard to case.
 */
#include "transfer/ProfileStore.h"

#include <algorithm>
#include <cctype>

#include "platform/RegistryHive.h"

namespace transfer {

const char kSamplersKey[] = "SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\Samplers";
const char kNoPresetsStored[] = "No Presets Stored";

namespace {

std::string trimmed(const std::string& text) {
  // The cast to unsigned char keeps bytes above 127 from reaching isspace as negative values.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(text.begin(), text.end(), blank);
  auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  // "  Pad " gives "Pad"; for an all-blank name first is not below last, so the result is empty,
  // which store refuses.
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

std::optional<platform::RegistryKey> ProfileStore::open(bool create) const {
  return registry_.open(platform::RegistryRoot::LocalMachine, kSamplersKey, create);
}

bool ProfileStore::keyExists() const { return open(false).has_value(); }

std::optional<std::vector<std::string>> ProfileStore::names(bool create) const {
  const std::optional<platform::RegistryKey> key = open(create);
  if (!key) return std::nullopt;
  return key->valueNames();
}

std::optional<platform::RegistryData> ProfileStore::read(const std::string& name) const {
  const std::optional<platform::RegistryKey> key = open(false);
  if (!key) return std::nullopt;
  // A name with no value reads as an empty value rather than nullopt, so callers can tell a
  // missing profile from a missing key.
  return key->readValue(name).value_or(platform::RegistryData{});
}

std::optional<int> ProfileStore::store(const std::string& typed,
                                       const TSamplerProfile& profile) const {
  const std::string name = trimmed(typed);
  if (name.empty() || name == kNoPresetsStored) return std::nullopt;
  const std::optional<platform::RegistryKey> key = open(false);
  if (!key) return std::nullopt;
  const std::vector<std::string> before = key->valueNames();
  const auto found = std::find_if(before.begin(), before.end(), [&](const std::string& n) {
    return platform::sameRegistryName(n, name);
  });
  const ProfileBytes bytes = encodeProfile(profile);
  if (!key->writeBinary(name, {bytes.begin(), bytes.end()})) return std::nullopt;
  // The index in the list as it was before writing: an existing name keeps its place, and a new
  // one gets before.size(), the end of the list.
  return int(found - before.begin());
}

bool ProfileStore::remove(const std::string& name) const {
  const std::optional<platform::RegistryKey> key = open(false);
  return key && key->deleteValue(name);
}

std::optional<TSamplerProfile> profileOf(const platform::RegistryData& value) {
  if (value.type != platform::RegistryType::Binary) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uint8_t*>(value.bytes.data());
  return readProfileValue(std::span<const uint8_t>(bytes, value.bytes.size()));
}

}  // namespace transfer
