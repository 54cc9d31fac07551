#pragma once
// Every value of the Config key as data: its name, its reading group, its default text,
// its text form and the variable it is read into and written from; then the order of
// the close's writes with the conditions that skip a folder. The create handler reads
// the groups in order, the close handler writes them back.

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/ConfigCodecs.h"
#include "editor/ConfigKey.h"

namespace editor {

// Below HKEY_LOCAL_MACHINE; the toolbar layout sits at the same path below
// HKEY_CURRENT_USER.
inline constexpr std::string_view kConfigKeyPath =
    "SOFTWARE\\Orrenvale Software\\Brackenloop (Keelson)\\1\\Config";
// The programs the control panel and sample editor settings start with: the PulseAudio
// mixer and a wave editor, each only where PATH holds it.
inline constexpr std::string_view kControlPanelProgram = "pavucontrol";
inline constexpr std::string_view kSampleEditorProgram = "audacity";
inline constexpr const char* kRegistryAccessFailed =
    "An error occured when accessing the registry!";

// The reading groups in reading order; the last kind is only ever written.
enum class ConfigGroup { Folders, Colours, ListsAndNumbers, Flags, WriteOnly };

enum class ConfigCodec { Flag, Number, Byte, Colour, Text };

// Where a value goes; monostate for a value read for nothing.
using ConfigVariable =
    std::variant<std::monostate, bool*, int32_t*, uint8_t*, TColor*, std::string*>;

// What the create handler does right after reading a value.
enum class ConfigAfterRead { Nothing, LayOutBars };

struct ConfigValue {
  std::string_view name;
  ConfigGroup group = ConfigGroup::Flags;
  ConfigCodec codec = ConfigCodec::Text;
  // Nullopt: the colour text of the variable's value at that moment (its start value),
  // for a folder the home folder, for a program setting its program's name when PATH
  // holds it (else empty).
  std::optional<std::string_view> defaultText;
  // Set for a program setting.
  std::string_view programOnPath;
  ConfigVariable variable;
  // Byte values are clamped to this range before they are cut to 8 bits.
  int32_t low = INT32_MIN;
  int32_t high = INT32_MAX;
  // Written with this text whatever is held.
  std::optional<std::string_view> fixedText;
  // Goes to its variable only when the undo file was made; else to the kept copy.
  bool needsUndoFile = false;
  ConfigAfterRead after = ConfigAfterRead::Nothing;
};

// Every value: the four groups, each in reading order, then the values only written.
const std::vector<ConfigValue>& configValues();
// Exact name; nullptr when the table has none.
const ConfigValue* findConfigValue(std::string_view name);

enum class WriteCondition {
  Always,
  NotEmptyNorPattern,  // a folder, skipped while its dialog still holds the pattern
  NotEmptyNoStar,      // a folder, skipped when it holds a "*" anywhere
};

struct ConfigWrite {
  std::string_view name;
  WriteCondition condition = WriteCondition::Always;
  std::string_view pattern;
};

// The close handler's writes, in order.
const std::vector<ConfigWrite>& configWriteOrder();
bool shouldWrite(const ConfigWrite& write, std::string_view text);

struct ConfigContext {
  bool undoFileMade = false;
  // Runs right after ShowRegionBar is read.
  std::function<void()> layOutBars;
};

// The default text of a value at this moment.
std::string defaultTextOf(const ConfigValue& value);
// Converts the text into the value's variable; a text that does not convert gives the
// variable the default instead. The rest of the group goes on normally.
void applyConfigText(const ConfigValue& value, const std::string& text,
                     const ConfigContext& context);
// The text the close writes for the value now.
std::string configTextOf(const ConfigValue& value, const ConfigContext& context);

// One group. Without a key every value takes its default and nothing is written.
void readConfigGroup(ConfigGroup group, ConfigKey* key, const ConfigContext& context);
// The create handler's reading: the four groups with a key, only the flags without.
void readConfig(ConfigKey* key, const ConfigContext& context);
// The close handler's writing. Without a key: "Registry Update Failed!" once and
// nothing written. A failing value shows that box once; the rest are still written.
void writeConfig(ConfigKey* key, const ConfigContext& context);
// The same, for a caller that reports a later failure of the same close: failureShown
// says whether the box came.
void writeConfig(ConfigKey* key, const ConfigContext& context, bool& failureShown);

}  // namespace editor
