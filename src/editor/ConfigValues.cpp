/*
 * Holds the table of every Config value and the passes that read and write it. Each ConfigValue
 * names a variable in settings or doc through a variant pointer, together with its codec, group
 * and default text. A value with a monostate variable has no variable. readConfig reads by group
 * in table order, replacing unreadable text with each value's default. writeConfig follows a
 * separate write order with per-name conditions and looks each name up in the table. The table is
 * built once, on first use, and keeps its pointers for the rest of the run.
 */
#include "editor/ConfigValues.h"

#include <algorithm>
#include <cassert>

#include "analysis/Document.h"
#include "editor/Folders.h"
#include "editor/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

namespace editor {

namespace {

// Merges the lambdas into one visitor, so std::visit picks the lambda whose parameter matches the
// variant's pointer type.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// ---- Building the table ----

// The variable's type is the one its codec converts.
[[maybe_unused]] bool codecFits(ConfigCodec codec, const ConfigVariable& variable) {
  // A value with no variable fits any codec, since nothing is ever decoded into it.
  if (std::holds_alternative<std::monostate>(variable)) return true;
  switch (codec) {
    case ConfigCodec::Flag:
      return std::holds_alternative<bool*>(variable);
    case ConfigCodec::Number:
      return std::holds_alternative<int32_t*>(variable);
    case ConfigCodec::Byte:
      return std::holds_alternative<uint8_t*>(variable);
    case ConfigCodec::Colour:
      return std::holds_alternative<TColor*>(variable);
    case ConfigCodec::Text:
      return std::holds_alternative<std::string*>(variable);
  }
  return false;
}

ConfigValue makeValue(std::string_view name, ConfigGroup group, ConfigCodec codec,
                      std::optional<std::string_view> defaultText, ConfigVariable variable) {
  ConfigValue value;
  value.name = name;
  value.group = group;
  value.codec = codec;
  value.defaultText = defaultText;
  value.variable = variable;
  // The check runs only in builds where assert is active.
  assert(codecFits(codec, variable));
  return value;
}

ConfigValue folder(std::string_view name, std::string* variable) {
  // The default text is nullopt, so defaultTextOf gives the user's home folder at read time.
  return makeValue(name, ConfigGroup::Folders, ConfigCodec::Text, std::nullopt, variable);
}

ConfigValue colour(std::string_view name, WaveColour which) {
  // With no default text, the fallback is the colour the variable holds when it is read.
  return makeValue(name, ConfigGroup::Colours, ConfigCodec::Colour, std::nullopt,
                   &settings.WaveColours[which]);
}

ConfigValue text(std::string_view name, std::string_view defaultText, std::string* variable) {
  return makeValue(name, ConfigGroup::ListsAndNumbers, ConfigCodec::Text, defaultText,
                   variable);
}

ConfigValue program(std::string_view name, std::string_view program, std::string* variable) {
  ConfigValue value = makeValue(name, ConfigGroup::ListsAndNumbers, ConfigCodec::Text,
                                std::nullopt, variable);
  // The default text is nullopt, so defaultTextOf gives this name when findProgram finds it, and
  // otherwise gives an empty text.
  value.programOnPath = program;
  return value;
}

ConfigValue number(std::string_view name, std::string_view defaultText, int32_t* variable,
                   ConfigGroup group = ConfigGroup::ListsAndNumbers) {
  return makeValue(name, group, ConfigCodec::Number, defaultText, variable);
}

ConfigValue byteNumber(std::string_view name, ConfigGroup group, std::string_view defaultText,
                       uint8_t* variable, int32_t low = INT32_MIN, int32_t high = INT32_MAX) {
  ConfigValue value = makeValue(name, group, ConfigCodec::Byte, defaultText, variable);
  value.low = low;
  // decodeByte clamps to this range before cutting to 8 bits. For example, "Seconds" at "12"
  // becomes 10.
  value.high = high;
  return value;
}

ConfigValue flag(std::string_view name, std::string_view defaultText, bool* variable,
                 ConfigGroup group = ConfigGroup::Flags) {
  return makeValue(name, group, ConfigCodec::Flag, defaultText, variable);
}

ConfigValue writtenAs(ConfigValue value, std::string_view text) {
  // A fixed text is written instead of the variable's text; see configTextOf.
  value.fixedText = text;
  return value;
}

ConfigValue onlyWithUndoFile(ConfigValue value) {
  // Without an undo file, targetOf sends this value to settings.StoredEnableUndo instead.
  value.needsUndoFile = true;
  return value;
}

ConfigValue thenLayOutBars(ConfigValue value) {
  // readConfigGroup calls context.layOutBars right after this value is applied.
  value.after = ConfigAfterRead::LayOutBars;
  return value;
}

// The player's limits: eight buffer slots, and a buffer of at least a second.
constexpr int32_t kMaxBufferSeconds = 10;
constexpr int32_t kMaxBufferCount = 8;

std::vector<ConfigValue> buildValues() {
  Settings& s = settings;
  constexpr auto kLists = ConfigGroup::ListsAndNumbers;
  // Within a group, values are read in this order. That is why ShowRegionBar's layout call comes
  // after ShowSegmentBar has been read. "Haid" and "ShowTips" have no variable, so their read text
  // is dropped. "Haid" is always written as "0". The WriteOnly values are never read, because
  // readConfig reads no WriteOnly group.
  std::vector<ConfigValue> values{
      // Folders.
      folder("OpenDir", &s.OpenFolder),
      folder("SaveDir", &s.SaveFolder),
      folder("SaveSFDir", &s.SoundBankFolder),
      folder("SaveMidDir", &s.MidiFolder),
      folder("SaveTrkDir", &s.TrackFolder),
      folder("OpenPoint", &s.OpenPointFolder),
      folder("SavePoint", &s.SavePointFolder),
      // Colours.
      colour("BGColour", BackgroundColour),
      colour("LineColour", ZeroLineColour),
      colour("WaveColour", WaveformColour),
      colour("DivColour", CutLineColour),
      colour("DisabledColour", DisabledChannelColour),
      colour("BarColour", SegmentBarColour),
      colour("SegColour", SelectedSegmentColour),
      colour("RegBarColour", RegionBarColour),
      colour("RegSegColour", RegionColour),
      // Lists and numbers.
      text("File1", "", &s.RecentFiles[0]),
      text("File2", "", &s.RecentFiles[1]),
      text("File3", "", &s.RecentFiles[2]),
      text("File4", "", &s.RecentFiles[3]),
      program("CPLoc", kControlPanelProgram, &s.ControlPanelPath),
      program("EditLoc", kSampleEditorProgram, &s.EditorPath),
      number("SDSOff", "0", &s.SDSOff),
      number("Height", "480", &s.WindowHeight),
      number("Width", "640", &s.WindowWidth),
      number("Left", "54", &s.WindowLeft),
      number("Top", "104", &s.WindowTop),
      byteNumber("MWS", kLists, "0", &s.SavedWindowState),
      number("MidiChannel", "1", &s.MidiChannel),
      writtenAs(makeValue("Haid", kLists, ConfigCodec::Number, "0", std::monostate{}), "0"),
      number("Did", "0", &s.RememberedMidiOutput),
      number("THold", "20", &s.StripThreshold),
      number("Gapp", "10000", &s.StripGap),
      number("PNo", "0", &s.LastProfileIndex),
      number("WaveID", "-1", &s.DeviceID),
      // Flags and player values.
      byteNumber("Seconds", ConfigGroup::Flags, "4", &s.BufferSeconds, 1, kMaxBufferSeconds),
      byteNumber("Buffers", ConfigGroup::Flags, "6", &s.BufferCount, 1, kMaxBufferCount),
      flag("Max", "false", &s.Maximised),
      flag("ShowIcon", "true", &s.ShowSampleIcons),
      flag("ShowLock", "true", &s.ShowLockIcons),
      flag("ShowSegmentBar", "true", &s.ShowSegmentBar),
      thenLayOutBars(flag("ShowRegionBar", "true", &s.ShowRegionBar)),
      flag("ShowEnable", "true", &s.ShowDisabledIcons),
      makeValue("ShowTips", ConfigGroup::Flags, ConfigCodec::Flag, "true", std::monostate{}),
      flag("FilterEnable", "false", &s.SaveFilterEnable),
      flag("ShowButtonText", "true", &s.ShowLegends),
      flag("SetOneBar", "false", &s.DefaultOneBar),
      flag("prompt", "true", &s.PromptOnClose),
      flag("showopendialog", "true", &s.OpenDialogAtStart),
      flag("OldRMB", "false", &s.OldRightMouse),
      onlyWithUndoFile(flag("EnableUndo", "true", &doc::UndoEnabled)),
      flag("PanelAtTop", "false", &s.PanelAtTop),
      // Only written.
      number("MinID", "0", &s.MidiInputPosition, ConfigGroup::WriteOnly),
      number("MoutID", "0", &s.MidiOutputPosition, ConfigGroup::WriteOnly),
      flag("AutoPlay", "true", &s.AutoPlay, ConfigGroup::WriteOnly),
  };
  return values;
}

std::vector<ConfigWrite> buildWriteOrder() {
  using enum WriteCondition;
  // A folder whose text is empty, or equal to its own pattern such as "*.wav", is skipped. SaveDir
  // is skipped if empty or if it holds any "*".
  std::vector<ConfigWrite> order{
      {"OpenDir", NotEmptyNorPattern, "*.wav"}, {"OpenPoint", NotEmptyNorPattern, "*.blp"},
      {"SaveDir", NotEmptyNoStar, ""},          {"SaveMidDir", NotEmptyNorPattern, "*.mid"},
      {"SaveSFDir", NotEmptyNorPattern, "*.sf2"}, {"SavePoint", NotEmptyNorPattern, "*.blp"},
      {"SaveTrkDir", NotEmptyNorPattern, "*.trk"},
  };
  for (std::string_view name :
       {"BGColour", "LineColour", "WaveColour", "DivColour", "DisabledColour", "BarColour",
        "SegColour", "RegBarColour", "RegSegColour", "File1", "File2", "File3", "File4",
        "CPLoc", "EditLoc", "WaveID", "MinID", "MoutID", "MidiChannel", "Seconds",
        "Buffers", "SDSOff", "Gapp", "THold", "Haid", "PNo", "Did", "MWS", "Height",
        "Width", "Left", "Top", "Max", "ShowButtonText", "showopendialog",
        "ShowSegmentBar", "ShowRegionBar", "ShowIcon", "prompt", "ShowLock", "ShowEnable",
        "FilterEnable", "PanelAtTop", "EnableUndo", "OldRMB", "SetOneBar", "AutoPlay"})
    order.push_back({name, Always, ""});
  return order;
}

// ---- Reading and writing one value ----

// Where the value goes now: the undo setting waits in the kept copy without an undo file.
ConfigVariable targetOf(const ConfigValue& value, const ConfigContext& context) {
  // The redirect applies to both reading and writing, so the undo flag read before an undo file
  // exists is the one written back.
  if (value.needsUndoFile && !context.undoFileMade) return &settings.StoredEnableUndo;
  return value.variable;
}

template <class T, class Decode>
void decodeInto(T* variable, const std::string& text, const std::string& fallback,
                Decode decode) {
  // The default texts always convert.
  *variable = decode(text).value_or(*decode(fallback));
}

}  // namespace

const std::vector<ConfigValue>& configValues() {
  // Built on the first call. The entries point into settings and doc, which must outlive every
  // use.
  static const std::vector<ConfigValue> values = buildValues();
  return values;
}

const ConfigValue* findConfigValue(std::string_view name) {
  const std::vector<ConfigValue>& values = configValues();
  const auto found = std::find_if(values.begin(), values.end(),
                                  [&](const ConfigValue& value) { return value.name == name; });
  // A linear search in which the first entry with the name wins; nullptr means the name is not in
  // the table.
  return found == values.end() ? nullptr : &*found;
}

const std::vector<ConfigWrite>& configWriteOrder() {
  static const std::vector<ConfigWrite> order = buildWriteOrder();
  return order;
}

bool shouldWrite(const ConfigWrite& write, std::string_view text) {
  switch (write.condition) {
    case WriteCondition::Always:
      return true;
    case WriteCondition::NotEmptyNorPattern:
      // For example, with the pattern "*.blp", an OpenPoint text of "*.blp" is not written, but
      // "C:\\pts" is.
      return !text.empty() && text != write.pattern;
    case WriteCondition::NotEmptyNoStar:
      return !text.empty() && text.find('*') == std::string_view::npos;
  }
  // Reached only for a condition value outside the enumerators; such a value is written.
  return true;
}

std::string defaultTextOf(const ConfigValue& value) {
  if (value.defaultText) return std::string(*value.defaultText);
  // Read when the value is, so a folder default is this user's home and a program
  // default one this machine has.
  if (value.group == ConfigGroup::Folders) return homeFolder();
  if (!value.programOnPath.empty()) {
    const std::string name(value.programOnPath);
    // An empty text here makes the program's path read as unset.
    return platform::findProgram(name).empty() ? std::string() : name;
  }
  const TColor* const* colour = std::get_if<TColor*>(&value.variable);
  assert(colour && "only a colour, a folder or a program takes its default when read");
  // The default is the colour held now. An unreadable stored colour therefore leaves the variable
  // as it was.
  return colour ? encodeColour(**colour) : std::string();
}

void applyConfigText(const ConfigValue& value, const std::string& text,
                     const ConfigContext& context) {
  // Computed for every value, even for flags and texts, which do not use it.
  const std::string fallback = defaultTextOf(value);
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](bool* flag) { *flag = decodeFlag(text); },
                 [&](int32_t* number) { decodeInto(number, text, fallback, decodeNumber); },
                 [&](uint8_t* byte) {
                   decodeInto(byte, text, fallback, [&](std::string_view t) {
                     return decodeByte(t, value.low, value.high);
                   });
                 },
                 [&](TColor* colour) { decodeInto(colour, text, fallback, decodeColour); },
                 [&](std::string* plain) { *plain = text; },
             },
             targetOf(value, context));
}

