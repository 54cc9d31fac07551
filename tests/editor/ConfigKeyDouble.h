#pragma once
// A Config key in memory that records every write it is asked for, can refuse chosen
// writes and can hold values that exist but cannot be read.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/ConfigKey.h"
#include "support/ScriptedDialogs.h"

namespace editor_testing {

class ConfigKeyDouble final : public editor::ConfigKey {
 public:
  struct Write {
    std::string name;
    std::string text;
    bool accepted;
    size_t boxesBefore;  // message boxes shown before this write was asked
  };

  std::optional<std::string> readString(const std::string& name) const override {
    if (unreadable.count(name)) return std::nullopt;
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }

  bool writeString(const std::string& name, const std::string& text) override {
    const bool accepted = !refuseAll && !refused.count(name);
    writes.push_back({name, text, accepted, testing_support::dialogs().boxes().size()});
    if (accepted) values[name] = text;
    return accepted;
  }

  bool valueExists(const std::string& name) const override { return values.count(name) > 0; }

  std::vector<std::string> writtenNames() const {
    std::vector<std::string> names;
    for (const Write& write : writes) names.push_back(write.name);
    return names;
  }

  std::map<std::string, std::string> values;
  std::set<std::string> unreadable;
  std::set<std::string> refused;
  bool refuseAll = false;
  std::vector<Write> writes;
};

}  // namespace editor_testing
