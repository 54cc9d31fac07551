#pragma once
// One root's keys and values in memory. Keys keep the order they were created in, each
// with its values in creation order; names keep the spelling they were created with and
// match without regard to case. A key exists when it has a section of its own or any
// key below it does (creating "A\B" makes "A" exist, as it would on Windows).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryType { None, Text, Binary };

struct RegistryValue {
  std::string name;
  RegistryType type = RegistryType::Text;
  std::string data;  // UTF-8 text without a terminator, or the bytes of a binary value
};

// Key names from the root down; the root itself is the empty path.
using RegistryPath = std::vector<std::string>;

struct RegistrySection {
  RegistryPath path;
  std::vector<RegistryValue> values;
};

// Case-insensitive, also beyond ASCII ("Ä" matches "ä").
bool sameRegistryName(std::string_view a, std::string_view b);
// The name with its case folded as sameRegistryName folds it: names that match fold
// alike, so the fold can key a map of names.
std::string foldRegistryName(std::string_view name);
bool sameRegistryPath(const RegistryPath& a, const RegistryPath& b);

// Splits "A\B\C" on backslashes; empty parts (doubled or outer backslashes) are dropped.
RegistryPath splitRegistryPath(std::string_view path);

const RegistryValue* findRegistryValue(const RegistrySection& section, std::string_view name);
// An existing value of that name (in any case) keeps its place and spelling.
void setRegistryValue(RegistrySection& section, RegistryValue value);
bool removeRegistryValue(RegistrySection& section, std::string_view name);

class RegistryHive {
 public:
  RegistryHive() = default;
  // Sections whose paths are all different, in creation order.
  explicit RegistryHive(std::vector<RegistrySection> sections) : sections_(std::move(sections)) {}

  const std::vector<RegistrySection>& sections() const { return sections_; }

  bool keyExists(const RegistryPath& path) const;
  const RegistrySection* find(const RegistryPath& path) const;
  RegistrySection* find(const RegistryPath& path);
  // The key's own section, appended when it has none yet.
  RegistrySection& ensure(const RegistryPath& path);
  // Names of the keys right below path, in the order they came into being.
  std::vector<std::string> subKeyNames(const RegistryPath& path) const;
  // Removes the key and everything below it; its parent goes on existing. False when
  // there is no such key or it is the root.
  bool removeKey(const RegistryPath& path);

 private:
  std::vector<RegistrySection> sections_;
  // Where find() last found a section; only a hint, checked before it is used.
  mutable size_t lastFound_ = 0;
};

}  // namespace platform