std::string configTextOf(const ConfigValue& value, const ConfigContext& context) {
  // A fixed text overrides the variable and its codec.
  if (value.fixedText) return std::string(*value.fixedText);
  return std::visit(Overloaded{
                        [&](std::monostate) { return defaultTextOf(value); },
                        [](bool* flag) { return encodeFlag(*flag); },
                        [](int32_t* number) { return encodeNumber(*number); },
                        [](uint8_t* byte) { return encodeNumber(*byte); },
                        [](TColor* colour) { return encodeColour(*colour); },
                        [](std::string* plain) { return *plain; },
                    },
                    targetOf(value, context));
}

void readConfigGroup(ConfigGroup group, ConfigKey* key, const ConfigContext& context) {
  for (const ConfigValue& value : configValues()) {
    if (value.group != group) continue;
    const std::string fallback = defaultTextOf(value);
    // Without a key every value takes its default. With a key, ReadConfigValue also writes back
    // the default of a value that is missing.
    const std::string text =
        key ? ReadConfigValue(*key, std::string(value.name), fallback) : fallback;
    applyConfigText(value, text, context);
    // The layout runs after the value is applied, so it sees the new ShowRegionBar.
    if (value.after == ConfigAfterRead::LayOutBars && context.layOutBars) context.layOutBars();
  }
}

void readConfig(ConfigKey* key, const ConfigContext& context) {
  // Without a key, only the Flags group is read, with every value taken from its default.
  if (key) {
    readConfigGroup(ConfigGroup::Folders, key, context);
    readConfigGroup(ConfigGroup::Colours, key, context);
    readConfigGroup(ConfigGroup::ListsAndNumbers, key, context);
  }
  readConfigGroup(ConfigGroup::Flags, key, context);
}

void writeConfig(ConfigKey* key, const ConfigContext& context) {
  bool failureShown = false;
  writeConfig(key, context, failureShown);
}

void writeConfig(ConfigKey* key, const ConfigContext& context, bool& failureShown) {
  if (!key) {
    // A missing key counts as one failure. The message is shown once and nothing is written.
    if (!failureShown) platform::showMessage(kRegistryUpdateFailed);
    failureShown = true;
    return;
  }
  for (const ConfigWrite& write : configWriteOrder()) {
    const ConfigValue* value = findConfigValue(write.name);
    // A write-order name that is not in the table is skipped silently.
    if (!value) continue;
    const std::string text = configTextOf(*value, context);
    if (!shouldWrite(write, text)) continue;
    // A failed write is reported at most once through failureShown, and the loop goes on with the
    // next name.
    WriteConfigValue(*key, std::string(write.name), text, failureShown);
  }
}

}  // namespace editor
